// The audio manager through the real frame loop at 60 frames per second: the
// master-volume mapping and fades, snapshot changes moving the game mixer
// frame by frame, and sound effects on sources of their own.
#include "game/audio/audio_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scenes/mixer_content.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

using namespace platform;
using Snap = AudioManager::SnapshotState;

namespace {

constexpr double c_Frame = 1.0 / 60.0;

// A silent clip of `frames` frames at 60 per second.
AudioClipPtr Clip(const char* name, int frames) {
    // 48000 samples a second over 60 frames a second is 800 a frame, so a clip of 3 frames has
    // 2400 samples.
    return AudioClip::Create(name, 48000, std::vector<float>(static_cast<std::size_t>(frames) * 800, 0.0f));
}

// Collects the error lines logged during its own scope, with the echo to stderr off meanwhile. The
// destructor must take the sink out again, or the log would keep a pointer to a dead object.
struct LogCapture : LogSink {
    std::vector<std::string> errors;
    LogCapture() {
        Log::SetEchoToStderr(false);
        Log::AddSink(this);
    }
    ~LogCapture() override {
        Log::RemoveSink(this);
        Log::SetEchoToStderr(true);
    }
    void OnLog(LogLevel level, std::string_view text) override {
        if (level == LogLevel::Error) errors.emplace_back(text);
    }
};

// Runs routines on behalf of the test, as the run driver runs the fades.
struct Caller : Component {};

class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These events are static and outlive the fixture, so TearDown has to unsubscribe or a
        // later test would call into a destroyed one.
        AudioManager::SEStarted.Subscribe<&AudioManagerTest::OnSE>(this);
        AudioManager::SnapshotChanged.Subscribe<&AudioManagerTest::OnSnapshot>(this);
        engine.AddSystem(audio);
        // Builds the scene and fills in the pointers the tests use. The manager gets its mixer,
        // snapshots, output group and clips here, before its first frame.
        engine.RegisterScene("s", [this](Scene& s) {
            mixer = &s.CreateObject("Mixer").AddComponent<MixerContent>();
            managerObject = &s.CreateObject("AudioManager");
            manager = &managerObject->AddComponent<AudioManager>();
            manager->SetAudioMixer(&mixer->Mixer());
            manager->SetSnapshots(&mixer->Normal(), &mixer->Battle(), &mixer->Pinch());
            manager->SetSEOutputGroup(&mixer->GetGroup(MixerContent::Group::SE));
            // The lengths differ so that the tests can tell the clips apart by when they end:
            // index 0 lasts 3 frames, index 3 lasts 9.
            manager->SetSEList({Clip("se0", 3), Clip("se1", 4), Clip("se2", 6), Clip("se3", 9)});
            manager->SetMasterVolume(1.0f);  // the first frame silences it again
            caller = &s.CreateObject("Driver").AddComponent<Caller>();
        });
        engine.StartScene("s");
        // One frame runs before each test body, so the tests begin with the manager already
        // started.
        Step();
    }
    void TearDown() override {
        AudioManager::SEStarted.Unsubscribe<&AudioManagerTest::OnSE>(this);
        AudioManager::SnapshotChanged.Unsubscribe<&AudioManagerTest::OnSnapshot>(this);
    }
    void OnSE(AudioManager&, int index) { seStarted.push_back(index); }
    void OnSnapshot(AudioManager&, Snap state, float fade) { snapshots.push_back({state, fade}); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Step(c_Frame);
    }
    std::vector<AudioSource*> Sources() const {
        std::vector<AudioSource*> out;
        // Sound effects play on components of the manager's own object, so this list shows how
        // many are alive.
        managerObject->GetComponents(out);
        return out;
    }
    // The environment group serves as the gauge of the snapshot in force: 0 dB in Normal, -10 dB
    // in Battle and -20 dB in Pinch.
    float Env() const { return mixer->GetGroup(MixerContent::Group::Environment).VolumeDb(); }

    struct SnapshotCall {
        Snap state;
        float fade;
    };
    Engine engine;
    AudioSystem audio;
    MixerContent* mixer = nullptr;
    SceneObject* managerObject = nullptr;
    AudioManager* manager = nullptr;
    Caller* caller = nullptr;
    std::vector<int> seStarted;
    std::vector<SnapshotCall> snapshots;
};

TEST_F(AudioManagerTest, StartsSilentInNormal) {
    EXPECT_EQ(manager->State(), Snap::Normal);
    EXPECT_FLOAT_EQ(manager->MasterVolume(), -80.0f);
    // Normal over 2 s at the start of a run is no change at all.
    manager->ChangeSnapshot(Snap::Normal, 2.0f);
    EXPECT_FALSE(mixer->Mixer().IsTransitioning());
    EXPECT_TRUE(snapshots.empty());
}

TEST_F(AudioManagerTest, MasterVolumeMapsTheClampedLevelLinearlyToDecibels) {
    // The expected value is -80 + 80 times the level clamped to 0..1: 0.25 gives -60, and 1.5
    // counts as 1 and gives 0. Neighbouring rows differ, so a call that changed nothing would
    // fail.
    const struct {
        float level, db;
    } cases[] = {{0.25f, -60.0f}, {1.5f, 0.0f},   {-1.0f, -80.0f},
                 {0.5f, -40.0f},  {0.0f, -80.0f}, {1.0f, 0.0f}};
    for (const auto& c : cases) {
        manager->SetMasterVolume(c.level);
        EXPECT_FLOAT_EQ(manager->MasterVolume(), c.db) << "level " << c.level;
    }
}

TEST_F(AudioManagerTest, FadesStepTheLevelEveryFrameFromTheirOwnStart) {
    const struct {
        bool in;
        float startDb;  // what the volume was before; a fade does not read it
    } cases[] = {{true, -80.0f}, {true, -20.0f}, {false, 0.0f}, {false, -70.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in ? "in" : "out");
        // Inverts the volume mapping to reach a given starting level: -20 dB needs 0.75.
        manager->SetMasterVolume((c.startDb + 80.0f) / 80.0f);
        RoutineHandle fade =
            caller->StartRoutine(c.in ? manager->FadeInVolume(2.0f) : manager->FadeOutVolume(2.0f));
        // Started between frames, the first step already uses one frame time.
        for (int k = 1; k <= 119; ++k) {
            // A fade of 2 s is 120 steps of 1/120 each. The check comes before Step, so k = 1 is
            // what StartRoutine alone has done: a fade in from -20 dB already reads about -79.3 dB
            // there.
            const float level = c.in ? k / 120.0f : 1.0f - k / 120.0f;
            ASSERT_NEAR(manager->MasterVolume(), -80.0f + 80.0f * level, 1e-3f) << "step " << k;
            Step();
        }
        Step(2);  // float sums may need one step more to reach 2 s
        EXPECT_FLOAT_EQ(manager->MasterVolume(), c.in ? 0.0f : -80.0f);
        EXPECT_TRUE(fade.IsDone());
    }
}

TEST_F(AudioManagerTest, FadeOfNoTimeSetsNothing) {
    manager->SetMasterVolume(0.5f);
    RoutineHandle a = caller->StartRoutine(manager->FadeInVolume(0.0f));
    RoutineHandle b = caller->StartRoutine(manager->FadeOutVolume(-1.0f));
    // Both routines finish inside StartRoutine, with no frame run. The -40 dB set before must
    // survive, so a zero or negative time does not jump to the end level either.
    EXPECT_TRUE(a.IsDone());
    EXPECT_TRUE(b.IsDone());
    EXPECT_FLOAT_EQ(manager->MasterVolume(), -40.0f);
}

TEST_F(AudioManagerTest, TransitionStartsOnlyOnAChangeOfSnapshot) {
    // A change with no fade time is in full effect after one frame.
    manager->ChangeSnapshot(Snap::Battle, 0.0f);
    Step();
    ASSERT_FLOAT_EQ(Env(), -10.0f);
    // Drops the Battle change, so that the counts below cover only what follows.
    snapshots.clear();

    manager->ChangeSnapshot(Snap::Battle, 7.0f);
    EXPECT_FALSE(mixer->Mixer().IsTransitioning()) << "the current snapshot again starts nothing";
    EXPECT_TRUE(snapshots.empty());

    manager->ChangeSnapshot(Snap::Pinch, 1.0f);
    EXPECT_EQ(manager->State(), Snap::Pinch) << "the state changes at once";
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(snapshots[0].state, Snap::Pinch);
    EXPECT_FLOAT_EQ(snapshots[0].fade, 1.0f);

    // The battle loop asks for Pinch every frame; the transition runs its
    // second through regardless: environment -10 -> -20 dB, Master's cutoff
    // down to 1.5 kHz.
    for (int k = 1; k <= 60; ++k) {
        Step();
        manager->ChangeSnapshot(Snap::Pinch, 1.0f);
        // Halfway, at frame 30, the volume is -15 dB. A request that restarted the transition
        // would bend this straight line.
        ASSERT_NEAR(Env(), -10.0f - 10.0f * k / 60.0f, 1e-3f) << "frame " << k;
    }
    Step();  // float frame sums may leave a sliver of the second
    EXPECT_FALSE(mixer->Mixer().IsTransitioning());
    EXPECT_FLOAT_EQ(Env(), -20.0f);
    EXPECT_NEAR(mixer->Mixer().Master().CutoffHz(), 1500.0f, 0.5f);
    // The sixty repeated requests raised no further event.
    EXPECT_EQ(snapshots.size(), 1u);
}

TEST_F(AudioManagerTest, SnapshotChangeMidwayCarriesOnFromTheCurrentValues) {
    manager->ChangeSnapshot(Snap::Battle, 1.0f);  // environment 0 -> -10 dB
    // Half of the one-second transition, hence -5 dB.
    Step(30);
    ASSERT_NEAR(Env(), -5.0f, 1e-3f);
    manager->ChangeSnapshot(Snap::Normal, 0.5f);  // back to 0 dB from -5
    Step(15);
    // Half of the new 0.5 s transition, so half of the way from -5 to 0. A start from Battle's
    // full -10 dB would read -5 here.
    EXPECT_NEAR(Env(), -2.5f, 1e-3f);
    Step(15);
    EXPECT_NEAR(Env(), 0.0f, 1e-3f);
}

TEST_F(AudioManagerTest, SoundEffectPlaysOnceOnItsOwnSourceUntilTheClipEnds) {
    manager->PlaySE(2);  // six frames long
    std::vector<AudioSource*> sources = Sources();
    // Asserted rather than expected, since the next line takes the first element.
    ASSERT_EQ(sources.size(), 1u);
    AudioSource& source = *sources[0];
    EXPECT_EQ(source.Clip()->Name(), "se2");
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FLOAT_EQ(source.SpatialBlend(), 0.0f);
    EXPECT_EQ(source.OutputGroup(), &mixer->GetGroup(MixerContent::Group::SE));
    EXPECT_EQ(seStarted, std::vector<int>{2});

    // After five of the clip's six frames the source must still be there; the sixth ends it.
    Step(5);
    EXPECT_EQ(Sources().size(), 1u);
    Step();
    EXPECT_TRUE(Sources().empty()) << "the source goes once the clip has played";
    // Ten more frames show that the effect does not start again.
    Step(10);
    EXPECT_EQ(seStarted.size(), 1u);
}

TEST_F(AudioManagerTest, SoundEffectsInOneFrameOverlap) {
    manager->PlaySE(0);
    manager->PlaySE(3);
    std::vector<AudioSource*> sources = Sources();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_TRUE(sources[0]->IsPlaying());
    EXPECT_TRUE(sources[1]->IsPlaying());
    EXPECT_EQ(seStarted, (std::vector<int>{0, 3}));
    Step(3);  // the shorter one ends and goes; the other keeps playing
    // The list is read afresh because the first pointer in the old one belongs to a source that
    // has been removed.
    sources = Sources();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0]->Clip()->Name(), "se3");
    EXPECT_TRUE(sources[0]->IsPlaying());
}

TEST_F(AudioManagerTest, SoundEffectOutsideTheListLogsAndPlaysNothing) {
    // The list holds indices 0 to 3, so 4 is the first one past its end, and -1 tests the lower
    // side.
    for (int index : {4, 17, -1}) {
        // A new capture for each index, so each bad call must log exactly one error.
        LogCapture log;
        manager->PlaySE(index);
        EXPECT_EQ(log.errors, std::vector<std::string>{"Not found SE index."}) << index;
        EXPECT_TRUE(Sources().empty());
        EXPECT_TRUE(seStarted.empty());
    }
}

TEST_F(AudioManagerTest, SoundEffectBelongsToTheManagerNotToItsCaller) {
    struct Asker : Component {
        AudioManager* manager;
        void OnUpdate() override { manager->PlaySE(1); }
    };
    SceneObject& askerObject = engine.ActiveScene()->CreateObject("Asker");
    auto& asker = askerObject.AddComponent<Asker>();
    // Set before the first step, because OnUpdate uses the pointer unchecked.
    asker.manager = manager;
    Step();
    // The asker plays a sound in each update, so it is switched off after one frame to leave a
    // single source.
    askerObject.SetActive(false);
    ASSERT_EQ(Sources().size(), 1u);
    // The clip at index 1 lasts four frames, so its source has to be gone by now.
    Step(4);
    EXPECT_TRUE(Sources().empty()) << "removed although the caller has gone";
}

}  // namespace
