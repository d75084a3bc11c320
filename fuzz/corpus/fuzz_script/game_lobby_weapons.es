# In the lobby: create weapon 3 from its four parts, equip it as main, then
# equip the sub weapon (2) as main, which swaps the two.
waitfor state state=SelectLevel
look **/FloorButtonLB
tap
waitfor state state=Playing
wait 2
look **/WeaponDisplay03/**
tap
waitfor sfx index=0
waitfor text path=**/WeaponWindow/Title text=Shotgun
wait 1
look **/WeaponWindow/**/Upgrade
tap
waitfor save key=Weapon3Grade value=1
waitfor flush
waitfor text path=**/WeaponWindow/Grade text="- GRADE 1 -"
wait 1
look **/WeaponWindow/**/Main
tap
waitfor save key=MainWeaponID value=3
waitfor flush
wait 1
look **/WeaponWindow/**/Close
tap
wait 2
look **/WeaponDisplay02/**
tap
waitfor text path=**/WeaponWindow/Title text="Assault Rifle"
wait 1
look **/WeaponWindow/**/Main
tap
waitfor save key=SubWeaponID value=3
waitfor save key=MainWeaponID value=2
waitfor flush
quit
