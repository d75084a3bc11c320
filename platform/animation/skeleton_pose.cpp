/*
 * Poses the scene objects of a skeleton from a model's clips. Bind does the slow work once: it
 * matches node names to objects, gives each animated node a joint slot and reduces clips, channels
 * and controller states to index tables. Apply then works from those tables alone, turning a
 * state's normalised time into a clip time, sampling each joint, optionally blending with the
 * state being left, and writing local transforms. Bind has to come first, and again whenever the
 * model, the objects or the controller's states change, since the tables are copies.
 */
#include "platform/animation/skeleton_pose.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/core/scene_object.h"
#include "platform/data/data_error.h"

namespace platform {
namespace {

void Collect(SceneObject& object, std::unordered_map<std::string, SceneObject*>& byName) {
    // try_emplace keeps the first entry, and a parent is visited before its children, so when a
    // name occurs twice the object met first in this depth-first walk is used.
    byName.try_emplace(object.Name(), &object);
    for (Transform* child : object.GetTransform().Children())
        Collect(child->GetObject(), byName);
}

glm::vec4 Hermite(const glm::vec4& p0, const glm::vec4& m0, const glm::vec4& p1, const glm::vec4& m1, float t) {
    const float t2 = t * t, t3 = t2 * t;
    // At t = 0 the weights are 1, 0, 0, 0 and give p0; at t = 1 they give p1; at t = 0.5 they are
    // 0.5, 0.125, 0.5 and -0.125. The tangents must already be scaled to the distance between the
    // two keys.
    return (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * m1;
}

}  // namespace

// Where a time falls among a channel's keys: between `key` and `next`, `u`
// of the way, or on `key` alone (next == key) before the first or after the
// last.
struct SkeletonPose::Keys {
    // The zero defaults mean "on the first key alone", which FindKeys relies on when it returns
    // {}.
    std::size_t key = 0, next = 0;
    float span = 0, u = 0;
};

namespace {

SkeletonPose::Keys FindKeys(const std::vector<float>& times, float time) {
    // The list must not be empty. This test and the next also ensure that the search below lands
    // strictly inside the list, so next - 1 is a valid index.
    if (time <= times.front() || times.size() == 1) return {};
    if (time >= times.back()) return {times.size() - 1, times.size() - 1};
    SkeletonPose::Keys k;
    // With times 0, 0.5 and 1 and a time of 0.6, next is 2, key is 1, span is 0.5 and u is 0.2. A
    // time exactly on 0.5 also gives key 1, with u = 0.
    k.next = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    k.key = k.next - 1;
    k.span = times[k.next] - times[k.key];
    k.u = k.span > 0 ? (time - times[k.key]) / k.span : 0.0f;
    return k;
}

// The channel's value at the time that falls on `k` of its keys.
glm::vec4 SampleChannel(const ModelChannel& c, const SkeletonPose::Keys& k) {
    const bool cubic = c.interpolation == ModelChannel::Interpolation::CubicSpline;
    // Cubic channels store three entries per key: incoming tangent, value, outgoing tangent. The
    // value of key 2 is therefore at index 7.
    const auto value = [&](std::size_t key) { return c.values[cubic ? key * 3 + 1 : key]; };
    if (k.next == k.key) return value(k.key);
    const std::size_t key = k.key, next = k.next;
    const float span = k.span, u = k.u;
    const bool rotation = c.path == ModelChannel::Path::Rotation;
    switch (c.interpolation) {
        case ModelChannel::Interpolation::Step:
            return value(key);
        case ModelChannel::Interpolation::CubicSpline: {
            // Uses the outgoing tangent of the left key and the incoming one of the right key.
            // Both are multiplied by span because u runs from 0 to 1 whatever the time between the
            // keys.
            glm::vec4 v = Hermite(c.values[key * 3 + 1], c.values[key * 3 + 2] * span, c.values[next * 3 + 1],
                                  c.values[next * 3] * span, u);
            if (rotation) {
                // Interpolating the four components separately does not keep unit length, so the
                // result is normalised. The constructor takes w first, while channel values store
                // it last.
                const Quaternion q = glm::normalize(Quaternion(v.w, v.x, v.y, v.z));
                v = {q.x, q.y, q.z, q.w};
            }
            return v;
        }
        case ModelChannel::Interpolation::Linear:
            break;
    }
    const glm::vec4 a = value(key), b = value(next);
    if (!rotation) return a + (b - a) * u;
    const Quaternion q = math::Nlerp(Quaternion(a.w, a.x, a.y, a.z), Quaternion(b.w, b.x, b.y, b.z), u);
    return {q.x, q.y, q.z, q.w};
}

// Whether every key of the channel is the node's rest value.
bool HoldsRest(const Model& model, const ModelChannel& c) {
    const ModelNode& node = model.nodes[static_cast<std::size_t>(c.node)];
    glm::vec4 rest;
    switch (c.path) {
        case ModelChannel::Path::Translation:
            rest = {node.position, 0};
            break;
        case ModelChannel::Path::Rotation:
            rest = {node.rotation.x, node.rotation.y, node.rotation.z, node.rotation.w};
            break;
        case ModelChannel::Path::Scale:
            rest = {node.scale, 0};
            break;
    }
    const bool cubic = c.interpolation == ModelChannel::Interpolation::CubicSpline;
    for (std::size_t i = 0; i < c.values.size(); ++i) {
        const glm::vec4& v = c.values[i];
        // Tangents have to be zero for the channel to count as resting: with equal values but a
        // nonzero tangent, the curve would still leave the rest value between keys.
        const bool tangent = cubic && i % 3 != 1;
        const glm::vec4 expected = tangent ? glm::vec4(0) : rest;
        // A rotation and its negation are one.
        const float same = glm::length(v - expected);
        // For a rest rotation of (0, 0, 0, 1) and a key of (0, 0, 0, -1), same is 2 but opposite
        // is 0, so the key counts as rest.
        const float opposite = c.path == ModelChannel::Path::Rotation && !tangent ? glm::length(v + expected) : same;
        if (std::min(same, opposite) > 1e-5f) return false;
    }
    return true;
}

}  // namespace

// Everything is rebuilt from scratch, so it can be called again for another model or controller.
// The model must not be null.
void SkeletonPose::Bind(ModelPtr model, SceneObject& root, const AnimatorController& controller) {
    m_Model = std::move(model);
    const Model& m = *m_Model;
    std::unordered_map<std::string, SceneObject*> byName;
    Collect(root, byName);

    // The joints: every node a clip moves, once each.
    std::vector<int> slotOfNode(m.nodes.size(), -1);
    m_Joints.clear();
    m_JointNodes.clear();
    for (const ModelClip& clip : m.clips) {
        for (const ModelChannel& channel : clip.channels) {
            // A reference into the map, so the assignment further down marks the node as seen, and
            // later channels or clips that move it reuse the slot.
            int& slot = slotOfNode[static_cast<std::size_t>(channel.node)];
            if (slot >= 0) continue;
            const std::string& name = m.nodes[static_cast<std::size_t>(channel.node)].name;
            const auto it = byName.find(name);
            if (it == byName.end())
                throw DataError(fmt::format("{}: clip \"{}\" moves \"{}\", which {} has no object of", m.path,
                                            clip.name, name, root.Name()));
            slot = static_cast<int>(m_Joints.size());
            // m_Joints and m_JointNodes grow together, so one slot number gives both the object
            // and the model node.
            m_Joints.emplace_back(it->second);
            m_JointNodes.push_back(channel.node);
        }
    }
    const std::size_t joints = m_Joints.size();
    // One row per clip and one entry per joint, each holding the channel indices for position,
    // rotation and scale, with -1 for none. With 20 joints, clip 1 and slot 3 are at entry 23.
    m_Tracks.assign(m.clips.size() * joints, {-1, -1, -1});
    for (std::size_t c = 0; c < m.clips.size(); ++c) {
        const auto& channels = m.clips[c].channels;
        for (std::size_t k = 0; k < channels.size(); ++k) {
            // A channel that only holds the rest pose is left out: exporters
            // key every joint's position, rotation and scale.
            if (HoldsRest(m, channels[k])) continue;
            const auto slot = static_cast<std::size_t>(slotOfNode[static_cast<std::size_t>(channels[k].node)]);
            // The path's enum value picks the element, and Sample reads 0 as position, 1 as
            // rotation and 2 as scale, so the enum order matters. If two channels drive the same
            // path of a node, the later one wins.
            m_Tracks[c * joints + slot][static_cast<std::size_t>(channels[k].path)] = static_cast<int>(k);
        }
    }
    // The clips whose kept channels all have the same times.
    m_SharedTimes.assign(m.clips.size(), -1);
    for (std::size_t c = 0; c < m.clips.size(); ++c) {
        const auto& channels = m.clips[c].channels;
        int first = -1;
        bool same = true;
        for (std::size_t j = 0; j < joints && same; ++j)
            for (const int k : m_Tracks[c * joints + j]) {
                if (k < 0) continue;
                if (first < 0) first = k;
                // Times are compared exactly and in full, because a key index found in one channel
                // is then applied to all the others.
                same = same && channels[static_cast<std::size_t>(k)].times ==
                                   channels[static_cast<std::size_t>(first)].times;
            }
        // A clip with no kept channels leaves first at -1, which reads as "not shared"; it has
        // nothing to look up anyway.
        if (same) m_SharedTimes[c] = first;
    }
    m_StateClips.clear();
    m_StateRanges.clear();
    // Only layer 0 supplies skeletal clips. The entries follow the order of its states, so a state
    // index can be used directly in both tables.
    for (const auto& state : controller.Layers().front().states) {
        m_StateRanges.push_back({state.clipFrom, state.clipTo});
        // A state that names no clip keeps -1 and poses the joints at rest, whereas a name the
        // model lacks is an error.
        int clip = -1;
        if (!state.clip.empty()) {
            clip = m.FindClip(state.clip);
            if (clip < 0)
                throw DataError(fmt::format("{}: controller \"{}\" state \"{}\" plays clip \"{}\", which the model "
                                            "does not have",
                                            m.path, controller.Name(), state.name, state.clip));
        }
        m_StateClips.push_back(clip);
    }
}

bool SkeletonPose::HasClip(int state) const {
    // Accepts any index, including -1 for "no state" and states added to the controller after
    // Bind, and answers false for those.
    return state >= 0 && static_cast<std::size_t>(state) < m_StateClips.size() &&
           m_StateClips[static_cast<std::size_t>(state)] >= 0;
}

SkeletonPose::Local SkeletonPose::Sample(int clip, std::size_t joint, float t, const Keys* shared) const {
    const ModelNode& node = m_Model->nodes[static_cast<std::size_t>(m_JointNodes[joint])];
    // Starts from the node's rest values, so a missing clip or a channel left out by Bind simply
    // keeps them.
    Local local{node.position, node.rotation, node.scale};
    if (clip < 0) return local;
    const ModelClip& c = m_Model->clips[static_cast<std::size_t>(clip)];
    const float time = t * c.length;
    const auto& track = m_Tracks[static_cast<std::size_t>(clip) * m_Joints.size() + joint];
    const auto sample = [&](int channel) {
        const ModelChannel& ch = c.channels[static_cast<std::size_t>(channel)];
        // A shared lookup replaces the search; without one, each channel searches its own times.
        return SampleChannel(ch, shared ? *shared : FindKeys(ch.times, time));
    };
    if (track[0] >= 0) local.position = sample(track[0]);
    if (track[1] >= 0) {
        const glm::vec4 q = sample(track[1]);
        local.rotation = Quaternion(q.w, q.x, q.y, q.z);
    }
    if (track[2] >= 0) local.scale = sample(track[2]);
    return local;
}

void SkeletonPose::Apply(int state, float t, int fromState, float fromT, float weight) const {
    // A state without a clip becomes -1, which Sample answers with the rest pose, so fading to or
    // from such a state blends with rest.
    const int clip = HasClip(state) ? m_StateClips[static_cast<std::size_t>(state)] : -1;
    const int fromClip = HasClip(fromState) ? m_StateClips[static_cast<std::size_t>(fromState)] : -1;
    const auto part = [&](int s, float u) {
        if (s < 0 || static_cast<std::size_t>(s) >= m_StateRanges.size()) return u;
        const auto& range = m_StateRanges[static_cast<std::size_t>(s)];
        // Maps progress through the state onto its part of the clip: for a part from 0.5 to 1, u =
        // 0.2 gives 0.6. Equal ends give the same time for every u, which holds a still pose.
        return range[0] + (range[1] - range[0]) * u;
    };
    t = part(state, t);
    fromT = part(fromState, fromT);
    // At full weight the state being left contributes nothing, so its sampling is skipped.
    const bool blend = fromState >= 0 && weight < 1.0f;
    // A clip whose channels share their keys' times looks its time up once.
    const auto sharedKeys = [&](int c, float u, Keys& keys) -> const Keys* {
        if (c < 0 || m_SharedTimes[static_cast<std::size_t>(c)] < 0) return nullptr;
        const ModelClip& data = m_Model->clips[static_cast<std::size_t>(c)];
        const auto channel = static_cast<std::size_t>(m_SharedTimes[static_cast<std::size_t>(c)]);
        keys = FindKeys(data.channels[channel].times, u * data.length);
        return &keys;
    };
    // Declared outside the loop because the shared pointers refer to them for every joint.
    Keys keys, fromKeys;
    const Keys* shared = sharedKeys(clip, t, keys);
    const Keys* fromShared = blend ? sharedKeys(fromClip, fromT, fromKeys) : nullptr;
    for (std::size_t j = 0; j < m_Joints.size(); ++j) {
        SceneObject* object = m_Joints[j].Get();
        // A joint whose object is gone is passed over, and the rest are still posed.
        if (!object) continue;
        Local pose = Sample(clip, j, t, shared);
        if (blend) {
            const Local from = Sample(fromClip, j, fromT, fromShared);
            // The weight belongs to the state being entered: from 0 to 4 at 0.25 gives 1.
            pose.position = math::Lerp(from.position, pose.position, weight);
            pose.rotation = math::Nlerp(from.rotation, pose.rotation, weight);
            pose.scale = math::Lerp(from.scale, pose.scale, weight);
        }
        Transform& transform = object->GetTransform();
        // All three parts are written for every joint, even at rest; otherwise a joint moved by an
        // earlier clip would stay where that clip left it.
        transform.SetLocalPosition(pose.position);
        transform.SetLocalRotation(pose.rotation);
        transform.SetLocalScale(pose.scale);
    }
}

}  // namespace platform
