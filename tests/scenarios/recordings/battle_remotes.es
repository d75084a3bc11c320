# A battle with swipes, shots and the remote changed: the weapon moves from
# hand to hand, the gaze is cast from the hand held at angles.
waitfor state state=SelectLevel
look **/FloorButton01
tap
waitfor state state=Playing
wait 0.5
swipe left
waitfor equip main=2 sub=1
swipe up
waitfor reload weapon=2
remote right
hand right 3 -2.25
wait 0.5
remote left
hand left -1.5 4 2
look **/BattleTutorial/**/Next
tap
wait 0.5
tap
wait 0.5
tap
wait 0.5
tap
wait 0.5
look **/BattleTutorial/**/Finish
tap
waitfor save key=BattleTutorialStatus value=1
remote none
look **/Head
down
waitfor shot
swipe right
waitfor equip
waitfor hit
swipe down
up
frames 20
