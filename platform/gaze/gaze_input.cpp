#include "platform/gaze/gaze_input.h"

#include <vector>

#include "platform/core/scene.h"

namespace platform {

void GazeInput::Dispatch(Scene& scene, const InputQueue::Entry& entry) {
    // The shared buffer keeps its capacity from frame to frame; a dispatch
    // from inside a handler (not something the queue does) gets its own.
    static std::vector<GazeInput*> shared;
    static int depth = 0;
    std::vector<GazeInput*> nested;
    std::vector<GazeInput*>& inputs = depth == 0 ? shared : nested;
    inputs.clear();
    scene.FindObjectsOfType<GazeInput>(inputs, false);
    ++depth;
    // Handlers may switch inputs off while the entry is raised: the set is
    // the one active when the entry arrived, each checked again before its call.
    for (GazeInput* input : inputs)
        if (input->IsActiveAndEnabled()) input->Raise(entry);
    --depth;
}

void GazeInput::Raise(const InputQueue::Entry& entry) {
    switch (entry.kind) {
        case InputQueue::Kind::TouchpadDown:
            OnDown.Raise();
            break;
        case InputQueue::Kind::TouchpadUp:
            OnUp.Raise();
            break;
        case InputQueue::Kind::Swipe:
            OnSwipe.Raise(static_cast<SwipeDirection>(entry.value));
            break;
        case InputQueue::Kind::Key:
            break;
    }
}

}  // namespace platform
