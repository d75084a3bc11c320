// Writing a whole file of bytes under a name that no file has yet.
//
// The bytes go to a temporary file beside the target, "<name>.<pid>.part",
// which then takes the first of the names asked for that is free: a write
// that fails part way (a full disk, a file-size limit, a folder that cannot
// be written) leaves no partial file behind, and a file that is there is
// never replaced, however fast two writes follow each other. A process
// killed in the middle of a write leaves its temporary file; the owner of
// the names removes such files when no write of its can be under way
// (RemoveUnfinished). FileWritten is raised for every file written whole (the
// browser's front end offers screenshots as downloads from it).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/event.h"

namespace platform {

class ByteFile {
public:
    static constexpr int c_MaxNames = 1000;

    struct Written {
        std::filesystem::path path;  // the file written, when it was
        std::string error;           // empty when it was written; else naming the path
    };
    // Writes `bytes` in `folder` under the first of nameFor(0), nameFor(1),
    // ... that no file has, trying at most c_MaxNames names.
    static Written WriteNewFile(const std::filesystem::path& folder,
                                const std::function<std::string(int attempt)>& nameFor,
                                std::span<const std::uint8_t> bytes);

    // Renames `from` to `to` unless a file named `to` exists; 0, EEXIST when
    // one does, else the errno. On a file system that cannot rename without
    // replacing, a hard link stands in (it fails on an existing name as well).
    static int RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

    // Removes the temporary files of unfinished writes in `folder` whose
    // target name `ours` accepts; only regular files are removed.
    static void RemoveUnfinished(const std::filesystem::path& folder,
                                 const std::function<bool(std::string_view target)>& ours);

    static Event<const std::filesystem::path&> FileWritten;
};

}  // namespace platform
