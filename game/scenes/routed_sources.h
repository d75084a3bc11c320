// Routes the sources on its object that other components add for
// themselves (a weapon's own source, made when the weapon is created) to a
// mixer group, before the first frame: a builder cannot reach them.
#pragma once

#include "platform/core/component.h"

namespace platform {
class AudioMixerGroup;
}

class RoutedSources : public platform::Component {
public:
    RoutedSources() { SetReceivesUpdate(false); }
    void SetGroup(platform::AudioMixerGroup* group) { m_Group = group; }

protected:
    void OnStart() override;

private:
    platform::AudioMixerGroup* m_Group = nullptr;
};
