/*
 * Manages the C stream behind each output from opening to closing, with the file pointer as its
 * state: null means that nothing can be written. A second flag tells files opened here, which are
 * closed, from standard output, which is only flushed. The first error is kept for good, and
 * AnyFailed reads it after the streams are gone.
 */
#include "platform/app/run_outputs.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/log.h"

namespace platform {

RunOutput::RunOutput(std::string flag, std::string what, std::string path, Opening opening)
    : m_Flag(std::move(flag)), m_What(std::move(what)), m_Path(std::move(path)), m_Opening(opening) {}

// Acts only on a stream that neither Close nor Fail has ended, and ignores the result; a failure
// counts only if Close is called first.
RunOutput::~RunOutput() {
    if (m_File && m_Owned)
        std::fclose(m_File);
    else if (m_File)
        std::fflush(m_File);
}

std::string RunOutput::Describe() const {
    return m_Path == "-" ? m_What + " to standard output" : m_What + " " + m_Path;
}

bool RunOutput::Open(std::string& error) {
    if (m_Opening == Opening::ByWriter) return true;
    if (m_Path == "-") {
        m_File = stdout;
        m_Stream = true;
        return true;
    }
    // Only a regular file is created or cut short; a FIFO, a terminal or a
    // device is written as it is.
    struct stat info {};
    // A path that does not exist makes stat fail, so it is treated as a regular file and created.
    const bool other = ::stat(m_Path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
    const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (other ? 0 : O_CREAT | O_TRUNC);
    const int fd = ::open(m_Path.c_str(), flags, 0666);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!file) {
        // Saved first, because close may change errno.
        const int reason = errno;
        if (fd >= 0) ::close(fd);
        error = fmt::format("cannot write {}: {} ({})", Describe(), std::strerror(reason), m_Flag);
        return false;
    }
    // Asks the opened descriptor, since the path may have come to name something else after the
    // first look.
    m_Stream = ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode);
    m_File = file;
    m_Owned = true;
    return true;
}

// The stream writes through this vector, so it must not be resized while the file is open.
void RunOutput::SetBuffer(std::size_t bytes) {
    if (!m_File) return;
    m_Buffer.resize(bytes);
    std::setvbuf(m_File, m_Buffer.data(), _IOFBF, m_Buffer.size());
}

void RunOutput::Fail(int error, std::string_view consequence) {
    if (m_Error != 0) return;
    // Zero means "no failure", so an unknown reason is stored as EIO.
    m_Error = error != 0 ? error : EIO;
    Log::Warning(fmt::format("cannot write {}: {}{}", Describe(), std::strerror(m_Error), consequence));
    // What is still buffered goes nowhere: the output is given up.
    if (m_File && m_Owned) std::fclose(m_File);
    m_File = nullptr;
}

void RunOutput::Close() {
    if (!m_File) return;
    std::FILE* file = m_File;
    // Cleared before closing, because fclose ends the stream even when it fails, and Fail would
    // otherwise close it again.
    m_File = nullptr;
    errno = 0;
    const bool ok = m_Owned ? std::fclose(file) == 0 : std::fflush(file) == 0;
    if (!ok) Fail(errno);
}

void RunOutputs::Add(std::string flag, std::string what, const std::optional<std::string>& path,
                     RunOutput::Opening opening) {
    if (!path) return;
    // Each output has its own allocation, so pointers from Find survive later additions.
    m_Outputs.push_back(std::make_unique<RunOutput>(std::move(flag), std::move(what), *path, opening));
}

std::string RunOutputs::Check(std::span<const OutputPaths::Named> kept) const {
    std::vector<OutputPaths::Named> outputs;
    for (const auto& output : m_Outputs)
        outputs.push_back({output->Flag(), output->Path()});
    return OutputPaths::Check(outputs, kept);
}

std::string RunOutputs::Open() {
    for (const auto& output : m_Outputs) {
        std::string error;
        if (!output->Open(error)) return error;
    }
    return {};
}

RunOutput* RunOutputs::Find(std::string_view flag) const {
    for (const auto& output : m_Outputs)
        if (output->Flag() == flag) return output.get();
    return nullptr;
}

void RunOutputs::Close() {
    for (const auto& output : m_Outputs)
        output->Close();
}

bool RunOutputs::AnyFailed() const {
    for (const auto& output : m_Outputs)
        if (output->Failed()) return true;
    return false;
}

}  // namespace platform
