// The built-in script commands: wait S, frames N, waitfor EV [FIELD=VALUE ...]
// [timeout=S], down, up, tap, swipe up|down|left|right, key NAME, dt S, quit.
// A key that the run's own controls take (the pause, the look preferences)
// goes to them instead of the game's keyboard.
//
// `look`, `remote`, `head` and `hand` are GazeLook's (registered with these).
#pragma once

#include "platform/app/script_command_registry.h"

namespace platform {

class BuiltinScriptCommands {
public:
    static void RegisterAll(ScriptCommandRegistry& registry);

    static constexpr double c_DefaultWaitforTimeout = 120.0;
    // The longest `wait` and `waitfor` timeout, in seconds of game time (a
    // little over eleven days): anything longer is a mistake, not a plan.
    static constexpr double c_MaxWaitSeconds = 1e6;
};

}  // namespace platform
