/*
 * Keeps the weapons' names, descriptions and colours in one table and draws their part pictures
 * pixel by pixel. Table order is identity: sprites and IsShotgun take weapon ID n from entry n -
 * 1, while WeaponDataList asks WeaponUtil for the ID of each index, so the two must agree.
 * AddWeaponManager hands both lists to a new manager. The startup check passes the table's size to
 * the master file reader, so adding a weapon affects the data files too.
 */
#include "game/scenes/weapon_catalogue.h"

#include <fmt/format.h>

#include <array>
#include <cmath>

#include "game/weapons/weapon_manager.h"
#include "game/weapons/weapon_master_reader.h"
#include "game/weapons/weapon_util.h"
#include "platform/app/startup_checks.h"
#include "platform/core/scene_object.h"

namespace {

struct WeaponEntry {
    const char* name;
    const char* descriptionJA;
    const char* descriptionEN;
    bool isShotgun;
    // Base colour of the weapon's part pictures: the border, the pips and the shape are all this
    // colour or a shade of it.
    platform::Rgba8 colour;
};

// Statistics, parts, drop floors and chances of these weapons live in
// assets/Weapon/; this is the part of the content the scene carries.
constexpr std::array<WeaponEntry, 6> c_Weapons{{
    {"Handgun",
     "扱いやすい標準的なハンドガン。\n威力は控えめだが装填が早く、\nどんな場面でも頼りになる。",
     "A dependable standard handgun.\nModest power, but it reloads quickly\nand never lets you down.",
     false,
     {70, 130, 210, 255}},
    {"Assault Rifle",
     "連射に優れたアサルトライフル。\n弾数が多く、群がる敵にも\n撃ち負けない。",
     "An assault rifle with a high rate of fire.\nIts large magazine holds off\na whole crowd.",
     false,
     {110, 170, 60, 255}},
    {"Shotgun",
     "至近距離で最大の威力を誇る\nショットガン。散弾が届くのは\n数メートル先まで。引きつけて撃て。",
     "A shotgun that hits hardest of all up close.\nIts shot carries only a few metres:\nlet them come, then "
     "fire.",
     true,
     {235, 135, 40, 255}},
    {"Chainsaw",
     "弾切れのない近接武器。\n手の届く敵を切り刻むが、\nそこは敵の手も届く距離だ。",
     "A close-combat weapon that never runs dry.\nIt shreds whatever is within arm's reach,\nand whatever is "
     "there can reach you.",
     false,
     {215, 50, 50, 255}},
    {"Submachine Gun",
     "軽量で連射の速いサブマシンガン。\n一発は軽いが、弾幕で押し返す。",
     "A light submachine gun that fires fast.\nEach round is light, but the stream\nholds them back.",
     false,
     {155, 85, 210, 255}},
    {"Magnum",
     "一撃の重いマグナムリボルバー。\n連射は遅いが、頭を狙えば\n確実に仕留められる。",
     "A magnum revolver with a heavy punch.\nSlow to fire, but a shot to the head\nbrings them down.",
     false,
     {225, 195, 50, 255}},
}};

constexpr platform::Rgba8 c_Plate{28, 30, 36, 255};

// Scales the three colour channels and keeps alpha. With a factor of 1.25, 210 gives 262.5 and is
// capped at 255, while 130 gives 162.5 and is cut to 162. The factor must not be negative, as only
// the upper end is limited.
platform::Rgba8 Shade(platform::Rgba8 c, float factor) {
    auto scale = [factor](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::fmin(255.0f, static_cast<float>(v) * factor));
    };
    return {scale(c.r), scale(c.g), scale(c.b), c.a};
}

// Both corners are inclusive, so x0 26 and x1 29 cover four columns.
bool InRect(int x, int y, int x0, int y0, int x1, int y1) {
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

// The silhouette of a part type: 1 barrel, 2 frame and grip, 3 magazine,
// 4 sight. Returns 0 outside the shape, 1 inside, 2 for its darker details.
int PartShape(int type, int x, int y) {
    // The shapes use fixed pixel coordinates up to 29 and don't scale with c_PartsSpriteSize.
    switch (type) {
        case 1:
            if (InRect(x, y, 26, 11, 29, 20)) return 2;
            return InRect(x, y, 4, 13, 25, 18) ? 1 : 0;
        case 2:
            if (InRect(x, y, 6, 10, 25, 15)) return 1;
            // Rows 18, 21, 24 and 27 of the grip are dark, which gives it ridges.
            if (InRect(x, y, 9, 16, 14, 27)) return (y % 3 == 0) ? 2 : 1;
            return 0;
        case 3:
            if (!InRect(x, y, 11, 8, 20, 27)) return 0;
            // Marks rows 11, 15, 19, 23 and 27. The check above ensures y is at least 8, so the
            // remainder can't be negative.
            return (y - 8) % 4 == 3 ? 2 : 1;
        // Takes type 4 and any other number. Around the centre (16, 17) it draws a ring with a
        // cross inside: (16, 8) is 9 away and falls on the ring, (16, 12) is 5 away and on the
        // cross.
        default: {
            const float dx = static_cast<float>(x) - 16.0f, dy = static_cast<float>(y) - 17.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r >= 8.0f && r <= 10.5f) return 1;
            if ((x == 16 || y == 17) && r < 8.0f) return 2;
            return 0;
        }
    }
}

platform::SpriteHandle MakePartsSprite(int weaponID, int type) {
    const int size = WeaponCatalogue::c_PartsSpriteSize;
    // weaponID must be from 1 to the table's size. It isn't checked here, and 0 would turn into a
    // huge index.
    const platform::Rgba8 colour = c_Weapons[static_cast<std::size_t>(weaponID - 1)].colour;
    std::vector<platform::Rgba8> pixels;
    pixels.reserve(static_cast<std::size_t>(size * size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            platform::Rgba8 p = c_Plate;
            if (x == 0 || y == 0 || x == size - 1 || y == size - 1) p = Shade(colour, 0.6f);
            // The weapon's mark: one pip per ID step along the top edge.
            for (int k = 0; k < weaponID; ++k)
                if (InRect(x, y, 2 + 3 * k, 2, 3 + 3 * k, 3)) p = colour;
            // The shape is painted last, over plate, border and pips. No shape starts above row 7,
            // so the pips in rows 2 and 3 stay visible; for ID 6 the last one covers x 17 and 18.
            switch (PartShape(type, x, y)) {
                case 1:
                    p = Shade(colour, 1.25f);
                    break;
                case 2:
                    p = Shade(colour, 0.7f);
                    break;
                default:
                    break;
            }
            pixels.push_back(p);
        }
    }
    // Weapon 1 with type 3 is named WeaponParts01_3.
    return std::make_shared<const platform::Sprite>(fmt::format("WeaponParts{:02}_{}", weaponID, type), size,
                                                    size, std::move(pixels));
}

}  // namespace

std::vector<WeaponData> WeaponCatalogue::WeaponDataList() {
    std::vector<WeaponData> list;
    list.reserve(c_Weapons.size());
    for (std::size_t i = 0; i < c_Weapons.size(); ++i) {
        WeaponData data;
        data.ID = WeaponUtil::GetWeaponIDForWeaponIndex(static_cast<int>(i));
        data.Name = c_Weapons[i].name;
        data.DescriptionJA = c_Weapons[i].descriptionJA;
        data.DescriptionEN = c_Weapons[i].descriptionEN;
        list.push_back(std::move(data));
    }
    return list;
}

int WeaponCatalogue::WeaponCount() {
    return static_cast<int>(c_Weapons.size());
}

// The range test comes first and stops the evaluation, so an unknown ID gives false and never
// reaches the table.
bool WeaponCatalogue::IsShotgun(int weaponID) {
    return weaponID >= 1 && weaponID <= WeaponCount() &&
           c_Weapons[static_cast<std::size_t>(weaponID - 1)].isShotgun;
}

const std::vector<platform::SpriteHandle>& WeaponCatalogue::WeaponPartsSpriteList() {
    // Drawn once, on the first call. Sprites are grouped by weapon, then type, at index (id - 1) *
    // PartsNum + type - 1: with four parts, ID 2 and type 3 is at 6.
    static const std::vector<platform::SpriteHandle> sprites = [] {
        std::vector<platform::SpriteHandle> list;
        list.reserve(c_Weapons.size() * WeaponUtil::PartsNum);
        for (int id = 1; id <= WeaponCount(); ++id)
            for (int type = 1; type <= WeaponUtil::PartsNum; ++type)
                list.push_back(MakePartsSprite(id, type));
        return list;
    }();
    return sprites;
}

WeaponManager& WeaponCatalogue::AddWeaponManager(platform::SceneObject& object) {
    auto& manager = object.AddComponent<WeaponManager>();
    manager.SetWeaponDataList(WeaponDataList());
    manager.SetWeaponPartsSpriteList(WeaponPartsSpriteList());
    return manager;
}

std::string WeaponCatalogue::CheckWeaponMasterData() {
    return WeaponMasterReader::CheckMasterFiles(WeaponManager::c_WeaponGradeMaterFilePath,
                                                WeaponManager::c_WeaponMaterFilePath, WeaponCount());
}

// Passes on the function's address without running the check here.
void WeaponCatalogue::RegisterStartupCheck() {
    platform::StartupChecks::Add(c_StartupCheckName, &WeaponCatalogue::CheckWeaponMasterData);
}
