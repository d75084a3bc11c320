// A headless engine with the audio and animation systems for the lobby
// tests, a scene built by the test, and a recorder of the audio manager's
// sound effects.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/audio/audio_manager.h"
#include "platform/animation/animation_system.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"

// A silent clip `seconds` long at 1 kHz.
platform::AudioClipPtr Clip(const char* name, float seconds);
// The scene's audio manager with four effect clips.
AudioManager& AddAudioManager(platform::Scene& scene);

class LobbyEngineTest : public ::testing::Test {
protected:
    static constexpr double c_Dt = 1.0 / 60.0;

    void SetUp() override;
    void TearDown() override;

    // Builds the scene "t" with `build` and makes it active.
    void Start(std::function<void(platform::Scene&)> build);
    platform::Scene& ActiveScene() { return *engine.ActiveScene(); }
    void Step(int frames = 1);
    void OnSE(AudioManager&, int index) { effects.push_back(index); }

    platform::Engine engine;
    platform::AudioSystem audio;
    platform::AnimationSystem animation;
    std::vector<int> effects;
};
