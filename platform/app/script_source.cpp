/*
 * Serves a script's bytes by offset, from a file descriptor or from text in memory. Open decides
 * which: a regular file is used directly, and other input is copied to a temporary file, or to
 * memory when that cannot be done. From then on m_Fd tells the two apart, -1 meaning m_Text, and
 * m_OwnsFd tells whether the descriptor is closed with the source. ReadAt hides the difference
 * from its callers.
 */
#include "platform/app/script_source.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/data/data_error.h"

namespace platform {
namespace {

// An unnamed file for what can be read only once, or -1.
int OpenTemporaryFile() {
    const char* tmp = std::getenv("TMPDIR");
    for (const char* folder : {tmp && *tmp ? tmp : nullptr, "/tmp"}) {
        if (!folder) continue;
#ifdef O_TMPFILE
        // O_TMPFILE makes a file that never has a name; with O_EXCL it cannot be given one later
        // either.
        const int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC | O_EXCL, 0600);
        if (fd >= 0) return fd;
#endif
        // Reached when the folder's file system does not support unnamed files. The name is
        // removed at once, and the data lives on until the descriptor is closed.
        std::string pattern = fmt::format("{}/elevator-siege-script-XXXXXX", folder);
        const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (named >= 0) {
            ::unlink(pattern.c_str());
            return named;
        }
    }
    return -1;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take only part of the data: if 40960 of 65536 bytes went out, the next round
        // starts at the remaining 24576.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// The moved-from source is left with -1 and no ownership, so its destructor closes nothing and the
// descriptor has one owner.
ScriptSource::ScriptSource(ScriptSource&& other) noexcept
    : m_Name(std::move(other.m_Name)),
      m_Fd(std::exchange(other.m_Fd, -1)),
      m_OwnsFd(std::exchange(other.m_OwnsFd, false)),
      m_Start(other.m_Start),
      m_Text(std::move(other.m_Text)) {}

ScriptSource& ScriptSource::operator=(ScriptSource&& other) noexcept {
    if (this != &other) {
        // The old descriptor goes first, as its number is overwritten below.
        if (m_OwnsFd) ::close(m_Fd);
        m_Name = std::move(other.m_Name);
        m_Fd = std::exchange(other.m_Fd, -1);
        m_OwnsFd = std::exchange(other.m_OwnsFd, false);
        m_Start = other.m_Start;
        m_Text = std::move(other.m_Text);
    }
    return *this;
}

ScriptSource::~ScriptSource() {
    if (m_OwnsFd) ::close(m_Fd);
}

ScriptSource ScriptSource::FromText(std::string text, std::string name) {
    ScriptSource source;
    source.m_Name = std::move(name);
    source.m_Text = std::move(text);
    return source;
}

ScriptSource ScriptSource::Open(const std::string& file) {
    const bool standardInput = file == "-";
    ScriptSource source;
    source.m_Name = standardInput ? "<stdin>" : file;
    const std::string what =
        standardInput ? std::string("the script from standard input") : "the script " + file;
    const auto fail = [&](int error) {
        return DataError(fmt::format("cannot read {}: {}", what, std::strerror(error)));
    };

    int fd = STDIN_FILENO;
    if (!standardInput) {
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw fail(errno);
    }
    // A closed standard input fails here, before any file could take its number.
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved before close, which may change errno.
        const int error = errno;
        if (!standardInput) ::close(fd);
        throw fail(error);
    }
    // Opening a folder for reading succeeds, so it has to be refused here by its type.
    if (S_ISDIR(info.st_mode)) {
        if (!standardInput) ::close(fd);
        throw fail(EISDIR);
    }
    if (S_ISREG(info.st_mode)) {
        source.m_Fd = fd;
        source.m_OwnsFd = !standardInput;
        if (standardInput) {
            // Where standard input stands now is offset 0 of the script. A failed lseek gives -1
            // and counts as 0.
            const off_t at = ::lseek(fd, 0, SEEK_CUR);
            source.m_Start = at > 0 ? static_cast<std::uint64_t>(at) : 0;
        }
        return source;
    }

    // Read once, to the end, and kept.
    int kept = OpenTemporaryFile();
    std::uint64_t written = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            if (!standardInput) ::close(fd);
            if (kept >= 0) ::close(kept);
            throw fail(error);
        }
        if (n == 0) break;
        const auto size = static_cast<std::size_t>(n);
        // Only buffers written whole are counted. If the fourth buffer of 65536 bytes fails
        // halfway, 196608 bytes are read back and the fourth is appended whole from memory, so
        // nothing is lost or doubled.
        if (kept >= 0 && WriteAll(kept, buffer, size)) {
            written += size;
            continue;
        }
        if (kept >= 0) {
            // No room left for it on the disk: what it holds goes to memory.
            source.m_Text.resize(static_cast<std::size_t>(written));
            const bool back =
                ::pread(kept, source.m_Text.data(), source.m_Text.size(), 0) == static_cast<ssize_t>(written);
            const int error = errno;
            ::close(kept);
            // From here on every buffer goes to m_Text.
            kept = -1;
            if (!back) {
                if (!standardInput) ::close(fd);
                throw fail(error != 0 ? error : EIO);
            }
        }
        source.m_Text.append(buffer, size);
    }
    if (!standardInput) ::close(fd);
    // Without a temporary file this is -1, which sends ReadAt to m_Text.
    source.m_Fd = kept;
    source.m_OwnsFd = kept >= 0;
    return source;
}

std::size_t ScriptSource::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
    if (m_Fd < 0) {
        if (offset >= m_Text.size()) return 0;
        // Cut to what is left of the text, so a read near the end comes back short.
        const std::size_t n = std::min<std::size_t>(size, m_Text.size() - static_cast<std::size_t>(offset));
        std::memcpy(buffer, m_Text.data() + offset, n);
        return n;
    }
    for (;;) {
        // pread leaves the descriptor's position alone, so readers at different offsets do not
        // disturb each other. With m_Start 100, offset 20 reads from byte 120.
        const ssize_t n = ::pread(m_Fd, buffer, size, static_cast<off_t>(m_Start + offset));
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        throw DataError(fmt::format("cannot read the script {}: {}", m_Name, std::strerror(errno)));
    }
}

}  // namespace platform
