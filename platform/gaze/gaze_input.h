// Touchpad and remote input as the game sees it: Down, Up and Swipe events.
//
// Any component that wants the touchpad subscribes to a GazeInput in its
// scene. Each frame the input queue hands its touchpad entries, in order, to
// Dispatch, which raises the matching event on every active and enabled
// GazeInput of the scene.
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/device/input_queue.h"

namespace platform {

class GazeInput : public Component {
public:
    enum class SwipeDirection { NONE = 0, UP = 1, DOWN = 2, LEFT = 3, RIGHT = 4 };

    GazeInput() { SetReceivesUpdate(false); }

    Event<> OnDown;
    Event<> OnUp;
    Event<SwipeDirection> OnSwipe;

    // The input queue's touchpad handler.
    static void Dispatch(Scene& scene, const InputQueue::Entry& entry);
    // Connects Dispatch to a queue.
    static void Attach(InputQueue& queue) { queue.SetTouchpadHandler(&Dispatch); }

private:
    void Raise(const InputQueue::Entry& entry);
};

}  // namespace platform
