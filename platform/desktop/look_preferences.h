// How the mouse and the gamepad's stick turn the head: a sensitivity and an
// inverted vertical axis, the player's own choice, kept in the stored
// settings under keys of their own so that they outlive the run.
//
// The sensitivity is a percentage of the standard speed (0.15 degrees per
// mouse count, 150 degrees per second at full stick), from 10 to 500, in
// steps of 10; invert-Y is 0 or 1. Values out of range in the file are
// brought back into range when read.
#pragma once

namespace platform {

class LookPreferences {
public:
    static constexpr const char* c_SensitivityKey = "MouseSensitivity";
    static constexpr const char* c_InvertYKey = "MouseInvertY";
    static constexpr int c_DefaultSensitivity = 100;
    static constexpr int c_MinSensitivity = 10;
    static constexpr int c_MaxSensitivity = 500;
    static constexpr int c_SensitivityStep = 10;

    // Read from the stored settings.
    static int Sensitivity();
    static bool InvertY();

    // Write to the stored settings and return the new value.
    static int StepSensitivity(int steps);
    static bool ToggleInvertY();
};

}  // namespace platform
