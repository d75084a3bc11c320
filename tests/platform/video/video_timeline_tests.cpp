// The video's clock: the rate chosen from the first frame time, and the
// pictures each frame stands for as frame times change.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/video/video_timeline.h"

using platform::VideoTimeline;

TEST(VideoTimelineTest, RateFollowsTheFirstFrameTimeUpToTheCeiling) {
    struct Case {
        double seconds;
        VideoTimeline::Rate rate;
    };
    const Case cases[] = {
        {1.0 / 60.0, {60, 1}},  {1.0 / 72.0, {72, 1}},      {1.0 / 90.0, {90, 1}}, {0.1, {10, 1}},
        {0.05, {20, 1}},        {0.0137, {10000, 137}},     // not a whole rate: the exact fraction
        {1.0 / 240.0, {240, 1}}, {1.0 / 480.0, {240, 1}},   // faster: every n-th frame
        {0.001, {200, 1}},      {0.0001, {5000, 21}},       {1.0 / 59.94, {2997, 50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoTimeline::RateFor(c.seconds), c.rate) << c.seconds;
}

TEST(VideoTimelineTest, EachFrameStandsForThePicturesDueWithinIt) {
    struct Case {
        const char* what;
        VideoTimeline::Rate rate;
        std::vector<double> frames;
        std::vector<int> pictures;
    };
    const Case cases[] = {
        {"the rate's own frame time", {60, 1}, {1 / 60.0, 1 / 60.0, 1 / 60.0, 1 / 60.0}, {1, 1, 1, 1}},
        {"a stall repeats", {60, 1}, {1 / 60.0, 0.1, 1 / 60.0}, {1, 6, 1}},
        {"short frames drop", {60, 1}, {1 / 120.0, 1 / 120.0, 1 / 120.0, 1 / 120.0}, {1, 0, 1, 0}},
        {"uneven times keep the sum", {60, 1}, {0.0161, 0.0173, 0.1, 0.0001, 1 / 30.0}, {1, 2, 6, 0, 2}},
        {"every fifth of 1 ms frames at 200 a second", {200, 1}, {0.001, 0.001, 0.001, 0.001, 0.001, 0.001},
         {1, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        VideoTimeline timeline(c.rate);
        std::vector<int> got;
        std::int64_t expectedFirst = 0;
        for (const double seconds : c.frames) {
            std::int64_t first = -1;
            got.push_back(timeline.Advance(seconds, &first));
            EXPECT_EQ(first, expectedFirst) << c.what;
            expectedFirst += got.back();
        }
        EXPECT_EQ(got, c.pictures) << c.what;
    }
}

TEST(VideoTimelineTest, AnHourOfFramesStaysOnePicturePerFrame) {
    // Summed frame times drift in their last bits, and a rate that is not a
    // whole number must be the frame time's own; the count must not move.
    for (const double seconds : {1.0 / 60.0, 0.0137, 1.0 / 72.0}) {
        VideoTimeline timeline(VideoTimeline::RateFor(seconds));
        const int frames = static_cast<int>(3600 / seconds);
        for (int i = 0; i < frames; ++i)
            ASSERT_EQ(timeline.Advance(seconds), 1) << "frame " << i << " of " << seconds << " s";
        EXPECT_EQ(timeline.Pictures(), frames);
    }
}
