// How a flat screen's mouse, keys and sticks look around, shared by the
// desktop's controls and the page's: the head turned in yaw without limit and
// in pitch within ±c_MaxPitch (inverted on request), at the look
// sensitivity; the touchpad held while any of its sources (the mouse button,
// a pad's button) holds it; and the active remote's hand turned to point
// where the head looks, at c_ConvergeMetres, so the aim stays in the middle
// of the view.
#pragma once

#include <optional>

#include "platform/device/input_queue.h"

namespace platform {

class ScreenLook {
public:
    static constexpr float c_MaxPitch = 85.0f;
    static constexpr float c_ConvergeMetres = 4.0f;

    struct Angles {
        float yaw = 0, pitch = 0;  // degrees, right and down
        bool operator==(const Angles&) const = default;
    };

    explicit ScreenLook(InputQueue& input) : m_Input(input) {}

    // `sensitivity` in percent of the standard speed.
    void SetPreferences(int sensitivity, bool invertY);
    // What the look sensitivity makes of a turn.
    float Scale() const { return m_Scale; }

    // Turns the head by degrees, the sensitivity already applied.
    void Turn(float yaw, float pitch);
    // The current heading becomes forward.
    void Recentre() { m_Head.yaw = 0; }

    // The touchpad held or let go by one source (a bit of its own); the
    // queue sees a press when the first holds it and a release when the last
    // lets go.
    void Hold(unsigned source, bool held);
    void LetGo() { Hold(~0u, false); }

    const Angles& Head() const { return m_Head; }
    // The active remote's hand, pointing where the head looks; nothing
    // without a remote in a hand.
    std::optional<Angles> Hand() const;

private:
    InputQueue& m_Input;
    Angles m_Head;
    float m_Scale = 1.0f;
    bool m_InvertY = false;
    unsigned m_Sources = 0;
};

}  // namespace platform
