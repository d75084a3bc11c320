// The page's sound: the mixer renders each frame's sound into the same
// lock-free ring as on the desktop, and Web Audio's callback (on the page's
// thread, between frames) copies it out through es_web_audio_pull.
//
// The ring is kept short: what it holds beyond c_MaxQueuedSeconds and the
// callback's block (512 frames, 10.7 ms) when the callback comes is dropped,
// so the sound stays within some 41 ms of the game, plus what the browser's
// output adds (about 42 ms in Chromium), after a stall.
#pragma once

#include <cstdint>
#include <span>

#include "platform/audio/audio_output.h"
#include "platform/audio/audio_ring.h"
#include "platform/desktop/timing_histogram.h"

namespace platform {

class WebAudioDevice : public AudioOutput::Sink {
public:
    static constexpr int c_SampleRate = 48000;
    static constexpr double c_MaxQueuedSeconds = 0.03;

    WebAudioDevice();

    // Asks the page for Web Audio; false (and silence) when it has none.
    bool Open();
    bool IsOpen() const { return m_Open; }

    void Write(std::span<const float> stereoInterleaved) override;

    // The callback's side.
    void Pull(float* out, int frames);

    std::uint64_t FramesDropped() const { return m_Dropped; }
    std::uint64_t FramesMissing() const { return m_Ring.FramesMissing(); }
    // The sound's way from the ring to the speaker, at every callback: what
    // the ring held, the callback's block and the browser's output.
    const TimingHistogram& Latency() const { return m_Latency; }

private:
    AudioRing m_Ring;
    bool m_Open = false;
    std::uint64_t m_Dropped = 0;
    TimingHistogram m_Latency;
};

}  // namespace platform
