/*
 * Turns frame reports into a render scale: each report updates the running means, then moves the
 * scale by at most one step, unless an earlier step is still settling.
 */
#include "platform/render/resolution_guard.h"

#include <algorithm>

namespace platform {

void ResolutionGuard::Report(double workSeconds, double periodSeconds, double intervalSeconds) {
    // Written as negations so that NaN is rejected too.
    if (!(periodSeconds > 0) || !(workSeconds >= 0)) return;
    const auto ratio = static_cast<float>(workSeconds / periodSeconds);
    const auto pace = intervalSeconds > 0 ? static_cast<float>(intervalSeconds / periodSeconds) : 0.0f;
    m_Load = m_HasLoad ? m_Load + (ratio - m_Load) * 0.1f : ratio;
    m_Pace = m_HasLoad && m_Pace > 0 && pace > 0 ? m_Pace + (pace - m_Pace) * 0.1f : pace;
    m_HasLoad = true;
    if (m_Wait > 0) {
        --m_Wait;
        return;
    }
    const bool late = m_Pace <= 0 || m_Pace >= c_Late;
    if (m_Load > c_High && late && m_Scale > c_MinScale) {
        // From 1 the steps go 0.85, 0.7225, 0.614, 0.522, then stop at 0.5.
        m_Scale = std::max(c_MinScale, m_Scale * c_Down);
        m_Wait = c_SettleFrames;
        m_Calm = 0;
        return;
    }
    if (m_Load < c_Low && m_Scale < c_MaxScale) {
        if (++m_Calm >= c_RiseFrames) {
            m_Scale = std::min(c_MaxScale, m_Scale + c_Up);
            m_Wait = c_SettleFrames;
            m_Calm = 0;
        }
        return;
    }
    // Calm reports must come in a row; this starts the count again.
    m_Calm = 0;
}

void ResolutionGuard::Reset() {
    *this = ResolutionGuard();
}

}  // namespace platform
