/*
 * Settles on a data folder at first use and keeps it in one shared state. Folder fills in the
 * default when SetFolder has named none, then makes one attempt to create whichever folder is set.
 */
#include "platform/device/application_data.h"

#include <fmt/format.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <system_error>

#include "platform/core/log.h"

namespace platform {
namespace {

constexpr const char* c_AppFolderName = "elevator-siege";

struct DataFolderState {
    std::optional<std::filesystem::path> folder;
    bool checked = false;
};

DataFolderState& State() {
    static DataFolderState state;
    return state;
}

// An empty HOME counts as unset; the user's passwd entry comes next, and the working directory is
// the last resort.
std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return std::filesystem::current_path();
}

}  // namespace

std::filesystem::path ApplicationData::DefaultFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        const std::filesystem::path base(xdg);
        // Relative values are invalid for this variable and are ignored.
        if (base.is_absolute()) return base / c_AppFolderName;
    }
    return HomeFolder() / ".local" / "share" / c_AppFolderName;
}

std::string ApplicationData::Create(const std::filesystem::path& folder) {
    // With an error_code the file system calls report failure here instead of throwing.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return fmt::format("cannot create the data folder {}: {}", folder.string(), error.message());
    if (!std::filesystem::is_directory(folder, error))
        return fmt::format("the data folder {} is not a folder", folder.string());
    return {};
}

const std::filesystem::path& ApplicationData::Folder() {
    DataFolderState& state = State();
    if (!state.folder) state.folder = DefaultFolder();
    if (!state.checked) {
        // Set before the attempt, so a failure is logged once and not on every call.
        state.checked = true;
        if (std::string error = Create(*state.folder); !error.empty()) Log::Error(error);
    }
    return *state.folder;
}

// Clearing the flag gives the new folder its own creation attempt at the next Folder call. A
// reference Folder returned earlier refers to this same stored path and sees the change.
void ApplicationData::SetFolder(std::filesystem::path folder) {
    State().folder = std::move(folder);
    State().checked = false;
}

}  // namespace platform
