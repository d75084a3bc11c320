#include "platform/device/data_folder_lock.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace platform {
namespace {

// The process ID the holder wrote, or 0 when there is none to read.
long ReadNote(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    long pid = 0;
    const auto [end, error] = std::from_chars(text, text + n, pid);
    if (error != std::errc() || pid <= 0 || (end != text + n && *end != '\n')) return 0;
    return pid;
}

// The holder of the lock as its note tells, or 0. The holder writes the note
// just after it takes the lock, and the note of a holder before it may still
// be there: a note is believed when its process lives, and read again for a
// moment when it is missing or stale.
long ReadHolder(int fd) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        const long pid = ReadNote(fd);
        if (pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) return pid;
        ::usleep(5000);
    }
    return 0;
}

}  // namespace

DataFolderLock::~DataFolderLock() {
    if (m_Fd >= 0) ::close(m_Fd);
}

std::unique_ptr<DataFolderLock> DataFolderLock::Acquire(const std::filesystem::path& folder,
                                                        std::string& error) {
    const std::filesystem::path file = folder / c_FileName;
    // Not following a link and not waiting on a FIFO: the lock file is ours.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        error = fmt::format("cannot lock the data folder {}: {}: {}", folder.string(), file.string(),
                            std::strerror(errno));
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = fmt::format("cannot lock the data folder {}: {} is not a regular file", folder.string(),
                            file.string());
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int lockError = errno;
        if (lockError == EWOULDBLOCK) {
            const long holder = ReadHolder(fd);
            error = holder > 0
                        ? fmt::format("the data folder {} is in use by another process (pid {})",
                                      folder.string(), holder)
                        : fmt::format("the data folder {} is in use by another process", folder.string());
        } else {
            error =
                fmt::format("cannot lock the data folder {}: {}", folder.string(), std::strerror(lockError));
        }
        ::close(fd);
        return nullptr;
    }
    // Best effort: the lock holds without the note of who holds it. Written
    // before the rest of an older note is cut off, so that the file never
    // reads empty on the way.
    const std::string pid = fmt::format("{}\n", ::getpid());
    const bool noted = ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size()) &&
                       ::ftruncate(fd, static_cast<off_t>(pid.size())) == 0;
    static_cast<void>(noted);
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(folder, fd));
}

}  // namespace platform
