// The hook for a built-in player (--autoplay).
//
// The game registers a starter while it registers its scenes; the runner calls
// it once, before the first scene starts, with the engine and the input queue
// the player must drive (it plays through the same input path as a person).
// Without a registered starter, --autoplay is refused.
#pragma once

#include <functional>

namespace platform {

class Engine;
class InputQueue;

class Autoplayer {
public:
    using Starter = std::function<void(Engine& engine, InputQueue& input)>;

    static void Register(Starter starter);
    static bool IsRegistered();
    static void Start(Engine& engine, InputQueue& input);
    static void Clear();
};

}  // namespace platform
