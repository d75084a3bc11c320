# In Japanese: the weapon window of the shotgun, its display slid forward.
waitfor state state=SelectLevel
look **/FloorButtonLB
tap
waitfor state state=Playing
wait 3
look **/WeaponDisplay03/**
tap
waitfor sfx index=0
wait 1.5
look **/WeaponWindow
wait 0.5
key C
frames 2
quit
