# The locked floor 2 was pressed before floor 1: no trip to it in the first run.
first_current=$(grep -m1 '"key":"CurrentLevel"' "$trace")
echo "$first_current" | grep -q '"value":1' || fail "the first trip went to: $first_current"
# The store on disk holds the new progress.
grep -q '"ProgressLevel": 2' "$data/settings.json" || fail "ProgressLevel 2 is not on disk"
# Every interaction of the first start is heard: the tutorial's buttons as
# the gaze comes on and as they are pressed, the doors both ways, the
# walkers' steps and death cries, the handgun's shot, reload and readying,
# the parts found on the result panel.
for clip in ui_hover ui_press door_open door_close step_walker_1 walker_death shot_handgun reload_handgun \
            ready_handgun ui_part_found; do
    grep -q "\"ev\":\"sound\",.*\"clip\":\"$clip\"" "$trace" || fail "no $clip was heard"
done
