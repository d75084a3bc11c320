over=$(grep -n '"state":"GameOver"' "$trace" | head -1 | cut -d: -f1)
reload=$(awk -v from="$over" 'NR > from && /"ev":"scene"/ { print NR; exit }' "$trace")
[ -n "$over" ] && [ -n "$reload" ] || fail "no game over followed by a reload"
between=$(sed -n "${over},${reload}p" "$trace")
# Once the player is dead nothing strikes again, and hit points stop at 0.
echo "$between" | grep -q '"ev":"player"' && fail "the player was struck after the game over"
grep '"ev":"player"' "$trace" | grep -q '"hp":-' && fail "hit points went below 0"
grep '"ev":"player"' "$trace" | tail -n 1 | grep -q '"hp":0}' || fail "the fatal blow did not leave 0 hit points"
# Nothing is stored between the game over and the reload.
echo "$between" | grep -q '"ev":"save"' && fail "a game over stored something"
# The doors close in the order Front, Back, Left, Right.
doors=$(echo "$between" | grep '"ev":"door"' | sed 's/.*"index":\([0-9]\).*/\1/' | tr -d '\n')
[ "$doors" = "0132" ] || fail "doors closed in the order $doors"
# The countdown reads 5, 4, 3, 2, 1 and 0 on the last frame.
counts=$(echo "$between" | grep '"path":"GameOverText"' | sed 's/.*\\n\([0-9-]*\)"}$/\1/' | uniq | tr '\n' ' ')
[ "$counts" = "5 4 3 2 1 0 " ] || fail "countdown read: $counts"
echo "$between" | grep '"path":"GameOverText"' | head -1 | grep -q 'GAME OVER\\nTIPS: ' || fail "no game-over message"
