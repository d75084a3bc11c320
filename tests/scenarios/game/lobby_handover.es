# The lobby hand-over: choosing floor 3 in the lobby writes and flushes
# "NextLoadLevel" 3; the next run uses it (set back to 0, no floor selection)
# and goes from the lobby to floor 3. The lobby has music of its own.
waitfor state state=SelectLevel
look **/FloorButtonLB
tap
waitfor save key=CurrentLevel value=99
waitfor state state=Playing
waitfor music cue=lobby
wait 2
look **/FloorButton03
tap
waitfor state state=ResultSetting
waitfor door index=0 open=false
waitfor save key=NextLoadLevel value=3
waitfor flush
waitfor scene name=main
waitfor save key=NextLoadLevel value=0
waitfor save key=CurrentLevel value=3
waitfor state state=Playing
quit
