/*
 * Runs the whole game inside the test process and gathers what it left behind. The constructor
 * prepares a scratch folder and the environment variables, the Write and Use methods add to them
 * before Run, and Run registers this object as a frame system so that RunFrame samples the scene.
 * Afterwards the readers parse the files in the folder, which lasts only as long as the object.
 */
#include "tests/game/xr/xr_run.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "game/scenes/game_setup.h"
#include "platform/app/app.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "tests/support/window_capture.h"

namespace fs = std::filesystem;

// The environment belongs to the process, so the script and layer variables of an earlier XrRun
// are cleared here. WriteControl and UseValidationLayer set them again for runs that want them.
XrRun::XrRun(const std::string& name) {
    dir = fs::temp_directory_path() / fmt::format("xr_tests_{}_{}", ::getpid(), name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    data = dir / "data";
    trace = dir / "trace.jsonl";
    out = dir / "runtime";
    validation = dir / "validation.txt";
    ::setenv("XR_RUNTIME_JSON", ES_XR_RUNTIME_MANIFEST, 1);
    ::setenv("ES_XR_RUNTIME_OUT", out.c_str(), 1);
    ::unsetenv("ES_XR_RUNTIME_SCRIPT");
    ::unsetenv("XR_ENABLE_API_LAYERS");
}

XrRun::~XrRun() {
    // The error_code overload reports failure instead of throwing, which in a destructor would end
    // the process.
    std::error_code error;
    fs::remove_all(dir, error);
}

void XrRun::WriteSettings(const std::string& json) const {
    // The constructor only names this folder, so a run without written settings starts with no
    // data folder.
    fs::create_directories(data);
    std::ofstream(data / "settings.json") << json;
}

void XrRun::WriteControl(const nlohmann::json& control) const {
    const fs::path file = dir / "control.json";
    std::ofstream(file) << control.dump(1);
    ::setenv("ES_XR_RUNTIME_SCRIPT", file.c_str(), 1);
}

void XrRun::UseValidationLayer() {
    ::setenv("XR_ENABLE_API_LAYERS", "XR_APILAYER_LUNARG_core_validation", 1);
    ::setenv("XR_CORE_VALIDATION_EXPORT_TYPE", "text", 1);
    ::setenv("XR_CORE_VALIDATION_FILE_NAME", validation.c_str(), 1);
}

int XrRun::Run(const std::vector<std::string>& flags) {
    // argv points into these strings, so args must not change once argv is filled.
    std::vector<std::string> args = {"elevator-siege", "--xr",    "--data-dir",
                                     data.string(),    "--trace", trace.string()};
    args.insert(args.end(), flags.begin(), flags.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // Samples() then covers the latest run only, one entry per sampled frame.
    m_Samples.clear();
    testing::internal::CaptureStderr();
    const int status =
        platform::App::Main(static_cast<int>(argv.size()), argv.data(), [this](platform::Engine& engine) {
            RegisterGame(engine);
            engine.AddSystem(*this);
        });
    errors = testing::internal::GetCapturedStderr();
    return status;
}

void XrRun::RunFrame(platform::Scene& scene) {
    Sample sample;
    sample.frame = platform::Time::FrameCount();
    sample.controller = platform::TrackedDevices::Controller();
    const auto position = [&scene](const char* path) {
        const platform::SceneObject* object = scene.Find(path);
        // A missing object gives NaN. Comparisons with NaN are false, so a distance check on it
        // fails rather than passing on a made-up position.
        return object ? object->GetTransform().Position() : platform::Vector3(NAN);
    };
    sample.gun = position("WeaponRig/GunContainer");
    sample.rightHand = position("PlayerRig/RightHand");
    sample.leftHand = position("PlayerRig/LeftHand");
    if (const platform::SceneObject* rig = scene.Find("WeaponRig"))
        sample.rigScaleX = rig->GetTransform().LocalScale().x;
    // The head's forward is its local +Z turned into the world; without a camera it stays zero.
    if (const platform::SceneObject* head = scene.Find("PlayerRig/Camera"))
        sample.headForward = head->GetTransform().Rotation() * platform::Vector3(0, 0, 1);
    m_Samples.push_back(sample);
    if (sample.frame == captureFrame) window = test_render::CaptureWindow(SDL_GL_GetCurrentWindow());
}

namespace {

// A file that does not exist gives an empty list, while a malformed line throws from parse.
std::vector<nlohmann::json> ReadLines(const fs::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

}  // namespace

std::vector<nlohmann::json> XrRun::Events() const {
    return ReadLines(trace);
}

std::vector<nlohmann::json> XrRun::Output(const std::string& file) const {
    return ReadLines(out / file);
}

// A report that was never written reads as empty text, the same as one with nothing in it.
std::string XrRun::ValidationReport() const {
    std::ifstream in(validation);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
