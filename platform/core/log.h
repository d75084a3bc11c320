// Engine log: info, warning and error lines.
//
// Every line goes to standard error and to each registered sink (the trace
// writer is one). Sinks are plain interfaces so the log itself never owns or
// allocates per listener; a line is formatted by the caller (fmt) and handed
// on as a view.
#pragma once

#include <string_view>

namespace platform {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void OnLog(LogLevel level, std::string_view text) = 0;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);
    // A warning about something that lasts (a stored value every run reads
    // and corrects again): given the first time only, in this process.
    static void WarningOnce(std::string_view text);

    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);

    // Standard error output can be silenced (tests that provoke errors on
    // purpose); sinks still receive every line.
    static void SetEchoToStderr(bool echo);
    // Lines below this level are not echoed to standard error.
    static void SetStderrLevel(LogLevel level);
};

}  // namespace platform
