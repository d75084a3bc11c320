/*
 * Gives one haptic pulse for each shot fired and another each time the player is damaged, with the
 * same strength and length whatever the weapon or the amount of damage. Both signals are heard
 * from a scene's activation until its unloading. A scene without a player still pulses on shots,
 * since the shot signal belongs to the class.
 */
#include "game/observe/haptics_observer.h"

#include <memory>
#include <vector>

#include "game/player/player_controller.h"
#include "game/weapons/weapon_controller.h"
#include "platform/core/scene.h"
#include "platform/device/haptics.h"

HapticsObserver& HapticsObserver::Attach(platform::Engine& engine) {
    // Kept to the end of the process, as engines hold their systems by pointer.
    static std::vector<std::unique_ptr<HapticsObserver>> s_Observers;
    s_Observers.push_back(std::make_unique<HapticsObserver>());
    engine.AddSystem(*s_Observers.back());
    return *s_Observers.back();
}

HapticsObserver::~HapticsObserver() {
    Unsubscribe();
}

void HapticsObserver::OnSceneActivated(platform::Scene& scene) {
    // Clears any earlier subscription, so that a second activation cannot double the pulses.
    Unsubscribe();
    m_Subscribed = true;
    WeaponController::ShotFired.Subscribe<&HapticsObserver::OnShotFired>(this);
    if (PlayerController* player = scene.FindObjectOfType<PlayerController>()) {
        m_Player = player;
        player->Damaged.Subscribe<&HapticsObserver::OnPlayerDamaged>(this);
    }
}

void HapticsObserver::OnSceneUnloading(platform::Scene&) {
    Unsubscribe();
}

void HapticsObserver::Unsubscribe() {
    if (!m_Subscribed) return;
    m_Subscribed = false;
    WeaponController::ShotFired.Unsubscribe<&HapticsObserver::OnShotFired>(this);
    // Needs the stored reference, so it must come before the reset.
    if (PlayerController* player = m_Player.Get())
        player->Damaged.Unsubscribe<&HapticsObserver::OnPlayerDamaged>(this);
    m_Player.Reset();
}

void HapticsObserver::OnShotFired(WeaponController&) {
    platform::Haptics::Pulse(c_ShotStrength, c_ShotSeconds);
}

void HapticsObserver::OnPlayerDamaged(PlayerController&, float) {
    platform::Haptics::Pulse(c_StrikeStrength, c_StrikeSeconds);
}
