// The title scene's one component: the logo, then the title, then the load
// of the main scene, which replaces the title scene.
#pragma once

#include "platform/core/component.h"

namespace platform {
class PanelFader;
}

class StartSceneManager : public platform::Component {
public:
    StartSceneManager() { SetReceivesUpdate(false); }

    // Scene wiring.
    void SetFaders(platform::PanelFader* logo, platform::PanelFader* title) {
        m_UILogoFader = logo;
        m_UITitleFader = title;
    }

protected:
    void OnStart() override;

private:
    platform::Routine ShowTitle();

    platform::PanelFader* m_UILogoFader = nullptr;
    platform::PanelFader* m_UITitleFader = nullptr;
};
