// The weapon catalogue of the main scene: each weapon's name, statistics per
// grade and blueprint parts, its current grade and the parts the player holds
// towards its next grade; drop candidates of a floor; creating and upgrading.
//
// The scene sets the weapon list (IDs, names, descriptions, empty Parts and
// Grade) and the part pictures before the component is created. Creation
// reads the stored grades, then joins the two master files into the list,
// then reads which parts of each weapon's next grade are held. Everything
// after creation is a lookup by position.
//
// Bad data never leads to an index outside a list: problems found at creation
// are logged as errors (the startup check refuses such files before a scene
// is ever built), lines naming an unknown weapon are dropped, and a lookup
// whose lines are missing answers as if there were none.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/weapons/weapon_data.h"
#include "platform/core/component.h"
#include "platform/ui/sprite.h"

class WeaponManager : public platform::Component {
public:
    using WeaponPartsList = std::vector<const WeaponParts*>;

    static constexpr std::string_view c_WeaponGradeMaterFilePath = "Weapon/WeaponGradeMaster";
    static constexpr std::string_view c_WeaponMaterFilePath = "Weapon/WeaponPartsMaster";

    // Scene configuration; takes effect at creation.
    void SetWeaponDataList(std::vector<WeaponData> weaponDataList) {
        m_WeaponDataList = std::move(weaponDataList);
    }
    void SetWeaponPartsSpriteList(std::vector<platform::SpriteHandle> spriteList) {
        m_WeaponPartsSpriteList = std::move(spriteList);
    }

    // N, the number of weapons; IDs run from 1 to N.
    int GetWeaponCount() const { return static_cast<int>(m_WeaponDataList.size()); }
    // The entry of weapon `id` (1..N; not checked).
    const WeaponData& GetWeaponDataForID(int id) const {
        return m_WeaponDataList[static_cast<std::size_t>(id - 1)];
    }
    // The statistics of the weapon's current grade; null at grade 0.
    const WeaponGradeData* GetGradeData(int weaponID) const;
    // The current grade, 0..5.
    int GetWeaponGrade(int weaponID) const;

    // isGradeup false: the four parts of the current grade, nothing at grade 0.
    // isGradeup true: the four parts of the next grade, nothing at grade 5.
    // The list is new; it points at the catalogue's own records.
    std::optional<WeaponPartsList> GetWeaponParts(int weaponID, bool isGradeup) const;
    // The parts not yet held of every weapon's next grade that drop on floor
    // `level`: weapon ID ascending, then type 1..4. Weapons not yet created
    // take part with their creation (grade 1) parts.
    WeaponPartsList GetLevelClearRatingList(int level) const;
    // Stores the part as held, without a flush. The in-memory flag stays as it
    // is: a dropped part counts from the next scene load on.
    void UpdateHaveWeaponParts(const WeaponParts& weaponParts);
    // Raises the weapon one grade when it is below the top grade and every
    // part of its next grade is held: the new grade is stored and flushed.
    // Otherwise nothing changes and nothing is written. Parts are not spent.
    void UpgradeWeapon(int weaponID);
    // The picture of part `type` (1..4) of the weapon; the same for every grade.
    platform::SpriteHandle GetWeaponPartsSprite(int weaponID, int type) const;

protected:
    void OnCreate() override;

private:
    bool CheckCollectionParts(int weaponID) const;
    static std::string GetWeaponGradeKey(int weaponID);
    static std::string GetWeaponPartsKey(int weaponID, int grade, int type);

    void ReadStoredGrades();
    void LoadMasterFiles();
    void ReadHeldParts();
    bool IsWeaponID(int weaponID) const { return weaponID >= 1 && weaponID <= GetWeaponCount(); }

    std::vector<WeaponData> m_WeaponDataList;
    std::vector<platform::SpriteHandle> m_WeaponPartsSpriteList;
    std::vector<int> m_WeaponGradeList;
};
