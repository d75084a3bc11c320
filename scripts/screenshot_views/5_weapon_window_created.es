# The weapon window of the handgun, created and at grade 1: its statistics,
# the equip marks, and two of the four parts of grade 2 already found.
waitfor state state=SelectLevel
look **/FloorButtonLB
tap
waitfor state state=Playing
wait 3
look **/WeaponDisplay01/**
tap
waitfor sfx index=0
wait 1.5
look **/WeaponWindow
wait 0.5
key C
frames 2
quit
