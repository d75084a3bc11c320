# Floor 1 cleared: the result panel shows the parts that dropped.
waitfor state state=SelectLevel
look **/FloorButton01
tap
waitfor state state=Playing
look **/Head
down
waitfor state state=Result timeout=300
up

look **/ResultPanel
waitfor drop
wait 2.5
key C
frames 2
quit
