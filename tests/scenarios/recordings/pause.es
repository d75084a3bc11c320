# Play pauses and goes on (the pause key, as a recording writes every pause)
# in the middle of a battle, with the touchpad held across the pause.
waitfor state state=SelectLevel
look **/FloorButton01
tap
waitfor state state=Playing
look **/Head
down
wait 1
key P
key P
wait 1
key P
swipe left
key P
waitfor equip main=2 sub=1
up
frames 10
