#include "platform/device/byte_file.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

Event<const std::filesystem::path&> ByteFile::Written;

std::string ByteFile::WriteAllBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path temporary = path.string() + fmt::format(".{}.part", getpid());
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return fmt::format("cannot write {}: {}", path.string(), std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    const int closeError = errno;
    if (!written || !closed) {
        std::remove(temporary.c_str());
        return fmt::format("cannot write {}: {}", path.string(),
                           std::strerror(written ? closeError : writeError));
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        std::remove(temporary.c_str());
        return fmt::format("cannot write {}: {}", path.string(), std::strerror(renameError));
    }
    Written.Raise(path);
    return {};
}

}  // namespace platform
