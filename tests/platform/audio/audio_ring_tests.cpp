// The ring between the main thread and the sound device: frames come out in
// the order they went in, none lost and none twice, whether the producer runs
// ahead (the ring fills and refuses the rest) or falls behind (the consumer
// gets silence, and only then).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "platform/audio/audio_ring.h"

using namespace platform;

namespace {

// Frame n carries (n, -n), so a frame out of place or a channel swapped shows.
std::vector<float> Frames(std::uint32_t first, std::size_t count) {
    std::vector<float> out;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(static_cast<float>(first + i));
        out.push_back(-static_cast<float>(first + i));
    }
    return out;
}

// Checks what one Read gave: `got` real frames continuing from `next`, then
// silence; advances `next`.
void ExpectStream(const std::vector<float>& out, std::size_t got, std::uint32_t& next) {
    for (std::size_t i = 0; i < out.size() / 2; ++i) {
        if (i < got) {
            ASSERT_EQ(out[2 * i], static_cast<float>(next)) << "frame " << i;
            ASSERT_EQ(out[2 * i + 1], -static_cast<float>(next)) << "frame " << i;
            ++next;
        } else {
            ASSERT_EQ(out[2 * i], 0.0f) << "silence expected at frame " << i;
            ASSERT_EQ(out[2 * i + 1], 0.0f) << "silence expected at frame " << i;
        }
    }
}

TEST(AudioRingTest, ProducerAheadAndBehindInOneSequence) {
    // Capacity 8. Each step writes `write` frames (taking what fits) and then
    // reads `read`; the ring's content is checked against a running count.
    struct Step {
        std::size_t write, read;
        std::size_t taken, real;  // what Write and Read must answer
    };
    const Step steps[] = {
        {0, 4, 0, 0},   // empty: all silence
        {3, 2, 3, 2},   // part read
        {6, 0, 6, 0},   // wraps: holds 7
        {5, 0, 1, 0},   // full: one more fits, the rest is refused
        {0, 3, 0, 3},   // drains across the wrap
        {0, 10, 0, 5},  // behind: 5 real frames, then 5 of silence
        {8, 8, 8, 8},   // exactly full, exactly empty
        {1, 1, 1, 1},
    };
    AudioRing ring(8);
    ASSERT_EQ(ring.CapacityFrames(), 8u);
    std::uint32_t nextIn = 1, nextOut = 1;
    std::uint64_t missing = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "write " << s.write << ", read " << s.read);
        const std::size_t taken = ring.Write(Frames(nextIn, s.write));
        EXPECT_EQ(taken, s.taken);
        nextIn += static_cast<std::uint32_t>(taken);
        std::vector<float> out(2 * s.read, 99.0f);
        const std::size_t real = ring.Read(out.data(), s.read);
        EXPECT_EQ(real, s.real);
        ExpectStream(out, real, nextOut);
        missing += s.read - real;
        EXPECT_EQ(ring.AvailableFrames(), nextIn - nextOut);
    }
    EXPECT_EQ(ring.FramesWritten(), nextIn - 1);
    EXPECT_EQ(ring.FramesRead(), nextOut - 1);
    EXPECT_EQ(ring.FramesMissing(), missing);
}

TEST(AudioRingTest, SkipDropsTheOldestFramesOnly) {
    AudioRing ring(16);
    ASSERT_EQ(ring.Write(Frames(1, 10)), 10u);
    EXPECT_EQ(ring.Skip(4), 4u);
    std::vector<float> out(2 * 3);
    ASSERT_EQ(ring.Read(out.data(), 3), 3u);
    std::uint32_t next = 5;
    ExpectStream(out, 3, next);
    EXPECT_EQ(ring.Skip(100), 3u);  // no further than what was written
    EXPECT_EQ(ring.AvailableFrames(), 0u);
    EXPECT_EQ(ring.FramesMissing(), 0u);
}

TEST(AudioRingTest, CapacityRoundsUpToAPowerOfTwo) {
    EXPECT_EQ(AudioRing(5).CapacityFrames(), 8u);
    EXPECT_EQ(AudioRing(4096).CapacityFrames(), 4096u);
    EXPECT_EQ(AudioRing(0).CapacityFrames(), 2u);
}

// Two real threads, each sometimes faster and sometimes slower than the
// other: the frames that come out are exactly 1..N in order, silence only
// ever follows the real frames of a read, and both the full ring and the
// empty one were met.
TEST(AudioRingTest, ThreadsThatRaceKeepEveryFrameInOrder) {
    constexpr std::uint32_t c_Total = 200000;
    AudioRing ring(512);
    std::uint64_t refusedWrites = 0;
    std::thread producer([&] {
        std::mt19937 random(1);
        std::uint32_t next = 1;
        while (next <= c_Total) {
            const std::size_t burst = std::min<std::size_t>(
                std::uniform_int_distribution<std::size_t>(1, 700)(random), c_Total - next + 1);
            const std::vector<float> block = Frames(next, burst);
            std::size_t offset = 0;
            while (offset < burst) {
                offset += ring.Write(std::span<const float>(block).subspan(2 * offset));
                if (offset < burst) {  // full: ahead of the consumer
                    ++refusedWrites;
                    std::this_thread::yield();
                }
            }
            next += static_cast<std::uint32_t>(burst);
            if (random() % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
        }
    });

    std::mt19937 random(2);
    std::uint32_t next = 1;
    std::uint64_t shortReads = 0;
    std::vector<float> out;
    while (next <= c_Total) {
        const std::size_t want = std::uniform_int_distribution<std::size_t>(1, 600)(random);
        out.assign(2 * want, 99.0f);
        const std::size_t got = ring.Read(out.data(), want);
        ExpectStream(out, got, next);
        if (HasFatalFailure()) break;
        if (got < want) ++shortReads;
        if (random() % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
    }
    producer.join();
    EXPECT_EQ(next, c_Total + 1);
    EXPECT_EQ(ring.FramesRead(), c_Total);
    EXPECT_GT(shortReads, 0u) << "the consumer never caught up with the producer";
    EXPECT_GT(refusedWrites, 0u) << "the producer never filled the ring";
}

}  // namespace
