#include "platform/video/video_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// The process's file size limit (ulimit -f), or none.
std::int64_t FileSizeLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return INT64_MAX;
    return static_cast<std::int64_t>(limit.rlim_cur);
}

}  // namespace

VideoFile::~VideoFile() {
    Close();
}

bool VideoFile::Open(const std::string& path, std::string& error) {
    m_Path = path;
    // Not blocking on a FIFO that no one reads yet would fail it instead;
    // a video to a FIFO waits for its reader, as a shell's redirection does.
    m_Fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (m_Fd < 0) {
        error = fmt::format("cannot write the video {}: {}", path, std::strerror(errno));
        return false;
    }
    struct stat info {};
    ::fstat(m_Fd, &info);
    m_Stream = !S_ISREG(info.st_mode);
    if (!m_Stream && ::ftruncate(m_Fd, 0) != 0) {
        error = fmt::format("cannot write the video {}: {}", path, std::strerror(errno));
        ::close(m_Fd);
        m_Fd = -1;
        return false;
    }
    m_Position = m_End = m_Reserved = 0;
    m_Full = false;
    m_Error.clear();
    return true;
}

void VideoFile::Reserve() {
    if (m_Stream || m_Full) return;
    const auto headroom = static_cast<std::int64_t>(m_Headroom);
    if (m_End + headroom <= m_Reserved) return;
    // Reserved a headroom further than needed, so that this is seldom
    // called; where only the headroom itself can be had, that will do.
    const std::int64_t limit = FileSizeLimit();
    for (const std::int64_t want : {std::min(m_End + 2 * headroom, limit), m_End + headroom}) {
        if (want < m_End + headroom) continue;
        if (want > limit) break;
        if (!m_CanReserve) {
            // No reservation on this file system: go by its free space instead.
            struct statvfs space {};
            if (::fstatvfs(m_Fd, &space) != 0 ||
                static_cast<std::int64_t>(space.f_bavail) * static_cast<std::int64_t>(space.f_frsize) >=
                    want - m_End) {
                m_Reserved = want;
                return;
            }
            continue;
        }
        if (::fallocate(m_Fd, FALLOC_FL_KEEP_SIZE, m_Reserved, want - m_Reserved) == 0) {
            m_Reserved = want;
            return;
        }
        if (errno == EOPNOTSUPP || errno == ENOSYS) {
            m_CanReserve = false;
            return Reserve();
        }
        // ENOSPC, EDQUOT, EFBIG: try the bare headroom, then give up.
    }
    m_Full = true;
}

bool VideoFile::Write(const std::uint8_t* data, std::size_t size) {
    if (m_Fd < 0 || !m_Error.empty()) return false;
    while (size > 0) {
        const ssize_t written = m_Stream ? ::write(m_Fd, data, size) : ::pwrite(m_Fd, data, size, m_Position);
        if (written < 0) {
            if (errno == EINTR) continue;
            m_Error = std::strerror(errno);
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        m_Position += written;
        m_End = std::max(m_End, m_Position);
    }
    Reserve();
    return true;
}

std::int64_t VideoFile::Seek(std::int64_t offset, int whence) {
    if (m_Fd < 0 || m_Stream) return -1;
    std::int64_t target = offset;
    if (whence == SEEK_CUR) target += m_Position;
    if (whence == SEEK_END) target += m_End;
    if (target < 0) return -1;
    m_Position = target;
    return m_Position;
}

bool VideoFile::Close() {
    if (m_Fd < 0) return m_Error.empty();
    // The reserved blocks past the end go back to the file system (where
    // it cannot punch them out, a truncation to the size may).
    if (!m_Stream && m_Reserved > m_End &&
        ::fallocate(m_Fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, m_End, m_Reserved - m_End) != 0)
        (void)::ftruncate(m_Fd, m_End);
    if (::close(m_Fd) != 0 && m_Error.empty() && errno != EINTR) m_Error = std::strerror(errno);
    m_Fd = -1;
    return m_Error.empty();
}

}  // namespace platform
