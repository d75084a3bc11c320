# Floor 3: enemies come in through the front door; the handgun fires at the
# nearest head.
waitfor state state=SelectLevel
look **/FloorButton03
tap
waitfor state state=Playing
waitfor spawn
waitfor spawn
wait 4
look **/Head
down
wait 0.4
key C
frames 2
quit
