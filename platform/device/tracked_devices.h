// What the headset tracks: the head's pose and the remotes.
//
// Poses are relative to the tracking space (the player's rig). The headset
// layer (or, headless, the scenario runner and the autoplayer) writes them;
// TrackingSpace objects in the scene read them every frame. The head's
// position is its offset from its place in the rig: zero unless a headset
// tracks it. The active controller is the input device in use: the
// headset's own touchpad, or a tracked remote in the right or the left hand.
// A pointer on the screen (the desktop's free mouse over the menu) turns the
// gaze ray that starts at the head away from the view's middle, towards the
// pointer; the view itself stays.
#pragma once

#include <optional>

#include "platform/core/math.h"

namespace platform {

enum class ActiveController { Touchpad, RightHand, LeftHand };

class TrackedDevices {
public:
    static const Quaternion& HeadOrientation();
    static void SetHeadOrientation(const Quaternion& orientation);
    static const Vector3& HeadPosition();
    static void SetHeadPosition(const Vector3& position);

    static ActiveController Controller();
    static void SetController(ActiveController controller);
    static bool IsRemoteActive() { return Controller() != ActiveController::Touchpad; }

    // The pose of a hand remote in the tracking space.
    static const Vector3& HandPosition(ActiveController hand);
    static const Quaternion& HandOrientation(ActiveController hand);
    static void SetHandPose(ActiveController hand, const Vector3& position, const Quaternion& orientation);

    // The turn from the view's middle to the pointer, in the head's frame;
    // nothing while there is no pointer.
    static const std::optional<Quaternion>& PointerTurn();
    static void SetPointerTurn(const std::optional<Quaternion>& turn);

    // Back to a still head looking ahead, no remote, hands at rest, no pointer.
    static void Reset();

    // Where a remote rests when nothing tracks it: in front of the chest.
    static Vector3 RestingHandPosition(ActiveController hand);
};

}  // namespace platform
