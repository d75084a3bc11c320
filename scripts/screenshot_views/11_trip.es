# Floor 3 chosen: its button stays lit orange and the monitor names where
# the car is going while it counts the floors.
waitfor state state=SelectLevel
look **/FloorButton03
frames 30
tap
head 30 12
wait 1.5
key C
frames 2
quit
