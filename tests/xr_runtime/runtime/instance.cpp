/*
 * Answers questions about the instance and passes the runtime's log messages on to the
 * application's debug messengers. Messenger handles are looked up in the handle table for each
 * message, so a handle that no longer resolves is skipped. The extension offer is worked out from
 * the control file's configuration alone, with no instance needed.
 */
#include "instance.h"

#include <algorithm>
#include <string>

namespace xr_runtime {

Instance::Instance(Script script, std::vector<std::string> extensions)
    : Object(kType), m_Script(std::move(script)), m_Extensions(std::move(extensions)) {}

Instance::~Instance() = default;

bool Instance::HasExtension(std::string_view name) const {
    return std::find(m_Extensions.begin(), m_Extensions.end(), name) != m_Extensions.end();
}

// The view points into the path table's own string. A later Intern can grow that table and move
// its strings, so copy the text if it must outlast one.
std::string_view Instance::PathString(XrPath path) const {
    const std::string* text = m_Paths.Find(path);
    return text != nullptr ? std::string_view(*text) : std::string_view();
}

void Instance::OnRuntimeMessage(LogLevel level, std::string_view function, std::string_view message) {
    const XrDebugUtilsMessageSeverityFlagsEXT severity =
        level == LogLevel::Error     ? XR_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT
        : level == LogLevel::Warning ? XR_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT
                                     : XR_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT;
    // The callback structure takes null-terminated strings, which a string_view does not promise,
    // so both are copied and kept until the last callback returns.
    const std::string functionName(function);
    const std::string text(message);
    XrDebugUtilsMessengerCallbackDataEXT data{};
    data.type = XR_TYPE_DEBUG_UTILS_MESSENGER_CALLBACK_DATA_EXT;
    data.messageId = "es-xr-runtime";
    data.functionName = functionName.c_str();
    data.message = text.c_str();
    for (const uint64_t handle : messengers) {
        const DebugMessenger* messenger = HandleTable::Get().Find<DebugMessenger>(handle);
        if (messenger == nullptr || (messenger->severities & severity) == 0 ||
            (messenger->types & XR_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT) == 0)
            continue;
        messenger->callback(severity, XR_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT, &data,
                            messenger->userData);
    }
}

std::vector<RuntimeExtension> OfferedExtensions(const ScriptConfig& config) {
    std::vector<RuntimeExtension> out;
    for (const RuntimeExtension& extension : RuntimeExtensions()) {
        // Without a list everything is offered; a list that is present but empty offers nothing.
        // Listed names the runtime lacks have no effect.
        if (config.extensions && std::find(config.extensions->begin(), config.extensions->end(),
                                           extension.name) == config.extensions->end())
            continue;
        out.push_back(extension);
    }
    return out;
}

}  // namespace xr_runtime
