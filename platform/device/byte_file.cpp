/*
 * Writes bytes to a temporary file and then moves it to a free name without replacing anything.
 * WriteNewFile does the writing and tries the names in turn, RenameWithoutReplacing makes each
 * attempt, and its EEXIST alone leads on to the next name. RemoveUnfinished recognises leftovers
 * by the same name pattern that WriteNewFile builds, so the two must change together.
 */
#include "platform/device/byte_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace platform {
namespace {

constexpr std::string_view c_PartSuffix = ".part";

// The target of "<target>.<digits>.part", or empty for any other name.
std::string_view TargetOfPart(std::string_view name) {
    if (!name.ends_with(c_PartSuffix)) return {};
    name.remove_suffix(c_PartSuffix.size());
    const std::size_t dot = name.rfind('.');
    // "a.png.123.part" gives "a.png"; "a.png..part" has no digits and ".123.part" no target, so
    // both give an empty view.
    if (dot == std::string_view::npos || dot + 1 == name.size() || dot == 0) return {};
    for (const char c : name.substr(dot + 1))
        if (c < '0' || c > '9') return {};
    return name.substr(0, dot);
}

}  // namespace

Event<const std::filesystem::path&> ByteFile::FileWritten;

int ByteFile::RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL and ENOSYS can mean that the file system or kernel lacks this flag, so the hard link
    // gets its turn; other errors are final.
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // The old name is dropped only once the new one holds.
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno != EMLINK && errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
        // No hard links at all (the browser's file system, which only the
        // page's one thread uses): a look, then the rename.
        struct stat info {};
        // lstat does not follow links, so even a dangling symbolic link counts as a taken name.
        if (::lstat(to.c_str(), &info) == 0) return EEXIST;
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
    // If the old name cannot be dropped, the new one is taken back, so a reported failure does not
    // leave the file under its target name.
    if (::unlink(from.c_str()) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        return error;
    }
    return 0;
}

ByteFile::Written ByteFile::WriteNewFile(const std::filesystem::path& folder,
                                         const std::function<std::string(int attempt)>& nameFor,
                                         std::span<const std::uint8_t> bytes) {
    const std::filesystem::path first = folder / nameFor(0);
    const std::filesystem::path temporary = first.string() + fmt::format(".{}.part", ::getpid());
    const auto failed = [&](int error) {
        return Written{{}, fmt::format("cannot write {}: {}", first.string(), std::strerror(error))};
    };
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return failed(errno);
    errno = 0;
    // Buffered bytes may reach the disk only in fclose, so a full disk can show up in either call;
    // each errno is saved before later calls can change it.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    const int closeError = errno;
    if (!written || !closed) {
        std::remove(temporary.c_str());
        return failed(written ? closeError : writeError);
    }
    for (int attempt = 0; attempt < c_MaxNames; ++attempt) {
        const std::filesystem::path target = attempt == 0 ? first : folder / nameFor(attempt);
        const int error = RenameWithoutReplacing(temporary, target);
        if (error == 0) {
            FileWritten.Raise(target);
            return {target, {}};
        }
        // Another name would not cure any other error, so the temporary file goes and the loop
        // ends.
        if (error != EEXIST) {
            std::remove(temporary.c_str());
            return failed(error);
        }
    }
    std::remove(temporary.c_str());
    return {
        {},
        fmt::format("cannot write {}: it and the next {} names are taken", first.string(), c_MaxNames - 1)};
}

void ByteFile::RemoveUnfinished(const std::filesystem::path& folder,
                                const std::function<bool(std::string_view target)>& ours) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The view points into `name`, which must outlive it.
        const std::string_view target = TargetOfPart(name);
        if (target.empty() || !ours(target)) continue;
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(it->path().c_str());
    }
}

}  // namespace platform
