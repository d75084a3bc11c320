// The rectangle of a user-interface element: its local position (the
// object's own transform, in the panel's units) and its size relative to its
// anchors.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/scene_object.h"

namespace platform {

class RectTransform : public Component {
public:
    RectTransform() { SetReceivesUpdate(false); }

    Vector3 LocalPosition() const { return GetTransform().LocalPosition(); }
    void SetLocalPosition(const Vector3& p) { GetTransform().SetLocalPosition(p); }
    const Vector2& SizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(const Vector2& size) { m_SizeDelta = size; }

private:
    Vector2 m_SizeDelta{100, 30};
};

}  // namespace platform
