// A small catalogue for the weapon tests: three weapons whose master files
// are written to a temporary assets folder, a fresh in-memory store that
// counts writes and flushes, and a log that keeps its lines.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/weapons/weapon_manager.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/stored_settings.h"

// A part by its three numbers, for readable expectations.
struct PartKey {
    int weapon_id;
    int grade;
    int type;
    friend bool operator==(const PartKey&, const PartKey&) = default;
};
std::ostream& operator<<(std::ostream& os, const PartKey& p);
std::vector<PartKey> Keys(const std::vector<const WeaponParts*>& parts);

// Fixture master files. Weapon w at grade g has damage_power 10 * w + g, so a
// line shows where it came from. Part (w, g, t) drops on floor g, except type
// 4, which drops on floor g + 5. Lines are written with the weapons
// interleaved, last weapon first, as the layout allows.
std::string FixtureGradeMaster(int weaponCount = 3);
std::string FixturePartsMaster(int weaponCount = 3);

class WeaponsTest : public ::testing::Test, public platform::SettingsObserver, public platform::LogSink {
protected:
    static constexpr int c_WeaponCount = 3;

    void SetUp() override;
    void TearDown() override;

    // Writes a file below the temporary assets folder ("Weapon/WeaponGradeMaster").
    void WriteAsset(const std::string& resource, const std::string& text);
    void RemoveAsset(const std::string& resource);
    // A manager created over the fixture list and pictures, as a scene build does.
    WeaponManager& CreateManager();
    void StoreAllPartsOf(int weaponID, int value = 1);
    int Stored(const std::string& key) const { return platform::StoredSettings::Get().GetInt(key, -100); }
    bool Logged(platform::LogLevel level, const std::string& fragment) const;

    void OnSettingWritten(std::string_view key, int value) override;
    void OnSettingsFlushed() override { ++m_Flushes; }
    void OnLog(platform::LogLevel level, std::string_view text) override;

    std::filesystem::path m_Root;
    std::filesystem::path m_PreviousRoot;
    std::unique_ptr<platform::Scene> m_Scene;
    std::vector<platform::SpriteHandle> m_Sprites;
    std::vector<std::string> m_Writes;
    std::vector<std::pair<platform::LogLevel, std::string>> m_Log;
    int m_Flushes = 0;
};
