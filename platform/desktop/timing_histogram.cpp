/*
 * Sorts each duration into a bin by its logarithm; percentiles are read back by walking the bins
 * from the shortest up. The count, sum and extremes are kept beside the bins, so the mean and
 * maximum in Json do not depend on bin width.
 */
#include "platform/desktop/timing_histogram.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace platform {

void TimingHistogram::Add(double seconds) {
    // The negated test also rejects NaN, which fails every comparison.
    if (!(seconds >= 0.0)) return;
    const double octaves = std::log2(std::max(seconds, c_Smallest) / c_Smallest);
    // 20 ns is one octave above 10 ns and lands in bin 32; longer durations than the bins cover
    // count in the last.
    const int bin = std::min(static_cast<int>(octaves * c_BinsPerOctave), c_Bins - 1);
    ++m_Bins[static_cast<std::size_t>(bin)];
    m_Min = m_Count == 0 ? seconds : std::min(m_Min, seconds);
    ++m_Count;
    m_Sum += seconds;
    m_Max = std::max(m_Max, seconds);
}

double TimingHistogram::Percentile(double p) const {
    if (m_Count == 0) return 0.0;
    const auto rank =
        static_cast<std::uint64_t>(std::ceil(std::clamp(p, 0.0, 1.0) * static_cast<double>(m_Count)));
    std::uint64_t seen = 0;
    for (int bin = 0; bin < c_Bins; ++bin) {
        seen += m_Bins[static_cast<std::size_t>(bin)];
        // With p = 0 the rank is 0, which an empty first bin would already satisfy, so it is
        // raised to 1.
        if (seen >= std::max<std::uint64_t>(rank, 1)) {
            // The middle of the bin, kept within what was seen.
            const double mid = c_Smallest * std::exp2((bin + 0.5) / c_BinsPerOctave);
            return std::clamp(mid, m_Min, m_Max);
        }
    }
    return m_Max;
}

std::string TimingHistogram::Json(double unit) const {
    return fmt::format(R"({{"count":{},"mean":{:.4g},"median":{:.4g},"p99":{:.4g},"max":{:.4g}}})", m_Count,
                       Mean() / unit, Percentile(0.5) / unit, Percentile(0.99) / unit, Max() / unit);
}

}  // namespace platform
