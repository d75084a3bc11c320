// One floor button of the elevator. Lit by gaze while it can be used, and
// pressed with the touchpad: a press tells the run driver the floor, sinks
// the button into the panel and brings it back, and plays the press sound.
//
// The button moves along its local y axis: a press travels down to the fixed
// local height c_PushPositionY and back up to the rest height, so the scene
// places each button (rest height above -1.1) under a parent whose local y
// points out of the panel.
#pragma once

#include "game/lobby/highlight_system.h"
#include "platform/core/math.h"

namespace platform {
class GazeTarget;
class Renderer;
}  // namespace platform

class AudioManager;

class ElevatorSwitchController : public HighlightSystem {
public:
    // Sound effect of a press.
    static constexpr int c_PushSEIndex = 3;

    int Level() const { return m_Level; }
    // Scene value: the floor of this button, 1-10 or 99 for the lobby.
    void SetLevel(int level) { m_Level = level; }

    bool IsActive() const { return m_IsActive; }
    // Usable or not; the button's material turns white or black.
    void ChangeActive(bool isActive);
    void HighlightStart();
    void HighlightStop();

    const platform::Color& TintColor() const { return m_TintColor; }
    const platform::Vector3& FirstPosition() const { return m_FirstPosition; }
    float MoveSpeed() const { return m_MoveSpeed; }
    float PushPositionY() const { return m_PushPositionY; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void HandleDown();
    platform::Routine PushAnimation();

    int m_Level = 0;
    AudioManager* m_AudioManager = nullptr;
    platform::GazeTarget* m_InteractiveItem = nullptr;
    platform::Renderer* m_Renderer = nullptr;
    bool m_IsActive = false;
    const platform::Color m_TintColor{0.7f, 0.7f, 0.7f, 1.0f};
    platform::Vector3 m_FirstPosition{0, 0, 0};
    const float m_MoveSpeed = 0.08f;
    const float m_PushPositionY = -1.1f;
};
