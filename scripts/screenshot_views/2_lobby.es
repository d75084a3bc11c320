# The lobby through the open front door, the floor buttons on the right.
waitfor state state=SelectLevel
look **/FloorButtonLB
tap
waitfor state state=Playing
wait 3
look **/FloorButton07
wait 1
key C
frames 2
quit
