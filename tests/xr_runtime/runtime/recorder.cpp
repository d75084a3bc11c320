/*
 * Writes lines of JSON to four files that Open creates together. For each line the caller takes
 * the buffer from Begin, fills it with the Append functions or its own formatting, and passes the
 * stream to Write. The one buffer is shared by all the streams, so a line must be written before
 * the next is begun.
 */
#include "recorder.h"

#include <openxr/openxr.h>

#include <cerrno>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace xr_runtime {
namespace {

// Indexed by the value of Stream, so the order here must match the enumerators, and the count must
// match the size of m_Files.
constexpr const char* kFileNames[] = {"frames.jsonl", "session.jsonl", "bindings.jsonl", "haptics.jsonl"};

}  // namespace

Recorder::~Recorder() {
    for (std::FILE* file : m_Files)
        if (file != nullptr) std::fclose(file);
}

void Recorder::Open(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        throw std::runtime_error(
            fmt::format("cannot create the output folder {}: {}", folder.string(), ec.message()));
    for (size_t i = 0; i < m_Files.size(); ++i) {
        const std::string path = (folder / kFileNames[i]).string();
        m_Files[i] = std::fopen(path.c_str(), "w");
        if (m_Files[i] == nullptr)
            throw std::runtime_error(
                fmt::format("cannot write {}: {}", path, std::generic_category().message(errno)));
    }
    // Set last, so a first Open that throws leaves IsOpen false; files it had already opened stay
    // in m_Files for the destructor to close.
    m_Folder = folder;
}

fmt::memory_buffer& Recorder::Begin() {
    m_Line.clear();
    return m_Line;
}

void Recorder::Write(Stream stream) {
    std::FILE* file = m_Files[static_cast<size_t>(stream)];
    // Before Open the entries are null and the line is dropped, so callers can record without
    // checking IsOpen.
    if (file == nullptr) return;
    // The newline goes into the shared buffer itself, which is why Begin has to clear it before
    // the next line.
    m_Line.push_back('\n');
    std::fwrite(m_Line.data(), 1, m_Line.size(), file);
    std::fflush(file);
}

void AppendString(fmt::memory_buffer& out, std::string_view text) {
    out.push_back('"');
    for (const char c : text) {
        switch (c) {
            case '"':
                fmt::format_to(std::back_inserter(out), "\\\"");
                break;
            case '\\':
                fmt::format_to(std::back_inserter(out), "\\\\");
                break;
            case '\n':
                fmt::format_to(std::back_inserter(out), "\\n");
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20)
                    fmt::format_to(std::back_inserter(out), "\\u{:04x}", static_cast<unsigned>(c));
                else
                    out.push_back(c);
        }
    }
    out.push_back('"');
}

void AppendPose(fmt::memory_buffer& out, const Pose& pose) {
    // Doubled braces print as single ones. The orientation is written x, y, z, w, the order the
    // control file uses.
    fmt::format_to(std::back_inserter(out), "{{\"position\":[{},{},{}],\"orientation\":[{},{},{},{}]}}",
                   pose.position.x, pose.position.y, pose.position.z, pose.orientation.x, pose.orientation.y,
                   pose.orientation.z, pose.orientation.w);
}

void AppendFov(fmt::memory_buffer& out, const XrFovf& fov) {
    fmt::format_to(std::back_inserter(out), "[{},{},{},{}]", fov.angleLeft, fov.angleRight, fov.angleUp,
                   fov.angleDown);
}

void AppendRect(fmt::memory_buffer& out, const XrRect2Di& rect) {
    fmt::format_to(std::back_inserter(out), "[{},{},{},{}]", rect.offset.x, rect.offset.y, rect.extent.width,
                   rect.extent.height);
}

}  // namespace xr_runtime
