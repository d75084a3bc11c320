# Floor 3 seen a little to the right: the monitor above the floor buttons
# shows the floor, the hit points and the enemies left, and the handgun's
# screen its magazine count, the shots fired at the head of the nearest
# walker framed by the hit mark.
waitfor state state=SelectLevel
look **/FloorButton03
tap
waitfor state state=Playing
waitfor spawn
waitfor spawn
head 17 -1
wait 4
down
wait 0.9
key C
frames 2
quit
