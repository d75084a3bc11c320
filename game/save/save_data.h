// The stored-setting keys of the game's progress.
//
// Everything that outlives a run is an integer in the stored settings under
// one of these keys, or under the per-weapon keys that WeaponManager forms
// ("Weapon{0}Grade", "Weapon{0}Grade{1}Type{2}").
#pragma once

#include <string_view>

class SaveData {
public:
    SaveData() = delete;

    // Floor at which the elevator stands: 1-10, or 99 for the lobby. Default 99.
    static constexpr std::string_view CurrentLevelKey = "CurrentLevel";
    // Highest unlocked floor, 1-10. Default 1.
    static constexpr std::string_view ProgressLevelKey = "ProgressLevel";
    // Floor the next run goes to directly: 0 (none) or 1-10. Default 0.
    static constexpr std::string_view NextLoadLevelKey = "NextLoadLevel";
    // Equipped weapons; never the same ID. Defaults 1 and 2.
    static constexpr std::string_view MainWeaponIDKey = "MainWeaponID";
    static constexpr std::string_view SubWeaponIDKey = "SubWeaponID";
    // 0 while the tutorial is due, 1 once it has been shown.
    static constexpr std::string_view TitleTutorialStatusKey = "TitleTutorialStatus";
    static constexpr std::string_view LobyTutorialStatusKey = "LobyTutorialStatus";
    static constexpr std::string_view BattleTutorialStatusKey = "BattleTutorialStatus";
};
