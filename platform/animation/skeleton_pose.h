// Poses a model's joints from its skeletal clips: the objects a
// ModelInstance made for the joints, found by name below a root, take each
// frame the local position, rotation and scale of the clip that the
// animator's current state names, cross-faded from the state it left.
//
// Binding (once per copy, when the scene is built) resolves every state's
// clip and every clip's channels to joint slots, leaving out the channels
// that only hold the rest pose, so a frame's pose is a search for the keys
// around the time and an interpolation per channel that moves. Rotations
// interpolate by the engine's normalised lerp (math::Nlerp, no sine or arc
// cosine: keys and fades are close together), so a pose has the same bits
// on every platform. Joints no clip moves keep their
// rest pose; a clip keeps its shape in time and is stretched over the length
// of the state that plays it.
#pragma once

#include <array>
#include <vector>

#include "platform/animation/animator_controller.h"
#include "platform/assets/model.h"
#include "platform/core/ref.h"

namespace platform {

class SceneObject;

class SkeletonPose {
public:
    // Throws a DataError when a state names a clip the model lacks, or a
    // joint a clip moves has no object of its name below `root`.
    void Bind(ModelPtr model, SceneObject& root, const AnimatorController& controller);
    bool IsBound() const { return m_Model != nullptr; }
    const Model* GetModel() const { return m_Model.get(); }

    // Whether layer 0's state plays a clip.
    bool HasClip(int state) const;
    // Poses the joints: `state`'s clip at normalised time `t`, blended
    // towards it from `fromState`'s at `fromT` by `weight` (1: only the
    // state's own pose; fromState -1: none).
    void Apply(int state, float t, int fromState, float fromT, float weight) const;

    // Where a time falls among a clip's keys (defined beside the sampling).
    struct Keys;

private:
    struct Local {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    // `shared`: where the time falls among the keys of every channel of the
    // clip, when they share their times; null: each channel's own search.
    Local Sample(int clip, std::size_t joint, float t, const Keys* shared) const;

    ModelPtr m_Model;
    std::vector<Ref<SceneObject>> m_Joints;
    std::vector<int> m_JointNodes;
    std::vector<int> m_StateClips;  // by state of layer 0: clip index, or -1
    std::vector<std::array<float, 2>> m_StateRanges;  // by state: the clip's part it plays
    std::vector<std::array<int, 3>> m_Tracks;  // [clip * joints + joint]: channel per path, or -1
    std::vector<int> m_SharedTimes;  // by clip: a kept channel whose times all share, or -1
};

}  // namespace platform
