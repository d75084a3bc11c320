// A transform curve: local position and rotation offsets over normalised time.
//
// Keys are (normalised time 0..1, position offset, Euler offset in degrees);
// between keys the position is interpolated linearly and the rotation
// spherically, before the first key and after the last the end key holds. An
// empty curve samples to no offset. The offsets are meant to be applied on
// top of a rest pose (rest position + offset, rest rotation * offset), which
// is how clip animation and animator states use them.
//
// Sampling is meant for every frame: the spherical interpolation's angle
// between two keys is worked out once when the keys are added, and a caller
// that samples one curve frame after frame keeps a cursor, the segment it
// sampled last, so finding the keys around the time costs a comparison or
// two. The result is the same with or without a cursor.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace platform {

class TransformCurve {
public:
    struct Key {
        float time = 0;  // normalised, 0..1
        Vector3 position{0, 0, 0};
        Vector3 eulerAngles{0, 0, 0};
        Quaternion rotation{1, 0, 0, 0};  // from eulerAngles, filled by AddKey
    };

    // Keys must come in increasing time within 0..1; `owner` names the clip or
    // state in the error (a DataError) when they do not.
    TransformCurve& AddKey(float normalizedTime, const Vector3& position, const Vector3& eulerAngles,
                           std::string_view owner = {});

    bool Empty() const { return m_Keys.empty(); }
    const std::vector<Key>& Keys() const { return m_Keys; }

    void Sample(float normalizedTime, Vector3& position, Quaternion& rotation) const {
        std::size_t cursor = 0;
        Sample(normalizedTime, position, rotation, cursor);
    }
    // `cursor` is the caller's, 0 to begin with: the segment last sampled.
    void Sample(float normalizedTime, Vector3& position, Quaternion& rotation, std::size_t& cursor) const;

private:
    // The way from key i to key i + 1, as math::Slerp takes it.
    struct Segment {
        Quaternion to{1, 0, 0, 0};  // key i + 1's rotation on the short way round
        bool straight = false;      // so close that the way is a straight mix
        float angle = 0;
        float sinAngle = 0;
    };
    Quaternion Turn(std::size_t segment, float u) const;

    std::vector<Key> m_Keys;
    std::vector<Segment> m_Segments;  // one fewer than the keys
};

}  // namespace platform
