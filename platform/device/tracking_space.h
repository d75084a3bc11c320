// The player's rig: each frame, before the gaze ray is cast, it places and
// turns the head camera as tracked (at the rig's origin unless a headset
// moves it) and places the hand anchors at the tracked remote poses, all
// relative to the rig's own object.
#pragma once

#include "platform/core/component.h"
#include "platform/core/engine.h"

namespace platform {

class TrackingSpace : public Component {
public:
    TrackingSpace() { SetReceivesUpdate(false); }

    void SetHead(Transform* head) { m_Head = head; }
    void SetHands(Transform* right, Transform* left) {
        m_RightHand = right;
        m_LeftHand = left;
    }
    Transform* Head() const { return m_Head; }
    Transform* RightHand() const { return m_RightHand; }
    Transform* LeftHand() const { return m_LeftHand; }

    // Reads the tracked poses into the rig's transforms.
    void Apply();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Transform* m_Head = nullptr;
    Transform* m_RightHand = nullptr;
    Transform* m_LeftHand = nullptr;
};

// Applies every active rig in the Input phase; add it to the engine before the
// gaze system so the ray starts from this frame's pose.
class TrackingSystem : public FrameSystem {
public:
    FramePhase Phase() const override { return FramePhase::Input; }
    void RunFrame(Scene& scene) override;
};

}  // namespace platform
