// Output files of the command line against the files a run must not lose.
//
// An output (the trace, a recording) is opened for writing and truncated, so
// it must not be the script the run reads nor a file that the data folder's
// own bookkeeping writes (the stored settings, their backup, their temporary
// files, the copies moved aside, the lock). The check compares the files
// themselves, not how they are spelled:
// a symbolic link, "./", ".." or a second hard link to a protected file all
// name it. A file that does not exist yet is the same as another when both
// resolve to the same name in the same folder; one that exists is the same
// when it is the same inode. A kept entry may stand for a family of names
// (the copies moved aside, "settings.json.corrupt-…"): then any file in its
// folder whose name begins with its name is kept. Two outputs may not name
// one file either, nor both be "-" (standard output); "-" is no file of the
// folders.
//
// It runs before anything is opened for writing, so a refused command line
// leaves every file as it was.
#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace platform {

class OutputPaths {
public:
    struct Named {
        // How the message names it: "--trace", "the script".
        std::string what;
        std::filesystem::path path;
        // Kept files only: every name in the folder that begins with the
        // path's name, existing or not.
        bool family = false;
    };

    // The first output that names a protected file (or another output), as
    // a message naming the flag and the file; empty when all are distinct.
    static std::string Check(std::span<const Named> outputs, std::span<const Named> kept);

    // Whether `a` and `b` name the same file, existing or not.
    static bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);
};

}  // namespace platform
