/*
 * Gives each flow test a fresh world and the means to drive and observe it. SetUp empties the
 * settings store, copies the assets to a scratch folder, points the text resources at it and fills
 * the engine with its systems; TearDown undoes the process-wide changes so the next test is not
 * affected. In between, a test stores values and writes floors, calls Start, then advances time
 * through Step, on which the timed helpers and the waits are built. Input goes in through the gaze
 * and the input queue, and results come back as trace records filtered by event name.
 */
#include <unistd.h>

#include "flow_fixture.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "game/lobby/elevator_switch_controller.h"
#include "game/player/player_controller.h"
#include "game/save/save_data.h"
#include "game/scenes/game_setup.h"
#include "platform/app/gaze_look.h"
#include "platform/app/path_pattern.h"
#include "platform/app/trace.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/data/stored_settings.h"
#include "platform/data/text_resources.h"
#include "platform/device/input_device.h"
#include "platform/device/tracked_devices.h"
#include "platform/gaze/gaze_input.h"
#include "platform/ui/renderer.h"

namespace fs = std::filesystem;

void FlowTest::SetUp() {
    platform::Log::SetEchoToStderr(false);
    platform::Random::Seed(3);
    // Has to come before the Store calls below, which would otherwise be wiped with the rest.
    platform::StoredSettings::Get().ResetInMemory();
    Store(SaveData::TitleTutorialStatusKey, 1);
    Store(SaveData::LobyTutorialStatusKey, 1);
    Store(SaveData::BattleTutorialStatusKey, 1);

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test processes running side by side out of each other's folders.
    // Parameterized tests have a slash in their names, which would be read as a subfolder, so
    // "Floors/FlowClearFlushTest" becomes "Floors_FlowClearFlushTest".
    std::string name = fmt::format("flow_tests_{}_{}_{}", ::getpid(), info->test_suite_name(), info->name());
    for (char& c : name)
        if (c == '/') c = '_';
    scratch = fs::temp_directory_path() / name;
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    // The data files as copies a test may change; the models as they ship.
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(ES_SOURCE_ASSETS_DIR))) {
        // The models are linked, not copied, so a test must not write below scratch/models: that
        // would change the source assets. Deleting the scratch folder removes just the link.
        if (entry.path().filename() == "models")
            fs::create_directory_symlink(entry.path(), scratch / "models");
        else
            fs::copy(entry.path(), scratch / entry.path().filename(), fs::copy_options::recursive);
    }
    previousRoot = platform::TextResources::Root();
    platform::TextResources::SetRoot(scratch);

    platform::Trace::SetRecording(true);
    platform::GazeInput::Attach(input);
    platform::TrackedDevices::Reset();
    platform::InputDevices::Set(platform::InputDevice::Touchpad);
    platform::GazeLook& look = platform::GazeLook::Get();
    look.Release();
    engine.AddSystem(look);
    engine.AddSystem(tracking);
    engine.AddSystem(gaze);
    engine.AddSystem(input);
    engine.AddSystem(physics);
    engine.AddSystem(animation);
    engine.AddSystem(audio);
    trace = std::make_unique<platform::EngineTrace>(engine);
    RegisterGame(engine);
}

void FlowTest::TearDown() {
    platform::InputDevices::Set(platform::InputDevice::Touchpad);
    platform::GazeLook::Get().Release();
    // The gaze look is shared by the whole process while the engine belongs to this test, so it is
    // taken out before the engine goes away.
    engine.RemoveSystem(platform::GazeLook::Get());
    trace.reset();
    platform::Trace::SetRecording(false);
    platform::TextResources::SetRoot(previousRoot);
    std::error_code ignored;
    // With an error code, a failed clean-up does not throw and so cannot fail the test.
    fs::remove_all(scratch, ignored);
    platform::Log::SetEchoToStderr(true);
}

void FlowTest::Store(std::string_view key, int value) {
    platform::StoredSettings::Get().SetInt(key, value);
}

int FlowTest::Stored(std::string_view key, int defaultValue) const {
    return platform::StoredSettings::Get().GetInt(key, defaultValue);
}

void FlowTest::WriteResource(std::string_view path, std::string_view text) {
    std::ofstream(scratch / fmt::format("{}.json", path)) << text;
}

// The level is padded to two digits: 1 writes Level/level_01.json, 10 writes Level/level_10.json.
// Empty actions give a valid script with an empty list. Call it before the floor's script is read.
void FlowTest::WriteFloor(int level, std::string_view actions) {
    WriteResource(fmt::format("Level/level_{:02d}", level), fmt::format(R"({{"actions": [{}]}})", actions));
}

void FlowTest::Start() {
    engine.StartScene("main");
    // Drops what was recorded while the scene started, so a test's events begin with its first
    // step.
    Forget();
}

MainGameManager& FlowTest::Driver() const {
    auto* driver = ActiveScene().FindObjectOfType<MainGameManager>();
    if (!driver) throw std::runtime_error("the main scene has no driver");
    return *driver;
}

PlayerController& FlowTest::Player() const {
    return *ActiveScene().FindObjectOfType<PlayerController>();
}

ElevatorSwitchController& FlowTest::Button(int level) const {
    std::vector<ElevatorSwitchController*> buttons;
    ActiveScene().FindObjectsOfType(buttons);
    for (ElevatorSwitchController* button : buttons)
        if (button->Level() == level) return *button;
    throw std::runtime_error(fmt::format("no floor button {}", level));
}

platform::SceneObject* FlowTest::FindObject(std::string_view pattern) const {
    const platform::PathPattern wanted(pattern);
    for (const auto& object : ActiveScene().Objects())
        if (!object->IsDestroyed() && wanted.Matches(object->Path())) return object.get();
    return nullptr;
}

bool FlowTest::IsTinted(const ElevatorSwitchController& button) {
    // Usable buttons are white and unusable ones black; the highlight adds
    // its tint on top, which lifts a white button above 1.
    const auto* renderer = button.GetObject().GetComponent<platform::Renderer>();
    return renderer && renderer->Materials().front().color.r > 1.0f;
}

void FlowTest::Step(int frames) {
    for (int i = 0; i < frames; ++i)
        engine.Step(c_Dt);
}

void FlowTest::StepSeconds(double seconds) {
    // Adding a half rounds to the nearest frame; 0.75 s is 45 frames even if the division lands
    // just below 45.
    Step(static_cast<int>(seconds / c_Dt + 0.5));
}

// The condition is tested after each step, so one that already holds still costs a frame, and a
// limit shorter than a frame returns false without testing it.
bool FlowTest::RunUntil(const std::function<bool()>& done, double seconds) {
    const int frames = static_cast<int>(seconds / c_Dt);
    for (int i = 0; i < frames; ++i) {
        Step();
        if (done()) return true;
    }
    return false;
}

bool FlowTest::RunUntilState(State state, double seconds) {
    // The driver is looked up again on every frame, so no pointer is held across a scene change.
    return RunUntil([&] { return Driver().State() == state; }, seconds);
}

void FlowTest::Look(std::string_view pattern) {
    platform::GazeLook::Get().LookAt(platform::PathPattern(pattern));
}

void FlowTest::LookAtNothing() {
    platform::GazeLook::Get().LookAtNothing();
}

// Both events are queued without running a frame; the caller has to step before the game can
// react.
void FlowTest::Tap() {
    input.PushDown();
    input.PushUp();
}

void FlowTest::Press(std::string_view pattern) {
    Look(pattern);
    Step(2);
    Tap();
}

bool FlowTest::EnterLobby() {
    if (!RunUntilState(State::SelectLevel, 5.0)) return false;
    Press("**/FloorButtonLB");
    return RunUntilState(State::Playing, 30.0);
}

void FlowTest::PushSwipe(platform::InputQueue::Swipe direction) {
    input.PushSwipe(direction);
}

std::vector<platform::TraceRecord> FlowTest::Events(std::string_view ev) const {
    std::vector<platform::TraceRecord> out;
    for (const platform::TraceRecord& r : platform::Trace::Records())
        if (r.ev == ev) out.push_back(r);
    return out;
}

// Lines follow the order of recording, not the order of the names in evs, so tests can check how
// different events interleave. An event without fields yields its bare name, such as "flush".
std::vector<std::string> FlowTest::Lines(const std::vector<std::string_view>& evs) const {
    std::vector<std::string> out;
    for (const platform::TraceRecord& r : platform::Trace::Records()) {
        if (std::find(evs.begin(), evs.end(), r.ev) == evs.end()) continue;
        std::string line = r.ev;
        for (const platform::TraceField& f : r.fields)
            line += " " + f.key + "=" + f.text;
        out.push_back(line);
    }
    return out;
}

void FlowTest::Forget() {
    // The base plus the count is the position just past the newest record: with base 40 and 10
    // records held, everything before 50 goes, which is all of them.
    platform::Trace::DropRecordsBefore(platform::Trace::RecordBase() + platform::Trace::Records().size());
}

std::uint64_t FlowTest::Frame() const {
    return static_cast<std::uint64_t>(platform::Time::FrameCount());
}
