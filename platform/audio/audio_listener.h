// The ears of the scene: a component on the head camera's object.
//
// Spatial sources are heard from the most recently enabled active listener.
// With none, they play unpositioned (a warning says so once).
#pragma once

#include <vector>

#include "platform/core/component.h"

namespace platform {

class AudioListener : public Component {
public:
    AudioListener() { SetReceivesUpdate(false); }

    static AudioListener* Current();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace platform
