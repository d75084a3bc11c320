// One blueprint part: one line of the parts master file. The field names are
// the file's keys; `is_have` is not authored but set when the catalogue loads.
#pragma once

struct WeaponParts {
    int weapon_id = 0;
    int grade = 0;       // the grade 1..5 this part helps to reach (1 = creating the weapon)
    int type = 0;        // 1..4
    int drop_level = 0;  // the floor whose clear can drop it
    int drop_rate = 0;   // percent
    bool is_have = false;
};
