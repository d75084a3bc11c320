// The battle's mix as heard, group by group: with the weapon firing without
// a pause into a field of enemies, the gunfire alone stands at least 6 dB
// (LU, as EBU R 128 measures it) above the ambience alone, and above the
// music; every group is heard. Measured on the real main scene through the
// game's own mixer, the others muted by exposed parameters of the test's.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/battle_rig.h"
#include "game/flow/main_game_manager.h"
#include "game/scenes/mixer_content.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

namespace {

using Group = MixerContent::Group;

struct Collect : platform::AudioOutput::Sink {
    std::vector<float> samples;
    void Write(std::span<const float> stereo) override {
        samples.insert(samples.end(), stereo.begin(), stereo.end());
    }
};

double Loudness(const std::vector<float>& stereo) {
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> state(
        ebur128_init(2, 48000, EBUR128_MODE_I), [](ebur128_state* s) { ebur128_destroy(&s); });
    ebur128_add_frames_float(state.get(), stereo.data(), stereo.size() / 2);
    double lufs = 0;
    ebur128_loudness_global(state.get(), &lufs);
    return lufs;
}

TEST(BattleMixTest, GunfireStandsWellAboveTheAmbienceAndTheMusic) {
    BattleRig rig;
    rig.Field(8);
    MixerContent* content = rig.GetEngine().ActiveScene()->FindObjectOfType<MixerContent>();
    ASSERT_NE(content, nullptr);
    platform::AudioMixer& mixer = content->Mixer();
    const Group groups[] = {Group::BGM, Group::SE, Group::Enemy, Group::Weapon, Group::Environment};
    for (Group g : groups)
        mixer.ExposeVolume("Solo" + std::string(MixerContent::GroupName(g)), content->GetGroup(g));

    platform::AudioOutput output;
    Collect heard;
    output.AddSink(heard);
    rig.Audio().SetOutput(&output);
    // The battle's snapshot has come in and the score's layers have risen.
    for (int i = 0; i < 8; ++i) {
        rig.Step(BattleRig::c_RewindFrames);
        rig.Rewind();
    }
    ASSERT_TRUE(rig.Driver()->IsHandleDown());

    // Every source in the scene goes through the mixer, so that its snapshots and the player's volumes apply.
    for (platform::AudioSource* s : platform::AudioSource::Live())
        EXPECT_NE(s->OutputGroup(), nullptr) << s->GetObject().Path() << " is not routed to a group";
    std::map<Group, double> lufs;
    for (Group solo : groups) {
        for (Group g : groups)
            mixer.SetFloat("Solo" + std::string(MixerContent::GroupName(g)), g == solo ? 0.0f : -80.0f);
        rig.Step(5);
        heard.samples.clear();
        for (int i = 0; i < 3; ++i) {
            rig.Step(BattleRig::c_RewindFrames);
            rig.Rewind();
        }
        lufs[solo] = Loudness(heard.samples);
        RecordProperty(std::string(MixerContent::GroupName(solo)) + "_lufs", std::to_string(lufs[solo]));
        std::printf("%-12s %6.1f LUFS\n", std::string(MixerContent::GroupName(solo)).c_str(), lufs[solo]);
    }
    rig.Audio().SetOutput(nullptr);

    EXPECT_GE(lufs[Group::Weapon] - lufs[Group::Environment], 6.0) << "gunfire over the ambience";
    EXPECT_GE(lufs[Group::Weapon] - lufs[Group::BGM], 6.0) << "gunfire over the music";
    for (Group g : {Group::BGM, Group::Enemy, Group::Weapon, Group::Environment})
        EXPECT_GT(lufs[g], -45.0) << MixerContent::GroupName(g) << " is hardly heard";
}

}  // namespace
