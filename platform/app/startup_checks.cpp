/*
 * Keeps one process-wide list of named checks and runs them in order, turning whatever a check
 * returns or throws into an error line.
 */
#include "platform/app/startup_checks.h"

#include <exception>
#include <new>
#include <utility>

namespace platform {
namespace {

struct NamedCheck {
    std::string name;
    StartupChecks::Check check;
};

std::vector<NamedCheck>& Checks() {
    // Built on first use, so a check can be added even during static initialization.
    static std::vector<NamedCheck> checks;
    return checks;
}

}  // namespace

void StartupChecks::Add(std::string name, Check check) {
    for (NamedCheck& existing : Checks()) {
        if (existing.name == name) {
            // The replacement keeps the place of the first in the running order.
            existing.check = std::move(check);
            return;
        }
    }
    Checks().push_back({std::move(name), std::move(check)});
}

std::vector<std::string> StartupChecks::RunAll() {
    std::vector<std::string> errors;
    for (const NamedCheck& entry : Checks()) {
        std::string error;
        try {
            // An entry without a function passes; calling it would throw.
            error = entry.check ? entry.check() : std::string();
        } catch (const std::bad_alloc&) {
            throw;  // not the data's fault: the run ends as out of memory
        } catch (const std::exception& e) {
            error = e.what();
            // An exception with an empty message would otherwise look like a pass.
            if (error.empty()) error = "failed";
        } catch (...) {
            error = "failed with an unknown exception";
        }
        if (!error.empty()) errors.push_back(entry.name + ": " + error);
    }
    return errors;
}

bool StartupChecks::Has(const std::string& name) {
    for (const NamedCheck& entry : Checks())
        if (entry.name == name) return true;
    return false;
}

void StartupChecks::Clear() {
    Checks().clear();
}

}  // namespace platform
