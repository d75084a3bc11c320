// Space entry points: reference and action spaces and locating them.
#include "action.h"
#include "api.h"
#include "api_checks.h"
#include "instance.h"
#include "object_lifetime.h"
#include "session.h"
#include "space.h"
#include "two_call.h"

namespace xr_runtime {
namespace {

// xrEnumerateReferenceSpaces reports these in this order. Its count of 3 and the test in IsOffered
// are written separately, so a new type must be added in all three places.
constexpr XrReferenceSpaceType kReferenceSpaces[] = {
    XR_REFERENCE_SPACE_TYPE_VIEW, XR_REFERENCE_SPACE_TYPE_LOCAL, XR_REFERENCE_SPACE_TYPE_STAGE};

bool IsOffered(XrReferenceSpaceType type) {
    return type == XR_REFERENCE_SPACE_TYPE_VIEW || type == XR_REFERENCE_SPACE_TYPE_LOCAL ||
           type == XR_REFERENCE_SPACE_TYPE_STAGE;
}

// Shared last step of both create calls: the handle table takes over the pointer, and the session
// notes the handle in its list of spaces. The back pointer is set first because space is empty
// after the move.
XrSpace Register(Session& session, std::shared_ptr<Space> space) {
    space->session = &session;
    const uint64_t handle = HandleTable::Get().Add(std::move(space));
    session.spaces.push_back(handle);
    return ToHandle<XrSpace>(handle);
}

}  // namespace

XrResult api::xrEnumerateReferenceSpaces(XrSession session, uint32_t capacity, uint32_t* countOutput,
                                         XrReferenceSpaceType* spaces) {
    if (HandleTable::Get().Find<Session>(session) == nullptr) return XR_ERROR_HANDLE_INVALID;
    // The count is a literal that must equal the array's length, since the callback indexes the
    // array unchecked.
    return FillArray(capacity, countOutput, spaces, 3, [](XrReferenceSpaceType& type, uint32_t i) {
        type = kReferenceSpaces[i];
        return XR_SUCCESS;
    });
}

// All checks come before the allocation, so a failed call registers nothing and leaves the output
// handle alone.
XrResult api::xrCreateReferenceSpace(XrSession session, const XrReferenceSpaceCreateInfo* createInfo,
                                     XrSpace* space) {
    Session* live = HandleTable::Get().Find<Session>(session);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!Is(createInfo, XR_TYPE_REFERENCE_SPACE_CREATE_INFO) || space == nullptr)
        return XR_ERROR_VALIDATION_FAILURE;
    if (!IsOffered(createInfo->referenceSpaceType)) return XR_ERROR_REFERENCE_SPACE_UNSUPPORTED;
    if (!IsUnitQuaternion(createInfo->poseInReferenceSpace.orientation)) return XR_ERROR_POSE_INVALID;
    auto created = std::make_shared<Space>();
    created->referenceType = createInfo->referenceSpaceType;
    // The offset is the new space's pose within the reference space, already known to have a unit
    // orientation.
    created->offset = FromXr(createInfo->poseInReferenceSpace);
    *space = Register(*live, std::move(created));
    return live->Success();
}

XrResult api::xrGetReferenceSpaceBoundsRect(XrSession session, XrReferenceSpaceType referenceSpaceType,
                                            XrExtent2Df* bounds) {
    const Session* live = HandleTable::Get().Find<Session>(session);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (bounds == nullptr) return XR_ERROR_VALIDATION_FAILURE;
    if (!IsOffered(referenceSpaceType)) return XR_ERROR_REFERENCE_SPACE_UNSUPPORTED;
    // Only the stage has bounds. The other offered types get a zero extent and
    // XR_SPACE_BOUNDS_UNAVAILABLE, which is a success code and not an error.
    if (referenceSpaceType != XR_REFERENCE_SPACE_TYPE_STAGE) {
        *bounds = {0.0f, 0.0f};
        return XR_SPACE_BOUNDS_UNAVAILABLE;
    }
    const ScriptConfig& config = live->GetInstance().Config();
    *bounds = {config.stageWidth, config.stageDepth};
    return live->Success();
}

XrResult api::xrCreateActionSpace(XrSession session, const XrActionSpaceCreateInfo* createInfo,
                                  XrSpace* space) {
    HandleTable& handles = HandleTable::Get();
    Session* live = handles.Find<Session>(session);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!Is(createInfo, XR_TYPE_ACTION_SPACE_CREATE_INFO) || space == nullptr)
        return XR_ERROR_VALIDATION_FAILURE;
    // Share instead of Find, because the space keeps the pointer: the action object then lives at
    // least as long as the space does.
    std::shared_ptr<Action> action = handles.Share<Action>(FromHandle(createInfo->action));
    if (!action || action->instance != &live->GetInstance()) return XR_ERROR_HANDLE_INVALID;
    if (action->type != XR_ACTION_TYPE_POSE_INPUT) return XR_ERROR_ACTION_TYPE_MISMATCH;
    // XR_NULL_PATH means no particular subaction, so it skips the lookup. Any other path must be
    // known to the instance.
    if (createInfo->subactionPath != XR_NULL_PATH &&
        live->GetInstance().Paths().Find(createInfo->subactionPath) == nullptr)
        return XR_ERROR_PATH_INVALID;
    // A path can be known and still not belong to this action; a negative slot marks that case.
    if (action->SlotOf(createInfo->subactionPath) < 0) return XR_ERROR_PATH_UNSUPPORTED;
    if (!IsUnitQuaternion(createInfo->poseInActionSpace.orientation)) return XR_ERROR_POSE_INVALID;
    auto created = std::make_shared<Space>();
    created->action = std::move(action);
    created->subactionPath = createInfo->subactionPath;
    created->offset = FromXr(createInfo->poseInActionSpace);
    *space = Register(*live, std::move(created));
    return live->Success();
}

XrResult api::xrLocateSpace(XrSpace space, XrSpace baseSpace, XrTime time, XrSpaceLocation* location) {
    HandleTable& handles = HandleTable::Get();
    const Space* target = handles.Find<Space>(space);
    const Space* base = handles.Find<Space>(baseSpace);
    if (target == nullptr || base == nullptr) return XR_ERROR_HANDLE_INVALID;
    // Spaces of different sessions cannot be related to each other, even when both handles are
    // live.
    if (target->session != base->session || !Is(location, XR_TYPE_SPACE_LOCATION))
        return XR_ERROR_VALIDATION_FAILURE;
    if (time <= 0) return XR_ERROR_TIME_INVALID;
    const Session& session = *target->session;
    // Both poses are taken in the stage at the same time, which gives them a common frame for the
    // step below.
    const std::optional<Pose> a = session.PoseInStage(*target, time);
    const std::optional<Pose> b = session.PoseInStage(*base, time);
    // If either pose is missing, the call still succeeds, with the default pose and zero flags.
    if (a && b) {
        // The inverse of the base takes the target from the stage into the base space. Without
        // rotation, a target at x = 5 and a base at x = 2 give x = 3.
        location->pose = ToXr(Compose(Inverse(*b), *a));
        location->locationFlags =
            XR_SPACE_LOCATION_ORIENTATION_VALID_BIT | XR_SPACE_LOCATION_POSITION_VALID_BIT |
            XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT | XR_SPACE_LOCATION_POSITION_TRACKED_BIT;
    } else {
        location->pose = ToXr(Pose{});
        location->locationFlags = 0;
    }
    // The scripted poses hold between entries: velocities are not known.
    for (auto* item = static_cast<XrBaseOutStructure*>(location->next); item != nullptr; item = item->next) {
        // The chain may hold other structures, which are passed over untouched.
        if (item->type != XR_TYPE_SPACE_VELOCITY) continue;
        auto* velocity = reinterpret_cast<XrSpaceVelocity*>(item);
        // Zero flags mark both velocities as invalid; the vectors are cleared so that the caller
        // does not read leftover values.
        velocity->velocityFlags = 0;
        velocity->linearVelocity = {0.0f, 0.0f, 0.0f};
        velocity->angularVelocity = {0.0f, 0.0f, 0.0f};
    }
    return session.Success();
}

XrResult api::xrDestroySpace(XrSpace space) {
    Space* live = HandleTable::Get().Find<Space>(space);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    DestroySpace(*live);
    return XR_SUCCESS;
}

}  // namespace xr_runtime
