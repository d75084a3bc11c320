// The synthesised clips: the same samples on every build, usable levels, and
// the loop that must not click at its seam.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/scenes/sound_bank.h"

using platform::AudioClipPtr;

namespace {

TEST(SoundBankTest, SynthesisIsDeterministic) {
    const SoundBank& first = SoundBank::Get();
    const SoundBank second = SoundBank::Build();
    ASSERT_EQ(first.All().size(), second.All().size());
    for (std::size_t i = 0; i < first.All().size(); ++i) {
        const auto a = first.All()[i]->Samples();
        const auto b = second.All()[i]->Samples();
        ASSERT_EQ(a.size(), b.size()) << first.All()[i]->Name();
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin())) << first.All()[i]->Name();
    }
    // The shared bank is made once.
    EXPECT_EQ(&SoundBank::Get(), &SoundBank::Get());
    EXPECT_EQ(SoundBank::Get().Reload(SoundBank::WeaponStyle::Shotgun),
              SoundBank::Get().Reload(SoundBank::WeaponStyle::Shotgun));
}

TEST(SoundBankTest, EveryClipIsThereNamedOnceAndAtAUsableLevel) {
    const SoundBank& bank = SoundBank::Get();
    std::set<std::string> names;
    for (const AudioClipPtr& clip : bank.All()) {
        ASSERT_TRUE(clip);
        EXPECT_TRUE(names.insert(clip->Name()).second) << "duplicate " << clip->Name();
        EXPECT_EQ(clip->SampleRate(), SoundBank::c_SampleRate);
        EXPECT_GE(clip->Length(), 0.05f) << clip->Name();
        // Only the beds, which loop under a place, last long.
        EXPECT_LT(clip->Length(), clip->Name().starts_with("bed_") ? 16.5f : 3.5f) << clip->Name();
        float peak = 0;
        for (float s : clip->Samples())
            peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.3f) << clip->Name();
        EXPECT_LE(peak, 1.0f) << clip->Name();
    }
    // Per weapon a shot, a reload and a readying, the chainsaw's idle; 4
    // voices and 3 footsteps per enemy kind; 5 elevator and door sounds, 4
    // beds, hover, press and a part found, 4 interface effects.
    EXPECT_EQ(bank.All().size(), 6u * 3 + 1 + 3 * 4 + 3 * 3 + 5 + 4 + 3 + 4);
    EXPECT_EQ(bank.InterfaceEffectList().size(), 4u);
    EXPECT_EQ(bank.InterfaceEffect(2), bank.Find("ui_fanfare"));
    EXPECT_EQ(bank.InterfaceEffect(4), nullptr);
    EXPECT_EQ(bank.Find("no_such_clip"), nullptr);
    EXPECT_NE(bank.Voice(SoundBank::EnemyKind::Walker, SoundBank::EnemyVoice::Idle),
              bank.Voice(SoundBank::EnemyKind::Brute, SoundBank::EnemyVoice::Idle));
    // Each weapon its own shot and reload.
    std::set<const platform::AudioClip*> shots, reloads;
    for (int w = 0; w < SoundBank::c_WeaponStyleCount; ++w) {
        shots.insert(bank.Shot(static_cast<SoundBank::WeaponStyle>(w)).get());
        reloads.insert(bank.Reload(static_cast<SoundBank::WeaponStyle>(w)).get());
    }
    EXPECT_EQ(shots.size(), 6u);
    EXPECT_EQ(reloads.size(), 6u);
    EXPECT_EQ(bank.Footstep(SoundBank::EnemyKind::Runner, 4), bank.Footstep(SoundBank::EnemyKind::Runner, 1));
}

TEST(SoundBankTest, LoopsRunOnWithoutASeam) {
    const SoundBank& bank = SoundBank::Get();
    std::vector<AudioClipPtr> loops = {bank.ElevatorRun(), bank.ChainsawIdle()};
    for (int b = 0; b < SoundBank::c_BedCount; ++b)
        loops.push_back(bank.Ambience(static_cast<SoundBank::Bed>(b)));
    for (const AudioClipPtr& loop : loops) {
        const auto s = loop->Samples();
        ASSERT_GT(s.size(), 2u);
        // The jump from the last sample to the first is no bigger than a step inside the clip.
        float largestStep = 0;
        for (std::size_t i = 1; i < s.size(); ++i)
            largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), largestStep) << loop->Name();
        EXPECT_GT(std::abs(s.back()), 0.0f) << loop->Name() << ": a loop is not faded to silence at its ends";
    }
}

}  // namespace
