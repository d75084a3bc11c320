// The built-in script commands: wait S, frames N, waitfor EV [FIELD=VALUE ...]
// [timeout=S], down, up, tap, swipe up|down|left|right, key NAME, quit.
//
// `look` and `remote` belong to the language but need the gaze ray and the
// headset's controllers; until those modules register their own parsers, the
// built-in ones refuse the commands when the script is checked.
#pragma once

#include "platform/app/script_command_registry.h"

namespace platform {

class BuiltinScriptCommands {
public:
    static void RegisterAll(ScriptCommandRegistry& registry);

    static constexpr double c_DefaultWaitforTimeout = 120.0;
};

}  // namespace platform
