// The application's data folder: stored settings, screenshots and other files
// the game writes.
//
// The command line may name it; otherwise it is $XDG_DATA_HOME/elevator-siege
// (when that variable holds an absolute path) or ~/.local/share/elevator-siege.
// Folder() creates it when it is missing.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

class ApplicationData {
public:
    // The folder, created when missing. A folder that cannot be created is
    // logged as an error once and still returned.
    static const std::filesystem::path& Folder();
    static void SetFolder(std::filesystem::path folder);

    // Where the folder is when the command line names none.
    static std::filesystem::path DefaultFolder();

    // Creates `folder` and its parents; the error text when that fails.
    static std::string Create(const std::filesystem::path& folder);
};

}  // namespace platform
