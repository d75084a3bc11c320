// One process at a time in a data folder.
//
// Two games on one folder would flush over each other's settings. A process
// takes an exclusive lock (flock) on the file ".lock" in the folder and holds
// it for as long as the lock object lives, which for the game is its whole
// life; the system lets go of it however the process ends, a kill included.
// The holder writes its process ID into the file, so that a process refused
// the lock can say who holds it; that reading is best effort (a holder that
// has just taken the lock may not have written it yet, and the refused
// process waits for it only a moment). The file itself stays: removing it
// would let a third process lock a new file while the second still waits on
// the old one.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class DataFolderLock {
public:
    static constexpr const char* c_FileName = ".lock";

    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Locks `folder` (which must exist), or returns null with `error` naming
    // the folder and, when it can be told, the process that holds it.
    static std::unique_ptr<DataFolderLock> Acquire(const std::filesystem::path& folder, std::string& error);

    const std::filesystem::path& Folder() const { return m_Folder; }

private:
    DataFolderLock(std::filesystem::path folder, int fd) : m_Folder(std::move(folder)), m_Fd(fd) {}

    std::filesystem::path m_Folder;
    int m_Fd = -1;
};

}  // namespace platform
