/*
 * Steps a state machine layer by layer and turns the result into events, poses and root motion.
 * Advance drives it: EvaluateTransition may replace a layer's playback, the clock moves on, and
 * FireEvents calls game code for the stretch of time just passed. After the layers come ApplyPose,
 * ApplySkeleton and DeliverRootMotion, in that order. Parameters of both kinds share m_Values,
 * which the layers read and consume in turn. Event handlers may reset or disable the animator in
 * the middle of a step, so Rebind raises m_Generation and the step stops when it sees the number
 * change.
 */
#include "platform/animation/animator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/animation/animation_event_receiver.h"
#include "platform/animation/live_list.h"
#include "platform/animation/name_hash.h"
#include "platform/core/log.h"
#include "platform/data/data_error.h"

namespace platform {
namespace {

using ParameterType = AnimatorController::ParameterType;

LiveList<Animator>& Live() {
    static LiveList<Animator> list;
    return list;
}

// Normalised times that a sum of fixed frame times misses by rounding (9.999999e-1
// after ten frames of 0.1 s) are read as the whole number they mean, so "played
// through" and events at 1 land on the frame they should.
double Snap(double n) {
    // The nearest whole number; a half, which never snaps, may go either way.
    if (!(std::abs(n) < 1e15)) return n;
    // The cast cuts towards zero, so half is added away from zero first: 0.9999999 becomes
    // 1.4999999, then 1, and is within 1e-6 of it. The size test above keeps NaN and values too
    // large for the integer type away from the cast.
    const double r = static_cast<double>(static_cast<std::int64_t>(n < 0 ? n - 0.5 : n + 0.5));
    return std::abs(n - r) < 1e-6 ? r : n;
}

double Normalised(const AnimatorController::State& s, double time) {
    return Snap(time / s.length);
}

// The part within the current loop: 2.25 gives 0.25 and 1.0 gives 0. Callers pass a snapped value,
// so a time a hair below 1 starts the next loop instead of showing the clip's end.
double Wrapped(double n) {
    return n - std::floor(n);
}

}  // namespace

bool AnimatorStateInfo::IsName(std::string_view name) const {
    const std::uint32_t h = NameHash(name);
    return h == shortNameHash || h == fullPathHash;
}

// The animation system calls Advance, so the ordinary per-frame update is switched off.
Animator::Animator() {
    SetReceivesUpdate(false);
}

// The live list holds plain pointers, so the animator takes itself out here too, as well as in
// OnDisable and OnDestroy.
Animator::~Animator() {
    Live().Remove(this);
}

// This is the live list itself, and it changes as animators are enabled or disabled. Code that
// runs handlers while walking it needs its own copy.
const std::vector<Animator*>& Animator::ActiveAnimators() {
    return Live().Items();
}

std::uint64_t Animator::ActiveAnimatorsVersion() {
    return Live().Version();
}

std::uint32_t Animator::StringToHash(std::string_view name) {
    return NameHash(name);
}

// Validation comes before the assignment, so a controller that throws leaves the previous one and
// its playback in place. Null is accepted and leaves the animator without layers or parameters.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    if (controller) controller->Validate();
    m_Controller = std::move(controller);
    Rebind();
}

void Animator::Rebind() {
    // Raised even when there is no controller, so a step that is under way notices every reset.
    ++m_Generation;
    if (!m_Controller) {
        m_Values.clear();
        m_Layers.clear();
        return;
    }
    const auto& parameters = m_Controller->Parameters();
    m_Values.resize(parameters.size());
    // Triggers start unset whatever their default says; only booleans take defaultValue.
    for (std::size_t i = 0; i < parameters.size(); ++i)
        m_Values[i] = parameters[i].type == ParameterType::Bool && parameters[i].defaultValue;
    const auto& layers = m_Controller->Layers();
    m_Layers.resize(layers.size());
    // The entered flag is set, so the initial state's events at time 0 fire on the next advance.
    for (std::size_t i = 0; i < layers.size(); ++i)
        m_Layers[i] = LayerPlayback{layers[i].defaultState, 0.0, true, 0};
    m_FadeFrom = -1;
}

void Animator::SetSkeleton(ModelPtr model, SceneObject& root) {
    if (!m_Controller) throw DataError(GetObject().Path() + ": an animator needs its controller before a skeleton");
    m_Skeleton.Bind(std::move(model), root, *m_Controller);
    m_FadeFrom = -1;
    // A zero step poses the joints for the current state at once, without waiting for the next
    // frame.
    ApplySkeleton(0.0);
}

// Only a re-enable resets playback. On the first enable the flag is still false, so parameters set
// between SetController and activation survive.
void Animator::OnEnable() {
    if (m_WasDisabled) Rebind();
    m_WasDisabled = false;
    Live().Add(this);
}

void Animator::OnDisable() {
    m_WasDisabled = true;
    Live().Remove(this);
}

void Animator::OnDestroy() {
    Live().Remove(this);
}

// ---- parameters -------------------------------------------------------------

int Animator::ParameterIndex(std::uint32_t id, std::string_view name, ParameterType type,
                             const char* operation) const {
    // Gives -1, after a warning, when there is no controller, the hash is unknown or the parameter
    // is of the other type. Callers test for a negative index before they touch m_Values.
    const int index = m_Controller ? m_Controller->FindParameter(id) : -1;
    if (index < 0 || m_Controller->Parameters()[static_cast<std::size_t>(index)].type != type) {
        // The overloads that take a hash pass an empty name, so the warning shows the hash in hex
        // instead.
        const std::string label = name.empty() ? fmt::format("#{:08x}", id) : fmt::format("\"{}\"", name);
        Log::Warning(fmt::format("{}: {} {}: the animator has no {} of that name", GetObject().Path(),
                                 operation, label, type == ParameterType::Bool ? "boolean" : "trigger"));
        return -1;
    }
    return index;
}

void Animator::SetValue(std::uint32_t id, std::string_view name, ParameterType type, bool value,
                        const char* operation) {
    const int i = ParameterIndex(id, name, type, operation);
    if (i >= 0) m_Values[static_cast<std::size_t>(i)] = value;
}

void Animator::SetBool(std::string_view name, bool value) {
    SetValue(NameHash(name), name, ParameterType::Bool, value, "SetBool");
}
void Animator::SetBool(std::uint32_t id, bool value) {
    SetValue(id, {}, ParameterType::Bool, value, "SetBool");
}

bool Animator::GetBool(std::string_view name) const {
    const int i = ParameterIndex(NameHash(name), name, ParameterType::Bool, "GetBool");
    return i >= 0 && m_Values[static_cast<std::size_t>(i)];
}
bool Animator::GetBool(std::uint32_t id) const {
    const int i = ParameterIndex(id, {}, ParameterType::Bool, "GetBool");
    return i >= 0 && m_Values[static_cast<std::size_t>(i)];
}

void Animator::SetTrigger(std::string_view name) {
    SetValue(NameHash(name), name, ParameterType::Trigger, true, "SetTrigger");
}
void Animator::SetTrigger(std::uint32_t id) {
    SetValue(id, {}, ParameterType::Trigger, true, "SetTrigger");
}
void Animator::ResetTrigger(std::string_view name) {
    SetValue(NameHash(name), name, ParameterType::Trigger, false, "ResetTrigger");
}
void Animator::ResetTrigger(std::uint32_t id) {
    SetValue(id, {}, ParameterType::Trigger, false, "ResetTrigger");
}

// ---- state queries ----------------------------------------------------------

int Animator::LayerCount() const {
    return static_cast<int>(m_Layers.size());
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    if (!m_Controller || layer < 0 || layer >= LayerCount()) {
        Log::Warning(fmt::format("{}: GetCurrentStateInfo({}): the animator has no such layer",
                                 GetObject().Path(), layer));
        return {};
    }
    const LayerPlayback& p = m_Layers[static_cast<std::size_t>(layer)];
    const auto& state =
        m_Controller->Layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(p.state)];
    AnimatorStateInfo info;
    info.fullPathHash = state.fullPathHash;
    info.shortNameHash = state.nameHash;
    const double n = Normalised(state, p.time);
    // With a 2 second clip at 2.5 seconds, a looping state reports 0.25 and a non-looping one
    // 1.25.
    info.normalizedTime = static_cast<float>(state.loop ? Wrapped(n) : n);
    info.length = state.length;
    info.speed = state.speed * m_Speed;
    info.loop = state.loop;
    return info;
}

std::string_view Animator::CurrentStateName(int layer) const {
    // Unlike GetCurrentStateInfo, a layer that does not exist gives an empty name without a
    // warning.
    if (!m_Controller || layer < 0 || layer >= LayerCount()) return {};
    const LayerPlayback& p = m_Layers[static_cast<std::size_t>(layer)];
    return m_Controller->Layers()[static_cast<std::size_t>(layer)]
        .states[static_cast<std::size_t>(p.state)]
        .name;
}

// ---- playback ---------------------------------------------------------------

bool Animator::ConditionsHold(const AnimatorController::Transition& t) const {
    for (const auto& c : t.conditions) {
        const bool v = m_Values[static_cast<std::size_t>(c.parameter)] != 0;
        if (c.mode == AnimatorController::ConditionMode::IsFalse ? v : !v) return false;
    }
    return true;
}

bool Animator::EvaluateTransition(const AnimatorController::Layer& layer, LayerPlayback& playback) {
    const auto& current = layer.states[static_cast<std::size_t>(playback.state)];
    // Every any-state transition is tried before the state's own.
    const auto fires = [&](const AnimatorController::Transition& t) {
        if (t.hasExitTime && Normalised(current, playback.time) < t.exitTime) return false;
        if (!ConditionsHold(t)) return false;
        // Triggers are cleared only once the exit time and all conditions have passed, so a
        // blocked transition leaves them set for a later frame. Layers share the values: a trigger
        // consumed by one layer is already gone for the layers after it in the same frame.
        for (const auto& c : t.conditions)
            if (c.mode == AnimatorController::ConditionMode::Trigger)
                m_Values[static_cast<std::size_t>(c.parameter)] = 0;
        // Only layer 0 drives the skeleton. The state and time being left must be saved before
        // playback is overwritten below. A transition during a running fade replaces that fade,
        // and blending starts again from the state just left.
        if (&playback == &m_Layers.front()) {
            // The skeleton blends from where the state left it.
            m_FadeFrom = t.fade > 0.0f ? playback.state : -1;
            m_FadeFromTime = playback.time;
            m_FadeElapsed = 0.0f;
            m_FadeLength = t.fade;
        }
        playback = LayerPlayback{t.to, 0.0, true, 0};
        return true;
    };
    for (const int index : layer.anyStateTransitions) {
        const auto& t = layer.transitions[static_cast<std::size_t>(index)];
        // Without this test, an any-state transition on a boolean that stays true would restart
        // its own target every frame.
        if (t.to == playback.state && !t.canTransitionToSelf) continue;
        if (fires(t)) return true;
    }
    for (const int index : current.transitionsFrom)
        if (fires(layer.transitions[static_cast<std::size_t>(index)])) return true;
    return false;
}

// Fires the events in the span after a up to and including b; on entry a itself counts too. The
// open start keeps an event that fell exactly on the last frame's end from firing twice. The
// result is true when the step may go on, also when nothing was due.
bool Animator::FireEvents(const AnimatorController::State& state, double from, double to, bool entered) {
    if (state.events.empty()) return true;
    const double a = Normalised(state, from);
    const double b = Normalised(state, to);
    if (b < a || (b == a && !entered)) return true;
    // A looping state passes each event once per loop: pass k fires the events at k + t.
    const double firstPass = state.loop ? std::max(0.0, std::floor(a)) : 0.0;
    // Going from 0.9 to 1.2 in a looping state covers passes 0 and 1. An event at 0.1 is skipped
    // as 0.1 in pass 0 and fires as 1.1 in pass 1.
    const double lastPass = state.loop ? std::floor(b) : 0.0;
    const std::uint32_t generation = m_Generation;
    const auto& components = GetObject().Components();
    for (double k = firstPass; k <= lastPass; k += 1.0) {
        for (const auto& e : state.events) {
            const double t = k + e.normalizedTime;
            // Stopping here relies on the state's events being sorted by time.
            if (t > b) break;
            if (t < a || (t == a && !entered)) continue;
            // By index: a handler may add components to the object.
            for (std::size_t i = 0; i < components.size(); ++i) {
                Component& c = *components[i];
                if (!c.IsActiveAndEnabled()) continue;
                if (auto* receiver = dynamic_cast<AnimationEventReceiver*>(&c))
                    receiver->OnAnimationEvent(e.functionName);
                // Checked after each component called. A handler may disable and re-enable the
                // animator, which then looks active again, and only the generation shows that it
                // was reset.
                if (!IsActiveAndEnabled() || generation != m_Generation) return false;
            }
        }
    }
    return true;
}

// The rest pose is read now, so the target should stand at rest when it is passed in. The previous
// target keeps whatever pose it had last.
void Animator::SetPoseTarget(SceneObject* target) {
    m_PoseTarget = target;
    m_HasRestPose = false;
    if (Transform* t = PoseTarget()) {
        m_RestPosition = t->LocalPosition();
        m_RestRotation = t->LocalRotation();
        m_HasRestPose = true;
    }
}

Transform* Animator::PoseTarget() const { return m_PoseTarget ? &m_PoseTarget->GetTransform() : nullptr; }

void Animator::ApplyPose() {
    Transform* target = PoseTarget();
    if (!target) return;
    Vector3 offset(0, 0, 0);
    Quaternion turn = math::Identity();
    bool posed = false;
    const auto& layers = m_Controller->Layers();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        LayerPlayback& playback = m_Layers[i];
        const auto& state = layers[i].states[static_cast<std::size_t>(playback.state)];
        if (state.curve.Empty()) continue;
        const double n = Normalised(state, playback.time);
        const double at = state.loop ? Wrapped(n) : std::min(n, 1.0);
        Vector3 p;
        Quaternion q;
        state.curve.Sample(static_cast<float>(at), p, q, playback.curveCursor);
        // Layers with curves add up: offsets are summed and turns multiplied in layer order.
        offset = posed ? offset + p : p;
        turn = posed ? turn * q : q;
        posed = true;
    }
    // A state without a curve leaves the target alone, once it is back at rest.
    if (!posed && !m_PoseApplied) return;
    if (!m_HasRestPose) {
        m_RestPosition = target->LocalPosition();
        m_RestRotation = target->LocalRotation();
        m_HasRestPose = true;
    }
    // The offset is added along the parent's axes, while the turn is applied within the rest
    // rotation.
    target->SetLocalPosition(m_RestPosition + offset);
    target->SetLocalRotation(m_RestRotation * turn);
    m_PoseApplied = posed;
}

void Animator::ApplySkeleton(double delta) {
    if (!m_Skeleton.IsBound() || m_Layers.empty()) return;
    const auto& states = m_Controller->Layers().front().states;
    const auto at = [&](int index, double time) {
        const auto& state = states[static_cast<std::size_t>(index)];
        const double n = Normalised(state, time);
        return static_cast<float>(state.loop ? Wrapped(n) : std::clamp(n, 0.0, 1.0));
    };
    const LayerPlayback& playback = m_Layers.front();
    float weight = 1.0f;
    // The state left keeps playing at its own speed, but the fade runs on frame time and the
    // animator's speed alone. With a fade of 0.25 and steps of 0.1 the weight is 0.4, then 0.8,
    // and at 1.2 the fade ends and the old state is dropped.
    if (m_FadeFrom >= 0) {
        const auto& from = states[static_cast<std::size_t>(m_FadeFrom)];
        m_FadeFromTime += delta * m_Speed * from.speed;
        m_FadeElapsed += static_cast<float>(delta) * m_Speed;
        weight = m_FadeLength > 0 ? m_FadeElapsed / m_FadeLength : 1.0f;
        if (weight >= 1.0f) m_FadeFrom = -1;
    }
    m_Skeleton.Apply(playback.state, at(playback.state, playback.time), m_FadeFrom,
                     m_FadeFrom >= 0 ? at(m_FadeFrom, m_FadeFromTime) : 0.0f, weight);
}

void Animator::DeliverRootMotion(const AnimatorController::State& state, double from, double to) {
    // Clip seconds played this frame; a non-looping clip holds its last frame.
    const double length = state.length;
    // A non-looping clip of length 1 that goes from 0.9 to 1.1 has played 0.1, and nothing in
    // later frames, so the object stops with the clip.
    const double played =
        state.loop ? to - from : std::clamp(to, 0.0, length) - std::clamp(from, 0.0, length);
    Transform& transform = GetTransform();
    const Quaternion rotation = transform.Rotation();
    // The velocity is in the object's own axes and uses the rotation from before this frame's
    // turn.
    m_RootPosition = transform.Position() + rotation * (state.rootVelocity * static_cast<float>(played));
    // No turn is the identity exactly, without the sine and cosine.
    const float turn = state.angularVelocity * static_cast<float>(played);
    m_RootRotation = glm::normalize(
        turn == 0.0f ? rotation : rotation * glm::angleAxis(glm::radians(turn), Vector3(0, 1, 0)));
    if (m_ApplyRootMotion) {
        transform.SetPosition(m_RootPosition);
        transform.SetRotation(m_RootRotation);
    }
    // Handlers run last and may replace the controller, which can free state, so it must not be
    // read from here on. The loop goes by index because a handler may add components.
    const auto& components = GetObject().Components();
    for (std::size_t i = 0; i < components.size(); ++i)
        ComponentCalls::RootMotion(*components[i]);
}

void Animator::Advance(float deltaSeconds) {
    if (!m_Controller || !IsActiveAndEnabled()) return;
    // Held from the first event on: its handler could replace the controller
    // (which shows as a new generation, and ends this frame's playback).
    std::shared_ptr<const AnimatorController> hold;
    const std::uint32_t generation = m_Generation;
    const auto& layers = m_Controller->Layers();
    const AnimatorController::State* rootState = nullptr;
    double rootFrom = 0, rootTo = 0;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        LayerPlayback& playback = m_Layers[i];
        EvaluateTransition(layers[i], playback);
        // Looked up after the transition, so a state just entered already plays this frame's time.
        const auto& state = layers[i].states[static_cast<std::size_t>(playback.state)];
        const double from = playback.time;
        playback.time += static_cast<double>(deltaSeconds) * m_Speed * state.speed;
        // The flag is cleared before any handler runs, because after a reset playback may no
        // longer refer to a valid element.
        const bool entered = std::exchange(playback.entered, false);
        if (i == 0) {
            rootState = &state;
            rootFrom = from;
            rootTo = playback.time;
        }
        if (!state.events.empty() && !hold) hold = m_Controller;
        // On false, leave at once: m_Layers may have been rebuilt. The remaining layers, the poses
        // and root motion are skipped for this frame.
        if (!FireEvents(state, from, playback.time, entered)) return;
    }
    if (generation != m_Generation) return;
    ApplyPose();
    ApplySkeleton(deltaSeconds);
    DeliverRootMotion(*rootState, rootFrom, rootTo);
}

}  // namespace platform
