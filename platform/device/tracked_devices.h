// What the headset tracks: the head's pose and the remotes.
//
// Poses are relative to the tracking space (the player's rig). The headset
// layer (or, headless, the scenario runner and the autoplayer) writes them;
// TrackingSpace objects in the scene read them every frame. The head's
// position is its offset from its place in the rig: zero unless a headset
// tracks it. The active controller is the input device in use: the
// headset's own touchpad, a tracked remote in the right or the left hand, or
// the one button of a phone in a viewer (aimed with the head like the
// touchpad, but with nothing to swipe: the game offers gaze forms of the
// swipes for it).
#pragma once

#include "platform/core/math.h"

namespace platform {

enum class ActiveController { Touchpad, RightHand, LeftHand, Viewer };

class TrackedDevices {
public:
    static const Quaternion& HeadOrientation();
    static void SetHeadOrientation(const Quaternion& orientation);
    static const Vector3& HeadPosition();
    static void SetHeadPosition(const Vector3& position);

    static ActiveController Controller();
    static void SetController(ActiveController controller);
    static bool IsHand(ActiveController controller) {
        return controller == ActiveController::RightHand || controller == ActiveController::LeftHand;
    }
    static bool IsRemoteActive() { return IsHand(Controller()); }

    // The pose of a hand remote in the tracking space.
    static const Vector3& HandPosition(ActiveController hand);
    static const Quaternion& HandOrientation(ActiveController hand);
    static void SetHandPose(ActiveController hand, const Vector3& position, const Quaternion& orientation);

    // Back to a still head looking ahead, no remote, hands at rest.
    static void Reset();

    // Where a remote rests when nothing tracks it: in front of the chest.
    static Vector3 RestingHandPosition(ActiveController hand);
};

}  // namespace platform
