// Spaces: a reference space (VIEW, LOCAL, STAGE) or the pose of a pose action,
// each with the application's offset inside it.
//
// The stage space is the tracking world itself (floor centre, +y up); the
// local space's origin is at the wearer's eye height above it; the view space
// follows the head.
#pragma once

#include <openxr/openxr.h>

#include <memory>

#include "handle_table.h"
#include "pose_math.h"

namespace xr_runtime {

class Action;
class Session;

class Space : public Object {
public:
    static constexpr ObjectType kType = ObjectType::Space;
    Space() : Object(kType) {}

    Session* session = nullptr;
    // XR_REFERENCE_SPACE_TYPE_MAX_ENUM for an action space.
    XrReferenceSpaceType referenceType = XR_REFERENCE_SPACE_TYPE_MAX_ENUM;
    std::shared_ptr<Action> action;
    XrPath subactionPath = XR_NULL_PATH;
    Pose offset;
};

}  // namespace xr_runtime
