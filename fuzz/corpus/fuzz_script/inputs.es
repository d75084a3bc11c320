# Every input command, then a clean quit.
waitfor scene name=main
tap
down
frames 2
up
swipe left
key C
wait 0.5
quit
