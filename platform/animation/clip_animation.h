// ClipAnimation: named clips played directly, without a state machine (a
// weapon's "Fire", "Reload" and "Ready").
//
// Each clip has an AnimationState (time, speed, layer, wrap mode). The
// animation system advances every active, enabled ClipAnimation once per
// frame, in the Animation phase, including the frame in which a clip was
// started. A clip with the wrap mode Once stops, IsPlaying turning false and
// its time returning to 0, in the first frame in which its time reaches its
// length at its speed (0 when the speed is negative).
//
// Play starts a clip at full weight and stops every other one. CrossFade
// starts a clip too and stops every other one at once (IsPlaying false, time
// frozen), but blends the pose over `fadeSeconds`: the new clip's weight rises
// to 1 while the stopped ones fade out from the pose they were stopped in.
// Neither rewinds the clip it starts; Rewind does. Posing writes the pose
// target's local position and rotation as rest pose plus the weighted curve
// offsets of the clips that have a weight, and puts the target back at rest
// once none has. The rest pose is the target's local pose when it was named
// (SetPoseTarget) or, by default, the object's own local pose when a clip
// first poses it.
//
// Deactivating the object (or disabling the component) stops every clip and
// puts the pose target back at rest. Unknown clip names log a warning in the
// operations that change playback; IsPlaying and GetState just answer
// false / null.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animation_state.h"
#include "platform/core/component.h"

namespace platform {

class ClipAnimation : public Component {
public:
    ClipAnimation();
    ~ClipAnimation() override;

    // A clip whose name is already present throws a DataError. Clips may be
    // shared between objects; each ClipAnimation keeps its own states.
    AnimationState& AddClip(std::shared_ptr<const AnimationClip> clip);
    AnimationState& AddClip(AnimationClip clip);

    AnimationState* GetState(std::string_view name) const;
    AnimationState* operator[](std::string_view name) const { return GetState(name); }
    std::size_t ClipCount() const { return m_States.size(); }

    bool IsPlaying(std::string_view name) const;
    bool IsPlaying() const;

    // False, with a warning, for an unknown name.
    bool Play(std::string_view name);
    bool CrossFade(std::string_view name, float fadeSeconds);
    void Rewind(std::string_view name);
    void Rewind();
    void Stop(std::string_view name);
    void Stop();

    // Sets the wrap mode of every clip, and of clips added later.
    void SetWrapMode(WrapMode mode);
    WrapMode GetWrapMode() const { return m_WrapMode; }

    // The object that clip curves pose; null means this object.
    void SetPoseTarget(SceneObject* target);

    // One frame of playback; the animation system calls it.
    void Advance(float deltaSeconds);
    static const std::vector<ClipAnimation*>& ActiveClipAnimations();
    // Grows whenever a clip animation becomes active or stops being active.
    static std::uint64_t ActiveClipAnimationsVersion();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    AnimationState* Require(std::string_view name, const char* operation) const;
    void StopState(AnimationState& s) const;
    void ApplyPose();
    Transform* PoseTarget() const;
    void CaptureRest(Transform& target);

    std::vector<std::unique_ptr<AnimationState>> m_States;
    WrapMode m_WrapMode = WrapMode::Once;
    Ref<SceneObject> m_PoseTarget;
    bool m_HasRestPose = false;
    bool m_PoseApplied = false;
    Vector3 m_RestPosition{0, 0, 0};
    Quaternion m_RestRotation{1, 0, 0, 0};
};

}  // namespace platform
