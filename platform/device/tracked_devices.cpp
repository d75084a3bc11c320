/*
 * Holds one process-wide set of tracked poses behind static accessors. The getters that return
 * references point into that shared state, so a reference kept across a later set or Reset shows
 * the new value. Head and hand orientations are normalized on the way in, which lets readers use
 * them as pure rotations.
 */
#include "platform/device/tracked_devices.h"

namespace platform {
namespace {

// The member defaults are the rest pose: Reset assigns a fresh Tracking, so a new field needs its
// rest value here.
struct Tracking {
    Quaternion head{1, 0, 0, 0};
    Vector3 headPosition{0, 0, 0};
    ActiveController controller = ActiveController::Touchpad;
    Vector3 rightPosition = TrackedDevices::RestingHandPosition(ActiveController::RightHand);
    Quaternion rightOrientation{1, 0, 0, 0};
    Vector3 leftPosition = TrackedDevices::RestingHandPosition(ActiveController::LeftHand);
    Quaternion leftOrientation{1, 0, 0, 0};
    std::optional<Quaternion> pointer;
};

// A function-local static is built on first use, so the state is ready even for a caller that runs
// during static initialisation.
Tracking& State() {
    static Tracking tracking;
    return tracking;
}

}  // namespace

Vector3 TrackedDevices::RestingHandPosition(ActiveController hand) {
    // The left hand mirrors the right in x (-0.22 against 0.22); Touchpad gets the right hand's
    // place.
    const float side = hand == ActiveController::LeftHand ? -1.0f : 1.0f;
    return {0.22f * side, -0.38f, 0.32f};
}

const Quaternion& TrackedDevices::HeadOrientation() {
    return State().head;
}
void TrackedDevices::SetHeadOrientation(const Quaternion& orientation) {
    State().head = glm::normalize(orientation);
}

const std::optional<Quaternion>& TrackedDevices::PointerTurn() {
    return State().pointer;
}
void TrackedDevices::SetPointerTurn(const std::optional<Quaternion>& turn) {
    State().pointer = turn;
}

const Vector3& TrackedDevices::HeadPosition() {
    return State().headPosition;
}
void TrackedDevices::SetHeadPosition(const Vector3& position) {
    State().headPosition = position;
}

ActiveController TrackedDevices::Controller() {
    return State().controller;
}
void TrackedDevices::SetController(ActiveController controller) {
    State().controller = controller;
}

const Vector3& TrackedDevices::HandPosition(ActiveController hand) {
    // Anything but LeftHand reads the right hand, Touchpad included.
    return hand == ActiveController::LeftHand ? State().leftPosition : State().rightPosition;
}

const Quaternion& TrackedDevices::HandOrientation(ActiveController hand) {
    return hand == ActiveController::LeftHand ? State().leftOrientation : State().rightOrientation;
}

void TrackedDevices::SetHandPose(ActiveController hand, const Vector3& position,
                                 const Quaternion& orientation) {
    // Touchpad has no hand, so a pose given for it changes nothing.
    if (hand == ActiveController::LeftHand) {
        State().leftPosition = position;
        State().leftOrientation = glm::normalize(orientation);
    } else if (hand == ActiveController::RightHand) {
        State().rightPosition = position;
        State().rightOrientation = glm::normalize(orientation);
    }
}

void TrackedDevices::Reset() {
    State() = Tracking{};
}

}  // namespace platform
