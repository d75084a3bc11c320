# A game over: the countdown in red over the darkened car.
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
