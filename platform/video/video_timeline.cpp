#include "platform/video/video_timeline.h"

#include <cmath>

namespace platform {
namespace {

// A sum of frame times lands on a picture's time within this many pictures,
// whatever the rounding of the frame times on the way.
constexpr double c_Tolerance = 1e-6;

}  // namespace

VideoTimeline::Rate VideoTimeline::RateFor(double frameSeconds) {
    double perSecond = 1.0 / frameSeconds;
    if (perSecond > c_MaxRate) perSecond /= std::ceil(perSecond / c_MaxRate - c_Tolerance);
    // The simplest fraction that is the rate to within the tolerance (a
    // continued fraction's first close convergent): 1/0.0137 s is exactly
    // 10000/137, so that frames of that time land on pictures for ever,
    // where 72993/1000 would gain a picture every few minutes.
    long num0 = 1, den0 = 0, num1 = static_cast<long>(std::floor(perSecond)), den1 = 1;
    double rest = perSecond - std::floor(perSecond);
    while (std::abs(perSecond - static_cast<double>(num1) / den1) > 1e-9 * perSecond && rest > 1e-12) {
        const double inverse = 1.0 / rest;
        const auto term = static_cast<long>(std::floor(inverse));
        rest = inverse - std::floor(inverse);
        const long num2 = term * num1 + num0, den2 = term * den1 + den0;
        if (den2 > c_MaxDenominator) break;
        num0 = num1;
        den0 = den1;
        num1 = num2;
        den1 = den2;
    }
    return {static_cast<int>(num1), static_cast<int>(den1)};
}

int VideoTimeline::Advance(double seconds, std::int64_t* first) {
    // Pictures whose times lie in [start, end) of this frame: picture j is
    // due at j / rate.
    const double rate = m_Rate.PerSecond();
    const double term = seconds - m_SecondsCarry;
    const double sum = m_Seconds + term;
    m_SecondsCarry = (sum - m_Seconds) - term;
    m_Seconds = sum;
    const auto end = static_cast<std::int64_t>(std::ceil(m_Seconds * rate - c_Tolerance));
    if (first) *first = m_Pictures;
    const int count = end > m_Pictures ? static_cast<int>(end - m_Pictures) : 0;
    m_Pictures += count;
    return count;
}

}  // namespace platform
