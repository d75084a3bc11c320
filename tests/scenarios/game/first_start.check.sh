# The locked floor 2 was pressed before floor 1: no trip to it in the first run.
first_current=$(grep -m1 '"key":"CurrentLevel"' "$trace")
echo "$first_current" | grep -q '"value":1' || fail "the first trip went to: $first_current"
# The store on disk holds the new progress.
grep -q '"ProgressLevel": 2' "$data/settings.json" || fail "ProgressLevel 2 is not on disk"
