# A first start: the title tutorial's first slide in the car, as a new
# player meets it before the first floor.
waitfor scene name=main
waitfor state state=None
wait 1.5
look **/TitleTutorial
wait 0.5
key C
frames 2
quit
