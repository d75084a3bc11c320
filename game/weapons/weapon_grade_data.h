// One line of the grade master file: a weapon's statistics at one grade.
// The field names are the file's keys.
//
// Two fields limit how far a weapon hits. A weapon with a range is a
// close-combat weapon: it strikes what is nearer than its range, never runs
// dry (magazine_count -1) and shows no muzzle flash. A gun (range 0) fires
// from its magazine; its shot carries as far as its reach, or any distance
// when the reach is 0 or absent from the file.
#pragma once

struct WeaponGradeData {
    int weapon_id = 0;
    int grade = 0;             // 1..5
    int magazine_count = 0;    // shots per magazine; -1: no magazine (close-combat weapons)
    float fire_speed = 0;      // playback speed of the fire animation, 1 = normal
    float reload_speed = 0;    // playback speed of the reload animation
    float shoot_interval = 0;  // seconds between two shots at least
    float damage_force = 0;    // push given to the enemy with each hit
    float damage_power = 0;    // damage of a body hit
    float range = 0;           // close combat: greatest hit distance in world units; 0 = a gun
    float reach = 0;           // a gun's greatest hit distance in world units; 0 = unlimited
};
