# Floor 5's corridor beyond the front door, in the floor's own light.
waitfor state state=Playing
waitfor door index=0 open=true
wait 1.5
head 0 -4
frames 2
key C
frames 2
quit
