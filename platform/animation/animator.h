// Animator: plays an AnimatorController's state machine on one scene object.
//
// The animation system advances every active, enabled animator once per frame,
// in the Animation phase (after the per-frame calls and routines, so
// parameters set there take effect in the same frame). For each layer, in
// order:
//
//   1. transitions: any-state transitions first, then the current state's own,
//      in the order they were added; the first whose conditions all hold (and
//      whose exit time has been reached) fires. Triggers named by its
//      conditions are consumed; a trigger no transition uses stays set until
//      ResetTrigger. At most one transition per layer per frame, so a chain of
//      states takes one frame per step. Entering a state starts it at time 0.
//   2. the state's time advances by frame time x Speed() x the state's speed.
//   3. events whose normalised time the playback passed this frame fire, in
//      time order: once per pass, so once per loop of a looping state, and
//      those at 0 also on the frame the state is entered. They reach the
//      object's components through AnimationEventReceiver.
//
// Then root motion, from layer 0: RootPosition() and RootRotation() become
// the object's current world pose moved by the state's root-motion velocity
// and turned by its angular velocity, for the clip time played this frame (a
// non-looping state moves only until its clip has played through). Every
// component of the object then gets OnRootMotion. A component that handles
// root motion applies the pose itself (sets its world position and rotation
// from it). With ApplyRootMotion on, the animator first applies the pose to
// the object itself, which suits objects that no component steers; with it
// off (the default) nothing moves unless a component applies it, and because
// the pose is recomputed from the current transform every frame, motion that
// nobody applies does not pile up.
//
// States with a transform curve pose the object named by SetPoseTarget (a
// door's panel, a figure's body): its rest pose plus the curve's offset at the
// state's normalised time. Without a pose target curves are ignored, so an
// object that moves by root motion is never pulled back to a rest pose; point
// the target at a child of such an object, or at the object itself when
// nothing else moves it.
//
// A model's skeleton (SetSkeleton) is posed from layer 0: each state may
// name a skeletal clip of the model, which plays stretched over the state's
// length (looping with it, or holding its last pose), and a transition with a
// fade blends the joints from the state left, still playing on, to the one
// entered over that many seconds. See SkeletonPose.
//
// Normalised time, as GetCurrentStateInfo reports it, is time / clip length.
// For a non-looping state it keeps growing past 1 once the clip has played
// through (so "has it finished" reads normalizedTime >= 1); for a looping one
// it wraps into [0, 1) at each loop. Exit times are compared against the
// unwrapped value, so an exit time of 1 on a looping state means "after the
// first loop".
//
// When the object is activated again after a deactivation (or the component
// re-enabled), the animator returns to each layer's initial state and every
// parameter to its default, so pooled objects start over; the playback speed
// and the root-motion flag are settings of the component and stay.
//
// Stepping allocates nothing: names are hashed when the controller is built,
// and parameters can be addressed by hash (StringToHash) as well as by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/animation/animator_controller.h"
#include "platform/animation/skeleton_pose.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

struct AnimatorStateInfo {
    std::uint32_t fullPathHash = 0;   // hash of "Layer.State"
    std::uint32_t shortNameHash = 0;  // hash of "State"
    float normalizedTime = 0;
    float length = 0;  // clip seconds
    float speed = 0;   // the state's speed factor times the animator's speed
    bool loop = false;

    // True for the state's own name or its "Layer.State" path.
    bool IsName(std::string_view name) const;
};

class Animator : public Component {
public:
    Animator();
    ~Animator() override;

    // Takes the controller (shared with the other copies of the object kind),
    // validates it, and starts from its initial states with default values.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return m_Controller.get(); }

    static std::uint32_t StringToHash(std::string_view name);

    // Unknown names, and a bool operation on a trigger or the reverse, log a
    // warning and change nothing.
    void SetBool(std::string_view name, bool value);
    void SetBool(std::uint32_t id, bool value);
    bool GetBool(std::string_view name) const;
    bool GetBool(std::uint32_t id) const;
    void SetTrigger(std::string_view name);
    void SetTrigger(std::uint32_t id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(std::uint32_t id);

    // Playback speed of every layer; negative values count as 0.
    void SetSpeed(float speed) { m_Speed = speed > 0.0f ? speed : 0.0f; }
    float Speed() const { return m_Speed; }

    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool ApplyRootMotion() const { return m_ApplyRootMotion; }
    const Vector3& RootPosition() const { return m_RootPosition; }
    const Quaternion& RootRotation() const { return m_RootRotation; }

    // Binds the joints of `model` below `root` (the objects a ModelInstance
    // made) to the controller's clips; a DataError names what is missing.
    // Set the controller first.
    void SetSkeleton(ModelPtr model, SceneObject& root);
    const SkeletonPose& Skeleton() const { return m_Skeleton; }

    // The object that state curves pose; null: none. Its current local pose
    // becomes the rest pose. A target that is destroyed is no longer posed.
    void SetPoseTarget(SceneObject* target);

    int LayerCount() const;
    // An empty info (hash 0) for a layer that does not exist, with a warning.
    AnimatorStateInfo GetCurrentStateInfo(int layer) const;
    // The current state's name; empty for a layer that does not exist.
    std::string_view CurrentStateName(int layer = 0) const;

    // Back to the initial states and default parameter values.
    void Rebind();

    // One frame of playback; the animation system calls it.
    void Advance(float deltaSeconds);
    // The animators that are active and enabled, for the animation system.
    static const std::vector<Animator*>& ActiveAnimators();
    // Grows whenever an animator becomes active or stops being active.
    static std::uint64_t ActiveAnimatorsVersion();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct LayerPlayback {
        int state = 0;
        double time = 0;      // clip seconds since the state was entered
        bool entered = true;  // entered since the last advance: events at 0 are due
        std::size_t curveCursor = 0;  // the state's curve segment sampled last
    };

    int ParameterIndex(std::uint32_t id, std::string_view name, AnimatorController::ParameterType type,
                       const char* operation) const;
    void SetValue(std::uint32_t id, std::string_view name, AnimatorController::ParameterType type, bool value,
                  const char* operation);
    bool EvaluateTransition(const AnimatorController::Layer& layer, LayerPlayback& playback);
    bool ConditionsHold(const AnimatorController::Transition& t) const;
    // False when an event handler deactivated or reset the animator.
    bool FireEvents(const AnimatorController::State& state, double from, double to, bool entered);
    void ApplyPose();
    void ApplySkeleton(double delta);
    void DeliverRootMotion(const AnimatorController::State& state, double from, double to);
    Transform* PoseTarget() const;

    std::shared_ptr<const AnimatorController> m_Controller;
    std::vector<std::uint8_t> m_Values;  // bool value or trigger set, by parameter index
    std::vector<LayerPlayback> m_Layers;
    float m_Speed = 1.0f;
    bool m_ApplyRootMotion = false;
    bool m_WasDisabled = false;
    std::uint32_t m_Generation = 0;  // bumped by every reset
    Vector3 m_RootPosition{0, 0, 0};
    Quaternion m_RootRotation{1, 0, 0, 0};

    SkeletonPose m_Skeleton;
    // The cross-fade of layer 0's skeleton: the state left, its time, and how
    // far the fade has come.
    int m_FadeFrom = -1;
    double m_FadeFromTime = 0;
    float m_FadeElapsed = 0;
    float m_FadeLength = 0;

    Ref<SceneObject> m_PoseTarget;
    bool m_HasRestPose = false;
    bool m_PoseApplied = false;
    Vector3 m_RestPosition{0, 0, 0};
    Quaternion m_RestRotation{1, 0, 0, 0};
};

}  // namespace platform
