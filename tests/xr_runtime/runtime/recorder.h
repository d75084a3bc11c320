// What the runtime received, written as it happens into the output folder
// (ES_XR_RUNTIME_OUT): one JSON object a line in frames.jsonl, session.jsonl,
// bindings.jsonl and haptics.jsonl. Each line is flushed when written, so a
// test reads everything up to a crash of the application.
//
// Lines are built in one reused buffer: a frame costs no allocation once the
// buffer has grown to the size of a frame's line.
#pragma once

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "pose_math.h"

struct XrFovf;
struct XrRect2Di;

namespace xr_runtime {

enum class Stream { Frames, Session, Bindings, Haptics };

class Recorder {
public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Creates the folder when missing and starts the files afresh. Throws
    // std::runtime_error naming the path when it cannot.
    void Open(const std::filesystem::path& folder);
    bool IsOpen() const { return !m_Folder.empty(); }
    const std::filesystem::path& Folder() const { return m_Folder; }

    // The line buffer, emptied; append one JSON object and call Write.
    fmt::memory_buffer& Begin();
    void Write(Stream stream);

private:
    std::filesystem::path m_Folder;
    std::array<std::FILE*, 4> m_Files{};
    fmt::memory_buffer m_Line;
};

// JSON pieces for the lines.
void AppendString(fmt::memory_buffer& out, std::string_view text);
void AppendPose(fmt::memory_buffer& out, const Pose& pose);
void AppendFov(fmt::memory_buffer& out, const XrFovf& fov);
void AppendRect(fmt::memory_buffer& out, const XrRect2Di& rect);

}  // namespace xr_runtime
