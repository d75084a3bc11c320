grep -q '"MainWeaponID": 2' "$data/settings.json" || fail "main weapon on disk is not 2"
grep -q '"SubWeaponID": 3' "$data/settings.json" || fail "sub weapon on disk is not 3"
grep -q '"Weapon3Grade": 1' "$data/settings.json" || fail "weapon 3 was not created on disk"
