#include "platform/animation/transform_curve.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/data/data_error.h"

namespace platform {

TransformCurve& TransformCurve::AddKey(float normalizedTime, const Vector3& position,
                                       const Vector3& eulerAngles, std::string_view owner) {
    if (!(normalizedTime >= 0.0f && normalizedTime <= 1.0f))
        throw DataError(
            fmt::format("{}: curve key {} has time {}, outside 0..1", owner, m_Keys.size(), normalizedTime));
    if (!m_Keys.empty() && normalizedTime <= m_Keys.back().time)
        throw DataError(fmt::format("{}: curve key {} at time {} does not come after the key before it ({})",
                                    owner, m_Keys.size(), normalizedTime, m_Keys.back().time));
    m_Keys.push_back({normalizedTime, position, eulerAngles, math::FromEuler(eulerAngles)});
    return *this;
}

void TransformCurve::Sample(float normalizedTime, Vector3& position, Quaternion& rotation) const {
    if (m_Keys.empty()) {
        position = Vector3(0, 0, 0);
        rotation = math::Identity();
        return;
    }
    if (normalizedTime <= m_Keys.front().time) {
        position = m_Keys.front().position;
        rotation = m_Keys.front().rotation;
        return;
    }
    if (normalizedTime >= m_Keys.back().time) {
        position = m_Keys.back().position;
        rotation = m_Keys.back().rotation;
        return;
    }
    // First key after the time; the one before it exists because of the tests above.
    const auto next = std::upper_bound(m_Keys.begin(), m_Keys.end(), normalizedTime,
                                       [](float t, const Key& k) { return t < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    const float u = (normalizedTime - a.time) / (b.time - a.time);
    position = math::Lerp(a.position, b.position, u);
    rotation = math::Slerp(a.rotation, b.rotation, u);
}

}  // namespace platform
