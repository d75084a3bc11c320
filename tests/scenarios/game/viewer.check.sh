# The tutorial read the viewer's forms of its swipe slides.
grep -q '"text":"Look down at the holster on your left hip and press to swap your main and sub weapon."' "$trace" ||
    fail "the battle tutorial never showed the holster's line"
grep -q '"text":"Look down at your gun and press to reload."' "$trace" || fail "the battle tutorial never showed the gun's line"
# One swap only (by the holster): with the touchpad it is gone.
[ "$(grep -c '"ev":"equip"' "$trace")" -eq 2 ] || fail "equipped $(grep -c '"ev":"equip"' "$trace") times, not twice"
# The press held on the gun fired nothing: the first shot comes after the reload.
first_shot=$(grep -n '"ev":"shot"' "$trace" | head -1 | cut -d: -f1)
first_reload=$(grep -n '"ev":"reload"' "$trace" | head -1 | cut -d: -f1)
[ -n "$first_shot" ] && [ "$first_shot" -gt "$first_reload" ] || fail "a shot before the reload on the gun"
