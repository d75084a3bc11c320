// Child processes of the runtime's tests: a program run to its end (or its
// time limit) with extra environment variables, its standard input an open
// pipe that sends nothing, its output in a file.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace xr_runtime::test {

struct ProcessResult {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;   // -1 when killed by a signal
    std::string output;  // standard output and standard error
};

// Runs `argv` (found on PATH) with the environment plus `environment`, and
// kills it when it outlives `limit`.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& environment,
                         std::chrono::milliseconds limit, const std::filesystem::path& outputFile);

// The current environment with `overrides` set.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& overrides);

}  // namespace xr_runtime::test
