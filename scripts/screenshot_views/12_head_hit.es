# One shot of the handgun into a walker's head: the spray it leaves.
waitfor state state=SelectLevel
look **/FloorButton01
tap
waitfor state state=Playing
waitfor spawn
wait 0.5
look **/Head
frames 10
tap
waitfor hit part=Head
frames 7
key C
frames 2
quit
