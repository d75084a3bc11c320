// The game at a desktop: a window under Xvfb, SDL's dummy sound driver, and
// input pushed as SDL events (mouse, keys, a virtual gamepad) or sent
// through X (the window manager's close). Each test plays the real game
// through App::Main.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "game/flow/main_game_manager.h"
#include "game/weapons/weapon_controller.h"
#include "platform/app/gaze_look.h"
#include "platform/audio/volume_preferences.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/device/tracked_devices.h"
#include "platform/render/camera.h"
#include "tests/game/desktop/desktop_run.h"

using platform::ActiveController;
using platform::GazeLook;
using platform::TrackedDevices;

namespace {

constexpr const char* c_TutorialsDone =
    R"({"TitleTutorialStatus": 1, "LobyTutorialStatus": 1, "BattleTutorialStatus": 1})";

// Pure white pixels in the middle third of the picture: the caption's letters.
int WhiteInMiddle(const std::vector<unsigned char>& rgb, int width, int height) {
    int count = 0;
    for (int y = height / 3; y < 2 * height / 3; ++y)
        for (int x = width / 3; x < 2 * width / 3; ++x) {
            const unsigned char* p =
                &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3];
            count += p[0] == 255 && p[1] == 255 && p[2] == 255;
        }
    return count;
}

// Runs of rows with bright pixels across the band that the caption dims the
// view with (where the left edge is less than half as bright as `before`,
// the same view unpaused): the caption's lines.
int CaptionLines(const std::vector<unsigned char>& rgb, const std::vector<unsigned char>& before, int width,
                 int height) {
    const auto pixel = [width](const std::vector<unsigned char>& picture, int x, int y) {
        return &picture[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3];
    };
    int lines = 0;
    bool previous = false;
    for (int y = 0; y < height; ++y) {
        const unsigned char* edge = pixel(rgb, 2, y);
        const unsigned char* edgeBefore = pixel(before, 2, y);
        const bool band =
            2 * (edge[0] + edge[1] + edge[2]) + 6 < edgeBefore[0] + edgeBefore[1] + edgeBefore[2];
        bool bright = false;
        for (int x = 0; band && x < width && !bright; ++x) {
            const unsigned char* p = pixel(rgb, x, y);
            bright = p[0] > 160 && p[1] > 160 && p[2] > 160;
        }
        lines += bright && !previous;
        previous = bright;
    }
    return lines;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of a trace that a headless replay must repeat: all but the front
// end's own log lines (the window, the sound device, the pads) and the end.
std::vector<std::string> GameLines(const std::filesystem::path& trace) {
    std::vector<std::string> lines;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (line.find(R"("ev":"log")") == std::string::npos ||
            line.find(R"("text":"Desktop: )") == std::string::npos)
            lines.push_back(line);
    if (!lines.empty()) lines.pop_back();  // quit: the reasons differ
    return lines;
}

// Shots and reloads as the game raises them, for the driver to wait on.
struct ShotCounter {
    int shots = 0, weapon2Shots = 0, reloads = 0, weapon2Reloads = 0;
    bool watching = false;
    void Watch() {
        WeaponController::ShotFired.Subscribe<&ShotCounter::OnShot>(this);
        WeaponController::ReloadStarted.Subscribe<&ShotCounter::OnReload>(this);
        watching = true;
    }
    void Stop() {
        if (!watching) return;
        WeaponController::ShotFired.Unsubscribe<&ShotCounter::OnShot>(this);
        WeaponController::ReloadStarted.Unsubscribe<&ShotCounter::OnReload>(this);
        watching = false;
    }
    void OnShot(WeaponController& weapon) {
        ++shots;
        weapon2Shots += weapon.GetObject().Name() == "Weapon02";
    }
    void OnReload(WeaponController& weapon) {
        ++reloads;
        weapon2Reloads += weapon.GetObject().Name() == "Weapon02";
    }
};

int CountEvents(const std::vector<nlohmann::json>& events, const std::string& ev) {
    int n = 0;
    for (const auto& e : events)
        n += e["ev"] == ev;
    return n;
}

TEST(DesktopPlayTest, TheWindowDrawsAndTheWindowManagersCloseEndsTheRunCleanly) {
    DesktopRun run("close");
    bool sent = false;
    int distinct = 0;
    run.onFrame = [&](platform::Scene&, std::uint64_t frame) {
        if (frame == 20)
            DesktopRun::Key(SDL_SCANCODE_C, SDLK_c);  // the screenshot, from the window's context
        if (frame == 25) {
            // Minimised and back between two frames: one pause, no frame in it.
            DesktopRun::WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
            DesktopRun::WindowEvent(SDL_WINDOWEVENT_RESTORED);
        }
        if (frame == 40) {
            std::vector<unsigned char> rgb;
            int width = 0, height = 0;
            ASSERT_TRUE(DesktopRun::CaptureWindow(rgb, width, height));
            EXPECT_EQ(width, 960);
            EXPECT_EQ(height, 540);
            // The title scene, not one colour: count a few distinct colours.
            std::vector<unsigned> seen;
            for (std::size_t i = 0; i < rgb.size() && seen.size() < 16; i += 3 * 97) {
                const unsigned c = rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2];
                if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
            }
            distinct = static_cast<int>(seen.size());
        }
        if (frame == 45) sent = DesktopRun::CloseByWindowManager();
    };
    ASSERT_EQ(run.Run({"--window", "960x540", "--seed", "3"}), 0);
    EXPECT_TRUE(sent);
    EXPECT_GE(distinct, 4) << "the window shows a single colour";
    const std::vector<nlohmann::json> events = run.Events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.back()["ev"], "quit");
    EXPECT_EQ(events.back()["reason"], "window");
    EXPECT_EQ(events[events.size() - 2]["ev"], "flush");
    EXPECT_LT(events.back()["frame"].get<int>(), 60) << "the close took effect late";
    EXPECT_TRUE(std::filesystem::exists(run.data / "settings.json")) << "the clean end did not flush";
    int screenshots = 0;
    for (const auto& e : events) {
        if (e["ev"] != "screenshot") continue;
        ++screenshots;
        EXPECT_EQ(e["width"], 2560);
        EXPECT_TRUE(std::filesystem::exists(e["path"].get<std::string>())) << e.dump();
    }
    EXPECT_EQ(screenshots, 1) << "the C key took no screenshot";
    std::vector<nlohmann::json> pauses;
    for (const auto& e : events)
        if (e["ev"] == "pause") pauses.push_back(e);
    ASSERT_EQ(pauses.size(), 2u) << "minimising did not pause";
    EXPECT_EQ(pauses[0]["paused"], true);
    EXPECT_EQ(pauses[1]["paused"], false);
    EXPECT_EQ(pauses[0]["frame"], pauses[1]["frame"]);
    EXPECT_EQ(pauses[0]["t"], pauses[1]["t"]) << "game time moved while minimised";
    const std::string recording = ReadFile(run.recording);
    EXPECT_TRUE(recording.ends_with("frames 1\n")) << "the recording does not end with a whole frame";
}

// One battle at the desktop, played with the mouse, the keys and a gamepad,
// paused by the key and by the focus, and recorded; the recording then
// replays headless to the same trace.
TEST(DesktopPlayTest, InputReachesTheGameAndTheRecordingReplaysHeadless) {
    DesktopRun run("battle");
    run.WriteSettings(c_TutorialsDone);
    run.WriteScript(
        "waitfor state state=SelectLevel\n"
        "look **/FloorButton01\n"
        "tap\n"
        "waitfor state state=Playing timeout=60\n"
        // The mouse: a shot, a reload by the wheel, a weapon change by D.
        "waitfor shot weapon=1 timeout=10\n"
        "waitfor reload weapon=1 timeout=10\n"
        "waitfor equip main=2 sub=1 timeout=10\n"
        // The gamepad: a shot by A, a reload by the d-pad, a change by RB.
        "waitfor shot weapon=2 timeout=10\n"
        "waitfor reload weapon=2 timeout=10\n"
        "waitfor equip main=1 sub=2 timeout=10\n"
        "waitfor pause paused=true timeout=20\n"
        "waitfor pause paused=false timeout=20\n"
        "wait 1\n"
        "quit\n");

    // The driver: each step waits for its condition, then acts.
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    ShotCounter counter;
    std::optional<std::uint64_t> playing;
    std::uint64_t now = 0, since = 0;
    auto after = [&](std::uint64_t frames) { return [&, frames] { return now >= since + frames; }; };
    auto shotsAbove = [&](int n) { return [&, n] { return counter.shots > n; }; };
    auto reloadsAbove = [&](int n) { return [&, n] { return counter.reloads > n; }; };
    std::optional<VirtualPad> pad, stick;
    int rumbles = 0;
    float yawBeforeStick = 0;
    double stickSince = 0;
    std::thread pauser;
    int whiteBefore = -1, whilePaused = -1, linesWhilePaused = -1;
    std::atomic<bool> pauseDone{false};

    const std::vector<Step> steps = {
        {after(5), [] { DesktopRun::Click(); }},  // takes the mouse; not a press
        {after(3), [] { DesktopRun::Motion(200, -100); }},
        {after(2),
         [] {
             // 0.15° a count: 30° to the right, 15° up.
             const auto& head = GazeLook::Get().HeldHead();
             ASSERT_TRUE(head) << "the mouse did not turn the head";
             EXPECT_NEAR(head->yaw, 30.0f, 1e-3f);
             EXPECT_NEAR(head->pitch, -15.0f, 1e-3f);
             const platform::Quaternion expected = GazeLook::Orientation(*head);
             EXPECT_NEAR(std::abs(glm::dot(TrackedDevices::HeadOrientation(), expected)), 1.0f, 1e-5f);
             DesktopRun::MouseButton(true);
         }},
        {shotsAbove(0),
         [&] {
             DesktopRun::MouseButton(false);
             DesktopRun::Wheel(1);
         }},
        {reloadsAbove(0), [] { DesktopRun::Key(SDL_SCANCODE_D, SDLK_d); }},
        {after(10),
         [&] {
             pad.emplace();
             ASSERT_TRUE(pad->IsAttached()) << SDL_GetError();
             stick.emplace(false);
         }},
        {after(10), [&] { pad->Button(SDL_CONTROLLER_BUTTON_A, true); }},
        {[&] { return counter.weapon2Shots > 0; },
         [&] {
             pad->Button(SDL_CONTROLLER_BUTTON_A, false);
             pad->Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
         }},
        {after(2), [&] { pad->Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false); }},
        {[&] { return counter.weapon2Reloads > 0; },
         [&] { pad->Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true); }},
        {after(2),
         [&] {
             pad->Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
             yawBeforeStick = GazeLook::Get().HeldHead()->yaw;
             stickSince = platform::Time::Now();
             pad->Axis(SDL_CONTROLLER_AXIS_RIGHTX, -32767);
         }},
        // Held for game time, not frames: a loaded machine's long frames would
        // turn the head round past its start.
        {[&] { return platform::Time::Now() >= stickSince + 0.25; },
         [&] { pad->Axis(SDL_CONTROLLER_AXIS_RIGHTX, 0); }},
        {after(3),
         [&] {
             // A quarter of a second or a little more to the left at full
             // tilt: tens of degrees, short of a half turn.
             const float turned =
                 std::remainder(yawBeforeStick - GazeLook::Get().HeldHead()->yaw, 360.0f);
             EXPECT_GT(turned, 20.0f);
             EXPECT_LT(turned, 180.0f);
             rumbles = pad->Rumbles();
             stick.reset();
             pad.reset();
             DesktopRun::Key(SDL_SCANCODE_2, SDLK_2);  // the right-hand remote
         }},
        {after(3),
         [] {
             EXPECT_EQ(TrackedDevices::Controller(), ActiveController::RightHand);
             EXPECT_TRUE(GazeLook::Get().HeldHand(ActiveController::RightHand)) << "the hand was not aimed";
             DesktopRun::Motion(-40, 0);
             DesktopRun::Key(SDL_SCANCODE_3, SDLK_3);  // and the left
         }},
        {after(3),
         [] {
             EXPECT_EQ(TrackedDevices::Controller(), ActiveController::LeftHand);
             DesktopRun::Key(SDL_SCANCODE_1, SDLK_1);
             DesktopRun::Key(SDL_SCANCODE_R, SDLK_r);  // recentre
         }},
        {after(3),
         [&] {
             EXPECT_EQ(GazeLook::Get().HeldHead()->yaw, 0.0f);
             // While paused no frame runs, so another thread goes on.
             pauser = std::thread([&] {
                 std::vector<unsigned char> rgb, before;
                 int width = 0, height = 0;
                 if (DesktopRun::CaptureWindow(rgb, width, height)) {
                     whiteBefore = WhiteInMiddle(rgb, width, height);
                     before = rgb;
                     DesktopRun::KeepPicture("battle", rgb, width, height);
                 }
                 DesktopRun::Key(SDL_SCANCODE_P, SDLK_p);
                 std::this_thread::sleep_for(std::chrono::milliseconds(400));
                 if (DesktopRun::CaptureWindow(rgb, width, height)) {
                     whilePaused = WhiteInMiddle(rgb, width, height);
                     if (before.size() == rgb.size())
                         linesWhilePaused = CaptionLines(rgb, before, width, height);
                     DesktopRun::KeepPicture("paused", rgb, width, height);
                 }
                 DesktopRun::WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
                 std::this_thread::sleep_for(std::chrono::milliseconds(100));
                 DesktopRun::Key(SDL_SCANCODE_P, SDLK_p);  // still paused: the focus is away
                 std::this_thread::sleep_for(std::chrono::milliseconds(200));
                 DesktopRun::WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
                 pauseDone = true;
             });
         }},
        {[&] { return pauseDone.load(); },
         [] {
             // The mouse was freed by the pause: a click takes it again.
             if (!SDL_GetRelativeMouseMode()) DesktopRun::Click();
         }},
        {after(5), [] { DesktopRun::Motion(15, 7); }},
    };
    std::size_t next = 0;
    run.onFrame = [&](platform::Scene& scene, std::uint64_t frame) {
        now = frame;
        const auto* driver = scene.FindObjectOfType<MainGameManager>();
        if (!playing && driver && driver->State() == MainGameManager::GameState::Playing) {
            playing = frame;
            since = frame;
            counter.Watch();
        }
        if (!playing || next >= steps.size() || !steps[next].ready()) return;
        steps[next].act();
        ++next;
        since = frame;
    };

    const int code = run.Run({"--script", run.script.string(), "--seed", "5", "--lang", "en"});
    if (pauser.joinable()) pauser.join();
    counter.Stop();
    ASSERT_EQ(code, 0) << ReadFile(run.trace);
    EXPECT_EQ(next, steps.size()) << "the driver stopped at step " << next;

    EXPECT_GT(rumbles, 0) << "no rumble with the gamepad's shots";
    EXPECT_GT(whilePaused, whiteBefore + 200) << "no caption while paused";
    EXPECT_EQ(linesWhilePaused, 2) << "the caption is \"PAUSED\" and a line on how to go on";
    const std::vector<nlohmann::json> events = run.Events();
    EXPECT_EQ(CountEvents(events, "pause"), 2) << "a key and a focus loss in one pause are one pause";
    bool unknownPad = false;
    for (const auto& e : events)
        if (e["ev"] == "log" && e["text"].get<std::string>().find(
                                    "\"Test Stick\" has no known button layout") != std::string::npos)
            unknownPad = true;
    EXPECT_TRUE(unknownPad) << "an unknown pad was not reported";

    // The recording, replayed headless, plays the same game.
    const std::filesystem::path replayTrace = run.dir / "replay.jsonl";
    const std::filesystem::path replayData = run.dir / "replay-data";
    std::filesystem::create_directories(replayData);
    std::ofstream(replayData / "settings.json") << c_TutorialsDone;
    const std::string command =
        fmt::format("'{}' --headless --seed 5 --lang en --data-dir '{}' --script '{}' --trace '{}'",
                    ES_GAME_EXECUTABLE, replayData.string(), run.recording.string(), replayTrace.string());
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<std::string> recorded = GameLines(run.trace), replayed = GameLines(replayTrace);
    ASSERT_FALSE(recorded.empty());
    for (std::size_t i = 0; i < std::max(recorded.size(), replayed.size()); ++i) {
        ASSERT_LT(i, recorded.size()) << "the replay goes on with " << replayed[i];
        ASSERT_LT(i, replayed.size()) << "the replay stops before " << recorded[i];
        ASSERT_EQ(recorded[i], replayed[i]) << "line " << i + 1;
    }
}

}  // namespace

namespace {

// Where a point of the world shows in the window: through the main camera,
// on the window's own coordinates.
std::optional<std::pair<int, int>> WindowPixelOf(const platform::Scene& scene,
                                                 const platform::Vector3& point) {
    const platform::Camera* camera = platform::Camera::Main(scene);
    int width = 0, height = 0;
    DesktopRun::WindowSize(width, height);
    if (!camera || width <= 0 || height <= 0) return std::nullopt;
    const platform::Transform& eye = camera->GetTransform();
    const platform::Vector3 local = glm::inverse(eye.Rotation()) * (point - eye.Position());
    if (local.z <= 0) return std::nullopt;
    const float tanHalf = std::tan(glm::radians(camera->FieldOfView()) * 0.5f);
    const float x = local.x / local.z / (tanHalf * static_cast<float>(width) / static_cast<float>(height));
    const float y = local.y / local.z / tanHalf;
    return std::make_pair(static_cast<int>((x + 1) * 0.5f * static_cast<float>(width)),
                          static_cast<int>((1 - y) * 0.5f * static_cast<float>(height)));
}

// Near-white pixels in a band of rows, from `top` to `bottom` as shares of the height.
int WhiteInRows(const std::vector<unsigned char>& rgb, int width, int height, float top, float bottom) {
    int count = 0;
    for (int y = static_cast<int>(top * height); y < static_cast<int>(bottom * height); ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p =
                &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3];
            count += p[0] > 220 && p[1] > 220 && p[2] > 220;
        }
    return count;
}

// A driver of steps, each waiting for its condition, then acting.
struct Steps {
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    std::vector<Step> steps;
    std::size_t next = 0;
    std::uint64_t now = 0, since = 0;
    std::function<bool()> After(std::uint64_t frames) {
        return [this, frames] { return now >= since + frames; };
    }
    void Run(std::uint64_t frame) {
        now = frame;
        if (next >= steps.size() || !steps[next].ready()) return;
        steps[next].act();
        ++next;
        since = frame;
    }
};

}  // namespace

// The menu at the desktop: Esc opens it and frees the mouse, which then
// points at what it presses; its full screen fills the screen; resume goes
// back to the game with the mouse taken again; F11 leaves full screen at
// the window's own size, with no window manager to restore it.
TEST(DesktopPlayTest, TheMenuIsWorkedByThePointerAndFullScreenComesBack) {
    DesktopRun run("menu");
    run.WriteSettings(c_TutorialsDone);
    Steps s;
    const platform::Scene* current = nullptr;
    const auto pointAt = [&](const char* path) {
        const platform::SceneObject* button = current ? current->Find(path) : nullptr;
        ASSERT_NE(button, nullptr) << path;
        const auto pixel = WindowPixelOf(*current, button->GetTransform().Position());
        ASSERT_TRUE(pixel) << path << " is not in view";
        DesktopRun::PointAt(pixel->first, pixel->second);
    };
    const auto menuShown = [&] {
        const platform::SceneObject* panel = current ? current->Find("Menu/MenuPanel") : nullptr;
        return panel && panel->ActiveSelf();
    };
    int fullWidth = 0, fullHeight = 0, backWidth = 0, backHeight = 0;
    bool freedByMenu = false, takenAfter = false;
    int master = -1;
    s.steps = {
        {[&] {
             const auto* driver = current->FindObjectOfType<MainGameManager>();
             return driver && driver->State() == MainGameManager::GameState::SelectLevel;
         },
         [] { DesktopRun::Click(); }},
        {s.After(3), [] { DesktopRun::Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); }},
        {menuShown,
         [&] {
             freedByMenu = !SDL_GetRelativeMouseMode();
             pointAt("Menu/MenuPanel/Master/Minus");
         }},
        {s.After(2), [] { DesktopRun::MouseButton(true); }},
        {s.After(2), [] { DesktopRun::MouseButton(false); }},
        {s.After(2),
         [&] {
             master = platform::VolumePreferences::Percent(platform::VolumePreferences::Channel::Master);
             pointAt("Menu/MenuPanel/FullScreen");
         }},
        {s.After(2), [] { DesktopRun::Click(); }},
        {s.After(15),
         [&] {
             DesktopRun::WindowSize(fullWidth, fullHeight);
             pointAt("Menu/MenuPanel/Resume");
         }},
        {s.After(2), [] { DesktopRun::Click(); }},
        {[&] { return !menuShown(); }, [] {}},
        {s.After(2),
         [&] {
             takenAfter = SDL_GetRelativeMouseMode();
             DesktopRun::Key(SDL_SCANCODE_F11, SDLK_F11);
         }},
        {s.After(15),
         [&] {
             DesktopRun::WindowSize(backWidth, backHeight);
             DesktopRun::CloseByWindowManager();
         }},
    };
    run.onFrame = [&](platform::Scene& scene, std::uint64_t frame) {
        current = &scene;
        s.Run(frame);
    };
    ASSERT_EQ(run.Run({"--window", "960x540", "--seed", "3", "--lang", "en"}), 0) << ReadFile(run.trace);
    EXPECT_EQ(s.next, s.steps.size()) << "the driver stopped at step " << s.next;
    EXPECT_TRUE(freedByMenu) << "the menu did not free the mouse";
    EXPECT_EQ(master, 90) << "the pointer did not press the master volume's minus";
    EXPECT_EQ(fullWidth, 1920);
    EXPECT_EQ(fullHeight, 1080);
    EXPECT_TRUE(takenAfter) << "back in the game the mouse was not taken";
    EXPECT_EQ(backWidth, 960) << "leaving full screen did not give the window its size back";
    EXPECT_EQ(backHeight, 540);
    EXPECT_NE(ReadFile(run.data / "settings.json").find("\"VolumeMaster\": 90"), std::string::npos)
        << "closing the menu did not flush its value";

    // The recording, the pointer's aim included, replays headless to the
    // same trace.
    const std::filesystem::path replayTrace = run.dir / "replay.jsonl";
    const std::filesystem::path replayData = run.dir / "replay-data";
    std::filesystem::create_directories(replayData);
    std::ofstream(replayData / "settings.json") << c_TutorialsDone;
    const std::string command =
        fmt::format("'{}' --headless --seed 3 --lang en --data-dir '{}' --script '{}' --trace '{}'",
                    ES_GAME_EXECUTABLE, replayData.string(), run.recording.string(), replayTrace.string());
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(GameLines(run.trace), GameLines(replayTrace));
}

// Until the mouse is first taken the window says to click to look around.
// After a pause the first click goes on and takes the mouse, also when it
// comes before the focus does, and presses nothing; F10 shows the new look
// speed for a moment.
TEST(DesktopPlayTest, TheFirstClickAfterAPauseGoesOnAndAPreferenceShowsItsValue) {
    DesktopRun run("resume");
    run.WriteSettings(c_TutorialsDone);
    run.WriteScript("waitfor state state=SelectLevel\nlook **/FloorButton01\nframes 100000\n");
    Steps s;
    const platform::Scene* current = nullptr;
    std::thread pauser;
    std::atomic<bool> resumed{false};
    bool takenByClick = false;
    int whiteBefore = -1, whileShown = -1, afterwards = -1;
    std::chrono::steady_clock::time_point shownAt{};
    const auto white = [](const char* name) {
        std::vector<unsigned char> rgb;
        int width = 0, height = 0;
        if (!DesktopRun::CaptureWindow(rgb, width, height)) return -1;
        DesktopRun::KeepPicture(name, rgb, width, height);
        return WhiteInRows(rgb, width, height, 0.76f, 0.9f);
    };
    int hintBefore = -1, hintAfter = -1;
    s.steps = {
        {[&] {
             const auto* driver = current->FindObjectOfType<MainGameManager>();
             return driver && driver->State() == MainGameManager::GameState::SelectLevel;
         },
         [&] {
             hintBefore = white("look_hint");
             DesktopRun::Click();
         }},
        {s.After(5),
         [&] {
             hintAfter = white("look_hint_gone");
             // While paused no frame runs, so another thread goes on: the
             // click comes before the focus.
             pauser = std::thread([&] {
                 DesktopRun::WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
                 std::this_thread::sleep_for(std::chrono::milliseconds(300));
                 DesktopRun::Click();
                 std::this_thread::sleep_for(std::chrono::milliseconds(100));
                 DesktopRun::WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
                 resumed = true;
             });
         }},
        {[&] { return resumed.load(); }, [] {}},
        {s.After(3),
         [&] {
             takenByClick = SDL_GetRelativeMouseMode();
             whiteBefore = white("preference_before");
             DesktopRun::Key(SDL_SCANCODE_F10, SDLK_F10);
             shownAt = std::chrono::steady_clock::now();
         }},
        {s.After(3), [&] { whileShown = white("preference_shown"); }},
        {[&] { return std::chrono::steady_clock::now() > shownAt + std::chrono::milliseconds(2000); },
         [&] {
             afterwards = white("preference_after");
             DesktopRun::CloseByWindowManager();
         }},
    };
    run.onFrame = [&](platform::Scene& scene, std::uint64_t frame) {
        current = &scene;
        s.Run(frame);
    };
    const int code =
        run.Run({"--window", "960x540", "--seed", "3", "--lang", "en", "--script", run.script.string()});
    if (pauser.joinable()) pauser.join();
    ASSERT_EQ(code, 0) << ReadFile(run.trace);
    EXPECT_EQ(s.next, s.steps.size()) << "the driver stopped at step " << s.next;
    EXPECT_GT(hintBefore, hintAfter + 100) << "no \"Click to look around\" before the mouse was taken";
    EXPECT_TRUE(takenByClick) << "the click that went on did not take the mouse";
    const std::vector<nlohmann::json> events = run.Events();
    EXPECT_EQ(CountEvents(events, "pause"), 2);
    for (const auto& e : events)
        EXPECT_FALSE(e["ev"] == "state" && e["state"] == "Playing") << "the click that went on chose a floor";
    EXPECT_NE(ReadFile(run.data / "settings.json").find("\"MouseSensitivity\": 110"), std::string::npos);
    EXPECT_GT(whileShown, whiteBefore + 100) << "F10 showed nothing";
    EXPECT_LT(afterwards, whiteBefore + 100) << "the look speed stayed on screen";
}
