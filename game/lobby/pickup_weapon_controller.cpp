/*
 * Ties the press signal of a gaze target to the lobby's weapon window and slides the display when
 * its selection changes. A press only asks the lobby to show the weapon; ChangeActive is what sets
 * the selection and starts the slide. OnStart has to record the resting position before the first
 * slide, because deselecting returns there.
 */
#include "game/lobby/pickup_weapon_controller.h"

#include <algorithm>

#include <glm/common.hpp>

#include "game/lobby/loby_controller.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/gaze/gaze_target.h"

void PickupWeaponController::OnCreate() {
    m_InteractiveItem = GetComponent<platform::GazeTarget>();
    m_IsSelected = false;
}

void PickupWeaponController::OnEnable() {
    if (m_InteractiveItem) m_InteractiveItem->OnDown.Subscribe<&PickupWeaponController::HandleDown>(this);
}

void PickupWeaponController::OnDisable() {
    if (m_InteractiveItem) m_InteractiveItem->OnDown.Unsubscribe<&PickupWeaponController::HandleDown>(this);
}

void PickupWeaponController::OnStart() {
    m_InitializePosition = SlidingTransform()->LocalPosition();
}

platform::Transform* PickupWeaponController::SlidingTransform() const {
    // The display slides as a whole: its parent, or the object itself at a root.
    platform::Transform* parent = GetTransform().Parent();
    return parent ? parent : &GetTransform();
}

void PickupWeaponController::ChangeActive(bool isActive) {
    m_IsSelected = isActive;
    StartRoutine(MoveToPosition(isActive ? m_ActivePosition : m_InitializePosition, m_MovingSec));
}

void PickupWeaponController::HighlightStart() {
    if (!m_IsSelected) Highlight(m_TintColor);
}

void PickupWeaponController::HighlightStop() {
    RemoveHighlight();
}

void PickupWeaponController::HandleDown() {
    if (auto* loby = GetScene().FindObjectOfType<LobyController>())
        StartRoutine(loby->OnPickupWeapon(m_WeaponID));
}

platform::Routine PickupWeaponController::MoveToPosition(platform::Vector3 targetPositon, float time) {
    platform::Transform* moving = SlidingTransform();
    float animationTime = 0;
    while (animationTime < time) {
        animationTime += platform::Time::DeltaTime();
        const float factor = std::clamp(animationTime / time, 0.0f, 1.0f);
        // Each step starts from the current position, so the slide eases out: with two frames of
        // half the time each, the first covers half the way and the second, at factor 1, lands on
        // the target. A time of zero moves nothing.
        moving->SetLocalPosition(glm::mix(moving->LocalPosition(), targetPositon, factor));
        co_await platform::NextFrame();
    }
}
