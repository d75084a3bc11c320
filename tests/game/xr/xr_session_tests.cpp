// The game played in the headset through the test runtime, whose control file
// is the wearer: the scripted session through the window's GLX context under
// Khronos' core validation layer, the headless EGL binding, and the runs the
// runtime refuses.
//
// Each test needs a process of its own, as CTest runs them: the OpenXR loader
// keeps what it has loaded for the rest of the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "game/scenes/game_setup.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/text_resources.h"
#include "platform/physics/collider.h"
#include "tests/game/xr/xr_run.h"

namespace {

using nlohmann::json;
using platform::ActiveController;
using platform::Vector3;
using test_render::Picture;

constexpr const char* c_DoneTutorials =
    R"({"BattleTutorialStatus": 1, "LobyTutorialStatus": 1, "TitleTutorialStatus": 1})";
// Small eyes at a low rate keep the runs short; 20 Hz frames last 0.05 s.
const json c_Config = {{"recommended_size", {320, 360}}, {"refresh_rate", 20}};
constexpr double c_Ipd = 0.064;
// Colours in the pictures are told apart 4 bits a channel: shades that
// differ by a little count as one.
constexpr int c_ColourBits = 4;
constexpr int c_ManyColours = 1000;

// Where the centre of an object of the main scene is, as built.
Vector3 WorldCentre(const char* name) {
    EXPECT_TRUE(platform::TextResources::Locate());
    platform::Log::SetStderrLevel(platform::LogLevel::Warning);
    platform::Engine engine;
    RegisterGame(engine);
    engine.StartScene("main");
    for (const auto& object : engine.ActiveScene()->Objects()) {
        if (object->Name() != name) continue;
        const platform::Collider* collider = object->GetComponent<platform::Collider>();
        return object->GetTransform().TransformPoint(collider ? collider->Center() : Vector3(0));
    }
    ADD_FAILURE() << name << " is not in the main scene";
    return {};
}

// The runtime's head turn that looks from the eyes at rest (the rig's origin,
// 1.6 m up) at `point`: yaw turns left, pitch looks up.
json LookAt(const Vector3& point) {
    const Vector3 d = point - Vector3(0, 1.6f, 0);
    const double yaw = -std::atan2(d.x, d.z) * 180 / M_PI;
    const double pitch = std::atan2(d.y, std::hypot(d.x, d.z)) * 180 / M_PI;
    return {{"yaw_pitch_roll_deg", {yaw, pitch, 0}}};
}

// A press of a hand's select over `frames` frames.
void Press(json& timeline, int frame, const char* hand, int frames = 3) {
    timeline.push_back({{"frame", frame}, {hand, {{"select", true}}}});
    timeline.push_back({{"frame", frame + frames}, {hand, {{"select", false}}}});
}

std::vector<json> Named(const std::vector<json>& events, const std::string& ev) {
    std::vector<json> out;
    for (const json& e : events)
        if (e["ev"] == ev) out.push_back(e);
    return out;
}

double Distance(const Vector3& a, const Vector3& b) {
    return glm::length(a - b);
}

std::vector<double> Numbers(const json& array) {
    return array.get<std::vector<double>>();
}

// The eyes' images: drawn (not one flat colour), and not the same picture.
void CheckEyeImages(const XrRun& run) {
    const Picture left = Picture::Load((run.out / "left.png").string());
    const Picture right = Picture::Load((run.out / "right.png").string());
    ASSERT_FALSE(left.Empty());
    ASSERT_FALSE(right.Empty());
    EXPECT_EQ(left.Width(), 320);
    EXPECT_EQ(left.Height(), 360);
    EXPECT_GT(left.DistinctColours(c_ManyColours, c_ColourBits), 50);
    EXPECT_GT(right.DistinctColours(c_ManyColours, c_ColourBits), 50);
    EXPECT_GT(left.MeanDifference(right), 1.0);
}

// Every frame the runtime showed: one projection layer whose two views are
// where the runtime put the eyes, the eye distance apart.
void CheckLayers(const XrRun& run, std::size_t atLeast) {
    std::size_t shown = 0;
    for (const json& frame : run.Output("frames.jsonl")) {
        if (frame["layers"].empty()) continue;
        ++shown;
        ASSERT_EQ(frame["layers"].size(), 1u) << frame["frame"];
        const json& layer = frame["layers"][0];
        ASSERT_EQ(layer["type"], "projection");
        ASSERT_EQ(layer["views"].size(), 2u);
        for (int eye = 0; eye < 2; ++eye) {
            const json& view = layer["views"][eye];
            const json& truth = frame["eyes"][eye];
            for (int i = 0; i < 3; ++i)
                ASSERT_NEAR(Numbers(view["stage_pose"]["position"])[i], Numbers(truth["pose"]["position"])[i],
                            1e-4)
                    << "frame " << frame["frame"] << " eye " << eye;
            ASSERT_EQ(view["fov"], truth["fov"]);
            ASSERT_EQ(view["rect"], json::parse("[0, 0, 320, 360]"));
        }
        const std::vector<double> l = Numbers(layer["views"][0]["stage_pose"]["position"]);
        const std::vector<double> r = Numbers(layer["views"][1]["stage_pose"]["position"]);
        ASSERT_NEAR(std::hypot(r[0] - l[0], r[1] - l[1], r[2] - l[2]), c_Ipd, 1e-4);
    }
    EXPECT_GE(shown, atLeast);
}

// The session a player has: the head turned to floor 1's button with no
// remote tracked, the trigger pressed; then in the battle both remotes, a
// flick of the stick, the left and the right hand in turn, the headset off
// and on, and the runtime asking the game to exit.
TEST(XrSessionTest, ScriptedSessionThroughGlxUnderTheValidationLayer) {
    XrRun run("session");
    run.WriteSettings(c_DoneTutorials);
    run.UseValidationLayer();

    // The flick's reload is over before the left hand fires.
    const int remotes = 300, flick = 310, leftPress = 360, rightPress = 380, off = 400, on = 420, exit = 460;
    json timeline = json::array();
    timeline.push_back({{"frame", 0},
                        {"head", LookAt(WorldCentre("FloorButton01"))},
                        {"left", {{"tracked", false}}},
                        {"right", {{"tracked", false}}}});
    // Pressed again and again: the buttons take presses once floor selection is ready.
    for (int frame = 140; frame < 260; frame += 20)
        Press(timeline, frame, "right");
    timeline.push_back({{"frame", remotes}, {"left", {{"tracked", true}}}, {"right", {{"tracked", true}}}});
    Press(timeline, remotes + 2, "right");
    timeline.push_back({{"frame", flick}, {"right", {{"thumbstick", {0.0, 0.95}}}}});
    timeline.push_back({{"frame", flick + 3}, {"right", {{"thumbstick", {0.0, 0.0}}}}});
    Press(timeline, leftPress, "left");
    Press(timeline, rightPress, "right");
    timeline.push_back({{"frame", off}, {"session", "focus_lost"}});
    timeline.push_back({{"frame", on}, {"session", "focus_regained"}});
    timeline.push_back({{"frame", exit}, {"session", "exit_request"}});
    run.WriteControl({{"config", c_Config}, {"timeline", timeline}});
    run.captureFrame = remotes - 20;

    ASSERT_EQ(run.Run({"--window", "320x180", "--mute"}), 0) << run.errors;
    const std::vector<json> events = run.Events();
    ASSERT_FALSE(events.empty());

    // Game frames trail the runtime's by the frames of the start (and, after
    // the pause, those it lasted).
    const auto sampleAt = [&run](int frame) {
        const auto& samples = run.Samples();
        EXPECT_LT(static_cast<std::size_t>(frame), samples.size());
        return samples[std::min(static_cast<std::size_t>(frame), samples.size() - 1)];
    };
    {
        SCOPED_TRACE("the head's gaze and the trigger choose floor 1");
        const std::vector<json> saves = Named(events, "save");
        EXPECT_TRUE(std::any_of(saves.begin(), saves.end(),
                                [](const json& e) { return e["key"] == "CurrentLevel" && e["value"] == 1; }));
        const std::vector<json> states = Named(events, "state");
        ASSERT_TRUE(std::any_of(states.begin(), states.end(), [&](const json& e) {
            return e["state"] == "Playing" && e["frame"].get<int>() < remotes;
        }));
        EXPECT_EQ(sampleAt(remotes - 10).controller, ActiveController::Touchpad);
    }
    {
        SCOPED_TRACE("a flick of the stick reloads, once");
        int reloads = 0;
        for (const json& e : Named(events, "reload"))
            if (e["frame"].get<int>() >= flick - 5 && e["frame"].get<int>() < leftPress - 5) ++reloads;
        EXPECT_EQ(reloads, 1);
    }
    {
        SCOPED_TRACE("the weapon moves to the hand last used");
        const XrRun::Sample right = sampleAt(remotes + 10);
        EXPECT_EQ(right.controller, ActiveController::RightHand);
        // The runtime's right grip, 0.2 m right, 0.45 m down, 0.3 m ahead of the eyes.
        EXPECT_LT(Distance(right.rightHand, {0.2f, 1.15f, 0.3f}), 1e-3);
        EXPECT_LT(Distance(right.gun, right.rightHand), 1e-3);
        EXPECT_EQ(right.rigScaleX, 1.0f);
        const XrRun::Sample left = sampleAt(leftPress + 8);
        EXPECT_EQ(left.controller, ActiveController::LeftHand);
        EXPECT_LT(Distance(left.gun, left.leftHand), 1e-3);
        EXPECT_LT(Distance(left.leftHand, {-0.2f, 1.15f, 0.3f}), 1e-3);
        EXPECT_EQ(left.rigScaleX, -1.0f);
        const XrRun::Sample back = sampleAt(rightPress + 8);
        EXPECT_EQ(back.controller, ActiveController::RightHand);
        EXPECT_LT(Distance(back.gun, back.rightHand), 1e-3);
        EXPECT_EQ(back.rigScaleX, 1.0f);
    }
    {
        SCOPED_TRACE("shots are felt in the hand that fired");
        const std::vector<json> pulses = run.Output("haptics.jsonl");
        const std::size_t shots = Named(events, "shot").size() + Named(events, "player").size();
        EXPECT_GT(shots, 0u);
        EXPECT_EQ(pulses.size(), shots);
        std::set<std::string> hands;
        for (const json& pulse : pulses)
            hands.insert(pulse["path"].get<std::string>());
        EXPECT_EQ(hands,
                  (std::set<std::string>{"/user/hand/left/output/haptic", "/user/hand/right/output/haptic"}));
    }
    {
        SCOPED_TRACE("the headset off pauses, on goes on");
        const std::vector<json> pauses = Named(events, "pause");
        ASSERT_EQ(pauses.size(), 2u);
        EXPECT_EQ(pauses[0]["paused"], true);
        EXPECT_EQ(pauses[1]["paused"], false);
        EXPECT_EQ(pauses[0]["frame"], pauses[1]["frame"]);
        EXPECT_EQ(pauses[0]["t"], pauses[1]["t"]);
        // Meanwhile the runtime was shown the paused view.
        int shownWhileOff = 0;
        for (const json& frame : run.Output("frames.jsonl"))
            if (frame["state"] == "VISIBLE" && !frame["layers"].empty()) ++shownWhileOff;
        EXPECT_GE(shownWhileOff, on - off - 2);
        EXPECT_GT(events.back()["frame"].get<int>(), pauses[1]["frame"].get<int>() + 20);
    }
    {
        SCOPED_TRACE("the runtime's exit request ends the run cleanly, settings flushed");
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[events.size() - 2]["ev"], "flush");
        EXPECT_EQ(events.back()["ev"], "quit");
        EXPECT_EQ(events.back()["reason"], "headset");
        std::ifstream settings(run.data / "settings.json");
        EXPECT_EQ(json::parse(settings)["CurrentLevel"], 1);
        std::vector<std::string> states;
        for (const json& line : run.Output("session.jsonl"))
            if (line["event"] == "state") states.push_back(line["state"]);
        EXPECT_EQ(states.back(), "EXITING");
    }
    {
        SCOPED_TRACE("both eyes drawn where the runtime put them");
        CheckLayers(run, exit - 20);
        CheckEyeImages(run);
        const std::vector<json> session = run.Output("session.jsonl");
        EXPECT_EQ(session.front()["binding"], "OpenGL Xlib");
    }
    {
        SCOPED_TRACE("bindings suggested for the simple controller and the common ones");
        std::set<std::string> profiles;
        for (const json& line : run.Output("bindings.jsonl"))
            profiles.insert(line["profile"].get<std::string>());
        EXPECT_EQ(profiles, (std::set<std::string>{"/interaction_profiles/khr/simple_controller",
                                                   "/interaction_profiles/valve/index_controller",
                                                   "/interaction_profiles/htc/vive_controller",
                                                   "/interaction_profiles/microsoft/motion_controller"}));
    }
    {
        SCOPED_TRACE("the left eye in the window, whole, between black bars");
        ASSERT_EQ(run.window.Width(), 320);
        ASSERT_EQ(run.window.Height(), 180);
        // The eye's 320x360 fits the window's height: 160x180 in the middle.
        EXPECT_GT(run.window.Crop(80, 0, 240, 180).DistinctColours(c_ManyColours, c_ColourBits), 50);
        EXPECT_EQ(run.window.Crop(0, 0, 78, 180).DistinctColours(c_ManyColours, c_ColourBits), 1);
        EXPECT_EQ(run.window.Crop(242, 0, 320, 180).DistinctColours(c_ManyColours, c_ColourBits), 1);
    }
    {
        SCOPED_TRACE("nothing for the validation layer to say");
        EXPECT_EQ(run.ValidationReport(), "");
        for (const json& e : Named(events, "log"))
            EXPECT_EQ(e["text"].get<std::string>().rfind("OpenXR:", 0), std::string::npos) << e["text"];
    }
}

// Without a window: the off-screen EGL context and its binding. (Debian's
// validation layer of this release does not know the EGL binding's structure
// and refuses the session, so this run goes without it.) The controllers
// present the simple controller; the head leans and turns, the menu button
// opens the menu, its recentre (chosen by gaze and the trigger) recentres,
// and the runtime's loss of the session ends the run cleanly.
TEST(XrSessionTest, HeadlessThroughEglRecentresFromTheMenuAndEndsOnLoss) {
    XrRun run("egl");
    // From frame 126 on the main scene shows (the title before it is mostly dark).
    const int turn = 130, menu = 140, loss = 160;
    json timeline = json::array();
    timeline.push_back(
        {{"frame", turn}, {"head", {{"position", {0.1, 1.7, -0.05}}, {"yaw_pitch_roll_deg", {30, 0, 0}}}}});
    timeline.push_back({{"frame", menu}, {"right", {{"menu", true}}}});
    timeline.push_back({{"frame", menu + 2}, {"right", {{"menu", false}}}});
    timeline.push_back({{"frame", loss}, {"session", "loss_pending"}});
    json config = c_Config;
    config["interaction_profile"] = "/interaction_profiles/khr/simple_controller";
    run.WriteControl({{"config", config}, {"timeline", timeline}});
    const std::filesystem::path script = run.dir / "menu.es";
    std::ofstream(script) << "waitfor menu open=true timeout=30\n"
                             "look **/MenuPanel/Recentre\n"
                             "frames 2\n"
                             "tap\n"
                             "waitfor menu open=false\n"
                             "frames 100000\n";

    ASSERT_EQ(run.Run({"--headless", "--script", script.string()}), 0) << run.errors;
    const std::vector<json> session = run.Output("session.jsonl");
    EXPECT_EQ(session.front()["binding"], "EGL");
    const auto attach =
        std::find_if(session.begin(), session.end(), [](const json& l) { return l["event"] == "attach"; });
    ASSERT_NE(attach, session.end());
    EXPECT_EQ((*attach)["profile"], config["interaction_profile"]);
    const std::vector<json> events = run.Events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2]["ev"], "flush");
    EXPECT_EQ(events.back()["reason"], "headset");
    EXPECT_TRUE(std::filesystem::exists(run.data / "settings.json"));
    // Game time went by the display period, 0.05 s a frame, and stood still
    // while the menu was open.
    const std::vector<json> opened = Named(events, "menu");
    ASSERT_EQ(opened.size(), 2u);
    const double stood = opened[1]["frame"].get<double>() - opened[0]["frame"].get<double>();
    EXPECT_GT(stood, 0);
    EXPECT_EQ(opened[0]["t"], opened[1]["t"]);
    EXPECT_NEAR(events.back()["t"].get<double>(), (events.back()["frame"].get<double>() - stood) * 0.05,
                1e-6);
    CheckLayers(run, loss - 5);
    CheckEyeImages(run);

    // The head turned 30 degrees left, then recentred straight ahead.
    const auto forward = [&run](std::size_t frame) { return run.Samples().at(frame).headForward; };
    EXPECT_LT(Distance(forward(menu - 2), {-0.5f, 0, 0.866f}), 1e-3);
    EXPECT_LT(Distance(forward(loss - 2), {0, 0, 1}), 1e-3);
    // The views the game submits after the recentre are in the new space:
    // around its origin, the eyes level.
    const std::vector<json> frames = run.Output("frames.jsonl");
    const json& view = frames.at(loss - 2)["layers"][0]["views"][0]["pose"];
    EXPECT_NEAR(Numbers(view["position"])[0], -c_Ipd / 2, 1e-4);
    EXPECT_NEAR(Numbers(view["position"])[2], 0, 1e-4);
    EXPECT_NEAR(std::abs(Numbers(view["orientation"])[3]), 1, 1e-4);
}

// A run the game ends itself (here --frames) asks the runtime to stop the
// session, ends it once stopping and leaves nothing running.
TEST(XrSessionTest, TheGameEndingTheRunStopsTheSessionFirst) {
    XrRun run("frames");
    run.WriteControl({{"config", c_Config}});
    ASSERT_EQ(run.Run({"--headless", "--frames", "30"}), 0) << run.errors;
    std::vector<std::string> events;
    for (const json& line : run.Output("session.jsonl"))
        if (line["event"] != "state" && line["event"] != "swapchain") events.push_back(line["event"]);
    EXPECT_EQ(events,
              (std::vector<std::string>{"create", "attach", "begin", "request_exit", "end", "destroy"}));
    EXPECT_EQ(run.Events().back()["reason"], "frames");
}

// Runs that never start: exit 2 with a message that says why, before a frame.
TEST(XrSessionTest, RefusedStartsExitWithTheReason) {
    struct Case {
        const char* what;
        json config;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"session refused",
         {{"fail", {{"xrCreateSession", "XR_ERROR_GRAPHICS_DEVICE_INVALID"}}}},
         {"xrCreateSession", "XR_ERROR_GRAPHICS_DEVICE_INVALID"}},
        {"graphics requirements refused",
         {{"fail", {{"xrGetOpenGLGraphicsRequirementsKHR", "XR_ERROR_RUNTIME_FAILURE"}}}},
         {"xrGetOpenGLGraphicsRequirementsKHR", "XR_ERROR_RUNTIME_FAILURE"}},
        {"begin refused",
         {{"fail", {{"xrBeginSession", "XR_ERROR_RUNTIME_FAILURE"}}}},
         {"xrBeginSession", "XR_ERROR_RUNTIME_FAILURE"}},
        {"images refused",
         {{"fail", {{"xrCreateSwapchain", "XR_ERROR_SWAPCHAIN_FORMAT_UNSUPPORTED"}}}},
         {"xrCreateSwapchain", "XR_ERROR_SWAPCHAIN_FORMAT_UNSUPPORTED"}},
        {"no EGL binding offered",
         {{"extensions", {"XR_KHR_opengl_enable"}}},
         {"XR_MNDX_egl_enable", "--headless"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XrRun run("refused");
        run.WriteControl({{"config", c.config}});
        EXPECT_EQ(run.Run({"--headless"}), 2);
        for (const std::string& part : c.said)
            EXPECT_NE(run.errors.find(part), std::string::npos) << part << " in:\n" << run.errors;
        const std::vector<json> events = run.Events();
        EXPECT_TRUE(
            std::none_of(events.begin(), events.end(), [](const json& e) { return e["ev"] == "scene"; }));
    }
}

TEST(XrSessionTest, NoRuntimeSaysSoAndHowToStartOne) {
    XrRun run("none");
    ::setenv("XR_RUNTIME_JSON", (run.dir / "nowhere.json").c_str(), 1);
    EXPECT_EQ(run.Run({"--headless"}), 2);
    EXPECT_NE(run.errors.find("no OpenXR runtime is active"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("XR_RUNTIME_JSON="), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("Start your headset's OpenXR runtime"), std::string::npos) << run.errors;
    // Nothing was opened to show it.
    EXPECT_FALSE(std::filesystem::exists(run.out));
}

}  // namespace
