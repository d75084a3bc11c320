/*
 * Turns a press on a floor button into a call to the run driver, a short travel of the button and
 * a sound. InitSwitchList of the elevator decides through ChangeActive which buttons react; an
 * inactive one ignores both presses and highlight calls. The tinting itself is left to the base
 * class, which needs the renderers gathered in OnCreate.
 */
#include "game/lobby/elevator_switch_controller.h"

#include "game/audio/audio_manager.h"
#include "game/flow/main_game_manager.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/gaze/gaze_target.h"
#include "platform/ui/renderer.h"

void ElevatorSwitchController::OnCreate() {
    m_AudioManager = GetScene().FindObjectOfType<AudioManager>();
    m_InteractiveItem = GetComponent<platform::GazeTarget>();
    m_Renderer = GetComponent<platform::Renderer>();
    // The rest position is taken once, before any press moves the button; PushAnimation uses its y
    // as the upper limit and its x and z throughout.
    m_FirstPosition = GetTransform().LocalPosition();
    SetCurrentRenders();
}

void ElevatorSwitchController::OnEnable() {
    if (m_InteractiveItem) m_InteractiveItem->OnDown.Subscribe<&ElevatorSwitchController::HandleDown>(this);
}

void ElevatorSwitchController::OnDisable() {
    if (m_InteractiveItem) m_InteractiveItem->OnDown.Unsubscribe<&ElevatorSwitchController::HandleDown>(this);
}

void ElevatorSwitchController::ChangeActive(bool isActive) {
    m_IsActive = isActive;
    if (m_Renderer)
        m_Renderer->GetMaterial().color = isActive ? platform::Color::White() : platform::Color::Black();
}

void ElevatorSwitchController::HighlightStart() {
    if (m_IsActive) Highlight(m_TintColor);
}

void ElevatorSwitchController::HighlightStop() {
    if (m_IsActive) RemoveHighlight();
}

void ElevatorSwitchController::HandleDown() {
    if (!m_IsActive) return;
    // The driver decides by its state whether the floor counts; the button
    // moves and sounds either way.
    if (auto* driver = GetScene().FindObjectOfType<MainGameManager>()) driver->OnSelectLevel(m_Level);
    StartRoutine(PushAnimation());
    if (m_AudioManager) m_AudioManager->PlaySE(c_PushSEIndex);
}

platform::Routine ElevatorSwitchController::PushAnimation() {
    platform::Transform& transform = GetTransform();
    // Each phase may overshoot its limit by less than one frame's travel.
    while (transform.LocalPosition().y > m_PushPositionY) {
        // Scaling by the frame time keeps the speed independent of the frame rate: from a rest
        // height of -1.06 the way down is 0.04 units, about half a second at 0.08 per second.
        const float y = transform.LocalPosition().y - m_MoveSpeed * platform::Time::DeltaTime();
        transform.SetLocalPosition({m_FirstPosition.x, y, m_FirstPosition.z});
        co_await platform::NextFrame();
    }
    while (transform.LocalPosition().y < m_FirstPosition.y) {
        const float y = transform.LocalPosition().y + m_MoveSpeed * platform::Time::DeltaTime();
        transform.SetLocalPosition({m_FirstPosition.x, y, m_FirstPosition.z});
        co_await platform::NextFrame();
    }
}
