// Gives the player's hands a jolt: a short, light pulse with every shot and
// a longer, strong one with every strike the player takes, through the
// engine's haptics (a gamepad's rumble; nothing where there is none).
//
// Like the trace observer it watches the game from outside, through the
// signals the game raises, and follows the active scene.
#pragma once

#include "platform/core/engine.h"
#include "platform/core/ref.h"

class PlayerController;
class WeaponController;

class HapticsObserver : public platform::FrameSystem {
public:
    static constexpr float c_ShotStrength = 0.35f;
    static constexpr float c_ShotSeconds = 0.06f;
    static constexpr float c_StrikeStrength = 0.9f;
    static constexpr float c_StrikeSeconds = 0.3f;

    HapticsObserver() = default;
    ~HapticsObserver() override;
    HapticsObserver(const HapticsObserver&) = delete;
    HapticsObserver& operator=(const HapticsObserver&) = delete;

    // Makes an observer for `engine` and adds it; it lives for the rest of
    // the process, idle once its engine is gone.
    static HapticsObserver& Attach(platform::Engine& engine);

    platform::FramePhase Phase() const override { return platform::FramePhase::Observer; }
    void RunFrame(platform::Scene&) override {}
    void OnSceneActivated(platform::Scene& scene) override;
    void OnSceneUnloading(platform::Scene& scene) override;

private:
    void Unsubscribe();
    void OnShotFired(WeaponController& weapon);
    void OnPlayerDamaged(PlayerController& player, float damage);

    bool m_Subscribed = false;
    platform::Ref<PlayerController> m_Player;
};
