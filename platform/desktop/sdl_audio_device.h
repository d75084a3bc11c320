// The sound device: SDL's audio output, 48 kHz stereo, fed through a
// lock-free ring.
//
// The main thread renders each frame's sound (the mixer's AudioOutput) into
// the ring through Write; SDL's device thread calls back for the next block
// and only copies out of the ring: no lock, no allocation, no engine call.
// What the ring lacks is played as silence.
//
// Decisions:
// - 480 frames per device block (10 ms): small enough for the latency from
//   a shot to its sound to stay well under 60 ms, large enough for a busy
//   machine's scheduler. The size is kept whatever the device prefers (SDL
//   buffers in between), so every callback asks for the same amount; a
//   whole number of milliseconds also keeps SDL's dummy driver, which sleeps
//   whole milliseconds, at the real rate.
// - The callback plays the ring through an AudioRingPlayer, which never
//   clicks: a ring that runs dry fades out over 4 ms and, once it holds the
//   longest recent game frame, a block and the 4 ms again, fades back in; so
//   a slow frame rate gives one gap and a little more latency, not a gap in
//   every frame. Since every frame then adds as much sound as the time it
//   took, the ring stays near that.
// - When a block more than that has piled up (the device stalled, or plays
//   slower than its rate) the callback cuts whole blocks of the oldest sound
//   between two 4 ms fades, so the latency never grows for the rest of the
//   run. At 60 frames a second the ring holds at most 41 ms of sound.
// - No device: SDL's dummy driver, which takes the sound at the real rate and
//   plays nothing, so the rest of the game cannot tell. Open() reports why
//   the real one failed; the caller warns once.
// - The latency is measured where it happens: Mark() names a frame of the
//   stream, and the callback stamps the moment it copies that frame out.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/audio/audio_output.h"
#include "platform/audio/audio_ring.h"
#include "platform/audio/audio_ring_player.h"

namespace platform {

class SdlAudioDevice : public AudioOutput::Sink {
public:
    static constexpr int c_SampleRate = 48000;
    static constexpr int c_DeviceFrames = 480;
    static constexpr double c_ShortestFrameSeconds = 1.0 / 60.0;  // the frame the ring is sized for, at least
    static constexpr std::size_t c_RingFrames = 16384;

    using Clock = std::chrono::steady_clock;

    SdlAudioDevice();
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // Opens the default output and starts it. When it cannot be opened,
    // opens SDL's dummy driver instead and sets `problem` to why the real
    // one failed. False (with `problem`) when not even the dummy opens.
    bool Open(std::string& problem);
    void Close();
    bool IsOpen() const { return m_Device != 0; }
    SDL_AudioDeviceID DeviceId() const { return m_Device; }
    // "pulseaudio", "alsa", "dummy", ...
    const std::string& DriverName() const { return m_Driver; }
    bool IsSilent() const { return m_Driver == "dummy"; }
    // Seconds of one device block, as obtained.
    double BlockSeconds() const { return static_cast<double>(m_BlockFrames) / c_SampleRate; }

    // Producer (main thread): appends rendered frames.
    void Write(std::span<const float> stereoInterleaved) override;
    // Producer: a game frame's sound is all written.
    void EndFrame();

    // Frames the producer has written so far: the index the next written
    // frame will have.
    std::uint64_t FramesWritten() const { return m_Ring.FramesWritten(); }
    // Frames the ring could not take (it was full) and that were lost.
    std::uint64_t FramesRefused() const { return m_Refused; }
    // Frames of silence played because the ring had run dry.
    std::uint64_t FramesMissing() const { return m_Player.FramesSilent(); }
    std::uint64_t FramesDropped() const { return m_Player.FramesDropped(); }

    // Latency probe: the callback notes when it copies the stream's frame
    // `frameIndex` out (one probe at a time; a new Mark replaces the old).
    void Mark(std::uint64_t frameIndex);
    // Once the marked frame has gone out: when it left for the device, or
    // nothing while it has not (or when it was dropped, see MarkDropped).
    std::optional<Clock::time_point> MarkCopied() const;
    bool MarkDropped() const;

private:
    static void Callback(void* self, Uint8* stream, int bytes);
    void Fill(float* out, std::size_t frames);
    bool OpenDevice(std::string& problem);
    void SetBounds(std::size_t frameFrames);

    AudioRing m_Ring;
    AudioRingPlayer m_Player;
    SDL_AudioDeviceID m_Device = 0;
    bool m_InitedSubsystem = false;
    std::string m_Driver;
    int m_BlockFrames = c_DeviceFrames;
    static constexpr double c_PeakDecay = 0.95;
    double m_FramePeak = 0;  // the producer's own
    std::uint64_t m_WrittenAtFrameEnd = 0;
    std::uint64_t m_Refused = 0;

    static constexpr std::uint64_t c_NoMark = ~std::uint64_t{0};
    std::atomic<std::uint64_t> m_MarkFrame{c_NoMark};
    std::atomic<std::int64_t> m_MarkCopiedNs{0};  // 0: not yet, -1: dropped
};

}  // namespace platform
