// A battle frame in steady state makes no heap allocation, counted by the
// tests' counting global operator new.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/battle_rig.h"
#include "game/floors/enemy_controller.h"
#include "game/flow/main_game_manager.h"
#include "game/weapons/weapon_controller.h"
#include "platform/app/gaze_look.h"
#include "platform/app/recorder.h"
#include "platform/app/video_output.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/audio_ring.h"
#include "platform/audio/wav_file_writer.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/desktop/pause_caption.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/render/render_texture.h"
#include "platform/render/view.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/render_picture.h"

namespace {

// The first part of a drawn battle's warm-up: three walk-ins played and
// rewound with every fourth frame drawn, enough for the game's pools,
// routines and sounds and for every program and state the device compiles.
// `frame(drawn)` steps the rig once and draws when asked. The tests then draw
// one walk-in whole, which brings every text and effect of the frames that
// count to the renderer at the picture's size (the field plays the same
// frames after each rewind).
void PlaySparselyDrawn(BattleRig& rig, const std::function<void(bool drawn)>& frame) {
    for (int walkIn = 0; walkIn < 3; ++walkIn) {
        for (int i = 0; i < BattleRig::c_RewindFrames; ++i)
            frame(i % 4 == 0);
        rig.Rewind();
    }
}

long CountAllocations(BattleRig& rig, int frames) {
    const long before = AllocationCount();
    rig.Step(frames);
    return AllocationCount() - before;
}

// Starts a short timed routine every frame, as muzzle flashes and hit effects
// do while a weapon fires.
class Flasher : public platform::Component {
protected:
    void OnUpdate() override { StartRoutine(Flash(platform::Time::FrameCount())); }

private:
    platform::Routine Flash(std::uint64_t startFrame) {
        co_await platform::WaitSeconds(0.05);
        m_Last = startFrame;
    }
    std::uint64_t m_Last = 0;
};

TEST(SteadyBattleFrame, RoutinesStartedEveryFrameReuseFinishedFrames) {
    ES_SKIP_UNLESS_ALLOCATIONS_COUNTED();
    platform::Engine engine;
    engine.RegisterScene("flash", [](platform::Scene& scene) {
        for (int i = 0; i < 3; ++i)
            scene.CreateObject("Flasher").AddComponent<Flasher>();
    });
    engine.StartScene("flash");
    for (int i = 0; i < 20; ++i)
        engine.Step(BattleRig::c_FrameSeconds);
    const long before = AllocationCount();
    for (int i = 0; i < 60; ++i)
        engine.Step(BattleRig::c_FrameSeconds);
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_GT(engine.ActiveScene()->Routines().ActiveCount(), 3u) << "the routines should overlap";
}

TEST(SteadyBattleFrame, FiringAtAHeadWithEnemiesWalkingInAllocatesNothing) {
    ES_SKIP_UNLESS_ALLOCATIONS_COUNTED();
    BattleRig rig;
    rig.Field(12);
    // Warm up: every kind walks, the weapon has emptied and reloaded its
    // magazine, every sound has played once and the effect pools are filled.
    for (int i = 0; i < 6; ++i) {
        rig.Step(BattleRig::c_RewindFrames);
        rig.Rewind();
    }
    rig.Step(2);

    MainGameManager* driver = rig.Driver();
    ASSERT_NE(driver, nullptr);
    ASSERT_TRUE(driver->IsHandleDown());
    std::vector<EnemyController*> enemies;
    rig.GetEngine().ActiveScene()->FindObjectsOfType(enemies, false);
    ASSERT_EQ(enemies.size(), 12u);
    // Measure while the magazine is being emptied, not during a reload, so
    // that the frames measured hold shots whatever the weapon's rhythm.
    const WeaponController* weapon = driver->ActiveWeaponController();
    ASSERT_NE(weapon, nullptr);
    const auto firing = [weapon] {
        return weapon->RemainShootCount() >= 4 && weapon->RemainShootCount() < weapon->MagazineShootCount();
    };
    for (int i = 1; i <= 600 && !firing(); ++i) {
        rig.Step(1);
        if (i % BattleRig::c_RewindFrames == 0) rig.Rewind();
    }
    ASSERT_TRUE(firing()) << "the weapon never got to firing";
    rig.Rewind();
    rig.Step(2);
    const auto totalLife = [&enemies] {
        double life = 0;
        for (const EnemyController* enemy : enemies)
            life += enemy->Life();
        return life;
    };
    const double lifeBefore = totalLife();

    const long allocations = CountAllocations(rig, 60);
    EXPECT_EQ(allocations, 0) << "heap allocations in 60 steady battle frames";

    // The frames measured were battle frames with the weapon hitting.
    EXPECT_EQ(driver->State(), MainGameManager::GameState::Playing);
    EXPECT_LT(totalLife(), lifeBefore) << "no shot hit an enemy";
    for (EnemyController* enemy : enemies)
        EXPECT_EQ(enemy->State(), EnemyController::ActionState::Walk);
}

// The desktop's share of a frame: the mix rendered into the sound device's
// ring (emptied as the device would) and, beside it, into a WAV file
// (--audio-out), and the frame's input recorded.
TEST(SteadyBattleFrame, SoundIntoTheRingAndRecordingAllocateNothing) {
    ES_SKIP_UNLESS_ALLOCATIONS_COUNTED();
    struct RingSink : platform::AudioOutput::Sink {
        platform::AudioRing ring{16384};
        std::vector<float> device = std::vector<float>(2 * 1024);
        void Write(std::span<const float> stereo) override { ring.Write(stereo); }
        void Drain() {
            while (ring.Read(device.data(), 1024) == 1024) {
            }
        }
    } sink;
    platform::AudioOutput output;
    output.AddSink(sink);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("steady_recording_" + std::to_string(::getpid()) + ".es");
    platform::RunOutput recording("--record", "the recording", file.string());
    const std::filesystem::path wav = std::filesystem::path(file).replace_extension(".wav");
    platform::WavFileWriter audioFile;
    std::string wavError;
    ASSERT_TRUE(audioFile.Open(wav.string(), output.SampleRate(), wavError)) << wavError;
    output.AddSink(audioFile);
    std::string error;
    ASSERT_TRUE(recording.Open(error)) << error;
    platform::Recorder recorder;
    recorder.Attach(recording);

    BattleRig rig;
    rig.Audio().SetOutput(&output);
    rig.Field(12);
    float yaw = 0;
    const auto frame = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            yaw += 0.37f;  // a head that moves every frame, as a mouse does
            platform::GazeLook::Get().HoldHead({yaw, -3.25f, 0});
            recorder.BeginFrame(BattleRig::c_FrameSeconds + (i % 3) * 1e-4, rig.Input());
            rig.Step();
            sink.Drain();
        }
    };
    for (int i = 0; i < 6; ++i) {
        frame(BattleRig::c_RewindFrames);
        rig.Rewind();
    }
    frame(2);
    const long before = AllocationCount();
    frame(60);
    EXPECT_EQ(AllocationCount() - before, 0) << "heap allocations in 60 frames with sound and recording";
    EXPECT_GT(sink.ring.FramesWritten(), 48000u * 8) << "the mix did not reach the ring";
    EXPECT_EQ(audioFile.FramesWritten(), sink.ring.FramesWritten()) << "the file missed some of the mix";
    EXPECT_TRUE(audioFile.Close()) << audioFile.Error();
    std::filesystem::remove(wav);
    EXPECT_EQ(recorder.Frames(), 6u * BattleRig::c_RewindFrames + 62);
    recording.Close();
    platform::GazeLook::Get().Release();
    std::filesystem::remove(file);
    rig.Audio().SetOutput(nullptr);
}

// The same battle drawn every frame as the window would, into a 640x360
// target: the renderer's pass allocates nothing either, and stays well under
// a hundred draw calls; nor does the pause, drawn over the same view.
TEST(SteadyBattleFrame, DrawingTheBattleEveryFrameAllocatesNothing) {
    ES_SKIP_UNLESS_ALLOCATIONS_COUNTED();
    std::string problem;
    platform::RenderSystem* renderer = test_render::Renderer(&problem);
    ASSERT_NE(renderer, nullptr) << "no off-screen GL: " << problem;
    BattleRig rig;
    rig.Field(12);
    platform::RenderTexture target(640, 360, 24);
    ASSERT_TRUE(target.Create());
    platform::Camera* camera = platform::Camera::Main(*rig.GetEngine().ActiveScene());
    ASSERT_NE(camera, nullptr);
    const platform::ViewFov fov = platform::ViewFov::Symmetric(camera->FieldOfView(), 640.0f / 360.0f);
    const auto frame = [&](bool drawn) {
        rig.Step();
        if (!drawn) return;
        const platform::Transform& head = camera->GetTransform();
        renderer->Render(*camera, {head.Position(), head.Rotation()}, fov, target);
    };
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i)
            frame(true);
    };
    PlaySparselyDrawn(rig, frame);
    frames(BattleRig::c_RewindFrames);
    rig.Rewind();
    frames(2);

    const long before = AllocationCount();
    frames(60);
    EXPECT_EQ(AllocationCount() - before, 0) << "heap allocations in 60 drawn battle frames";
    const platform::RenderSystem::Stats& pass = renderer->LastPass();
    EXPECT_GT(pass.triangles, 1000) << "the battle was not drawn";
    EXPECT_LT(pass.drawCalls, 100);

    // Paused, the window draws the same view under the pause's caption every
    // frame, and allocates nothing either.
    platform::PauseCaption pause;
    const auto pausedFrames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const platform::Transform& head = camera->GetTransform();
            renderer->Render(*camera, {head.Position(), head.Rotation()}, fov, target);
            renderer->DrawCaption(pause.For(platform::PauseCaption::GoOn::Key, false), target);
        }
    };
    pausedFrames(2);
    const long beforePaused = AllocationCount();
    pausedFrames(60);
    EXPECT_EQ(AllocationCount() - beforePaused, 0) << "heap allocations in 60 paused frames";
    EXPECT_GT(renderer->LastCaption().triangles, 10) << "the caption was not drawn";
}

// With --video a frame also draws the main camera into the video's picture,
// hands on the picture read back a frame or two before, and passes its sound
// to the encoder: none of it allocates on the game's thread (the encoder's
// own thread is not counted; it works beside the frame).
std::thread::id g_GameThread;
bool OffTheGamesThread() {
    return std::this_thread::get_id() != g_GameThread;
}

TEST(SteadyBattleFrame, AVideoOfTheBattleAllocatesNothingOnTheGamesThread) {
    ES_SKIP_UNLESS_ALLOCATIONS_COUNTED();
    std::string problem;
    platform::RenderSystem* renderer = test_render::Renderer(&problem);
    ASSERT_NE(renderer, nullptr) << "no off-screen GL: " << problem;
    BattleRig rig;
    platform::AudioOutput output;
    rig.Audio().SetOutput(&output);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("steady_video_" + std::to_string(::getpid()) + ".webm");
    platform::VideoOutput video;
    platform::VideoOutput::Options options;
    options.path = file.string();
    options.width = 320;
    options.height = 180;
    rig.Field(12);
    // The drawn battle's warm-up, drawn by the renderer alone into a target
    // of the picture's size until its last walk-in, which is the video's.
    platform::RenderTexture scratch(options.width, options.height, 24);
    ASSERT_TRUE(scratch.Create());
    platform::Camera* camera = platform::Camera::Main(*rig.GetEngine().ActiveScene());
    ASSERT_NE(camera, nullptr);
    const platform::ViewFov fov = platform::ViewFov::Symmetric(
        camera->FieldOfView(), static_cast<float>(options.width) / static_cast<float>(options.height));
    PlaySparselyDrawn(rig, [&](bool drawn) {
        rig.Step();
        if (!drawn) return;
        const platform::Transform& head = camera->GetTransform();
        renderer->Render(*camera, {head.Position(), head.Rotation()}, fov, scratch);
    });
    std::string error;
    ASSERT_TRUE(video.Choose(options, error)) << error;
    ASSERT_TRUE(video.Open(output.SampleRate(), error)) << error;
    output.AddSink(video.Sound());
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(video.BeginFrame(BattleRig::c_FrameSeconds, error)) << error;
            rig.Step();
            video.DrawMainCamera(*renderer, rig.GetEngine().ActiveScene());
        }
    };
    frames(BattleRig::c_RewindFrames);
    rig.Rewind();
    frames(2);
    g_GameThread = std::this_thread::get_id();
    SetAllocationFilter(&OffTheGamesThread);
    const long before = AllocationCount();
    frames(60);
    const long allocations = AllocationCount() - before;
    SetAllocationFilter(nullptr);
    EXPECT_EQ(allocations, 0) << "heap allocations on the game's thread in 60 frames with a video";
    output.RemoveSink(video.Sound());
    rig.Audio().SetOutput(nullptr);
    ASSERT_TRUE(video.Finish(error)) << error;
    const std::string encoded =
        "\"picturesEncoded\":" + std::to_string(BattleRig::c_RewindFrames + 62) + ",";
    EXPECT_NE(video.StatsJson().find(encoded), std::string::npos) << video.StatsJson();
    std::filesystem::remove(file);
}

}  // namespace
