// The video's clock: game frames of any length in, pictures at a constant
// rate out.
//
// The rate is one picture per the run's first frame time (the --dt of a
// headless run, a recording's first `dt` line, the refresh period of a
// window or a headset), as the simplest fraction of whole numbers that is
// that rate (1/60 s gives 60/1, 1/72 s 72/1, 0.0137 s 10000/137), and at
// most c_MaxRate a second: a shorter frame time keeps one frame in n.
//
// A game frame stands, from its start, for the pictures whose times fall
// within it: one when it lasts one picture's time, none when it is shorter
// (its picture is dropped), several when it is longer (its picture is
// repeated). The frame's sound covers the same span of time, so pictures and
// sound stay together however the frame times change.
#pragma once

#include <cstdint>

namespace platform {

class VideoTimeline {
public:
    static constexpr int c_MaxRate = 240;
    // The rate's denominator at most (a time base the containers take).
    static constexpr long c_MaxDenominator = 100000;

    // Pictures per second: num / den.
    struct Rate {
        int num = 60;
        int den = 1;
        double PerSecond() const { return static_cast<double>(num) / den; }
        bool operator==(const Rate&) const = default;
    };

    // The rate for a run whose first frame lasts `frameSeconds` (> 0).
    static Rate RateFor(double frameSeconds);

    explicit VideoTimeline(Rate rate) : m_Rate(rate) {}

    Rate GetRate() const { return m_Rate; }

    // A frame of `seconds` begins: the pictures it stands for, the first of
    // them numbered `*first` (when given).
    int Advance(double seconds, std::int64_t* first = nullptr);

    // Pictures and seconds of game time so far.
    std::int64_t Pictures() const { return m_Pictures; }
    double Seconds() const { return m_Seconds; }

private:
    Rate m_Rate;
    // A compensated sum: hours of frame times keep their last bits, so a
    // picture is never doubled or lost by rounding.
    double m_Seconds = 0.0;
    double m_SecondsCarry = 0.0;
    std::int64_t m_Pictures = 0;
};

}  // namespace platform
