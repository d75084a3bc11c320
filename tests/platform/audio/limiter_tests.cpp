// The master limiter: however many loud sounds pile up, nothing leaves the
// output above the ceiling, the gain comes down before a burst instead of
// cutting into it, and a mix below the ceiling passes unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/limiter.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

using namespace platform;

namespace {

constexpr int c_Rate = 48000;

std::vector<float> Sine(float hz, float amplitude, int frames) {
    std::vector<float> s(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[static_cast<std::size_t>(i)] =
            amplitude * std::sin(2.0f * std::numbers::pi_v<float> * hz * static_cast<float>(i) / c_Rate);
    return s;
}

TEST(LimiterTest, StrikesPiledUpThroughTheOutputStayUnderTheCeilingWithoutAJump) {
    // Six full-scale strikes a few milliseconds apart over a quiet hum: the
    // sum reaches about 4.
    Engine engine;
    engine.RegisterScene("s", [](Scene& scene) {
        auto& hum = scene.CreateObject("Hum").AddComponent<AudioSource>();
        hum.SetClip(AudioClip::Create("hum", c_Rate, Sine(110, 0.2f, c_Rate)));
        hum.SetLoop(true);
        hum.SetPlayOnStart(true);
    });
    engine.StartScene("s");
    AudioOutput output(c_Rate);
    std::vector<float> out(2 * 4800);
    output.Render(out.data(), 4800);
    const AudioClipPtr strike = AudioClip::Create("strike", c_Rate, Sine(180, 1.0f, 9600));
    std::vector<float> all;
    for (int i = 0; i < 6; ++i) {
        auto& source = engine.ActiveScene()->CreateObject("Strike").AddComponent<AudioSource>();
        source.SetClip(strike);
        source.Play();
        output.Render(out.data(), 240);
        all.insert(all.end(), out.begin(), out.begin() + 480);
    }
    for (int i = 0; i < 40; ++i) {
        output.Render(out.data(), 1200);
        all.insert(all.end(), out.begin(), out.begin() + 2400);
    }
    const float ceiling = output.MasterLimiter().Ceiling();
    float peak = 0, step = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        peak = std::max(peak, std::abs(all[i]));
        if (i >= 2) step = std::max(step, std::abs(all[i] - all[i - 2]));
    }
    EXPECT_LE(peak, ceiling * 1.000001f);
    EXPECT_GT(peak, 0.95f * ceiling) << "limited far more than needed";
    // Without a jump in the gain the output moves no faster than the sum of
    // the strikes and the hum would at the ceiling's level.
    EXPECT_LT(step, 4.2f * 2 * std::sin(std::numbers::pi_v<float> * 180 / c_Rate));
    // Most of a second after the strikes have ended, the hum is back at its level.
    EXPECT_GT(output.MasterLimiter().Gain(), 0.999f);
}

TEST(LimiterTest, BelowTheCeilingTheMixOnlyIsDelayed) {
    Limiter limiter(c_Rate);
    const std::vector<float> tone = Sine(440, 0.75f, 2000);
    std::vector<float> stereo;
    for (float v : tone) {
        stereo.push_back(v);
        stereo.push_back(-v);
    }
    limiter.Process(stereo.data(), 2000);
    for (int i = Limiter::c_LookAheadFrames; i < 2000; ++i) {
        ASSERT_FLOAT_EQ(stereo[2 * static_cast<std::size_t>(i)],
                        tone[static_cast<std::size_t>(i - Limiter::c_LookAheadFrames)]);
        ASSERT_FLOAT_EQ(stereo[2 * static_cast<std::size_t>(i) + 1],
                        -tone[static_cast<std::size_t>(i - Limiter::c_LookAheadFrames)]);
    }
}

TEST(LimiterTest, NotANumberIsSilencedNotPassedOn) {
    Limiter limiter(c_Rate);
    std::vector<float> stereo(2 * 400, 0.5f);
    stereo[100] = std::nanf("");
    stereo[201] = INFINITY;
    limiter.Process(stereo.data(), 400);
    for (float v : stereo)
        ASSERT_TRUE(std::isfinite(v) && std::abs(v) <= limiter.Ceiling());
}

}  // namespace
