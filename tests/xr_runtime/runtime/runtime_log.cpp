/*
 * Formats a message once and sends it to standard error, the log file and the registered listener,
 * as its level and the environment allow.
 */
#include "runtime_log.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace xr_runtime {
namespace {

// Not owned: whoever registers a listener must reset this to null before destroying it.
LogListener* g_Listener = nullptr;

const char* LevelName(LogLevel level) {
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

}  // namespace

void Log(LogLevel level, std::string_view function, std::string_view message) {
    const std::string line = fmt::format("es-xr-runtime: {}: {}: {}\n", LevelName(level), function, message);
    if (level != LogLevel::Info) std::fputs(line.c_str(), stderr);
    if (const char* folder = std::getenv("ES_XR_RUNTIME_OUT"); folder != nullptr && *folder != '\0') {
        std::error_code ec;
        // The error is ignored because a folder that could not be made shows up as a failed fopen
        // below, which skips the file only.
        std::filesystem::create_directories(folder, ec);
        const std::string file = (std::filesystem::path(folder) / "runtime.log").string();
        if (std::FILE* out = std::fopen(file.c_str(), "a")) {
            std::fputs(line.c_str(), out);
            std::fclose(out);
        }
    }
    // The listener gets the bare parts, without the prefix and newline of `line`, and gets them
    // even if the file could not be written.
    if (g_Listener != nullptr) g_Listener->OnRuntimeMessage(level, function, message);
}

void SetLogListener(LogListener* listener) {
    g_Listener = listener;
}

}  // namespace xr_runtime
