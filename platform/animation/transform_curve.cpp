/*
 * Builds a curve key by key and samples it at a given time. AddKey does the costly part of the
 * spherical interpolation once for each pair of neighbouring keys; Sample then finds the pair
 * around a time, mixes the positions and leaves the rotation to Turn. Segment i joins keys i and i
 * + 1, so both lists have to grow together.
 */
#include "platform/animation/transform_curve.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/data/data_error.h"

namespace platform {

TransformCurve& TransformCurve::AddKey(float normalizedTime, const Vector3& position,
                                       const Vector3& eulerAngles, std::string_view owner) {
    // Written as "not inside" rather than "outside" so that NaN, which fails both comparisons, is
    // refused too.
    if (!(normalizedTime >= 0.0f && normalizedTime <= 1.0f))
        throw DataError(
            fmt::format("{}: curve key {} has time {}, outside 0..1", owner, m_Keys.size(), normalizedTime));
    // Equal times are refused as well, which keeps the division by b.time - a.time in Sample away
    // from zero.
    if (!m_Keys.empty() && normalizedTime <= m_Keys.back().time)
        throw DataError(fmt::format("{}: curve key {} at time {} does not come after the key before it ({})",
                                    owner, m_Keys.size(), normalizedTime, m_Keys.back().time));
    m_Keys.push_back({normalizedTime, position, eulerAngles, math::FromEuler(eulerAngles)});
    if (m_Keys.size() > 1) {
        // What math::Slerp works out from the two ends on every call.
        const Quaternion& from = m_Keys[m_Keys.size() - 2].rotation;
        Segment segment;
        // q and -q are the same rotation, and a negative dot product means the way between the
        // keys is the long one. Turns of 0 and 270 degrees about one axis give cos 135° = -0.71;
        // negated, the way is 90 degrees backwards.
        segment.to = glm::dot(from, m_Keys.back().rotation) < 0 ? -m_Keys.back().rotation : m_Keys.back().rotation;
        const float cosTheta = glm::dot(from, segment.to);
        // Nearly equal rotations have a sine close to zero, which Turn would otherwise divide by.
        segment.straight = cosTheta > 1.0f - glm::epsilon<float>();
        if (!segment.straight) {
            segment.angle = std::acos(cosTheta);
            segment.sinAngle = std::sin(segment.angle);
        }
        m_Segments.push_back(segment);
    }
    return *this;
}

Quaternion TransformCurve::Turn(std::size_t segment, float u) const {
    // math::Slerp of the two keys, with the angle between them kept.
    const Quaternion& from = m_Keys[segment].rotation;
    const Segment& s = m_Segments[segment];
    u = math::Clamp01(u);
    if (s.straight) return glm::normalize(glm::slerp(from, s.to, u));
    return glm::normalize((std::sin((1.0f - u) * s.angle) * from + std::sin(u * s.angle) * s.to) / s.sinAngle);
}

void TransformCurve::Sample(float normalizedTime, Vector3& position, Quaternion& rotation,
                            std::size_t& cursor) const {
    if (m_Keys.empty()) {
        position = Vector3(0, 0, 0);
        rotation = math::Identity();
        return;
    }
    // The two end cases return without touching the cursor.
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
    // The segment [a, b) holding the time: the last one, or the next (time
    // runs forward), or else a search. The tests above leave one to find.
    std::size_t i = cursor < m_Segments.size() ? cursor : 0;
    // The cursor is only a hint: a stale one costs a search, not a wrong result.
    if (normalizedTime < m_Keys[i].time || normalizedTime >= m_Keys[i + 1].time) {
        if (i + 2 < m_Keys.size() && normalizedTime >= m_Keys[i + 1].time && normalizedTime < m_Keys[i + 2].time) {
            ++i;
        } else {
            // The first key later than the time ends the segment, so the one before it starts it.
            // With keys at 0, 0.5 and 1, time 0.5 finds key 2 and gives segment 1.
            const auto next = std::upper_bound(m_Keys.begin(), m_Keys.end(), normalizedTime,
                                               [](float t, const Key& k) { return t < k.time; });
            i = static_cast<std::size_t>(next - m_Keys.begin()) - 1;
        }
    }
    cursor = i;
    const Key& a = m_Keys[i];
    const Key& b = m_Keys[i + 1];
    const float u = (normalizedTime - a.time) / (b.time - a.time);
    position = math::Lerp(a.position, b.position, u);
    rotation = Turn(i, u);
}

}  // namespace platform
