// A transform curve: local position and rotation offsets over normalised time.
//
// Keys are (normalised time 0..1, position offset, Euler offset in degrees);
// between keys the position is interpolated linearly and the rotation
// spherically, before the first key and after the last the end key holds. An
// empty curve samples to no offset. The offsets are meant to be applied on
// top of a rest pose (rest position + offset, rest rotation * offset), which
// is how clip animation and animator states use them.
#pragma once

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

    void Sample(float normalizedTime, Vector3& position, Quaternion& rotation) const;

private:
    std::vector<Key> m_Keys;
};

}  // namespace platform
