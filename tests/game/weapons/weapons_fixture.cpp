/*
 * Builds the world each weapon test runs in: generated master files in a temporary assets folder,
 * placeholder sprites, and the process-wide settings store, log and asset root pointed at the
 * fixture. SetUp redirects those globals and TearDown puts them back, so tests in one process
 * don't see each other's state. In between, a test may rewrite or remove assets and preset stored
 * parts, then call CreateManager. Setting writes and log lines arrive through the observer and
 * sink callbacks and collect in members the test reads.
 */
#include "weapons_fixture.h"

#include <fmt/format.h>

#include <fstream>

#include "platform/data/text_resources.h"

std::ostream& operator<<(std::ostream& os, const PartKey& p) {
    return os << "(" << p.weapon_id << ", " << p.grade << ", " << p.type << ")";
}

// Keeps the order and any duplicates of the input, so expectations can check both. The pointers
// must not be null.
std::vector<PartKey> Keys(const std::vector<const WeaponParts*>& parts) {
    std::vector<PartKey> keys;
    for (const WeaponParts* p : parts)
        keys.push_back({p->weapon_id, p->grade, p->type});
    return keys;
}

// Grades run outermost, so each grade lists all weapons from the last to the first. Weapon 2 at
// grade 3 gets magazine_count 13 and damage_power 23.
std::string FixtureGradeMaster(int weaponCount) {
    std::vector<std::string> lines;
    for (int g = 1; g <= 5; ++g)
        for (int w = weaponCount; w >= 1; --w)
            lines.push_back(fmt::format(
                R"({{"weapon_id": {}, "grade": {}, "magazine_count": {}, "fire_speed": 1, "reload_speed": 1,)"
                R"( "shoot_interval": 0.5, "damage_force": 100, "damage_power": {}, "range": 0}})",
                w, g, 10 + g, 10 * w + g));
    return fmt::format("{{\"grade\": [\n{}\n]}}\n", fmt::join(lines, ",\n"));
}

std::string FixturePartsMaster(int weaponCount) {
    std::vector<std::string> lines;
    for (int w = weaponCount; w >= 1; --w)
        for (int g = 1; g <= 5; ++g)
            for (int t = 1; t <= 4; ++t)
                lines.push_back(fmt::format(
                    R"({{"weapon_id": {}, "grade": {}, "type": {}, "drop_level": {}, "drop_rate": 50}})", w,
                    g, t, t == 4 ? g + 5 : g));
    // Doubled braces are fmt's escape for literal ones. Three weapons give 3 * 5 * 4 = 60 lines,
    // with drop levels up to 10 for type 4 at grade 5.
    return fmt::format("{{\"parts\": [\n{}\n]}}\n", fmt::join(lines, ",\n"));
}

void WeaponsTest::SetUp() {
    m_Root = std::filesystem::temp_directory_path() /
             fmt::format("weapons_tests_{}_{}", ::getpid(),
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier process with the same id may have left, since creating a symlink over
    // an existing one throws.
    std::filesystem::remove_all(m_Root);
    std::filesystem::create_directories(m_Root / "Weapon");
    std::filesystem::create_directory_symlink(std::filesystem::path(ES_SOURCE_ASSETS_DIR) / "Look",
                                              m_Root / "Look");
    std::filesystem::create_directory_symlink(std::filesystem::path(ES_SOURCE_ASSETS_DIR) / "models",
                                              m_Root / "models");
    m_PreviousRoot = platform::TextResources::Root();
    platform::TextResources::SetRoot(m_Root);
    WriteAsset("Weapon/WeaponGradeMaster", FixtureGradeMaster());
    WriteAsset("Weapon/WeaponPartsMaster", FixturePartsMaster());

    for (int i = 0; i < c_WeaponCount * 4; ++i)
        m_Sprites.push_back(std::make_shared<const platform::Sprite>(fmt::format("p{}", i), 1, 1,
                                                                     std::vector<platform::Rgba8>(1)));

    auto& settings = platform::StoredSettings::Get();
    // Reset before observing, so that the reset can't add to the recorded writes.
    settings.ResetInMemory();
    settings.AddObserver(this);
    platform::Log::AddSink(this);
    platform::Log::SetEchoToStderr(false);
}

void WeaponsTest::TearDown() {
    // The scene goes first, while the store, the log sink and the assets its objects may use are
    // still in place.
    m_Scene.reset();
    platform::Log::SetEchoToStderr(true);
    platform::Log::RemoveSink(this);
    platform::StoredSettings::Get().RemoveObserver(this);
    platform::StoredSettings::Get().ResetInMemory();
    platform::TextResources::SetRoot(m_PreviousRoot);
    // Removes the symlinks themselves, not the source assets they point to.
    std::filesystem::remove_all(m_Root);
}

void WeaponsTest::WriteAsset(const std::string& resource, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the method returns.
    std::ofstream(m_Root / (resource + ".json"), std::ios::binary) << text;
}

void WeaponsTest::RemoveAsset(const std::string& resource) {
    std::filesystem::remove(m_Root / (resource + ".json"));
}

WeaponManager& WeaponsTest::CreateManager() {
    // Replaces any earlier scene, which invalidates a manager reference returned before.
    m_Scene = std::make_unique<platform::Scene>("main");
    platform::Scene::BuildScope build(*m_Scene);
    auto& manager = m_Scene->CreateObject("WeaponManager").AddComponent<WeaponManager>();
    std::vector<WeaponData> list;
    for (int id = 1; id <= c_WeaponCount; ++id) {
        WeaponData data;
        data.ID = id;
        data.Name = fmt::format("W{}", id);
        list.push_back(std::move(data));
    }
    manager.SetWeaponDataList(std::move(list));
    manager.SetWeaponPartsSpriteList(m_Sprites);
    return manager;
}

void WeaponsTest::StoreAllPartsOf(int weaponID, int value) {
    for (int g = 1; g <= 5; ++g)
        for (int t = 1; t <= 4; ++t)
            platform::StoredSettings::Get().SetInt(fmt::format("Weapon{}Grade{}Type{}", weaponID, g, t),
                                                   value);
}

bool WeaponsTest::Logged(platform::LogLevel level, const std::string& fragment) const {
    for (const auto& [l, text] : m_Log)
        if (l == level && text.find(fragment) != std::string::npos) return true;
    return false;
}

void WeaponsTest::OnSettingWritten(std::string_view key, int value) {
    m_Writes.push_back(fmt::format("{}={}", key, value));
}

void WeaponsTest::OnLog(platform::LogLevel level, std::string_view text) {
    m_Log.emplace_back(level, text);
}
