# Floor 1 with nobody shooting: after three strikes the red overlay is strong.
waitfor state state=SelectLevel
look **/FloorButton01
tap
waitfor state state=Playing
look **/Body
waitfor player timeout=300
waitfor player timeout=300
waitfor player timeout=300
wait 0.3
key C
frames 2
quit
