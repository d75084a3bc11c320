#include "platform/video/video_timeline.h"

#include <cmath>
#include <numeric>

namespace platform {
namespace {

// A sum of frame times lands on a picture's time within this many pictures,
// whatever the rounding of the frame times on the way.
constexpr double c_Tolerance = 1e-6;

}  // namespace

VideoTimeline::Rate VideoTimeline::RateFor(double frameSeconds) {
    double perSecond = 1.0 / frameSeconds;
    if (perSecond > c_MaxRate) perSecond /= std::ceil(perSecond / c_MaxRate - c_Tolerance);
    const double whole = std::round(perSecond);
    if (std::abs(perSecond - whole) <= c_Tolerance * perSecond) return {static_cast<int>(whole), 1};
    // Otherwise to a thousandth of a picture a second, in lowest terms.
    const int num = static_cast<int>(std::round(perSecond * 1000.0));
    const int divisor = std::gcd(num, 1000);
    return {num / divisor, 1000 / divisor};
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
