# Floor 1 with the tutorials done: the first walker comes in, the handgun
# fires at its head, and the capture key is pressed while it fires.
waitfor state state=SelectLevel
look **/FloorButton01
tap
waitfor state state=Playing
waitfor spawn
look **/Head
down
waitfor shot
frames 20
key C
frames 40
quit
