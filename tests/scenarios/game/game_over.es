# A game over: nobody shoots, the walkers of floor 1 win. The countdown
# reads 5 to 0, nothing is stored, the doors close Front, Back, Left, Right;
# the game over's stinger plays.
waitfor state state=SelectLevel
look **/FloorButton01
tap
waitfor state state=Playing
look none
waitfor player
waitfor state state=GameOver timeout=600
waitfor music cue=game_over
waitfor scene name=main timeout=30
quit
