// Benchmarks of the battle frame, the scene reload, the data loading, the
// stored settings' flush, the routine machinery and the renderer. Run on one
// core: taskset -c 0 build/elevator-siege-bench
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/battle_rig.h"
#include "bench/headset_rig.h"
#include "game/floors/enemy_controller.h"
#include "game/floors/level_data.h"
#include "game/floors/level_manager.h"
#include "game/flow/main_game_manager.h"
#include "game/tools/hmd_screenshot_capture.h"
#include "game/weapons/weapon_manager.h"
#include "game/weapons/weapon_master_reader.h"
#include "platform/app/video_output.h"
#include "platform/audio/audio_output.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/data/stored_settings.h"
#include "platform/data/text_resources.h"
#include "platform/device/application_data.h"
#include "platform/render/camera.h"
#include "platform/render/headless_rendering.h"
#include "platform/render/render_texture.h"
#include "platform/render/view.h"

namespace {

void BM_BattleFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BattleRig rig;
    rig.Field(count);
    int sinceRewind = 0;
    for (auto _ : state) {
        rig.Step();
        if (++sinceRewind == BattleRig::c_RewindFrames) {
            state.PauseTiming();
            rig.Rewind();
            sinceRewind = 0;
            state.ResumeTiming();
        }
    }
    // The measured frames must have stayed battle frames with the whole field.
    const MainGameManager* driver = rig.Driver();
    std::vector<EnemyController*> enemies;
    rig.GetEngine().ActiveScene()->FindObjectsOfType(enemies, false);
    if (!driver || driver->State() != MainGameManager::GameState::Playing || !driver->IsHandleDown() ||
        static_cast<int>(enemies.size()) != count)
        state.SkipWithError("the battle did not hold: not playing, trigger released or enemies missing");
    state.counters["enemies"] = count;
}
BENCHMARK(BM_BattleFrame)->Arg(0)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

// The end of a run asks for "main" again; the switch at the end of the frame
// unloads the old scene and builds the new one.
void BM_SceneReload(benchmark::State& state) {
    BattleRig rig(false);
    for (auto _ : state) {
        rig.GetEngine().LoadScene("main");
        rig.Step();
    }
}
BENCHMARK(BM_SceneReload)->Unit(benchmark::kMicrosecond);

std::string Text(std::string_view resource) {
    std::optional<std::string> text = platform::TextResources::Load(resource);
    if (!text) throw std::runtime_error("missing resource " + std::string(resource));
    return *text;
}

// Both master files and one floor script, read from disk and parsed.
void BM_LoadData(benchmark::State& state) {
    platform::TextResources::SetRoot(ES_SOURCE_ASSETS_DIR);
    const std::string floor = LevelManager::LevelPath(7);
    for (auto _ : state) {
        const std::string grade = Text(WeaponManager::c_WeaponGradeMaterFilePath);
        const std::string parts = Text(WeaponManager::c_WeaponMaterFilePath);
        const std::string level = Text(floor);
        benchmark::DoNotOptimize(
            WeaponMasterReader::ParseGradeMaster(WeaponManager::c_WeaponGradeMaterFilePath, grade));
        benchmark::DoNotOptimize(
            WeaponMasterReader::ParsePartsMaster(WeaponManager::c_WeaponMaterFilePath, parts));
        benchmark::DoNotOptimize(LevelData::Parse(floor, level));
    }
}
BENCHMARK(BM_LoadData)->Unit(benchmark::kMicrosecond);

// A flush of a store of N keys to a data folder: the text, the temporary
// file and its sync, the backup and the rename. Keys are named as the game's
// part keys are, so they sort as the real ones do.
void BM_Flush(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::string folder = (std::filesystem::temp_directory_path() / "es-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("cannot make a scratch folder");
        return;
    }
    platform::StoredSettings& settings = platform::StoredSettings::Get();
    settings.Open(folder);
    for (int i = 0; i < count; ++i)
        settings.SetInt(fmt::format("Weapon{}Grade{}Type{}", i / 20 + 1, i / 4 % 5 + 1, i % 4 + 1), i);
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.Flush());
    state.SetItemsProcessed(state.iterations() * count);
    settings.ResetInMemory();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Flush)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

class Waiter : public platform::Component {
public:
    Waiter() { SetReceivesUpdate(false); }
    platform::Routine Loop() {
        for (;;)
            co_await platform::NextFrame();
    }
};

// A thousand routines waiting a frame each; one engine frame resumes each once.
void BM_RoutineResume(benchmark::State& state) {
    constexpr int c_Routines = 1000;
    platform::Engine engine;
    engine.RegisterScene("routines", [](platform::Scene& scene) {
        for (int i = 0; i < c_Routines; ++i)
            scene.CreateObject("Waiter").AddComponent<Waiter>();
    });
    engine.StartScene("routines");
    std::vector<Waiter*> waiters;
    engine.ActiveScene()->FindObjectsOfType(waiters);
    for (Waiter* waiter : waiters)
        waiter->StartRoutine(waiter->Loop());
    engine.Step(BattleRig::c_FrameSeconds);
    for (auto _ : state)
        engine.Step(BattleRig::c_FrameSeconds);
    state.SetItemsProcessed(state.iterations() * c_Routines);
}
BENCHMARK(BM_RoutineResume)->Unit(benchmark::kMicrosecond);

// The off-screen renderer of the process, made on first use; null without GL.
platform::RenderSystem* Renderer() {
    static platform::HeadlessRendering rendering;
    static const bool started = rendering.Start();
    return started ? &rendering.System() : nullptr;
}

// The battle's next frame outside the timing, the field moved back to its
// start when due: for benchmarks of what follows a frame.
void StepUntimed(benchmark::State& state, BattleRig& rig, int& sinceRewind) {
    state.PauseTiming();
    rig.Step();
    if (++sinceRewind == BattleRig::c_RewindFrames) {
        rig.Rewind();
        sinceRewind = 0;
    }
    state.ResumeTiming();
}

// One drawn frame of the 12-enemy battle at 1280x720: the pass and the wait
// for the device to finish it (llvmpipe draws on its own threads, so the
// CPU column is this thread's share and the time column the whole frame).
void BM_RenderFrame(benchmark::State& state) {
    platform::RenderSystem* renderer = Renderer();
    if (!renderer) {
        state.SkipWithError("no off-screen GL");
        return;
    }
    BattleRig rig;
    rig.Field(12);
    platform::RenderTexture target(1280, 720, 24);
    target.Create();
    platform::Camera* camera = platform::Camera::Main(*rig.GetEngine().ActiveScene());
    const platform::ViewFov fov = platform::ViewFov::Symmetric(camera->FieldOfView(), 1280.0f / 720.0f);
    int sinceRewind = 0;
    for (auto _ : state) {
        StepUntimed(state, rig, sinceRewind);
        const platform::Transform& head = camera->GetTransform();
        renderer->Render(*camera, {head.Position(), head.Rotation()}, fov, target);
        renderer->Finish();
    }
    state.counters["draw_calls"] = renderer->LastPass().drawCalls;
    state.counters["triangles"] = static_cast<double>(renderer->LastPass().triangles);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

// One frame of the 12-enemy battle filmed at 1280x720 as a headless run
// films it (--video): the main camera's pass into the picture, the read-back
// of a picture before it handed to the encoder, the wait for the encoder
// where it is behind; the frame's sound goes with it. The game's frame is
// untimed, as in BM_RenderFrame, so the time is what the video adds to a
// frame: about a frame's time of the replay when the encoder keeps up.
void BM_VideoFrame(benchmark::State& state, const char* extension) {
    platform::RenderSystem* renderer = Renderer();
    if (!renderer) {
        state.SkipWithError("no off-screen GL");
        return;
    }
    BattleRig rig;
    platform::AudioOutput output;
    rig.Audio().SetOutput(&output);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / fmt::format("bench_video_{}.{}", ::getpid(), extension);
    platform::VideoOutput video;
    platform::VideoOutput::Options options;
    options.path = file.string();
    std::string error;
    if (!video.Choose(options, error) || !video.Open(output.SampleRate(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    output.AddSink(video.Sound());
    rig.Field(12);
    int sinceRewind = 0;
    for (auto _ : state) {
        state.PauseTiming();
        video.BeginFrame(BattleRig::c_FrameSeconds, error);
        state.ResumeTiming();
        StepUntimed(state, rig, sinceRewind);
        video.DrawMainCamera(*renderer, rig.GetEngine().ActiveScene());
    }
    output.RemoveSink(video.Sound());
    rig.Audio().SetOutput(nullptr);
    video.Finish(error);
    std::filesystem::remove(file);
}
BENCHMARK_CAPTURE(BM_VideoFrame, webm, "webm")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VideoFrame, mp4, "mp4")->Unit(benchmark::kMillisecond);

// One drawn frame of a 50-enemy battle at 1280x720: fifty skinned figures,
// their bones in one texture, each kind one instanced run per material.
void BM_SkinnedEnemies(benchmark::State& state) {
    platform::RenderSystem* renderer = Renderer();
    if (!renderer) {
        state.SkipWithError("no off-screen GL");
        return;
    }
    BattleRig rig;
    rig.Field(50);
    platform::RenderTexture target(1280, 720, 24);
    target.Create();
    platform::Camera* camera = platform::Camera::Main(*rig.GetEngine().ActiveScene());
    const platform::ViewFov fov = platform::ViewFov::Symmetric(camera->FieldOfView(), 1280.0f / 720.0f);
    int sinceRewind = 0;
    for (auto _ : state) {
        StepUntimed(state, rig, sinceRewind);
        const platform::Transform& head = camera->GetTransform();
        renderer->Render(*camera, {head.Position(), head.Rotation()}, fov, target);
        renderer->Finish();
    }
    state.counters["draw_calls"] = renderer->LastPass().drawCalls;
    state.counters["triangles"] = static_cast<double>(renderer->LastPass().triangles);
}
BENCHMARK(BM_SkinnedEnemies)->Unit(benchmark::kMillisecond);

// One stereo frame of the 12-enemy battle in a headset at 1440x1600 per eye
// through the OpenXR test runtime: xrWaitFrame, xrBeginFrame, xrLocateViews,
// both eyes drawn into their swapchain images, xrEndFrame, and the wait for
// the device to finish. The game's own frame is left out of the timing, as in
// BM_RenderFrame. With the argument 1 the frame-rate guard chooses the render
// scale from each frame's time against a 72 Hz display (after a second of
// frames to settle); with 0 every frame draws at full scale.
void BM_XrFrame(benchmark::State& state) {
    platform::RenderSystem* renderer = Renderer();
    if (!renderer) {
        state.SkipWithError("no off-screen GL");
        return;
    }
    BattleRig rig;
    rig.Field(12);
    HeadsetRig headset;
    if (std::string error; !headset.Open(*renderer, 1440, 1600, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const bool guarded = state.range(0) != 0;
    constexpr double c_Period = 1.0 / 72.0;
    renderer->Guard().Reset();
    renderer->SetRenderScale(1.0f);
    const auto frame = [&] {
        const auto start = std::chrono::steady_clock::now();
        headset.Frame(*rig.GetEngine().ActiveScene());
        renderer->Finish();
        if (guarded)
            renderer->ReportFrame(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                                  c_Period);
    };
    int sinceRewind = 0;
    if (guarded)
        for (int i = 0; i < 72; ++i) {
            rig.Step();
            frame();
        }
    for (auto _ : state) {
        StepUntimed(state, rig, sinceRewind);
        frame();
    }
    state.counters["render_scale"] = renderer->RenderScale();
    renderer->Guard().Reset();
    renderer->SetRenderScale(1.0f);
    state.counters["draw_calls_per_eye"] = headset.DrawCalls(0);
    state.counters["triangles_per_eye"] = static_cast<double>(headset.Triangles(0));
    state.counters["frames_shown"] = static_cast<double>(headset.Session().GetStats().framesShown);
}
BENCHMARK(BM_XrFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The screenshot key in the battle: the 2560x1440 pass, read-back, PNG
// encoding and the file written.
void BM_Screenshot(benchmark::State& state) {
    if (!Renderer()) {
        state.SkipWithError("no off-screen GL");
        return;
    }
    BattleRig rig;
    rig.Field(12);
    auto* capture = rig.GetEngine().ActiveScene()->FindObjectOfType<Omklo::HmdUtils::HmdScreenshotCapture>();
    if (!capture) {
        state.SkipWithError("the scene has no screenshot capture");
        return;
    }
    const std::filesystem::path folder = platform::ApplicationData::Folder();
    std::uintmax_t bytes = 0;
    const auto removeFiles = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().starts_with("screenshot_")) {
                bytes = entry.file_size();
                std::filesystem::remove(entry.path());
            }
    };
    // The first capture also makes the target's buffers.
    capture->CaptureImage();
    if (!capture->GetRenderTexture() || !capture->GetRenderTexture()->IsCreated()) {
        state.SkipWithError("the scene's screenshot capture has no render texture");
        return;
    }
    removeFiles();
    for (auto _ : state) {
        capture->CaptureImage();
        state.PauseTiming();
        removeFiles();
        state.ResumeTiming();
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Screenshot)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
