# The brute up close: alone in the front corridor, walking in, the gaze on
# its chest.
waitfor state state=SelectLevel
look **/FloorButton01
tap
waitfor state state=Playing
waitfor spawn
wait 0.6
look **/Body
frames 20
key C
frames 2
quit
