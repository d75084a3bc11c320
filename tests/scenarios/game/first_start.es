# A first start on an empty store: the title tutorial, floor selection with
# floor 1 and the lobby usable, floor 1 with the battle tutorial, the clear,
# the parts, "ProgressLevel" 2 flushed, and after the reload floor 2 usable;
# the title theme, the battle's music and the clear's stinger on the way.
waitfor music cue=title
waitfor scene name=main
waitfor state state=None
wait 1
look **/TitleTutorial/**/Next
tap
wait 0.5
tap
wait 0.5
tap
wait 0.5
look **/TitleTutorial/**/Finish
tap
waitfor save key=TitleTutorialStatus value=1
waitfor state state=SelectLevel
# Floor 2 is still locked: looking at it and pressing chooses nothing.
look **/FloorButton02
tap
wait 1
look **/FloorButton01
tap
waitfor save key=CurrentLevel value=1
waitfor state state=Playing
waitfor equip main=1 sub=2
waitfor music cue=battle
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
waitfor snapshot state=Battle fade=7
look **/Head
down
waitfor spawn kind=0
waitfor hit part=Head
waitfor death
waitfor despawn
waitfor state state=Result timeout=300
up
waitfor music cue=clear
waitfor sfx index=2
waitfor drop
waitfor save key=ProgressLevel value=2
waitfor flush
wait 3
look **/ResultPanel/**/Next
tap
waitfor scene name=main
waitfor state state=SelectLevel
look **/FloorButton02
tap
waitfor save key=CurrentLevel value=2 timeout=30
quit
