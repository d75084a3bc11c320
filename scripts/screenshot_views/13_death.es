# A walker shot down: the fall, halfway.
waitfor state state=SelectLevel
look **/FloorButton01
tap
waitfor state state=Playing
waitfor spawn
wait 0.5
look **/Head
down
waitfor death
up
look none
head 0 10
wait 0.7
key C
frames 2
quit
