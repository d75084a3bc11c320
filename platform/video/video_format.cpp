/*
 * Matches a path's extension against a fixed table of formats, then asks the linked FFmpeg
 * libraries for the muxer and both encoders, so a missing one is reported by name without opening
 * anything. The path is read only as text; the file system is not touched.
 */
#include "platform/video/video_format.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

namespace platform {
namespace {

struct Known {
    std::string_view extension;
    VideoFormat format;
};

// The extensions stand in lower case with their dot, the form ForPath compares with.
const std::array<Known, 2>& KnownFormats() {
    static const std::array<Known, 2> known{{
        {".webm", {"webm", "libvpx-vp9", "libopus"}},
        {".mp4", {"mp4", "libx264", "aac"}},
    }};
    return known;
}

// tolower is undefined for a negative char, hence the unsigned char parameter.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::optional<VideoFormat> VideoFormat::ForPath(std::string_view path, std::string& error) {
    // "Clip.MP4" gives ".mp4"; a file named just ".mp4" has no extension to std::filesystem and is
    // refused.
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    const auto known = std::find_if(KnownFormats().begin(), KnownFormats().end(),
                                    [&](const Known& k) { return k.extension == extension; });
    if (known == KnownFormats().end()) {
        error = fmt::format("the video {} has {}: the name must end in .webm (VP9 and Opus) or .mp4 "
                            "(H.264 and AAC)",
                            path, extension.empty() ? "no extension" : "the unknown extension " + extension);
        return std::nullopt;
    }
    const VideoFormat& format = known->format;
    if (!av_guess_format(format.container.c_str(), nullptr, nullptr)) {
        error = fmt::format("cannot write the video {}: this machine's FFmpeg libraries have no {} muxer", path,
                            format.container);
        return std::nullopt;
    }
    // The sound encoder is required even if the video will have no sound: only the path is known
    // here.
    for (const std::string* encoder : {&format.videoEncoder, &format.audioEncoder}) {
        if (!avcodec_find_encoder_by_name(encoder->c_str())) {
            error = fmt::format("cannot write the video {}: this machine's FFmpeg libraries have no {} encoder",
                                path, *encoder);
            return std::nullopt;
        }
    }
    return format;
}

}  // namespace platform
