/*
 * Reads and writes the two look settings straight through the stored settings, keeping no copy, so
 * each read sees the last stored value.
 */
#include "platform/desktop/look_preferences.h"

#include <algorithm>

#include "platform/data/stored_settings.h"

namespace platform {

int LookPreferences::Sensitivity() {
    return std::clamp(StoredSettings::Get().GetInt(c_SensitivityKey, c_DefaultSensitivity), c_MinSensitivity,
                      c_MaxSensitivity);
}

bool LookPreferences::InvertY() {
    return StoredSettings::Get().GetInt(c_InvertYKey, 0) != 0;
}

int LookPreferences::StepSensitivity(int steps) {
    // Steps start from the clamped value: a stored 900 reads as 500, and one step down stores 490.
    const int value =
        std::clamp(Sensitivity() + steps * c_SensitivityStep, c_MinSensitivity, c_MaxSensitivity);
    StoredSettings::Get().SetInt(c_SensitivityKey, value);
    return value;
}

bool LookPreferences::ToggleInvertY() {
    const bool inverted = !InvertY();
    StoredSettings::Get().SetInt(c_InvertYKey, inverted ? 1 : 0);
    return inverted;
}

}  // namespace platform
