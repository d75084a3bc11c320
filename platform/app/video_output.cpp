/*
 * Turns the pictures a run draws into a video file, through a capture that reads several back at
 * once and a writer that takes them. BeginFrame asks the timeline how many video pictures the
 * frame stands for; if any, the drawing calls fill the capture's target, ReadPicture starts the
 * read-back, and Take passes finished ones on, oldest first. m_InFlightCounts is a ring kept in
 * step with the capture's queue, so an entry is added with each Read and removed with each Done.
 */
#include "platform/app/video_output.h"

#include <fmt/format.h>

#include <cstring>
#include <filesystem>

#include "platform/app/trace.h"
#include "platform/core/log.h"
#include "platform/render/render_system.h"
#include "platform/video/video_format.h"

namespace platform {

VideoOutput::VideoOutput() = default;

VideoOutput::~VideoOutput() {
    // A run that stops without Finish (a failed script command): the writer
    // finishes what it has; a file that never got a frame goes.
    if (!m_Finished && !m_Timeline) RemoveEmptyFile();
}

void VideoOutput::RemoveEmptyFile() {
    if (!m_FileMade) return;
    m_FileMade = false;
    m_Writer.Finish(0);
    // The error_code overloads report a failure instead of throwing, which matters because the
    // destructor comes through here. The regular-file test keeps a device or pipe given as the
    // path from being deleted.
    std::error_code ec;
    if (std::filesystem::is_regular_file(m_Options.path, ec)) std::filesystem::remove(m_Options.path, ec);
}

bool VideoOutput::Choose(const Options& options, std::string& error) {
    m_Options = options;
    const std::optional<VideoFormat> format = VideoFormat::ForPath(options.path, error);
    if (!format) return false;
    m_Settings.path = options.path;
    m_Settings.format = *format;
    m_Settings.width = options.width;
    m_Settings.height = options.height;
    m_Settings.realTime = options.realTime;
    return true;
}

bool VideoOutput::Open(int sampleRate, std::string& error) {
    m_Settings.sampleRate = sampleRate;
    const RenderSystem* renderer = RenderSystem::Current();
    if (!renderer || !renderer->IsReady()) {
        error = fmt::format("the video {} needs a graphics device to draw its pictures, and there is none",
                            m_Options.path);
        return false;
    }
    m_Capture.emplace(m_Options.width, m_Options.height);
    if (!m_Capture->Create(error)) {
        error = fmt::format("the video {}: {}", m_Options.path, error);
        m_Capture.reset();
        return false;
    }
    m_FileMade = m_Writer.Open(m_Settings, error);
    return m_FileMade;
}

bool VideoOutput::BeginFrame(double seconds, std::string& error) {
    // Cleared before the early return, so that Wanted() is false once the output is finished or
    // when there is no file.
    m_WantedCount = 0;
    if (m_Finished || !m_FileMade) return true;
    // The first frame's time fixes the rate for the whole file. m_Timeline also marks that a frame
    // has arrived, so it is set only after Start succeeds; after a failed start the file still
    // counts as empty and is removed.
    if (!m_Timeline) {
        const VideoTimeline::Rate rate = VideoTimeline::RateFor(seconds);
        if (!m_Writer.Start(rate, error)) return false;
        m_Timeline.emplace(rate);
    }
    m_WantedCount = m_Timeline->Advance(seconds, &m_WantedFirst);
    // The timeline has already advanced by now; a stopped writer only cancels the drawing.
    if (m_Writer.Stopped()) m_WantedCount = 0;
    return true;
}

void VideoOutput::Take(bool wait) {
    const std::optional<FrameCapture::Picture> picture = m_Capture->Oldest(wait);
    if (!picture) return;
    // The count leaves the ring before a slot is asked for, so a picture dropped for want of a
    // slot still keeps the ring and the capture in step. Done comes last because the copy reads
    // the capture's pixels.
    const int count = m_InFlightCounts[static_cast<std::size_t>(m_InFlightFirst)];
    m_InFlightFirst = (m_InFlightFirst + 1) % FrameCapture::c_InFlight;
    if (std::uint8_t* slot = m_Writer.TakeSlot()) {
        std::memcpy(slot, picture->rgba, m_Writer.SlotBytes());
        m_Writer.Submit(slot, picture->tag, count);
    }
    m_Capture->Done();
}

void VideoOutput::ReadPicture() {
    // A buffer is free for this picture once the oldest is handed on.
    while (m_Capture->InFlight() == FrameCapture::c_InFlight)
        Take(true);
    // The first free ring entry, worked out before Read adds a picture. With a ring of 3, the
    // oldest at 2 and one in flight, it is (2 + 1) % 3 = 0.
    const int slot = (m_InFlightFirst + m_Capture->InFlight()) % FrameCapture::c_InFlight;
    m_InFlightCounts[static_cast<std::size_t>(slot)] = m_WantedCount;
    m_Capture->Read(m_WantedFirst);
    // Whatever the device has finished goes on at once.
    while (m_Capture->InFlight() > 0) {
        const int before = m_Capture->InFlight();
        Take(false);
        // An unchanged count means the oldest picture is not ready yet; without this exit the loop
        // would spin until it was.
        if (m_Capture->InFlight() == before) break;
    }
    // A second drawing call in the same frame now finds nothing wanted and is not read back.
    m_WantedCount = 0;
}

void VideoOutput::DrawMainCamera(RenderSystem& renderer, Scene* scene) {
    if (!Wanted()) return;
    // No scene or camera to draw: black, so the video keeps its time.
    if (!scene || !renderer.RenderMainCamera(*scene, m_Capture->Target())) m_Capture->Clear();
    ReadPicture();
}

void VideoOutput::DrawEye(int eye, const RenderTarget& image) {
    if (!Wanted() || (eye == 1 && m_Options.eyes == Eyes::Left)) return;
    // Only the first eye drawn clears the target, since clearing again would wipe that eye's half.
    if (!m_EyesStarted) {
        m_Capture->Clear();
        m_EyesStarted = true;
    }
    const int width = m_Capture->Width();
    const int height = m_Capture->Height();
    // With both eyes, the right one takes what the halving leaves: at a width of 1281 the left
    // gets 640 pixels and the right starts at 640 with 641.
    const FrameCapture::Rect area = m_Options.eyes == Eyes::Left ? FrameCapture::Rect{0, 0, width, height}
                                    : eye == 0 ? FrameCapture::Rect{0, 0, width / 2, height}
                                               : FrameCapture::Rect{width / 2, 0, width - width / 2, height};
    m_Capture->Blit(image, FrameCapture::Fit(image.Width(), image.Height(), area));
}

void VideoOutput::EyesDrawn() {
    if (!Wanted()) return;
    // A frame whose eyes were not drawn (the session not showing) is black.
    if (!m_EyesStarted) m_Capture->Clear();
    m_EyesStarted = false;
    ReadPicture();
}

bool VideoOutput::Finish(std::string& error) {
    if (m_Finished) return true;
    m_Finished = true;
    // A run that ended before its first frame has nothing to show, and a
    // container without a picture is no file a player opens: the empty
    // file made at the start goes again.
    if (!m_Timeline) {
        RemoveEmptyFile();
        Log::Warning(fmt::format("the run ended before its first frame: no video {}", m_Options.path));
        return true;
    }
    if (m_Capture) {
        // Pictures still in flight have to reach the writer before it is told to finish, and the
        // capture is released only once its queue is empty.
        while (m_Capture->InFlight() > 0)
            Take(true);
        m_Capture->Release();
    }
    const bool whole = m_Writer.Finish(m_Timeline ? m_Timeline->Pictures() : 0);
    if (!whole) error = m_Writer.Error();
    return whole;
}

std::string VideoOutput::StatsJson() const {
    const VideoWriter::Stats stats = m_Writer.GetStats();
    const VideoTimeline::Rate rate = m_Timeline ? m_Timeline->GetRate() : VideoTimeline::Rate{};
    std::string path;
    Trace::AppendJsonString(path, m_Options.path);
    // The path already carries its quotes from AppendJsonString, so its placeholder has none;
    // doubled braces print as single ones.
    return fmt::format(
        R"({{"path":{},"size":[{},{}],"rate":"{}/{}","pictures":{},"picturesDrawn":{},"picturesDropped":{},)"
        R"("picturesEncoded":{},"soundFrames":{},"soundFramesDropped":{},"waits":{},"waitMs":{:.1f}}})",
        path, m_Options.width, m_Options.height, rate.num, rate.den,
        m_Timeline ? m_Timeline->Pictures() : 0, stats.picturesSubmitted, stats.picturesDropped,
        stats.picturesEncoded, stats.soundFrames, stats.soundFramesDropped, stats.waits, stats.waitSeconds * 1e3);
}

}  // namespace platform
