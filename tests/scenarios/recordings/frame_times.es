# Frame times that change from frame to frame, as a real window's do.
waitfor scene name=main
dt 0.0161
frames 1
dt 0.0173
frames 1
dt 0.1
frames 1
dt 0.0001
frames 1
dt 0.033333333333333333
look **/TitleTutorial/**/Next
tap
dt 0.0157
wait 0.4
dt 0.0189
tap
dt 0.016
wait 0.4
dt 0.05
tap
dt 0.0171
wait 0.4
look **/TitleTutorial/**/Finish
tap
waitfor state state=SelectLevel
frames 10
