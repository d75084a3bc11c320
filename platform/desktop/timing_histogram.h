// Durations counted into logarithmic bins, for the front end's measurements
// (frame times, the latency of sounds, the cost of recording a frame).
//
// Bins are 1/32 of an octave wide (about 2 %) from 10 ns to over 100 s, so
// percentiles come out within that; the mean and the maximum are exact.
// Adding allocates nothing, so it may be done every frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

class TimingHistogram {
public:
    void Add(double seconds);
    void Clear() { *this = TimingHistogram(); }

    std::uint64_t Count() const { return m_Count; }
    double Mean() const { return m_Count ? m_Sum / static_cast<double>(m_Count) : 0.0; }
    double Max() const { return m_Max; }
    double Min() const { return m_Count ? m_Min : 0.0; }
    // The duration below which the fraction `p` (0 to 1) of the samples lie;
    // 0 when there are none.
    double Percentile(double p) const;

    // {"count":N,"mean":..,"median":..,"p99":..,"max":..}, in `unit` seconds
    // (1e-3 for milliseconds).
    std::string Json(double unit) const;

private:
    static constexpr double c_Smallest = 1e-8;
    static constexpr int c_BinsPerOctave = 32;
    static constexpr int c_Bins = 34 * c_BinsPerOctave;

    std::array<std::uint32_t, c_Bins> m_Bins{};
    std::uint64_t m_Count = 0;
    double m_Sum = 0.0;
    double m_Max = 0.0;
    double m_Min = 0.0;
};

}  // namespace platform
