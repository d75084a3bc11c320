// The instance: the application's connection to the runtime, holding what
// lives as long as it does (the control file, the output folder, paths,
// events, action sets, suggested bindings, debug messengers) and its one
// session.
#pragma once

#include <openxr/openxr.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "api.h"
#include "event_queue.h"
#include "handle_table.h"
#include "path_table.h"
#include "recorder.h"
#include "runtime_log.h"
#include "script.h"

namespace xr_runtime {

class Action;
class Instance;
class Session;

struct SuggestedBinding {
    std::weak_ptr<Action> action;
    XrPath binding = XR_NULL_PATH;
};

class DebugMessenger : public Object {
public:
    static constexpr ObjectType kType = ObjectType::DebugMessenger;
    DebugMessenger() : Object(kType) {}

    Instance* instance = nullptr;
    XrDebugUtilsMessageSeverityFlagsEXT severities = 0;
    XrDebugUtilsMessageTypeFlagsEXT types = 0;
    PFN_xrDebugUtilsMessengerCallbackEXT callback = nullptr;
    void* userData = nullptr;
};

class Instance : public Object, public LogListener {
public:
    static constexpr ObjectType kType = ObjectType::Instance;
    // The loader allows one instance at a time, and so does the runtime.
    static inline uint64_t liveHandle = 0;

    Instance(Script script, std::vector<std::string> extensions);
    ~Instance() override;

    bool HasExtension(std::string_view name) const;
    const Script& GetScript() const { return m_Script; }
    const ScriptConfig& Config() const { return m_Script.Config(); }
    Recorder& Output() { return m_Output; }
    PathTable& Paths() { return m_Paths; }
    const PathTable& Paths() const { return m_Paths; }
    EventQueue& Events() { return m_Events; }
    // The string of a path made by this instance, or "" for XR_NULL_PATH.
    std::string_view PathString(XrPath path) const;

    // Sent to the application's debug messengers.
    void OnRuntimeMessage(LogLevel level, std::string_view function, std::string_view message) override;

    bool graphicsRequirementsQueried = false;
    uint64_t session = 0;  // the live session's handle, 0 without one
    std::vector<uint64_t> actionSets;
    std::vector<uint64_t> messengers;
    // By interaction profile path; a later suggestion for a profile replaces
    // the earlier one.
    std::map<XrPath, std::vector<SuggestedBinding>> suggestedBindings;
    bool anyActionSetAttached = false;

private:
    Script m_Script;
    std::vector<std::string> m_Extensions;
    Recorder m_Output;
    PathTable m_Paths;
    EventQueue m_Events;
};

// The extensions offered under `config`: all the runtime has, or the ones the
// control file names.
std::vector<RuntimeExtension> OfferedExtensions(const ScriptConfig& config);

}  // namespace xr_runtime
