// Poses between OpenXR and the engine.
//
// OpenXR's spaces are right-handed with -z forward; the engine's are
// left-handed with +z forward; both have +x right and +y up. The two differ
// by the mirror z -> -z: a point converts by negating z, a rotation by
// negating the x and y parts of its quaternion (the mirror taken on both
// sides of it). The conversion is its own inverse.
#pragma once

#include <openxr/openxr.h>

#include "platform/render/view.h"

namespace platform {

Vector3 FromXr(const XrVector3f& v);
Quaternion FromXr(const XrQuaternionf& q);
ViewPose FromXr(const XrPosef& pose);
XrPosef ToXr(const ViewPose& pose);
ViewFov FromXr(const XrFovf& fov);

// `child` given in the space of `parent`, in the space `parent` is in.
ViewPose Compose(const ViewPose& parent, const ViewPose& child);
ViewPose Inverse(const ViewPose& pose);
// The pose kept upright: its position and the turn about +y of its
// rotation (for recentring, where the floor must stay level).
ViewPose Upright(const ViewPose& pose);

}  // namespace platform
