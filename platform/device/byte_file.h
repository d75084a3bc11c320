// Writing a whole file of bytes, replacing a file of that name.
//
// The bytes go to a temporary file beside the target, which is then renamed
// over it: a write that fails part way (a full disk, a folder that cannot be
// written) leaves an older file of that name as it was and no partial file
// behind. Written is raised for every file written whole (the browser's
// front end offers screenshots as downloads from it).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/core/event.h"

namespace platform {

class ByteFile {
public:
    // Empty when the file was written; otherwise the error, naming the path.
    static std::string WriteAllBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

    static Event<const std::filesystem::path&> Written;
};

}  // namespace platform
