// Encodes pictures and sound into a video file with FFmpeg's libraries:
// RGBA pictures converted to 4:2:0 YUV (BT.709, limited range) by
// libswscale, interleaved float sound converted to the audio encoder's
// format by libswresample, both muxed into the container of the file's
// name. Synchronous: the writer runs it on its own thread.
//
// Decisions:
// - Speed before size: x264 "veryfast" at CRF 23, VP9 in libvpx's real-time
//   mode; a key frame every second, so a cut file loses at most a second.
// - WebM closes a cluster at least every second and MP4 is written in
//   fragments (one per key frame): every closed cluster or fragment goes to
//   the file at once, so a killed run leaves a file that plays up to it.
// - The file keeps room for the container's end (VideoFile); the headroom
//   follows the bytes a second the file has taken so far.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/video/video_format.h"
#include "platform/video/video_timeline.h"

namespace platform {

class VideoFile;

class VideoEncoder {
public:
    struct Settings {
        VideoFormat format;
        int width = 1280;
        int height = 720;
        VideoTimeline::Rate rate;
        // Stereo sound at this rate; 0 for a video without sound.
        int sampleRate = 0;
    };

    VideoEncoder();
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Sets up the encoders and writes the container's start into `file`,
    // which must stay open until Finish; false with `error` set.
    bool Open(const Settings& settings, VideoFile& file, std::string& error);

    // Picture `index` (counted from 0 at the rate): 8-bit RGBA rows
    // `stride` bytes apart, the bottom row first, as GL reads them back.
    bool EncodePicture(const std::uint8_t* rgba, std::ptrdiff_t stride, std::int64_t index);
    // The last picture again, as picture `index` (black before the first).
    bool RepeatPicture(std::int64_t index);
    // Interleaved stereo frames, following on from the sound before.
    bool EncodeSound(const float* stereo, int frames);

    // The rest of the sound, what the encoders hold and the container's end.
    bool Finish();

    // The first failure, empty while none.
    const std::string& Error() const { return m_Error; }
    std::int64_t PicturesEncoded() const { return m_PicturesEncoded; }
    std::int64_t SoundFramesEncoded() const { return m_SoundFrames; }

private:
    struct Impl;
    bool Fail(std::string message);
    std::unique_ptr<Impl> m_Impl;
    std::string m_Error;
    std::int64_t m_PicturesEncoded = 0;
    std::int64_t m_SoundFrames = 0;
};

}  // namespace platform
