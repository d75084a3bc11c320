// Text resources: data files under the assets folder, named by a path
// without extension ("Level/level_01" is assets/Level/level_01.json).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class TextResources {
public:
    // Looks for the assets folder: $ELEVATOR_SIEGE_ASSETS, then next to the
    // executable and one level up, then the source tree the build came from.
    // Returns false when none exists.
    static bool Locate();
    static void SetRoot(const std::filesystem::path& assetsFolder);
    static const std::filesystem::path& Root();

    // The text of the resource, or nothing when there is no such file. The
    // first existing of "<path>.json", "<path>.txt" and "<path>" is read. Paths
    // that leave the assets folder ("..", absolute paths) are refused.
    static std::optional<std::string> Load(std::string_view path);
    // The file that Load would read, or nothing.
    static std::optional<std::filesystem::path> Resolve(std::string_view path);
};

}  // namespace platform
