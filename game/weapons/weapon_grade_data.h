// One line of the grade master file: a weapon's statistics at one grade.
// The field names are the file's keys.
#pragma once

struct WeaponGradeData {
    int weapon_id = 0;
    int grade = 0;             // 1..5
    int magazine_count = 0;    // shots per magazine; -1: no magazine (short-range weapons)
    float fire_speed = 0;      // playback speed of the fire animation, 1 = normal
    float reload_speed = 0;    // playback speed of the reload animation
    float shoot_interval = 0;  // seconds between two shots at least
    float damage_force = 0;    // push given to the enemy with each hit
    float damage_power = 0;    // damage of a body hit
    float range = 0;           // greatest hit distance in world units; 0 = unlimited
};
