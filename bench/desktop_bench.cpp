// elevator-siege-desktop-bench: the desktop front end measured on a battle.
//
//   elevator-siege-desktop-bench [--seconds S] [--enemies N] [--window WxH]
//
// Needs a display: on a desktop as it is, elsewhere under a private X server
// (tests/support/with_xvfb.sh, which also picks SDL's dummy sound driver).
// For S seconds (60 by default) of real time, the benchmarks' battle rig puts
// N enemies (12 by default) on the field,
// the touchpad held and the gaze on the front enemy's head, so the weapon
// fires and sounds play all through; the real desktop front end draws every
// frame into its window, paced to the display, with the mix going to the
// sound device, and every frame's input is recorded to a file. At the end it
// prints, as JSON: the front end's measurements (frame intervals, the work
// of a frame up to its swap, the latency from a frame's start to its sound
// leaving for the device), the draw calls and triangles of a frame, and the
// cost of recording a frame.
#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "bench/battle_rig.h"
#include "platform/app/desktop_front_end.h"
#include "platform/app/play_controls.h"
#include "platform/app/recorder.h"
#include "platform/core/log.h"
#include "platform/desktop/timing_histogram.h"

namespace {

int Usage(const char* problem) {
    std::fprintf(stderr,
                 "elevator-siege-desktop-bench: %s\nusage: elevator-siege-desktop-bench [--seconds S] "
                 "[--enemies N] [--window WxH]\n",
                 problem);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    double seconds = 60;
    int enemies = 12;
    platform::DesktopFrontEnd::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage(("a value is missing after " + arg).c_str());
        const char* value = argv[++i];
        if (arg == "--seconds") {
            seconds = std::atof(value);
        } else if (arg == "--enemies") {
            enemies = std::atoi(value);
        } else if (arg == "--window") {
            if (std::sscanf(value, "%dx%d", &options.width, &options.height) != 2)
                return Usage("bad --window");
        } else {
            return Usage(("unknown option " + arg).c_str());
        }
    }
    if (!(seconds > 0) || enemies < 0) return Usage("bad --seconds or --enemies");
    platform::Log::SetStderrLevel(platform::LogLevel::Warning);

    // The window outlives the rig's scenes.
    platform::DesktopFrontEnd frontEnd(options);
    platform::PlayControls controls;
    std::optional<BattleRig> rig;
    rig.emplace();
    std::string error;
    if (!frontEnd.Open({rig->GetEngine(), rig->Input(), rig->Audio(), controls, started}, error)) {
        std::fprintf(stderr, "elevator-siege-desktop-bench: %s\n", error.c_str());
        return 2;
    }
    rig->Field(enemies);

    const std::filesystem::path recordingPath =
        std::filesystem::temp_directory_path() / fmt::format("desktop-bench-{}.es", ::getpid());
    platform::RunOutput recordingFile("--record", "the recording", recordingPath.string());
    if (!recordingFile.Open(error)) {
        std::fprintf(stderr, "elevator-siege-desktop-bench: %s\n", error.c_str());
        return 2;
    }
    platform::Recorder recorder;
    recorder.Attach(recordingFile);
    platform::TimingHistogram recording;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string reason;
    int frame = 0;
    // The rig keeps the enemies away by game time, whatever a frame lasts.
    double sinceRewind = 0;
    for (; std::chrono::steady_clock::now() < end; ++frame) {
        if (!frontEnd.Poll(reason)) break;
        const double dt = frontEnd.FrameTime(nullptr);
        const auto before = std::chrono::steady_clock::now();
        recorder.BeginFrame(dt, rig->Input());
        recording.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
        rig->Step(1, dt);  // real time, so the sound is made as fast as the device plays it
        frontEnd.Present();
        sinceRewind += dt;
        if (sinceRewind >= BattleRig::c_RewindFrames * BattleRig::c_FrameSeconds) {
            rig->Rewind();
            sinceRewind = 0;
        }
    }
    const platform::RenderSystem::Stats pass = frontEnd.Renderer().LastPass();
    frontEnd.Close();
    recordingFile.Close();
    std::filesystem::remove(recordingPath);
    fmt::print(
        R"({{"frames":{},"enemies":{},"drawCalls":{},"triangles":{},"recordFrameUs":{},"frontEnd":{}}})"
        "\n",
        frame, enemies, pass.drawCalls, pass.triangles, recording.Json(1e-6), frontEnd.StatsJson());
    rig.reset();
    return 0;
}
