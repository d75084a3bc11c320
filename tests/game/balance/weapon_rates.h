// Sustained damage of a weapon grade, measured on the real weapon object.
//
// A weapon's shots per second are not its master line's arithmetic: the shot
// interval is tested against summed frame times, so it rounds up to whole
// frames, and the reload lasts as long as the weapon's "Reload" clip plays at
// the grade's reload speed. So the rate is measured: the scene's weapon
// object (clips, sounds, controller) is built in a scene of its own, given
// the grade's statistics, and asked to fire in every frame, as the run driver
// does while the touchpad is held, at a fixed frame rate. Shots into empty
// space use up rounds and reload exactly as shots that hit.
//
// The rate is taken over whole cycles: from one reload to a later one for a
// weapon with a magazine, from the first shot to the last for a weapon that
// never reloads, and over a long stretch for one that loads shell by shell.
#pragma once

#include <vector>

#include "game/weapons/weapon_grade_data.h"

struct WeaponRate {
    int weaponID = 0;
    int grade = 0;
    int hz = 0;
    // Frames from one shot to the next within a magazine.
    int intervalFrames = 0;
    // Seconds from the reload to the next shot; 0 for a weapon that never reloads.
    double reloadSeconds = 0.0;
    double shotsPerSecond = 0.0;
    // Sustained damage per second on the body; the head takes twice as much.
    double bodyDps = 0.0;
};

class WeaponRates {
public:
    WeaponRates() = delete;

    // The rate of one grade line at `hz` frames per second.
    static WeaponRate Measure(const WeaponGradeData& grade, int hz);
    // Every line of the grade master at each of the frame rates, in file order
    // and, within a line, in the order of `rates`.
    static std::vector<WeaponRate> MeasureAll(const std::vector<WeaponGradeData>& grades,
                                              const std::vector<int>& rates);
};
