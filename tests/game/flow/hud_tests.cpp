// What the player reads in the world, on the real main scene: the floor
// buttons and the monitor while a floor is chosen and the car travels, the
// monitor's hit points and enemies left in a battle, the magazine's count on
// the weapon through shots and reloads.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "flow_fixture.h"
#include "game/floors/enemy_controller.h"
#include "game/floors/level_manager.h"
#include "game/lobby/elevator_switch_controller.h"
#include "game/lobby/elevator_switch_light.h"
#include "game/player/player_controller.h"
#include "game/save/save_data.h"
#include "game/scenes/tutorial_texts.h"
#include "game/ui/ammo_display_controller.h"
#include "game/weapons/weapon_controller.h"
#include "platform/app/gaze_look.h"
#include "platform/app/play_controls.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/device/input_device.h"
#include "platform/device/keyboard.h"
#include "platform/device/system_language.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

using Swipe = platform::InputQueue::Swipe;
using Light = ElevatorSwitchLight::Look;

namespace {

// A far-off door action: the floor is never used up.
constexpr std::string_view c_Holding =
    R"({"type": 2, "index": 0, "pos_x": 0, "pos_y": 0, "pos_z": 0, "action_time": 1e12, "done": false})";
// Two walkers far out in front at once, a third one much later.
constexpr std::string_view c_ThreeWalkers =
    R"({"type": 3, "index": 0, "pos_x": -1, "pos_y": 0, "pos_z": 40, "action_time": 0, "done": false},
       {"type": 3, "index": 0, "pos_x": 1, "pos_y": 0, "pos_z": 40, "action_time": 0, "done": false},
       {"type": 3, "index": 0, "pos_x": 0, "pos_y": 0, "pos_z": 40, "action_time": 1e9, "done": false})";

}  // namespace

class FlowHudTest : public FlowTest {
protected:
    platform::Text& TextAt(std::string_view pattern) {
        platform::SceneObject* object = FindObject(pattern);
        EXPECT_NE(object, nullptr) << pattern;
        return *object->GetComponent<platform::Text>();
    }
    Light LightOf(int level) {
        return Button(level).GetObject().GetComponent<ElevatorSwitchLight>()->Shown();
    }
};

TEST_F(FlowHudTest, TheGazedButtonLightsAndTheChosenFloorShowsOnButtonAndMonitorUntilArrival) {
    Store(SaveData::ProgressLevelKey, 3);
    WriteFloor(2, c_Holding);
    Start();
    ASSERT_TRUE(RunUntilState(State::SelectLevel, 5.0));
    platform::Text& destination = TextAt("**/MonitorDestination");
    Step();
    EXPECT_EQ(LightOf(2), Light::Idle);
    EXPECT_EQ(LightOf(5), Light::Dark);
    EXPECT_FALSE(destination.Enabled());

    Look("**/FloorButton02");
    Step(2);
    EXPECT_EQ(LightOf(2), Light::Gazed);
    EXPECT_EQ(LightOf(1), Light::Idle);
    Look("**/FloorButton05");  // unusable: no light
    Step(2);
    EXPECT_EQ(LightOf(5), Light::Dark);
    EXPECT_EQ(LightOf(2), Light::Idle);

    Press("**/FloorButton02");
    Step();
    // Looking away, the chosen floor stays lit and named all through the trip.
    LookAtNothing();
    int tripFrames = 0;
    while (Driver().State() == State::SelectLevel && tripFrames < 2000) {
        ASSERT_EQ(LightOf(2), Light::Chosen) << "frame " << tripFrames;
        ASSERT_TRUE(destination.Enabled());
        ASSERT_EQ(destination.GetText(), "TO 2F");
        Step();
        ++tripFrames;
    }
    ASSERT_EQ(Driver().State(), State::Playing);
    EXPECT_GT(tripFrames, 60) << "the car did not travel";
    Step();
    EXPECT_EQ(LightOf(2), Light::Idle) << "the car has arrived";
    EXPECT_FALSE(destination.Enabled());
}

TEST_F(FlowHudTest, TheMonitorShowsHitPointsAndTheEnemiesStillToCome) {
    WriteFloor(1, c_ThreeWalkers);
    Store(SaveData::NextLoadLevelKey, 1);
    Start();
    ASSERT_TRUE(RunUntil([&] { return Driver().ActiveWeaponController() != nullptr; }, 30.0));
    platform::Text& hp = TextAt("**/MonitorHitPoints");
    platform::Text& enemies = TextAt("**/MonitorEnemies");
    Step();
    EXPECT_TRUE(hp.Enabled());
    EXPECT_EQ(hp.GetText(), "HP 100");
    EXPECT_EQ(enemies.GetText(), "ENEMIES 3") << "all three still to come";
    const platform::Color healthy = hp.GetColor();

    auto* level = ActiveScene().FindObjectOfType<LevelManager>();
    ASSERT_TRUE(RunUntil([&] { return level->MadeEnemies().size() == 2; }, 10.0));
    Step();
    EXPECT_EQ(enemies.GetText(), "ENEMIES 3") << "two standing, one to come";

    // Struck down to 40 (the healing adds a little each frame): amber.
    Player().Damage(60.4f);
    Step();
    EXPECT_EQ(hp.GetText(), "HP 40");
    EXPECT_NE(hp.GetColor(), healthy);

    // One of the two dies: it no longer counts while it falls.
    level->MadeEnemies().front()->GetComponent<EnemyController>()->Damage(0, 10000);
    Step();
    EXPECT_EQ(enemies.GetText(), "ENEMIES 2");
}

TEST_F(FlowHudTest, TheMagazineCountFollowsShotsAndReloads) {
    WriteFloor(1, c_Holding);
    Store(SaveData::NextLoadLevelKey, 1);
    Start();
    ASSERT_TRUE(RunUntil([&] { return Driver().ActiveWeaponController() != nullptr; }, 30.0));
    const WeaponController& weapon = *Driver().ActiveWeaponController();
    platform::SceneObject* screen = FindObject("**/Weapon01/**/AmmoScreen");
    ASSERT_NE(screen, nullptr);
    const auto& display = *screen->GetComponent<AmmoDisplayController>();
    platform::Text& count = TextAt("**/Weapon01/**/AmmoScreen/Count");
    platform::Text& status = TextAt("**/Weapon01/**/AmmoScreen/Status");
    const auto& bar = *FindObject("**/Weapon01/**/AmmoScreen/Bar")->GetComponent<platform::Image>();
    const int magazine = weapon.MagazineShootCount();
    ASSERT_GE(magazine, 8);
    Step();
    EXPECT_EQ(count.GetText(), std::to_string(magazine));
    EXPECT_EQ(status.GetText(), "");
    EXPECT_FLOAT_EQ(bar.FillAmount(), 1.0f);

    // Firing at nothing: the count follows every shot, and a quarter of the
    // magazine or less is low.
    input.PushDown();
    bool sawLow = false;
    for (int frame = 0; frame < 600 && weapon.RemainShootCount() > 1; ++frame) {
        Step();
        ASSERT_EQ(count.GetText(), std::to_string(weapon.RemainShootCount()));
        const bool low = weapon.RemainShootCount() * 4 <= magazine;
        ASSERT_EQ(display.Shown(),
                  low ? AmmoDisplayController::Look::Low : AmmoDisplayController::Look::Normal);
        sawLow = sawLow || low;
    }
    input.PushUp();
    Step();
    EXPECT_TRUE(sawLow);
    EXPECT_EQ(status.GetText(), "LOW");
    EXPECT_NEAR(bar.FillAmount(), 1.0f / static_cast<float>(magazine), 1e-6f);

    // A reload: the bar shows how far it has come, then the magazine is full.
    PushSwipe(Swipe::Up);
    Step(5);
    EXPECT_EQ(display.Shown(), AmmoDisplayController::Look::Reloading);
    EXPECT_EQ(status.GetText(), "RELOADING");
    const float early = bar.FillAmount();
    Step(10);
    EXPECT_GT(bar.FillAmount(), early);
    ASSERT_TRUE(RunUntil([&] { return display.Shown() != AmmoDisplayController::Look::Reloading; }, 5.0));
    EXPECT_EQ(count.GetText(), std::to_string(magazine));
    EXPECT_EQ(status.GetText(), "");
    EXPECT_FLOAT_EQ(bar.FillAmount(), 1.0f);
}

TEST_F(FlowHudTest, HitsMarkTheReticleAndAKillConfirmsItself) {
    // The front door open and one walker beyond it, near enough to aim at.
    WriteFloor(
        1, R"({"type": 1, "index": 0, "pos_x": 0, "pos_y": 0, "pos_z": 0, "action_time": 0, "done": false},
                     {"type": 3, "index": 0, "pos_x": 0, "pos_y": 0, "pos_z": 6, "action_time": 0, "done": false})");
    Store(SaveData::NextLoadLevelKey, 1);
    Start();
    auto* level = ActiveScene().FindObjectOfType<LevelManager>();
    ASSERT_TRUE(RunUntil([&] { return level->MadeEnemies().size() == 1; }, 30.0));
    auto& enemy = *level->MadeEnemies().front()->GetComponent<EnemyController>();
    const auto& hit = *FindObject("**/ReticleMark/HitMarker")->GetComponent<platform::Image>();
    const auto& kill = *FindObject("**/ReticleMark/KillMarker")->GetComponent<platform::Image>();
    Step();
    EXPECT_EQ(hit.GetColor().a, 0.0f);

    Look("**/Head");
    input.PushDown();
    ASSERT_TRUE(RunUntil([&] { return !Events("hit").empty(); }, 5.0));
    input.PushUp();
    Step();
    EXPECT_GT(hit.GetColor().a, 0.5f) << "no mark after a hit";
    EXPECT_LT(hit.GetColor().b, 0.5f) << "a head hit's mark is orange";
    EXPECT_EQ(kill.GetColor().a, 0.0f) << "the walker still stands";
    StepSeconds(0.5);
    EXPECT_EQ(hit.GetColor().a, 0.0f) << "the mark stays";

    // One life left: the next shot kills.
    enemy.Damage(0, enemy.Life() - 1);
    Forget();
    input.PushDown();
    ASSERT_TRUE(RunUntil([&] { return !Events("death").empty(); }, 5.0));
    input.PushUp();
    Step();
    EXPECT_GT(kill.GetColor().a, 0.5f) << "no kill confirm";
}

TEST_F(FlowHudTest, AStrikeFromTheSideShowsWhereItCameFrom) {
    WriteFloor(1, c_Holding);
    Store(SaveData::NextLoadLevelKey, 1);
    Start();
    ASSERT_TRUE(RunUntil([&] { return Driver().ActiveWeaponController() != nullptr; }, 30.0));
    LookAtNothing();
    platform::GazeLook::Get().HoldHead({0, 0, 0});
    Step();
    platform::SceneObject& cue = *FindObject("**/StrikeCue/Cue");
    const auto& image = *cue.GetComponent<platform::Image>();
    const platform::Vector3 eye = FindObject("PlayerRig/Camera")->GetTransform().Position();
    struct Case {
        const char* what;
        platform::Vector3 from;  // from the eye, the head facing +z
        bool shown;
        float x, y;  // the cue's side: -1, 0 or 1
    };
    const Case cases[] = {
        {"ahead: the enemy is in sight", {0.2f, 0, 1}, false, 0, 0},
        {"from the right", {1, 0, 0.1f}, true, 1, 0},
        {"from the left, a little behind", {-1, 0, -0.3f}, true, -1, -1},
        {"from behind", {0, 0, -1}, true, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepSeconds(1.5);  // the last cue has faded
        ASSERT_EQ(image.GetColor().a, 0.0f);
        Player().Init();
        Player().Damage(5, eye + c.from);
        Step();
        EXPECT_EQ(image.GetColor().a > 0.5f, c.shown);
        if (!c.shown) continue;
        const platform::Vector3 at = cue.GetTransform().LocalPosition();
        const auto side = [](float v) { return std::fabs(v) < 30.0f ? 0.0f : v > 0 ? 1.0f : -1.0f; };
        EXPECT_EQ(side(at.x), c.x);
        EXPECT_EQ(side(at.y), c.y);
    }
}

// The gun on a pedestal, the pedestal and its name plate all open the weapon's window.
TEST_F(FlowHudTest, TheWholeWeaponDisplayOpensItsWindow) {
    Start();
    ASSERT_TRUE(EnterLobby());
    StepSeconds(3.0);  // the front door opens onto the lobby
    platform::Text& title = TextAt("**/WeaponWindow/Title");
    for (const char* part : {"**/Pedestal04", "**/NamePlate04", "**/WeaponDisplay04/**"}) {
        SCOPED_TRACE(part);
        Press(part);
        StepSeconds(2.0);
        EXPECT_EQ(title.GetText(), "Chainsaw");
        Press("**/WeaponWindow/**/Close");
        StepSeconds(2.0);
        title.SetText("");
    }
}

// Every slide has its words for every device in both languages, and only the
// headset's touchpad is told about the touchpad or swipes.
TEST(TutorialTexts, EveryDeviceHasItsWordsInBothLanguages) {
    using platform::InputDevice;
    const struct {
        const char* tutorial;
        std::span<const tutorial_texts::Slide> slides;
    } tutorials[] = {{"title", tutorial_texts::Title()},
                     {"lobby", tutorial_texts::Loby()},
                     {"battle", tutorial_texts::Battle()}};
    for (const auto& tutorial : tutorials) {
        ASSERT_FALSE(tutorial.slides.empty());
        for (std::size_t s = 0; s < tutorial.slides.size(); ++s) {
            for (int d = 0; d < platform::c_InputDeviceCount; ++d) {
                const auto device = static_cast<InputDevice>(d);
                SCOPED_TRACE(fmt::format("{} slide {} on the {}", tutorial.tutorial, s + 1,
                                         platform::InputDevices::Name(device)));
                const UIDeviceText::Line& line = tutorial.slides[s][static_cast<std::size_t>(d)];
                EXPECT_FALSE(line.english.empty());
                EXPECT_FALSE(line.japanese.empty());
                if (device == InputDevice::Touchpad) continue;
                for (const std::string_view word : {"touchpad", "Swipe", "swipe"})
                    EXPECT_EQ(line.english.find(word), std::string_view::npos) << line.english;
                for (const std::string_view word : {"タッチパッド", "スワイプ"})
                    EXPECT_EQ(line.japanese.find(word), std::string_view::npos) << line.japanese;
            }
        }
    }
    // A headset with a touchpad keeps the words it always had.
    EXPECT_EQ(tutorial_texts::Battle()[0][0].english,
              "Hold the touchpad to fire at what you are looking at.");
    EXPECT_EQ(tutorial_texts::Battle()[2][0].japanese, "上下にスワイプするとリロード。");
}

// On the real main scene the battle tutorial names the desktop's controls at
// the desktop, in the player's language, and follows the player to a gamepad
// while it shows.
TEST_F(FlowHudTest, TheBattleTutorialNamesTheControlsOfTheDeviceInUse) {
    for (const auto language :
         {platform::SystemLanguage::Language::English, platform::SystemLanguage::Language::Japanese}) {
        SCOPED_TRACE(language == platform::SystemLanguage::Language::Japanese ? "Japanese" : "English");
        platform::SystemLanguage::Set(language);
        platform::InputDevices::Set(platform::InputDevice::Desktop);
        Store(SaveData::BattleTutorialStatusKey, 0);
        WriteFloor(1, c_Holding);
        Store(SaveData::NextLoadLevelKey, 1);
        Start();
        platform::Text& text = TextAt("BattleTutorial/Slide1/Text");
        ASSERT_TRUE(RunUntil([&] { return FindObject("BattleTutorial")->ActiveSelf(); }, 30.0));
        const bool japanese = language == platform::SystemLanguage::Language::Japanese;
        const auto expected = [&](platform::InputDevice device) {
            const UIDeviceText::Line& line = tutorial_texts::Battle()[0][static_cast<std::size_t>(device)];
            return std::string(japanese ? line.japanese : line.english);
        };
        Step();
        EXPECT_EQ(text.GetText(), expected(platform::InputDevice::Desktop));
        platform::InputDevices::Set(platform::InputDevice::Gamepad);
        Step();
        EXPECT_EQ(text.GetText(), expected(platform::InputDevice::Gamepad));
    }
    platform::SystemLanguage::Set(platform::SystemLanguage::Language::English);
}

// While the menu is open nothing of the battle moves and the touchpad is the
// menu's: a press there fires nothing, not even in the frame in which the
// press on "resume" closes the menu; once it is closed the weapon fires again.
TEST_F(FlowHudTest, TheMenuStopsTheBattleAndKeepsTheTouchpadForItself) {
    platform::PlayControls controls;
    WriteFloor(
        1, R"({"type": 1, "index": 0, "pos_x": 0, "pos_y": 0, "pos_z": 0, "action_time": 0, "done": false},
                     {"type": 3, "index": 0, "pos_x": 0, "pos_y": 0, "pos_z": 8, "action_time": 0, "done": false},
                     )" +
               std::string(c_Holding));
    Store(SaveData::NextLoadLevelKey, 1);
    Start();
    auto* level = ActiveScene().FindObjectOfType<LevelManager>();
    ASSERT_TRUE(RunUntil([&] { return level->MadeEnemies().size() == 1; }, 30.0));
    StepSeconds(1.0);  // the weapon is drawn and ready
    const platform::Transform& walker = level->MadeEnemies().front()->GetTransform();

    controls.PressKey(*platform::Keyboard::KeyIndex("Escape"));
    Step();
    ASSERT_TRUE(controls.IsMenuOpen());
    ASSERT_TRUE(FindObject("Menu/MenuPanel")->ActiveSelf());
    Forget();
    const platform::Vector3 at = walker.Position();
    const double now = platform::Time::Now();
    Look("**/Head");  // through the menu: the gaze finds only the menu
    input.PushDown();
    StepSeconds(1.0);
    input.PushUp();
    Step();
    EXPECT_TRUE(Events("shot").empty()) << "the weapon fired under the menu";
    EXPECT_EQ(walker.Position(), at) << "the walker moved under the menu";
    EXPECT_EQ(platform::Time::Now(), now) << "game time went on";
    EXPECT_FALSE(Driver().IsHandleDown());

    // A press that is held for a few frames, as a click is.
    Look("Menu/MenuPanel/Resume");
    Step(2);
    input.PushDown();
    Step();
    EXPECT_FALSE(controls.IsMenuOpen());
    Step(5);
    input.PushUp();
    Step();
    EXPECT_TRUE(Events("shot").empty()) << "the press on resume fired";
    Look("**/Head");
    input.PushDown();
    ASSERT_TRUE(RunUntil([&] { return !Events("shot").empty(); }, 2.0)) << "no shot after the menu closed";
    input.PushUp();
}
