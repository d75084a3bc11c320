// The main scene's weapon content: the weapon list that WeaponManager is
// given (IDs, names, descriptions), which weapons reload shell by shell, and
// the generated pictures of the blueprint parts, four per weapon.
#pragma once

#include <string>
#include <vector>

#include "game/weapons/weapon_data.h"
#include "platform/ui/sprite.h"

namespace platform {
class SceneObject;
}

class WeaponManager;

class WeaponCatalogue {
public:
    WeaponCatalogue() = delete;

    static constexpr int c_PartsSpriteSize = 32;

    // In ID order, with empty Parts and Grade lists for the master files to fill.
    static std::vector<WeaponData> WeaponDataList();
    static int WeaponCount();
    // The weapon whose object is a shotgun and reloads shell by shell (the
    // shipped one reaches only a few metres, so its magazine never runs dry).
    static bool IsShotgun(int weaponID);
    // Four pictures per weapon, weapon by weapon in ID order, type by type.
    // Each weapon has its own colour and mark, each type its own shape; the
    // pictures are made once and shared.
    static const std::vector<platform::SpriteHandle>& WeaponPartsSpriteList();
    // Adds the WeaponManager to `object`, given this weapon list and these
    // pictures (inside a build scope, the manager reads the master files and
    // the store when the build ends).
    static WeaponManager& AddWeaponManager(platform::SceneObject& object);

    // Checks the shipped master files against this weapon list: empty when
    // the game can start, otherwise the problems, each naming file and entry.
    static std::string CheckWeaponMasterData();
    // Registers that check with the runner under c_StartupCheckName, so the
    // game refuses to start (exit 2) on bad master files.
    static void RegisterStartupCheck();
    static constexpr const char* c_StartupCheckName = "Weapon master data";
};
