// The runtime's own log: what went wrong, for the person running the test.
//
// Warnings and errors go to standard error prefixed "es-xr-runtime:"; every
// message is also appended to runtime.log in the output folder
// (ES_XR_RUNTIME_OUT) when one is set, and handed to the listener, which the
// live instance sets to pass messages on to the application's debug messengers.
#pragma once

#include <string_view>

namespace xr_runtime {

enum class LogLevel { Info, Warning, Error };

class LogListener {
public:
    virtual ~LogListener() = default;
    virtual void OnRuntimeMessage(LogLevel level, std::string_view function, std::string_view message) = 0;
};

// `function` is the API call the message is about ("xrCreateSession").
void Log(LogLevel level, std::string_view function, std::string_view message);
void SetLogListener(LogListener* listener);

}  // namespace xr_runtime
