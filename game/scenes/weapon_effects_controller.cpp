/*
 * Throws a pooled shell case for each shot of its own weapon and scrolls the chain's texture
 * during the "Fire" clip. Shots arrive through an event shared by all weapons, subscribed from
 * creation to destruction; the chain is polled each frame. Unwired parts simply switch their
 * effect off.
 */
#include "game/scenes/weapon_effects_controller.h"

#include <cmath>

#include "game/scenes/shell_case_controller.h"
#include "game/weapons/weapon_controller.h"
#include "platform/animation/clip_animation.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/gaze/instance_pool.h"
#include "platform/ui/renderer.h"

void WeaponEffectsController::OnCreate() {
    m_Weapon = GetComponent<WeaponController>();
    m_Animation = GetComponent<platform::ClipAnimation>();
    WeaponController::ShotFired.Subscribe<&WeaponEffectsController::HandleShot>(this);
}

void WeaponEffectsController::OnDestroy() {
    // The event outlives this component, so a subscription left behind would call a destroyed
    // object.
    WeaponController::ShotFired.Unsubscribe<&WeaponEffectsController::HandleShot>(this);
}

void WeaponEffectsController::HandleShot(WeaponController& weapon) {
    // Every instance hears every weapon's shots, so others' are dropped here.
    if (&weapon != m_Weapon || !m_Shells || !m_Ejector || !IsActiveAndEnabled()) return;
    const platform::Transform& at = m_Ejector->GetTransform();
    platform::SceneObject& shell = m_Shells->Take();
    shell.GetTransform().SetPosition(at.Position());
    shell.GetTransform().SetRotation(at.Rotation());
    // Out of the ejector's +x, up and a little back.
    const platform::Vector3 out = at.Rotation() * platform::Vector3(1.6f, 1.4f, -0.4f);
    if (auto* controller = shell.GetComponent<ShellCaseController>()) controller->Throw(out);
}

void WeaponEffectsController::OnUpdate() {
    if (!m_Chain || !m_Animation || !m_Animation->IsPlaying("Fire")) return;
    auto& materials = m_Chain->Materials();
    if (m_ChainMaterial < 0 || static_cast<std::size_t>(m_ChainMaterial) >= materials.size()) return;
    // Wrapped to stay below one texture length, so precision holds however long it runs: 0.98 + 3
    // * 0.02 s = 1.04 becomes 0.04.
    m_ChainOffset = std::fmod(m_ChainOffset + c_ChainSpeed * platform::Time::DeltaTime(), 1.0f);
    materials[static_cast<std::size_t>(m_ChainMaterial)].uvOffset = {m_ChainOffset, 0};
}
