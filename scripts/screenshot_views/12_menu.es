# The menu over the car during floor selection: resume, recentre, the look's
# sensitivity and inverted look, the three volumes, full screen and quit.
waitfor state state=SelectLevel
head 0 0
frames 5
key Escape
waitfor menu open=true
pointer 8 -4.5
frames 3
key C
frames 2
quit
