// The consumer's side of an AudioRing as a sound device plays it: how much
// sound to keep queued, and how to get past a ring that runs dry or one that
// holds too much without a click.
//
// - Dry: the player always leaves c_FadeFrames (4 ms) in the ring. When a
//   block asks for more than the ring holds beyond them, what there is plays,
//   the last 4 ms fade out, and silence follows; nothing ever stops mid-wave.
// - Refilling: after running dry it plays silence until the ring holds a
//   cushion again (the producer's longest recent frame and a device block,
//   so that the next frame's sound arrives while this plays), then fades in
//   over 4 ms. A slow frame rate therefore gives one gap and a little more
//   latency, not a gap in every frame.
// - Overfilled: when a block or more beyond the bound is queued (the device
//   stalled, or plays slower than its rate), whole device blocks of the
//   oldest sound are cut out: the sound before the cut fades out over 4 ms and the sound after
//   it fades in over 4 ms, so the latency never grows for the rest of the run.
//
// The fades are raised cosines, and one sound never overlaps another (an
// overlapping cross-fade of two tones out of phase steps further than
// either). A sine's sample-to-sample step is at most its amplitude times
// 2 pi f / rate; a tone fading in or out over c_FadeFrames stays within its
// own steps for every frequency above rate / (sqrt 2 c_FadeFrames), about
// 90 Hz (the tests drive a sine through a starved and an overfilled ring).
//
// The producer sets the bounds (SetBounds) from its own thread; everything
// else runs on the consumer's (the device callback): no lock, no allocation.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/audio/audio_ring.h"

namespace platform {

class AudioRingPlayer {
public:
    static constexpr int c_SampleRate = 48000;
    static constexpr std::size_t c_FadeFrames = c_SampleRate * 4 / 1000;

    // What one Fill played: output frame i < real is stream frame first + i,
    // except that from output frame cutAt on the stream had jumped `skipped`
    // frames ahead (frames that were cut and never heard).
    struct Played {
        std::uint64_t first = 0;
        std::size_t real = 0;
        std::size_t cutAt = 0;
        std::size_t skipped = 0;
    };

    AudioRingPlayer(AudioRing& ring, std::size_t blockFrames);

    // Producer: refill until `cushion` frames are held after running dry;
    // drop whole blocks beyond `most`.
    void SetBounds(std::size_t cushion, std::size_t most);
    std::size_t BlockFrames() const { return m_BlockFrames; }

    // Consumer: fills `frames` stereo frames of `out`.
    Played Fill(float* out, std::size_t frames);

    // Consumer's counts, readable from any thread: frames of silence played
    // while dry or refilling, and frames cut out (whole blocks, the faded
    // frames before each cut included).
    std::uint64_t FramesSilent() const { return m_Silent.load(std::memory_order_relaxed); }
    std::uint64_t FramesDropped() const { return m_Dropped.load(std::memory_order_relaxed); }

private:
    enum class State { Refilling, FadingIn, Playing, FadingOut };

    std::size_t ReadFaded(float* out, std::size_t frames);

    AudioRing& m_Ring;
    std::size_t m_BlockFrames;
    std::atomic<std::size_t> m_Cushion;
    std::atomic<std::size_t> m_Most;

    // The consumer's own.
    State m_State = State::Refilling;
    std::size_t m_FadePosition = 0;   // frames into the fade in or out
    std::size_t m_SkipAfterFade = 0;  // a cut under way: frames to skip once faded out
    std::atomic<std::uint64_t> m_Silent{0};
    std::atomic<std::uint64_t> m_Dropped{0};
};

}  // namespace platform
