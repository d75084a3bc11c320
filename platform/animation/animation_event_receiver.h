// How an animation event reaches the game.
//
// A state of an animator controller may carry events: an operation name at a
// normalised time of its clip ("AttackEvent" at 0.45). When playback passes
// that time, the animator calls OnAnimationEvent with the name on every active,
// enabled component of its own object that implements this interface, in the
// order the components were added. The component decides what the name means,
// usually by comparing it with the names of its operations; names it does not
// know it ignores. The engine thus needs no knowledge of game classes, and the
// name is handed over as a view into the controller's data (nothing is built
// per event).
#pragma once

#include <string_view>

namespace platform {

class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void OnAnimationEvent(std::string_view functionName) = 0;
};

}  // namespace platform
