# A game over: the message, a tip and the countdown, over the enemy that
# struck last and the red of the damage overlay.
waitfor state state=SelectLevel
look **/FloorButton01
tap
waitfor state state=Playing
look **/Body
waitfor state state=GameOver timeout=600
wait 1.5
key C
frames 2
quit
