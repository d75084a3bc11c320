// The sound device's side of the ring never clicks: a sine driven through a
// ring that runs dry (the game hitches) or piles up (the device stalls, or
// plays slower than the game makes sound) comes out with no step from one
// sample to the next larger than the sine's own, and the gaps and cuts that
// keep the latency bounded do happen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/audio_ring.h"
#include "platform/audio/audio_ring_player.h"

using namespace platform;

namespace {

constexpr int c_Rate = 48000;
constexpr std::size_t c_Block = 480;      // the device's 10 ms
constexpr std::size_t c_GameFrame = 800;  // the game's 1/60 s

struct Played {
    std::vector<float> left;  // what the device played, left channel
    std::uint64_t silent = 0;
    std::uint64_t dropped = 0;
    std::size_t heldAtEnd = 0;
};

// Plays `seconds` of a sine of `hz` through a ring: the game writes a frame's
// sound every 1/60 s, except during [stallFrom, stallTo) of the producer's
// clock when it writes nothing and then catches up in one go (a hitch); the
// device takes a block every `devicePeriod` seconds, except during
// [deviceStallFrom, deviceStallTo) when it takes nothing.
Played Drive(double hz, double seconds, double stallFrom, double stallTo, double devicePeriod,
             double deviceStallFrom = -1, double deviceStallTo = -1) {
    AudioRing ring(16384);
    AudioRingPlayer player(ring, c_Block);
    player.SetBounds(c_GameFrame + c_Block, c_GameFrame + 2 * c_Block);
    std::uint64_t produced = 0;
    const auto sine = [hz](std::uint64_t n) {
        return 0.5f *
               static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(n) / c_Rate));
    };
    Played run;
    std::vector<float> chunk;
    std::vector<float> block(2 * c_Block);
    double nextWrite = 0, nextRead = 0.005;
    while (nextWrite < seconds || nextRead < seconds) {
        if (nextWrite <= nextRead) {
            if (nextWrite < stallFrom || nextWrite >= stallTo) {
                // Whatever the game owes by now (all of a hitch at once).
                const auto due = static_cast<std::uint64_t>((nextWrite + 1.0 / 60.0) * c_Rate);
                chunk.clear();
                for (; produced < due; ++produced) {
                    chunk.push_back(sine(produced));
                    chunk.push_back(-sine(produced));
                }
                ring.Write(chunk);
            }
            nextWrite += 1.0 / 60.0;
        } else {
            if (nextRead < deviceStallFrom || nextRead >= deviceStallTo) {
                player.Fill(block.data(), c_Block);
                for (std::size_t i = 0; i < c_Block; ++i) {
                    run.left.push_back(block[2 * i]);
                    EXPECT_EQ(block[2 * i + 1], -block[2 * i]) << "the channels came apart";
                }
            }
            nextRead += devicePeriod;
        }
    }
    run.silent = player.FramesSilent();
    run.dropped = player.FramesDropped();
    run.heldAtEnd = ring.AvailableFrames();
    return run;
}

float LargestStep(const std::vector<float>& samples, std::size_t from) {
    float largest = 0;
    for (std::size_t i = from + 1; i < samples.size(); ++i)
        largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
    return largest;
}

// The largest step a sampled sine of amplitude 0.5 takes.
float SineStep(double hz) {
    return static_cast<float>(2 * 0.5 * std::sin(std::numbers::pi * hz / c_Rate));
}

TEST(AudioRingPlayerTest, AStarvedRingFadesOutAndBackInWithoutAStepBeyondTheSines) {
    for (const double hz : {150.0, 440.0, 2000.0}) {
        SCOPED_TRACE(testing::Message() << hz << " Hz");
        // The game hitches for 120 ms after a second, then once more for 37 ms.
        Played run = Drive(hz, 3.0, 1.0, 1.12, 0.01);
        Played second = Drive(hz, 3.0, 2.0, 2.037, 0.01);
        for (const Played* r : {&run, &second}) {
            EXPECT_GT(r->silent, 2 * c_Block) << "the ring never ran dry";
            EXPECT_LE(LargestStep(r->left, 0), SineStep(hz));
            // It played again after the gap.
            EXPECT_GT(std::abs(r->left[r->left.size() - 100]) + std::abs(r->left[r->left.size() - 300]),
                      0.1f);
        }
    }
}

TEST(AudioRingPlayerTest, AnOverfilledRingDropsWholeBlocksWithACrossFade) {
    for (const double hz : {150.0, 440.0, 2000.0}) {
        SCOPED_TRACE(testing::Message() << hz << " Hz");
        // A device stalled for 80 ms, and one that plays 5 % slow for the whole run.
        const Played stalled = Drive(hz, 3.0, -1, -1, 0.01, 1.0, 1.08);
        const Played slow = Drive(hz, 3.0, -1, -1, 0.0105);
        for (const Played* r : {&stalled, &slow}) {
            EXPECT_GT(r->dropped, 0u) << "nothing was dropped";
            EXPECT_EQ(r->dropped % c_Block, 0u) << "not whole blocks";
            EXPECT_LE(r->heldAtEnd, c_GameFrame + 2 * c_Block + c_Block) << "the latency grew";
            EXPECT_LE(LargestStep(r->left, 0), SineStep(hz));
        }
        EXPECT_LE(stalled.silent, 2 * c_Block + c_Block)
            << "a stall should cut, not gap (only the start is silent)";
    }
}

TEST(AudioRingPlayerTest, OneHitchGivesOneGapNotOnePerFrame) {
    // After the hitch the player waits for a frame's sound and a block before
    // it fades in, so the steady 60 Hz producer does not run it dry again.
    const Played run = Drive(440.0, 3.0, 1.0, 1.12, 0.01);
    std::size_t gaps = 0;
    bool silent = false;
    for (std::size_t i = c_Rate / 2; i < run.left.size(); ++i) {
        const bool quiet = run.left[i] == 0.0f && run.left[i - 1] == 0.0f;
        if (quiet && !silent) ++gaps;
        silent = quiet;
    }
    EXPECT_EQ(gaps, 1u);
}

}  // namespace

namespace {

TEST(AudioRingPlayerTest, EachBlockSaysWhichFramesOfTheStreamItPlayed) {
    // Frame n of the stream carries n, so every output frame tells where it
    // came from; what Fill reports (its first frame, a cut and the frames it
    // skipped) must say the same, through cuts made while playing and cuts
    // made coming out of silence. Faded frames carry a share of their index.
    AudioRing ring(16384);
    AudioRingPlayer player(ring, c_Block);
    player.SetBounds(c_GameFrame + c_Block, c_GameFrame + 2 * c_Block);
    std::uint64_t produced = 1;
    std::vector<float> chunk, block(2 * c_Block);
    const auto write = [&](std::size_t frames) {
        chunk.clear();
        for (std::size_t i = 0; i < frames; ++i, ++produced) {
            chunk.push_back(static_cast<float>(produced));
            chunk.push_back(static_cast<float>(produced));
        }
        ring.Write(chunk);
    };
    // Writes and reads: a steady start, a pile-up while playing, a dry spell,
    // a pile-up during the refill, steady again.
    const std::pair<std::size_t, int> script[] = {{1600, 3}, {5000, 2}, {0, 8}, {6000, 1}, {960, 6}};
    int cuts = 0;
    std::uint64_t next = 0;  // the first frame no block has played or skipped
    for (const auto& [written, reads] : script) {
        write(written);
        for (int r = 0; r < reads; ++r) {
            const AudioRingPlayer::Played played = player.Fill(block.data(), c_Block);
            cuts += played.skipped > 0;
            // Nothing leaves the stream unaccounted for (a latency probe in
            // it would never be answered).
            ASSERT_EQ(played.first, next);
            next = played.first + played.skipped + played.real;
            for (std::size_t i = 0; i < c_Block; ++i) {
                const float v = block[2 * i];
                if (i >= played.real) {
                    ASSERT_EQ(v, 0.0f) << "silence after the real frames";
                    continue;
                }
                const std::uint64_t index = played.first + (i >= played.cutAt ? played.skipped : 0) + i + 1;
                ASSERT_LE(v, static_cast<float>(index) + 0.01f) << "frame " << i;
                ASSERT_GE(v, 0.0f);
                if (v > 0.0f && v < static_cast<float>(index) - 0.01f) continue;  // a faded frame
                ASSERT_NEAR(v, static_cast<float>(index), 0.01f) << "frame " << i << " of a block";
            }
        }
    }
    EXPECT_GE(cuts, 2) << "both kinds of cut should have happened";
}

}  // namespace
