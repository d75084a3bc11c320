// The mix of one battle frame: every sound a busy battle plays at once, summed
// through the game's mixer into 1/60 s of stereo.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/battle_rig.h"
#include "game/floors/enemy_controller.h"
#include "game/scenes/sound_bank.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

namespace {

// Fifty enemies on the field, each voice sounding without a pause (a crowd
// moaning at once, more than a battle ever holds), the weapon firing, and
// whatever else the battle plays. Only the mix is timed: the game's frames
// ran before, and the field stands still while the output renders.
void BM_MixFrame(benchmark::State& state) {
    constexpr int c_Enemies = 50;
    BattleRig rig;
    rig.Field(c_Enemies);
    rig.Step(30);
    std::vector<EnemyController*> enemies;
    rig.GetEngine().ActiveScene()->FindObjectsOfType(enemies, false);
    const platform::AudioClipPtr& voice =
        SoundBank::Get().Voice(SoundBank::EnemyKind::Walker, SoundBank::EnemyVoice::Idle);
    int voices = 0;
    for (EnemyController* enemy : enemies) {
        auto* source = enemy->GetObject().GetComponent<platform::AudioSource>();
        if (!source) continue;
        source->SetClip(voice);
        source->SetLoop(true);
        source->Play();
        ++voices;
    }
    if (voices != c_Enemies) {
        state.SkipWithError("not every enemy has a voice source");
        return;
    }
    platform::AudioOutput output;
    output.RenderSeconds(1.0);  // the buses grow and every filter settles
    int playing = 0;
    for (const platform::AudioSource* source : platform::AudioSource::Live())
        playing += source->IsPlaying() ? 1 : 0;
    for (auto _ : state)
        output.RenderSeconds(BattleRig::c_FrameSeconds);
    state.counters["sources_playing"] = playing;
    state.SetItemsProcessed(state.iterations() * 800);
}
BENCHMARK(BM_MixFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
