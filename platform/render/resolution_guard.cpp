#include "platform/render/resolution_guard.h"

#include <algorithm>

namespace platform {

void ResolutionGuard::Report(double workSeconds, double periodSeconds) {
    if (!(periodSeconds > 0) || !(workSeconds >= 0)) return;
    const auto ratio = static_cast<float>(workSeconds / periodSeconds);
    m_Load = m_HasLoad ? m_Load + (ratio - m_Load) * 0.1f : ratio;
    m_HasLoad = true;
    if (m_Wait > 0) {
        --m_Wait;
        return;
    }
    if (m_Load > c_High && m_Scale > c_MinScale) {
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
    m_Calm = 0;
}

void ResolutionGuard::Reset() {
    *this = ResolutionGuard();
}

}  // namespace platform
