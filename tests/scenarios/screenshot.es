# The capture key on the title: one file, its trace event and its log line.
wait 0.5
key C
waitfor screenshot width=2560 height=1440 timeout=1
quit
