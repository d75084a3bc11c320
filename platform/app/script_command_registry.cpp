/*
 * Maps command names to parsers; the shared registry is filled with the built-in commands on first
 * use, before any caller can see it.
 */
#include "platform/app/script_command_registry.h"

#include "platform/app/builtin_script_commands.h"

namespace platform {

ScriptCommandRegistry& ScriptCommandRegistry::Default() {
    static ScriptCommandRegistry registry = [] {
        ScriptCommandRegistry r;
        BuiltinScriptCommands::RegisterAll(r);
        return r;
    }();
    return registry;
}

void ScriptCommandRegistry::Register(std::string name, Parser parser) {
    // Assigning through the index lets a later registration replace an earlier one.
    m_Parsers[std::move(name)] = std::move(parser);
}

const ScriptCommandRegistry::Parser* ScriptCommandRegistry::Find(std::string_view name) const {
    const auto it = m_Parsers.find(name);
    return it == m_Parsers.end() ? nullptr : &it->second;
}

}  // namespace platform
