# A phone in a viewer: one button, nothing to swipe. The battle tutorial
# names the viewer's button and the gaze forms; in the battle a press on the
# holster swaps the weapons and a press on the gun reloads, neither firing;
# with the touchpad again both are gone.
device viewer
waitfor state state=SelectLevel
look **/FloorButton01
tap
waitfor state state=Playing
waitfor equip main=1 sub=2
wait 1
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
look **/ViewerControls/Holster
tap
waitfor equip main=2 sub=1
look **/ViewerControls/GunRest
down
waitfor reload weapon=2
wait 1
up
look **/Head
down
waitfor shot weapon=2
up
device touchpad
wait 0.5
look **/ViewerControls/Holster
tap
wait 1
quit
