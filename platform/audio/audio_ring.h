// A lock-free ring of interleaved stereo frames between one producer thread
// (the main thread, which renders each frame's sound) and one consumer thread
// (the sound device's callback, which copies it out).
//
// Each side owns one counter: the producer advances the write count, the
// consumer the read count, both as running totals of frames that never wrap
// (64 bits last for millions of years at 48 kHz). A side publishes its
// counter with a release store after touching the samples and reads the other
// side's with an acquire load before, so every sample is seen whole. Nothing
// here locks, waits or allocates after construction; the consumer may call
// Read from a real-time thread.
//
// The ring never overwrites what has not been read and never hands out a
// frame twice: a full ring takes fewer frames than offered (Write says how
// many), an empty one answers with silence for what it lacks (Read says how
// many frames were real). Bounding the latency is the consumer's choice:
// Skip drops the oldest frames it has not read.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace platform {

class AudioRing {
public:
    static constexpr int c_Channels = 2;

    // Room for at least `capacityFrames` frames (rounded up to a power of two).
    explicit AudioRing(std::size_t capacityFrames);
    AudioRing(const AudioRing&) = delete;
    AudioRing& operator=(const AudioRing&) = delete;

    std::size_t CapacityFrames() const { return m_Mask + 1; }

    // Producer: appends whole frames of `stereo` (2 floats each) as far as
    // there is room; returns the frames taken.
    std::size_t Write(std::span<const float> stereo);

    // Consumer: fills `frames` frames of `out`, first with what the ring
    // holds, then with silence; returns the frames that came from the ring.
    std::size_t Read(float* out, std::size_t frames);
    // Consumer: drops up to `frames` of the oldest unread frames; returns how
    // many it dropped.
    std::size_t Skip(std::size_t frames);

    // Frames written and not yet read, as seen from either side (exact on
    // the side that calls it for its own counter, a lower or upper bound of
    // the truth for the other).
    std::size_t AvailableFrames() const;
    // Running totals since construction.
    std::uint64_t FramesWritten() const { return m_Written.load(std::memory_order_acquire); }
    std::uint64_t FramesRead() const { return m_Read.load(std::memory_order_acquire); }
    // Frames of silence Read had to make up because the ring was empty.
    std::uint64_t FramesMissing() const { return m_Missing.load(std::memory_order_relaxed); }

private:
    std::unique_ptr<float[]> m_Samples;
    std::size_t m_Mask;
    // Apart, so that the two threads do not share a cache line.
    alignas(64) std::atomic<std::uint64_t> m_Written{0};
    alignas(64) std::atomic<std::uint64_t> m_Read{0};
    std::atomic<std::uint64_t> m_Missing{0};
};

}  // namespace platform
