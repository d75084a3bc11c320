# Weapon 3 in hand on floor 3, firing at the first walker in the corridor.
waitfor state state=SelectLevel
look **/FloorButton03
tap
waitfor state state=Playing
waitfor spawn
wait 5
look **/Head
down
wait 0.3
key C
frames 2
quit
