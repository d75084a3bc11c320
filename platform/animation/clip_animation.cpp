/*
 * Plays named clips on one object and blends their curves into the local pose of a target
 * transform. The playback calls mostly just set time, weight, target weight and fade rate on the
 * clip states; Advance then moves those values on by one frame and ApplyPose turns them into a
 * pose. A clip's playing flag and its weight are separate, so a stopped clip can still shape the
 * pose while it fades out. Enabled components register in a shared list, through which the caller
 * of Advance can find them.
 */
#include "platform/animation/clip_animation.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/animation/live_list.h"
#include "platform/core/log.h"
#include "platform/data/data_error.h"

namespace platform {
namespace {

// A function-local static is constructed on first use, so the list exists before the first
// component registers.
LiveList<ClipAnimation>& Live() {
    static LiveList<ClipAnimation> list;
    return list;
}

// A sum of fixed frame times can fall short of a clip length by rounding; a
// clip that is this close to its end has reached it.
constexpr float c_EndTolerance = 1e-5f;

}  // namespace

// Playback is driven through Advance, so the component opts out of the ordinary update.
ClipAnimation::ClipAnimation() {
    SetReceivesUpdate(false);
}

// The list holds plain pointers, so a component must be gone from it before its memory is.
// Disabling and destroying remove it as well, so Remove has to accept an object that is not
// listed.
ClipAnimation::~ClipAnimation() {
    Live().Remove(this);
}

const std::vector<ClipAnimation*>& ClipAnimation::ActiveClipAnimations() {
    return Live().Items();
}

std::uint64_t ClipAnimation::ActiveClipAnimationsVersion() {
    return Live().Version();
}

AnimationState& ClipAnimation::AddClip(std::shared_ptr<const AnimationClip> clip) {
    if (!clip) throw DataError("ClipAnimation::AddClip: no clip given");
    if (GetState(clip->Name()))
        throw DataError(fmt::format("clip \"{}\" is added twice to one animation", clip->Name()));
    // States are held by unique_ptr, so the returned reference stays valid when later clips make
    // the vector grow.
    m_States.push_back(std::make_unique<AnimationState>(std::move(clip), m_WrapMode));
    return *m_States.back();
}

AnimationState& ClipAnimation::AddClip(AnimationClip clip) {
    return AddClip(std::make_shared<const AnimationClip>(std::move(clip)));
}

AnimationState* ClipAnimation::GetState(std::string_view name) const {
    for (const auto& s : m_States)
        if (s->Name() == name) return s.get();
    return nullptr;
}

// Lookup for the operations that change playback: it logs the missing name together with the
// object's path. Queries use GetState and stay silent.
AnimationState* ClipAnimation::Require(std::string_view name, const char* operation) const {
    AnimationState* s = GetState(name);
    if (!s)
        Log::Warning(
            fmt::format("{}: {}(\"{}\"): no clip of that name", GetObject().Path(), operation, name));
    return s;
}

bool ClipAnimation::IsPlaying(std::string_view name) const {
    const AnimationState* s = GetState(name);
    return s && s->m_Playing;
}

bool ClipAnimation::IsPlaying() const {
    return std::any_of(m_States.begin(), m_States.end(), [](const auto& s) { return s->m_Playing; });
}

// Clears the target weight and rate too, otherwise Advance would fade the clip back in. Time is
// left to the caller.
void ClipAnimation::StopState(AnimationState& s) const {
    s.m_Playing = false;
    s.m_Weight = 0;
    s.m_TargetWeight = 0;
    s.m_FadeRate = 0;
}

bool ClipAnimation::Play(std::string_view name) {
    return CrossFade(name, 0.0f);
}

// A fade of 0 or less switches at once, which is how Play uses it. The target's time is left
// alone, and in a real fade so is its current weight, so a clip that was still fading out rises
// again from where it was.
bool ClipAnimation::CrossFade(std::string_view name, float fadeSeconds) {
    AnimationState* target = Require(name, fadeSeconds > 0.0f ? "CrossFade" : "Play");
    if (!target) return false;
    const bool fade = fadeSeconds > 0.0f;
    // Weight change per second for the full range: a fade of 0.25 s gives 4. A clip that starts at
    // weight 0.5 therefore arrives in half the time.
    const float rate = fade ? 1.0f / fadeSeconds : 0.0f;
    for (auto& s : m_States) {
        AnimationState& other = *s;
        if (&other == target) continue;
        other.m_Playing = false;
        other.m_TargetWeight = 0;
        other.m_FadeRate = rate;
        if (!fade) other.m_Weight = 0;
    }
    target->m_Playing = true;
    target->m_TargetWeight = 1;
    target->m_FadeRate = rate;
    if (!fade) target->m_Weight = 1;
    return true;
}

void ClipAnimation::Rewind(std::string_view name) {
    if (AnimationState* s = Require(name, "Rewind")) s->m_Time = 0;
}

void ClipAnimation::Rewind() {
    for (auto& s : m_States)
        s->m_Time = 0;
}

void ClipAnimation::Stop(std::string_view name) {
    if (AnimationState* s = Require(name, "Stop")) {
        StopState(*s);
        s->m_Time = 0;
    }
}

// Changes the states but not the transform; the pose follows at the next ApplyPose.
void ClipAnimation::Stop() {
    for (auto& s : m_States) {
        StopState(*s);
        s->m_Time = 0;
    }
}

void ClipAnimation::SetWrapMode(WrapMode mode) {
    m_WrapMode = mode;
    for (auto& s : m_States)
        s->m_WrapMode = mode;
}

void ClipAnimation::SetPoseTarget(SceneObject* target) {
    m_PoseTarget = target;
    m_HasRestPose = false;
    if (Transform* t = PoseTarget()) CaptureRest(*t);
}

// A target that was named but no longer exists gives null, not this object's own transform, so its
// clips do not start to move this object instead.
Transform* ClipAnimation::PoseTarget() const {
    if (m_PoseTarget.WasSet()) return m_PoseTarget ? &m_PoseTarget->GetTransform() : nullptr;
    return &GetTransform();
}

// Has to run while the target is unposed, or the curve offset would become part of the rest pose
// and be added twice.
void ClipAnimation::CaptureRest(Transform& target) {
    m_RestPosition = target.LocalPosition();
    m_RestRotation = target.LocalRotation();
    m_HasRestPose = true;
}

void ClipAnimation::OnEnable() {
    Live().Add(this);
}

void ClipAnimation::OnDisable() {
    Live().Remove(this);
    // Stop must come before ApplyPose: with all weights at 0, ApplyPose writes the rest pose. It
    // is called directly because the component has just left the list that Advance is driven from.
    Stop();
    ApplyPose();
}

void ClipAnimation::OnDestroy() {
    Live().Remove(this);
}

void ClipAnimation::Advance(float deltaSeconds) {
    for (auto& owned : m_States) {
        AnimationState& s = *owned;
        if (s.m_Playing) {
            const float length = s.Length();
            s.m_Time += deltaSeconds * s.m_Speed;
            switch (s.m_WrapMode) {
                case WrapMode::Once:
                    // The end depends on direction. With length 1, speed 2 and frames of 0.25 s,
                    // time goes 0.5, then 1.0, and the clip stops in the second frame. Played
                    // backwards from time 0, it stops in its first frame.
                    if (s.m_Speed >= 0 ? s.m_Time >= length - c_EndTolerance : s.m_Time <= c_EndTolerance) {
                        StopState(s);
                        s.m_Time = 0;
                    }
                    break;
                case WrapMode::Loop:
                    // Flooring wraps in both directions: with length 2, a time of 2.5 becomes 0.5
                    // and -0.5 becomes 1.5.
                    s.m_Time -= std::floor(s.m_Time / length) * length;
                    break;
                case WrapMode::ClampForever:
                    // The clip keeps playing at the end it reached, so IsPlaying stays true and
                    // its pose is held.
                    s.m_Time = std::clamp(s.m_Time, 0.0f, length);
                    break;
            }
        }
        // Outside the playing check on purpose, since clips stopped by CrossFade still have to
        // fade out. The min and max keep a step from overshooting: at rate 4 and 0.1 s per frame,
        // weight goes 0.4, 0.8, 1.
        if (s.m_Weight != s.m_TargetWeight) {
            const float step = s.m_FadeRate * deltaSeconds;
            s.m_Weight = s.m_Weight < s.m_TargetWeight ? std::min(s.m_TargetWeight, s.m_Weight + step)
                                                       : std::max(s.m_TargetWeight, s.m_Weight - step);
        }
    }
    ApplyPose();
}

void ClipAnimation::ApplyPose() {
    float total = 0;
    for (const auto& s : m_States)
        if (s->m_Weight > 0 && !s->Clip().Curve().Empty()) total += s->m_Weight;
    // With nothing to pose and nothing to undo, the transform is not touched, so other code can
    // move the object freely.
    if (total <= 0 && !m_PoseApplied) return;
    Transform* target = PoseTarget();
    if (!target) return;
    if (!m_HasRestPose) CaptureRest(*target);
    // Weights are normalised only when they add up to more than 1, so a clip
    // fading in alone still eases in from the rest pose.
    const float scale = total > 1.0f ? 1.0f / total : 1.0f;
    Vector3 offset(0, 0, 0);
    Quaternion turn = math::Identity();
    for (const auto& s : m_States) {
        if (s->m_Weight <= 0 || s->Clip().Curve().Empty()) continue;
        Vector3 p;
        Quaternion q;
        s->Clip().Curve().Sample(std::clamp(s->NormalizedTime(), 0.0f, 1.0f), p, q, s->m_CurveCursor);
        // Weights 1 and 0.6 add up to 1.6, so the scale is 0.625 and the shares become 0.625 and
        // 0.375.
        const float w = s->m_Weight * scale;
        offset += p * w;
        // Rotations do not commute, so the result depends on the order in which the clips were
        // added.
        turn = turn * math::Slerp(math::Identity(), q, w);
    }
    // Built from the stored rest pose and not from the current one, so offsets do not pile up from
    // frame to frame.
    target->SetLocalPosition(m_RestPosition + offset);
    target->SetLocalRotation(m_RestRotation * turn);
    // When the last weight reaches 0, the lines above have just written the plain rest pose;
    // clearing the flag makes later calls return early.
    m_PoseApplied = total > 0;
}

}  // namespace platform
