# The title tutorial paged through and finished, with the head held at
# angles between the presses.
waitfor scene name=main
waitfor state state=None
wait 1
look **/TitleTutorial/**/Next
tap
wait 0.5
head 12.5 -3 0
wait 0.3
look **/TitleTutorial/**/Next
tap
wait 0.5
tap
wait 0.5
look **/TitleTutorial/**/Finish
tap
waitfor save key=TitleTutorialStatus value=1
waitfor state state=SelectLevel
frames 30
