// --video FILE: what the run's main camera shows (or the headset's eyes),
// and the sound it makes, written as a video file beside the game
// (platform/video encodes it on a thread of its own).
//
// Through a run:
//   Choose      at the start, before anything is written: the format from
//               the file's name
//   Open        once the front end has a graphics device: the picture's
//               render target and read-back buffers, and the file created
//   BeginFrame  before each frame, with its time: the first starts the
//               encoder at the rate of that frame time; each says whether
//               the frame's picture is wanted (VideoTimeline)
//   DrawMainCamera, or DrawEye and EyesDrawn  by the front end, after the
//               frame stepped, when the picture is wanted
//   Finish      after the last frame: the pictures still being read back,
//               the end of the file
//
// A headless run waits for the encoder where it falls behind; a run in real
// time never does, and drops pictures instead (counted in the stats). When
// the file cannot take more (a full disk), the encoder finishes it and
// Stopped() says so: the run ends, and the exit status says the video is
// not whole.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/render/frame_capture.h"
#include "platform/video/video_timeline.h"
#include "platform/video/video_writer.h"

namespace platform {

class RenderSystem;
class RenderTarget;
class Scene;

class VideoOutput {
public:
    enum class Eyes { Left, Both };

    struct Options {
        std::string path;
        int width = 1280;
        int height = 720;
        Eyes eyes = Eyes::Left;
        // A window or a headset: drop pictures rather than wait.
        bool realTime = false;
    };

    VideoOutput();
    ~VideoOutput();
    VideoOutput(const VideoOutput&) = delete;
    VideoOutput& operator=(const VideoOutput&) = delete;

    // The format from the file's name; false with `error` set (naming the
    // file and what is wrong).
    bool Choose(const Options& options, std::string& error);
    const Options& GetOptions() const { return m_Options; }

    // With the renderer ready on the current context and the run's mix at
    // `sampleRate` (stereo): the capture, and the file created. False with
    // `error` set.
    bool Open(int sampleRate, std::string& error);

    // Before a frame of `seconds`; false with `error` set when the encoder
    // cannot start (the first frame only).
    bool BeginFrame(double seconds, std::string& error);
    // Whether the picture of the frame that runs now is wanted.
    bool Wanted() const { return m_WantedCount > 0; }

    // The front end's drawing of a wanted picture: the main camera, or the
    // headset's eyes (the left one, or each into its half).
    void DrawMainCamera(RenderSystem& renderer, Scene* scene);
    void DrawEye(int eye, const RenderTarget& image);
    void EyesDrawn();

    // Where the mix goes (the audio output's sink).
    AudioOutput::Sink& Sound() { return m_Writer; }

    // The encoder stopped before the end of the run (a full disk, a write that failed).
    bool Stopped() const { return m_Writer.Stopped(); }

    // Ends the file; false with `error` set when it is not written whole.
    bool Finish(std::string& error);

    // For --stats: a JSON object.
    std::string StatsJson() const;

private:
    void Take(bool wait);
    // Closes and removes the file made at Open, which no frame has reached.
    void RemoveEmptyFile();
    void ReadPicture();

    Options m_Options;
    VideoWriter::Settings m_Settings;
    VideoWriter m_Writer;
    std::optional<FrameCapture> m_Capture;
    std::optional<VideoTimeline> m_Timeline;
    std::int64_t m_WantedFirst = 0;
    int m_WantedCount = 0;
    bool m_EyesStarted = false;
    // The pictures being read back, oldest first: how many each stands for.
    std::array<int, FrameCapture::c_InFlight> m_InFlightCounts{};
    int m_InFlightFirst = 0;
    bool m_Finished = false;
    // The file was made by Open (and so may go again when no frame reaches it).
    bool m_FileMade = false;
};

}  // namespace platform
