// Keeps one object hidden while another is active: the corridor beyond the
// front door gives way to the lobby room whenever the room is shown.
#pragma once

#include "platform/core/component.h"

class HiddenWhileActive : public platform::Component {
public:
    // Scene wiring: what is hidden, and what hides it.
    void SetObjects(platform::SceneObject* hidden, platform::SceneObject* hider) {
        m_Hidden = hidden;
        m_Hider = hider;
    }

protected:
    void OnUpdate() override;

private:
    platform::SceneObject* m_Hidden = nullptr;
    platform::SceneObject* m_Hider = nullptr;
};
