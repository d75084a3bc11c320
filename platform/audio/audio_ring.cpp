/*
 * Passes stereo frames between two threads through a power-of-two buffer addressed by two running
 * counters. Write copies samples in and then advances the written count, while Read and Skip
 * advance the read count. The gap between the counts is what the ring holds, so full and empty
 * stay distinct without a spare slot.
 */
#include "platform/audio/audio_ring.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform {

AudioRing::AudioRing(std::size_t capacityFrames)
    : m_Mask(std::bit_ceil(std::max<std::size_t>(capacityFrames, 2)) - 1) {
    // Allocated in the body because m_Samples is declared before m_Mask, so an initializer would
    // read the capacity before it is set.
    m_Samples = std::make_unique<float[]>(CapacityFrames() * c_Channels);
}

std::size_t AudioRing::AvailableFrames() const {
    // The read count is loaded first: both counts only grow and read never passes written, so the
    // later load cannot fall behind it.
    const std::uint64_t read = m_Read.load(std::memory_order_acquire);
    const std::uint64_t written = m_Written.load(std::memory_order_acquire);
    return written > read ? static_cast<std::size_t>(written - read) : 0;
}

std::size_t AudioRing::Write(std::span<const float> stereo) {
    const std::uint64_t written = m_Written.load(std::memory_order_relaxed);
    const std::uint64_t read = m_Read.load(std::memory_order_acquire);
    const std::size_t room = CapacityFrames() - static_cast<std::size_t>(written - read);
    const std::size_t frames = std::min(stereo.size() / c_Channels, room);
    if (frames == 0) return 0;
    const std::size_t start = static_cast<std::size_t>(written) & m_Mask;
    // A block that reaches past the end is copied in two parts. With 8 slots and a written count
    // of 14, 5 frames start at slot 6: 2 go there and 3 go to slot 0.
    const std::size_t first = std::min(frames, CapacityFrames() - start);
    std::memcpy(&m_Samples[start * c_Channels], stereo.data(), first * c_Channels * sizeof(float));
    std::memcpy(&m_Samples[0], stereo.data() + first * c_Channels,
                (frames - first) * c_Channels * sizeof(float));
    m_Written.store(written + frames, std::memory_order_release);
    return frames;
}

std::size_t AudioRing::Read(float* out, std::size_t frames) {
    const std::uint64_t read = m_Read.load(std::memory_order_relaxed);
    const std::uint64_t written = m_Written.load(std::memory_order_acquire);
    const std::size_t held = std::min(frames, static_cast<std::size_t>(written - read));
    if (frames == 0) return 0;
    const std::size_t start = static_cast<std::size_t>(read) & m_Mask;
    const std::size_t first = std::min(held, CapacityFrames() - start);
    std::memcpy(out, &m_Samples[start * c_Channels], first * c_Channels * sizeof(float));
    std::memcpy(out + first * c_Channels, &m_Samples[0], (held - first) * c_Channels * sizeof(float));
    std::memset(out + held * c_Channels, 0, (frames - held) * c_Channels * sizeof(float));
    // From here on the producer may reuse these slots, so the count moves only after the samples
    // are copied out.
    m_Read.store(read + held, std::memory_order_release);
    if (held < frames) m_Missing.fetch_add(frames - held, std::memory_order_relaxed);
    return held;
}

std::size_t AudioRing::Skip(std::size_t frames) {
    const std::uint64_t read = m_Read.load(std::memory_order_relaxed);
    const std::uint64_t written = m_Written.load(std::memory_order_acquire);
    const std::size_t dropped = std::min(frames, static_cast<std::size_t>(written - read));
    m_Read.store(read + dropped, std::memory_order_release);
    return dropped;
}

}  // namespace platform
