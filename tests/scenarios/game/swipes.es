# Swipes during the battle tutorial already swap and reload (the weapons are
# equipped and the state is Playing), and during the battle too.
waitfor state state=SelectLevel
look **/FloorButton01
tap
waitfor state state=Playing
waitfor equip main=1 sub=2
wait 1
swipe left
waitfor equip main=2 sub=1
swipe up
waitfor reload weapon=2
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
swipe right
waitfor equip main=1 sub=2
look **/Head
down
waitfor shot weapon=1
swipe left
waitfor equip main=2 sub=1
waitfor shot weapon=2
swipe down
waitfor reload weapon=2
up
quit
