// Which container and codecs a video file gets, from its name: ".webm" is
// VP9 with Opus, ".mp4" H.264 with AAC (the extension in any case). Anything
// else, or a codec the FFmpeg libraries of this machine were built without,
// is an error that names it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct VideoFormat {
    // FFmpeg's names: the muxer and the encoders.
    std::string container;
    std::string videoEncoder;
    std::string audioEncoder;

    // The format for `path`, or nothing with `error` set.
    static std::optional<VideoFormat> ForPath(std::string_view path, std::string& error);
};

}  // namespace platform
