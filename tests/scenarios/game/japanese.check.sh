grep '"path":"Loby/WeaponWindow/Parts/Part1/Text"' "$trace" | tail -1 | grep -q 'ドロップ階' || fail "the part slot is not in Japanese"
