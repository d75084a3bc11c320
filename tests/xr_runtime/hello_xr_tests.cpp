// Khronos' sample application, hello_xr (Debian's libopenxr-utils), run
// against the runtime with its OpenGL plugin: a client nobody here wrote. It
// runs on a private Xvfb for a second or so of scripted wear (a head turn, a
// squeeze of the left controller) until the control file asks the session to
// exit, once as it is and once under the Khronos core validation layer.
//
// hello_xr's window code reads the X server's video modes without checking
// the call, and Xvfb has none; the xvfb_video_modes library, preloaded, gives
// it the screen's own (see that file). Everything OpenXR and GL is the
// sample's own. In a sanitizer build the sanitizer's shared runtime is
// preloaded too, so that the instrumented runtime loads into the sample.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "test_process.h"
#include "xr_test_client.h"
#include "xr_test_files.h"
#include "xr_test_structs.h"
#include "xvfb_server.h"

namespace xr_runtime::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kScript = R"({
  "timeline": [
    {"frame": 10, "head": {"position": [0.1, 1.65, 0.05], "yaw_pitch_roll_deg": [25, -10, 0]}},
    {"frame": 20, "left": {"squeeze": 1.0}},
    {"frame": 26, "left": {"squeeze": 0.0}},
    {"frame": 45, "session": "exit_request"}
  ]
})";

struct HelloXrRun {
    ProcessResult process;
    fs::path out;
};

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

void RunHelloXr(const ScratchFolder& folder, std::map<std::string, std::string> environment,
                HelloXrRun& run) {
    const XvfbServer x;
    ASSERT_TRUE(x.IsRunning()) << x.Error();
    const fs::path script = folder.Path() / "script.json";
    WriteText(script, kScript);
    run.out = folder.Path() / "out";
    environment["DISPLAY"] = x.Display();
    environment["XR_RUNTIME_JSON"] = ES_XR_RUNTIME_MANIFEST;
    environment["ES_XR_RUNTIME_SCRIPT"] = script.string();
    environment["ES_XR_RUNTIME_OUT"] = run.out.string();
    environment["LD_PRELOAD"] = ES_XVFB_VIDEO_MODES;
    if (const std::string sanitizer = ES_XR_SANITIZER_RUNTIME; !sanitizer.empty()) {
        // The sample and Mesa are not ours to leak-check; the runtime's own
        // leaks are checked in its in-process tests.
        environment["LD_PRELOAD"] = sanitizer + " " + ES_XVFB_VIDEO_MODES;
        const char* options = std::getenv("ASAN_OPTIONS");
        environment["ASAN_OPTIONS"] = std::string(options != nullptr ? options : "") + ":detect_leaks=0";
    }
    run.process = RunProcess({"hello_xr", "-g", "OpenGL"}, environment, std::chrono::seconds(60),
                             folder.Path() / "hello_xr.log");
    ASSERT_TRUE(run.process.started) << "hello_xr is not installed (Debian's libopenxr-utils)";
    ASSERT_FALSE(run.process.timedOut) << run.process.output;
    ASSERT_EQ(run.process.exitCode, 0) << run.process.output;
}

double Distance(const nlohmann::json& a, const nlohmann::json& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::pow(a[i].get<double>() - b[i].get<double>(), 2);
    return std::sqrt(sum);
}

// What every run must show: a clean end, frames with both eyes drawn where
// the runtime put them, the squeeze felt, both eyes' images.
void CheckRun(const HelloXrRun& run) {
    const std::string& log = run.process.output;
    EXPECT_FALSE(Contains(log, "][Error")) << log;
    EXPECT_FALSE(Contains(log, "][Warning")) << log;
    EXPECT_FALSE(Contains(log, "es-xr-runtime: ")) << log;
    EXPECT_FALSE(Contains(log, "Error [")) << log;
    EXPECT_TRUE(Contains(log, "XR_SESSION_STATE_STOPPING->XR_SESSION_STATE_IDLE")) << log;

    const std::vector<nlohmann::json> frames = ReadJsonLines(run.out / "frames.jsonl");
    size_t drawn = 0;
    for (const nlohmann::json& frame : frames) {
        if (frame["layers"].empty()) continue;
        ++drawn;
        const nlohmann::json& layer = frame["layers"][0];
        ASSERT_EQ(layer["type"], "projection");
        ASSERT_EQ(layer["views"].size(), 2u);
        for (size_t eye = 0; eye < 2; ++eye) {
            const nlohmann::json& view = layer["views"][eye];
            EXPECT_EQ(view["rect"], nlohmann::json::parse("[0,0,1440,1600]"));
            // The sample submits the views it located: the runtime's eyes.
            const nlohmann::json& truth = frame["eyes"][eye];
            EXPECT_LT(Distance(view["stage_pose"]["position"], truth["pose"]["position"]), 1e-4)
                << frame["frame"];
            EXPECT_LT(Distance(view["stage_pose"]["orientation"], truth["pose"]["orientation"]), 1e-4)
                << frame["frame"];
            EXPECT_EQ(view["fov"], truth["fov"]);
        }
    }
    EXPECT_GE(drawn, 40u) << frames.size() << " frames";

    std::vector<std::string> states;
    for (const nlohmann::json& line : ReadJsonLines(run.out / "session.jsonl"))
        if (line["event"] == "state") states.push_back(line["state"]);
    EXPECT_EQ(states, (std::vector<std::string>{"IDLE", "READY", "SYNCHRONIZED", "VISIBLE", "FOCUSED",
                                                "VISIBLE", "SYNCHRONIZED", "STOPPING", "IDLE", "EXITING"}));

    const std::vector<nlohmann::json> pulses = ReadJsonLines(run.out / "haptics.jsonl");
    ASSERT_FALSE(pulses.empty());
    for (const nlohmann::json& pulse : pulses) {
        EXPECT_EQ(pulse["path"], "/user/hand/left/output/haptic");
        EXPECT_GE(pulse["frame"].get<int>(), 20);
        EXPECT_LT(pulse["frame"].get<int>(), 27);
    }
    EXPECT_EQ(ReadJsonLines(run.out / "bindings.jsonl").size(), 5u);

    const Image left = LoadPng(run.out / "left.png");
    const Image right = LoadPng(run.out / "right.png");
    ASSERT_EQ(left.width, 1440);
    ASSERT_EQ(left.height, 1600);
    ASSERT_EQ(right.width, 1440);
    ASSERT_EQ(right.height, 1600);
    // The sample clears to one colour and draws coloured cubes over it.
    EXPECT_GE(left.DistinctColours(), 3u);
    EXPECT_GE(right.DistinctColours(), 3u);
    EXPECT_NE(left.rgb, right.rgb) << "the eyes see from different places";
}

TEST(HelloXrTest, RunsAgainstTheRuntime) {
    ScratchFolder folder;
    HelloXrRun run;
    RunHelloXr(folder, {}, run);
    if (HasFatalFailure()) return;
    CheckRun(run);
}

TEST(HelloXrTest, RunsCleanUnderTheCoreValidationLayer) {
    ScratchFolder folder;
    const fs::path report = folder.Path() / "validation.txt";
    HelloXrRun run;
    RunHelloXr(folder,
               {{"XR_ENABLE_API_LAYERS", "XR_APILAYER_LUNARG_core_validation"},
                {"XR_CORE_VALIDATION_FILE_NAME", report.string()},
                {"XR_LOADER_DEBUG", "info"}},
               run);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Contains(run.process.output, "succeeded loading layer XR_APILAYER_LUNARG_core_validation"))
        << run.process.output;
    EXPECT_EQ(ReadText(report), "") << "the validation layer reported";
    EXPECT_FALSE(Contains(run.process.output, "VUID-")) << run.process.output;
    CheckRun(run);
}

// The check above reads the layer's report file; this makes sure the layer
// writes there when it has something to say.
TEST(HelloXrTest, CoreValidationLayerReportsMisuseIntoItsFile) {
    ScratchFolder folder;
    const fs::path report = folder.Path() / "validation.txt";
    ::setenv("XR_ENABLE_API_LAYERS", "XR_APILAYER_LUNARG_core_validation", 1);
    ::setenv("XR_CORE_VALIDATION_FILE_NAME", report.c_str(), 1);
    {
        XrTestClient client;
        ASSERT_EQ(client.CreateInstance(), XR_SUCCESS);
        auto wrong = Typed<XrSystemGetInfo>(XR_TYPE_SESSION_CREATE_INFO);
        wrong.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
        XrSystemId system = XR_NULL_SYSTEM_ID;
        EXPECT_NE(xrGetSystem(client.Instance(), &wrong, &system), XR_SUCCESS);
    }
    ::unsetenv("XR_ENABLE_API_LAYERS");
    ::unsetenv("XR_CORE_VALIDATION_FILE_NAME");
    EXPECT_TRUE(Contains(ReadText(report), "VUID-XrSystemGetInfo-type-type")) << ReadText(report);
}

}  // namespace
}  // namespace xr_runtime::test
