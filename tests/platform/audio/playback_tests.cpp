// Sources, groups and the output through the real frame loop: levels per
// group, filtering, pitch and clip length, spatial gains, sources coming and
// going at run time, and a steady-state render that allocates nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/limiter.h"
#include "platform/audio/spatializer.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "tests/support/alloc_counter.h"

using namespace platform;

namespace {

constexpr int c_Rate = 48000;
constexpr double c_Frame = 1.0 / 60.0;

AudioClipPtr Tone(float hz, float seconds, float amp = 0.5f, const char* name = "tone") {
    std::vector<float> s(static_cast<std::size_t>(seconds * c_Rate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = amp * std::sin(2.0f * std::numbers::pi_v<float> * hz * static_cast<float>(i) / c_Rate);
    return AudioClip::Create(name, c_Rate, std::move(s));
}

struct Level {
    float left = 0, right = 0;
};

// One scene with a listener at the origin looking along +z (right is +x).
class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        engine->AddSystem(system);
        engine->RegisterScene("s", [this](Scene& s) {
            head = &s.CreateObject("Head");
            head->AddComponent<AudioListener>();
        });
        engine->StartScene("s");
    }
    void TearDown() override { engine.reset(); }

    Scene& scene() { return *engine->ActiveScene(); }
    AudioSource& AddSource(AudioClipPtr clip, const Vector3& at = {0, 0, 0}) {
        SceneObject& o = scene().CreateObject("Source");
        o.GetTransform().SetPosition(at);
        auto& source = o.AddComponent<AudioSource>();
        source.SetClip(std::move(clip));
        return source;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine->Step(c_Frame);
    }
    // RMS per channel of `frames` rendered frames, after `skip` frames that
    // settle filters (at least the master limiter's look-ahead, by which the
    // output lags the mix).
    Level Rms(int frames = 4800, int skip = Limiter::c_LookAheadFrames) {
        if (skip > 0) {
            buffer.resize(2 * static_cast<std::size_t>(skip));
            output.Render(buffer.data(), skip);
        }
        buffer.resize(2 * static_cast<std::size_t>(frames));
        output.Render(buffer.data(), frames);
        double l = 0, r = 0;
        for (int i = 0; i < frames; ++i) {
            l += buffer[2 * i] * buffer[2 * i];
            r += buffer[2 * i + 1] * buffer[2 * i + 1];
        }
        return {static_cast<float>(std::sqrt(l / frames)), static_cast<float>(std::sqrt(r / frames))};
    }

    AudioSystem system;
    AudioOutput output{c_Rate};
    std::unique_ptr<Engine> engine;
    SceneObject* head = nullptr;
    std::vector<float> buffer;
};

constexpr float c_ToneRms = 0.5f / std::numbers::sqrt2_v<float>;

TEST_F(PlaybackTest, GroupsScaleTheirSourcesAndTheirChildren) {
    AudioMixer mixer;
    AudioMixerGroup& se = mixer.AddGroup("SE");
    AudioMixerGroup& weapon = mixer.AddGroup("Weapon", &se);
    AudioMixerGroup& bgm = mixer.AddGroup("BGM");
    AudioMixerSnapshot& snap = mixer.AddSnapshot("Battle");
    snap.Set(se, -6.0206f).Set(weapon, -6.0206f).Set(bgm, -80.0f);
    mixer.TransitionTo(snap, 0.0f);

    struct Case {
        AudioMixerGroup* group;
        float volume;
        float expected;
    };
    const Case cases[] = {
        {nullptr, 1.0f, c_ToneRms},          // straight to the output
        {&mixer.Master(), 1.0f, c_ToneRms},  // Master at 0 dB
        {&se, 1.0f, c_ToneRms / 2},          // -6 dB
        {&weapon, 1.0f, c_ToneRms / 4},      // -6 dB under -6 dB
        {&weapon, 0.3f, 0.3f * c_ToneRms / 4},
        {&bgm, 1.0f, 0.0f},  // -80 dB is silence
    };
    for (const Case& c : cases) {
        AudioSource& source = AddSource(Tone(440, 2.0f));
        source.SetOutputGroup(c.group);
        source.SetVolume(c.volume);
        source.Play();
        const Level level = Rms();
        EXPECT_NEAR(level.left, c.expected, 1e-3f) << (c.group ? c.group->Name() : "output");
        EXPECT_NEAR(level.right, c.expected, 1e-3f);
        source.Stop();
        Rms(480, 0);  // what was cut off fades out before the next case sounds
    }

    // The master volume parameter acts on everything in the mixer.
    AudioSource& source = AddSource(Tone(440, 2.0f));
    source.SetOutputGroup(&se);
    source.Play();
    mixer.SetFloat("MasterVolume", -6.0206f);
    Rms(480);  // the gain ramps over one block
    EXPECT_NEAR(Rms().left, c_ToneRms / 4, 1e-3f);
    mixer.SetFloat("MasterVolume", -80.0f);
    Rms(480);
    EXPECT_EQ(Rms().left, 0.0f);
}

TEST_F(PlaybackTest, LowPassTakesHighTonesDownAndLeavesLowOnes) {
    AudioMixer mixer;
    AudioMixerGroup& se = mixer.AddGroup("SE");
    AudioMixerSnapshot& muffled = mixer.AddSnapshot("Pinch");
    muffled.Set(se, 0.0f, 500.0f);
    mixer.TransitionTo(muffled, 0.0f);

    struct Case {
        float hz;
        float minRatio, maxRatio;  // filtered RMS over unfiltered
    };
    const Case cases[] = {{100.0f, 0.95f, 1.05f}, {2000.0f, 0.04f, 0.09f}, {8000.0f, 0.0f, 0.01f}};
    for (const Case& c : cases) {
        AudioSource& source = AddSource(Tone(c.hz, 1.0f));
        source.SetOutputGroup(&se);
        source.Play();
        const float ratio = Rms(9600, 2400).left / c_ToneRms;
        EXPECT_GT(ratio, c.minRatio) << c.hz << " Hz";
        EXPECT_LT(ratio, c.maxRatio) << c.hz << " Hz";
        source.Stop();
    }
}

// Game time and rendered time move a source alike: the clip ends after its
// length divided by the pitch either way.
TEST_F(PlaybackTest, IsPlayingEndsAfterLengthOverPitch) {
    struct Case {
        float pitch;
        bool rendered;
        int frames;  // 60 per second
    };
    const Case cases[] = {{1.0f, false, 60}, {2.0f, false, 30}, {0.5f, false, 120},
                          {1.0f, true, 60},  {2.0f, true, 30},  {1.5f, true, 40}};
    for (const Case& c : cases) {
        system.SetOutput(c.rendered ? &output : nullptr);
        AudioSource& source = AddSource(Tone(440, 1.0f));
        source.SetPitch(c.pitch);
        source.Play();
        Step(c.frames - 1);
        EXPECT_TRUE(source.IsPlaying()) << "pitch " << c.pitch << (c.rendered ? " rendered" : "");
        Step();
        EXPECT_FALSE(source.IsPlaying()) << "pitch " << c.pitch << (c.rendered ? " rendered" : "");
    }

    // A looping source keeps going and wraps its position.
    AudioSource& loop = AddSource(Tone(440, 1.0f));
    loop.SetLoop(true);
    loop.Play();
    Step(150);
    EXPECT_TRUE(loop.IsPlaying());
    EXPECT_NEAR(loop.PlaybackTime(), 0.5f, 1e-3f);
}

TEST_F(PlaybackTest, PitchResamplesTheClip) {
    // A 1 kHz tone at pitch 2 comes out at 2 kHz: count sign changes.
    AudioSource& source = AddSource(Tone(1000, 1.0f));
    source.SetPitch(2.0f);
    source.Play();
    buffer.resize(2 * 4800);
    output.Render(buffer.data(), Limiter::c_LookAheadFrames);  // by which the output lags
    output.Render(buffer.data(), 4800);                        // 0.1 s
    int crossings = 0;
    for (int i = 1; i < 4800; ++i)
        crossings += (buffer[2 * i - 2] < 0) != (buffer[2 * i] < 0);
    EXPECT_NEAR(crossings, 400, 2);
}

TEST(SpatializerTest, InverseDistanceAndEqualPowerPanning) {
    const Vector3 ear{0, 0, 0}, right{1, 0, 0};
    struct Case {
        Vector3 at;
        float blend;
        float left, right;
    };
    const float r2 = std::numbers::sqrt2_v<float>;
    const Case cases[] = {
        {{0, 0, 0.5f}, 1.0f, 1.0f, 1.0f},        // inside the minimum distance, centred
        {{0, 0, 4}, 1.0f, 0.25f, 0.25f},         // 1/d
        {{0, 0, -4}, 1.0f, 0.25f, 0.25f},        // behind sounds like in front
        {{4, 0, 0}, 1.0f, 0.0f, r2 / 4},         // hard right
        {{-2, 0, 0}, 1.0f, r2 / 2, 0.0f},        // hard left
        {{0, 0, 100}, 1.0f, 0.1f, 0.1f},         // held at the maximum distance (10)
        {{4, 0, 0}, 0.0f, 1.0f, 1.0f},           // plain stereo
        {{4, 0, 0}, 0.5f, 0.5f, 0.5f + r2 / 8},  // half way between
        {{0, 0, 0}, 1.0f, 1.0f, 1.0f},           // at the listener
    };
    for (const Case& c : cases) {
        const Spatializer::Gains g = Spatializer::Compute(ear, right, c.at, c.blend, 1.0f, 10.0f);
        EXPECT_NEAR(g.left, c.left, 1e-5f) << c.at.x << "," << c.at.z << " blend " << c.blend;
        EXPECT_NEAR(g.right, c.right, 1e-5f) << c.at.x << "," << c.at.z << " blend " << c.blend;
    }
}

TEST_F(PlaybackTest, SpatialSourcesFollowTheListener) {
    AudioSource& voice = AddSource(Tone(300, 2.0f), {3, 0, 0});
    voice.SetSpatialBlend(1.0f);
    voice.SetDistanceRange(1.0f, 30.0f);
    voice.Play();
    Level level = Rms();
    EXPECT_LT(level.left, 1e-4f);
    EXPECT_NEAR(level.right, c_ToneRms * std::numbers::sqrt2_v<float> / 3, 1e-3f);

    // The head turns to face the voice (yaw 90°): now it is in front, and 3 units off.
    head->GetTransform().SetEulerAngles({0, 90, 0});
    Rms(480);
    level = Rms();
    EXPECT_NEAR(level.left, c_ToneRms / 3, 1e-3f);
    EXPECT_NEAR(level.right, c_ToneRms / 3, 1e-3f);

    // Without a listener spatial sources play unpositioned.
    scene().Destroy(*head);
    Step();
    Log::SetEchoToStderr(false);
    Rms(480);
    Log::SetEchoToStderr(true);
    EXPECT_NEAR(Rms().left, c_ToneRms, 1e-3f);
}

TEST_F(PlaybackTest, ACutOffClipFadesOutInsteadOfClicking) {
    // A tone cut off near its crest, three ways: played again from the
    // start, stopped, and replaced by another clip. Heard, the cut-off sound
    // fades under what follows: no step is larger than two tones' own steps
    // together (one fading out, one starting), where a cut would drop from
    // the crest to nothing at once.
    AudioSource& source = AddSource(Tone(440, 2.0f));
    std::vector<float> heard;
    const auto render = [&](int frames) {
        buffer.resize(2 * static_cast<std::size_t>(frames));
        output.Render(buffer.data(), frames);
        for (int i = 0; i < frames; ++i)
            heard.push_back(buffer[2 * static_cast<std::size_t>(i)]);
    };
    source.Play();
    render(1000);
    source.Play();
    render(1000);
    source.Stop();
    render(1000);
    source.Play();
    render(1000);
    source.SetClip(Tone(440, 2.0f, 0.5f, "other"));
    source.Play();
    render(1000);
    float largest = 0;
    for (std::size_t i = 1; i < heard.size(); ++i)
        largest = std::max(largest, std::abs(heard[i] - heard[i - 1]));
    const float toneStep = 2 * 0.5f * std::sin(std::numbers::pi_v<float> * 440 / c_Rate);
    EXPECT_LT(largest, 2.2f * toneStep);
    // Headless, nothing is heard and nothing is left to fade.
    source.Stop();
    Step();
    buffer.resize(2 * 480);
    output.Render(buffer.data(), 480);
    EXPECT_LT(*std::max_element(buffer.begin() + 2 * Limiter::c_LookAheadFrames, buffer.end()), 1e-6f);
}

TEST_F(PlaybackTest, SourcesComeAndGoAtRunTime) {
    int started = 0;
    struct Counter {
        int* n;
        void On(AudioSource&) { ++*n; }
    } counter{&started};
    AudioSource::Started.Subscribe<&Counter::On>(&counter);

    // 500 Hz: whole cycles in each 480-frame window.
    SceneObject& manager = scene().CreateObject("Manager");
    AudioSource& a = manager.AddComponent<AudioSource>();
    // At half volume, so that the two stay under the master limiter's ceiling.
    a.SetClip(Tone(500, 1.0f));
    a.SetVolume(0.5f);
    a.Play();
    AudioSource& b = manager.AddComponent<AudioSource>();
    b.SetClip(Tone(500, 1.0f));
    b.SetVolume(0.5f);
    b.Play();
    EXPECT_EQ(started, 2);
    EXPECT_NEAR(Rms(480).left, c_ToneRms, 1e-3f) << "two sources on one object both sound";

    scene().Destroy(a);
    Step();
    EXPECT_EQ(AudioSource::Live().size(), 1u);
    EXPECT_NEAR(Rms(480).left, c_ToneRms / 2, 1e-3f);

    // Deactivating the object stops its sources; activating does not restart them
    // unless they play on start.
    b.SetPlayOnStart(true);
    manager.SetActive(false);
    EXPECT_FALSE(b.IsPlaying());
    EXPECT_EQ(Rms(480).left, 0.0f);
    manager.SetActive(true);
    EXPECT_TRUE(b.IsPlaying());
    EXPECT_EQ(started, 3);

    scene().Destroy(manager);
    Step();
    EXPECT_TRUE(AudioSource::Live().empty());
    EXPECT_EQ(Rms(480).left, 0.0f);
    AudioSource::Started.Unsubscribe<&Counter::On>(&counter);
}

TEST_F(PlaybackTest, PlayCutsTheCurrentClipAndStartsOver) {
    AudioSource& source = AddSource(Tone(440, 1.0f));
    source.Play();
    Step(40);
    source.SetClip(Tone(440, 0.5f));
    EXPECT_FALSE(source.IsPlaying()) << "a new clip stops the old one";
    source.Play();
    Step(29);
    EXPECT_TRUE(source.IsPlaying());
    source.Play();  // from the start again
    Step(29);
    EXPECT_TRUE(source.IsPlaying());
    Step();
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(PlaybackTest, SourceOfAMixerThatHasGoneIsSilent) {
    auto mixer = std::make_unique<AudioMixer>();
    AudioSource& source = AddSource(Tone(440, 1.0f));
    source.SetOutputGroup(&mixer->AddGroup("SE"));
    source.Play();
    EXPECT_GT(Rms(480).left, 0.3f);
    mixer.reset();
    EXPECT_EQ(source.OutputGroup(), nullptr);
    EXPECT_EQ(Rms(480).left, 0.0f);
    EXPECT_TRUE(source.IsPlaying()) << "it still runs its course";
}

TEST_F(PlaybackTest, SteadyStateRenderAllocatesNothing) {
    ES_SKIP_UNLESS_ALLOCATIONS_COUNTED();
    AudioMixer mixer;
    AudioMixerGroup& se = mixer.AddGroup("SE");
    mixer.AddSnapshot("Pinch").Set(se, -10.0f, 800.0f);
    for (int i = 0; i < 8; ++i) {
        AudioSource& source = AddSource(Tone(200.0f + 50.0f * static_cast<float>(i), 1.0f), {1, 0, 2});
        source.SetOutputGroup(&se);
        source.SetSpatialBlend(1.0f);
        source.SetLoop(true);
        source.Play();
    }
    system.SetOutput(&output);
    Step(5);
    mixer.TransitionTo(*mixer.FindSnapshot("Pinch"), 1.0f);
    const long before = AllocationCount();
    Step(30);
    EXPECT_EQ(AllocationCount() - before, 0);
}

}  // namespace
