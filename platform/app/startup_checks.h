// Startup checks: data the game cannot start without, checked before the first
// frame.
//
// Modules register a check by name (typically while the game registers its
// scenes); the runner calls every check once, after the assets folder has been
// located and before any scene is built. A check returns an empty string when
// all is well, otherwise the error, which should name the file and the entry.
// Any error stops the start: the runner prints every failed check and exits
// with status 2.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

class StartupChecks {
public:
    using Check = std::function<std::string()>;

    // Adds a check; checks run in the order they were added. A second check
    // under a name already used replaces the first, so registering twice
    // (a game set up twice in one process, as tests do) runs it once.
    static void Add(std::string name, Check check);

    // Runs every check and returns one "name: error" line per failed check.
    // A check that throws counts as failed with the exception's message (running
    // out of memory is no failed check: it goes on to the caller).
    static std::vector<std::string> RunAll();

    static bool Has(const std::string& name);
    static void Clear();
};

}  // namespace platform
