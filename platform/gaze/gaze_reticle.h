// The aiming mark at the gaze point.
//
// The gaze raycaster places the mark's object where the ray hits, or at a
// default distance along the ray when it hits nothing, and turns it to face
// the ray's origin. The mark has a picture whose colour others may set.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/image.h"

namespace platform {

class GazeReticle : public Component {
public:
    GazeReticle() { SetReceivesUpdate(false); }

    // Scene wiring: the mark's object and its picture.
    void SetMark(SceneObject* mark) { m_Mark = mark; }
    void SetImage(Image* image) { m_Image = image; }
    void SetDefaultDistance(float distance) { m_DefaultDistance = distance; }

    void Show();
    void Hide();
    bool IsShown() const { return m_Shown; }

    // The mark's scene object; effects appear where it is.
    SceneObject* ReticleTransform() const { return m_Mark; }
    Image* GetImage() const { return m_Image; }

    // Raycaster side: along the origin's forward, or along `direction` from `from`.
    void SetPosition(const Transform& rayOrigin);
    void SetPosition(const Transform& rayOrigin, const Vector3& hitPoint);
    void SetPositionAlong(const Vector3& from, const Vector3& direction);
    void SetPositionAt(const Vector3& direction, const Vector3& hitPoint);

private:
    SceneObject* m_Mark = nullptr;
    Image* m_Image = nullptr;
    float m_DefaultDistance = 5.0f;
    bool m_Shown = true;
};

}  // namespace platform
