// The commands a scenario script may use, by name.
//
// Each name maps to a parser that checks the arguments and makes the command.
// The default registry holds the built-in commands; a module that adds a
// command (or replaces one, as the gaze ray will for `look`) registers its
// parser here before the script is read.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/app/script_command.h"

namespace platform {

class ScriptCommandRegistry {
public:
    using Args = std::span<const std::string>;
    // Returns the command, or null with `error` saying what is wrong with the
    // arguments (without file and line: the reader adds them).
    using Parser = std::function<std::unique_ptr<ScriptCommand>(Args args, std::string& error)>;

    // The registry the runner reads scripts with, built-in commands included.
    static ScriptCommandRegistry& Default();

    void Register(std::string name, Parser parser);
    const Parser* Find(std::string_view name) const;

private:
    std::map<std::string, Parser, std::less<>> m_Parsers;
};

}  // namespace platform
