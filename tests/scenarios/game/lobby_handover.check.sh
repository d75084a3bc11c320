second=$(grep -n '"ev":"scene","name":"main"' "$trace" | sed -n 2p | cut -d: -f1)
[ -n "$second" ] || fail "no second run"
# The handed-on run skips the selection loop: no floor button is pressed.
tail -n +"$second" "$trace" | grep -q '"ev":"sfx","index":3' && fail "the handed-on run waited for a floor button"
[ "$(grep -c '"key":"NextLoadLevel","value":3' "$trace")" -eq 1 ] || fail "NextLoadLevel 3 written more than once"
grep -q '"NextLoadLevel": 0' "$data/settings.json" || fail "NextLoadLevel is not back to 0 on disk"
