// Keeps a world-space panel in sight: at a fixed distance along the view,
// a little above its middle, facing the eye. When the view turns the panel
// follows it with a short lag, so a message (the game over) stays in front
// of the player wherever they look, without sticking to every twitch of the
// head. A panel with a text follows only while the text is enabled, and
// starts right in front of the view each time it is.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {
class Text;
class Transform;
}  // namespace platform

class ViewFollower : public platform::Component {
public:
    // Scene wiring: the eye to follow.
    void SetView(const platform::Transform* eye) { m_Eye = eye; }
    // Scene values: metres from the eye, degrees above the view's middle,
    // and the seconds in which the panel makes up most of a turn.
    void SetPlacement(float distance, float rise, float lag) {
        m_Distance = distance;
        m_Rise = rise;
        m_Lag = lag;
    }

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    const platform::Transform* m_Eye = nullptr;
    const platform::Text* m_Text = nullptr;
    float m_Distance = 1.2f;
    float m_Rise = 0;
    float m_Lag = 0.25f;
    bool m_Placed = false;
    bool m_Settled = false;
    std::uint64_t m_EyeVersion = 0;
    platform::Vector3 m_Direction{0, 0, 1};  // from the eye to the panel
};
