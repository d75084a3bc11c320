// The browser build has no FFmpeg libraries to encode with: no format can be
// written, so --video refuses the start naming the file, and neither the
// encoder nor the file is ever opened.
#include <fmt/format.h>

#include "platform/video/video_encoder.h"
#include "platform/video/video_file.h"
#include "platform/video/video_format.h"

namespace platform {

std::optional<VideoFormat> VideoFormat::ForPath(std::string_view path, std::string& error) {
    error = fmt::format("cannot write the video {}: this build of the game has no video encoder", path);
    return std::nullopt;
}

struct VideoEncoder::Impl {};

VideoEncoder::VideoEncoder() = default;
VideoEncoder::~VideoEncoder() = default;

bool VideoEncoder::Open(const Settings&, VideoFile&, std::string& error) {
    error = "this build of the game has no video encoder";
    return false;
}

bool VideoEncoder::EncodePicture(const std::uint8_t*, std::ptrdiff_t, std::int64_t) {
    return false;
}

bool VideoEncoder::RepeatPicture(std::int64_t) {
    return false;
}

bool VideoEncoder::EncodeSound(const float*, int) {
    return false;
}

bool VideoEncoder::Finish() {
    return false;
}

bool VideoEncoder::Fail(std::string message) {
    m_Error = std::move(message);
    return false;
}

VideoFile::~VideoFile() = default;

bool VideoFile::Open(const std::string& path, std::string& error) {
    error = fmt::format("cannot write the video {}: this build of the game has no video encoder", path);
    return false;
}

bool VideoFile::Write(const std::uint8_t*, std::size_t) {
    return false;
}

std::int64_t VideoFile::Seek(std::int64_t, int) {
    return -1;
}

bool VideoFile::Close() {
    return true;
}

void VideoFile::Reserve() {
    m_CanReserve = false;
    m_Reserved = m_Position;
}

}  // namespace platform
