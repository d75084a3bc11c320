/*
 * Passes each log line to standard error, subject to the echo switch and level, and then to every
 * registered sink regardless of both, with all settings kept in one process-wide state.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace platform {
namespace {

struct LogState {
    std::vector<LogSink*> sinks;
    std::set<std::string, std::less<>> warnedOnce;
    bool echo = true;
    LogLevel stderrLevel = LogLevel::Info;
};

LogState& State() {
    // Built on first use, so a log call made during static initialisation already finds it ready.
    static LogState state;
    return state;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    if (state.echo && level >= state.stderrLevel) {
        // The views need not end in a null character, so their lengths are passed as precisions.
        std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(LogLevelName(level).size()),
                     LogLevelName(level).data(), static_cast<int>(text.size()), text.data());
    }
    // A sink may remove itself while being told; walk by index.
    for (std::size_t i = 0; i < state.sinks.size(); ++i)
        state.sinks[i]->OnLog(level, text);
}

void Log::WarningOnce(std::string_view text) {
    // The whole text is the key: a message with a changing number in it counts as new each time.
    if (!State().warnedOnce.emplace(text).second) return;
    Warning(text);
}

void Log::AddSink(LogSink* sink) {
    State().sinks.push_back(sink);
}

void Log::RemoveSink(LogSink* sink) {
    auto& sinks = State().sinks;
    // Drops every entry of this sink, even if it was added twice.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::SetEchoToStderr(bool echo) {
    State().echo = echo;
}
void Log::SetStderrLevel(LogLevel level) {
    State().stderrLevel = level;
}

}  // namespace platform
