/*
 * Builds a state machine as plain data in which states, transitions and parameters refer to one
 * another by index, so the vectors holding them can grow without breaking a link. The operations
 * that add to it check their arguments first and throw a DataError that says where the bad entry
 * is. This fixes the order of calls: a state must exist before a transition, event or curve key
 * names it, and a parameter before a condition does. Transitions are created bare and filled in
 * afterwards through the returned builder, so only Validate, run once building is done, can tell
 * whether one was left without anything to hold it back.
 */
#include "platform/animation/animator_controller.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/animation/name_hash.h"
#include "platform/data/data_error.h"

namespace platform {

// Layer 0 must exist before any other call, because the Add operations use it as their default
// layer and would otherwise throw.
AnimatorController::AnimatorController(std::string name) : m_Name(std::move(name)) {
    AddLayer("Base Layer");
}

std::string AnimatorController::Where(const Layer& layer) const {
    return fmt::format("animator controller \"{}\", layer \"{}\"", m_Name, layer.name);
}

// Duplicates are found by hash, not by text, so two different names with the same hash are also
// refused. That keeps every later lookup by hash unambiguous. The index returned stays valid
// because parameters are only ever appended.
int AnimatorController::AddParameter(std::string_view name, ParameterType type, bool defaultValue) {
    const std::uint32_t hash = NameHash(name);
    if (name.empty() || FindParameter(hash) >= 0)
        throw DataError(fmt::format("animator controller \"{}\": parameter \"{}\" is {}", m_Name, name,
                                    name.empty() ? "unnamed" : "declared twice"));
    m_Parameters.push_back({std::string(name), hash, type, defaultValue});
    return static_cast<int>(m_Parameters.size()) - 1;
}

int AnimatorController::AddBool(std::string_view name, bool defaultValue) {
    return AddParameter(name, ParameterType::Bool, defaultValue);
}

int AnimatorController::AddTrigger(std::string_view name) {
    return AddParameter(name, ParameterType::Trigger, false);
}

// Layer names must be unique within the controller because they form the first half of each
// state's full-path hash; two layers with one name would give equal hashes to states of the same
// name.
int AnimatorController::AddLayer(std::string_view name) {
    for (const Layer& l : m_Layers)
        if (l.name == name)
            throw DataError(
                fmt::format("animator controller \"{}\": layer \"{}\" declared twice", m_Name, name));
    // The final 0 is the default state, which is why the first state added becomes the initial
    // one. Until a state is added that index refers to nothing, and Validate rejects such a layer.
    m_Layers.push_back({std::string(name), {}, {}, {}, 0});
    return static_cast<int>(m_Layers.size()) - 1;
}

// Turns a caller's index into a layer or throws, with `what` completing the message. The reference
// points into m_Layers, so it must not be kept across a call to AddLayer.
AnimatorController::Layer& AnimatorController::LayerAt(int layer, std::string_view what) {
    if (layer < 0 || layer >= static_cast<int>(m_Layers.size()))
        throw DataError(fmt::format("animator controller \"{}\": {} names layer {}, which does not exist",
                                    m_Name, what, layer));
    return m_Layers[static_cast<std::size_t>(layer)];
}

// The reference points into the layer's state vector and is invalidated by the next AddState on
// that layer.
AnimatorController::State& AnimatorController::StateAt(Layer& layer, int state, std::string_view what) {
    if (state < 0 || state >= static_cast<int>(layer.states.size()))
        throw DataError(
            fmt::format("{}: {} names state {}, which does not exist", Where(layer), what, state));
    return layer.states[static_cast<std::size_t>(state)];
}

int AnimatorController::AddState(const StateDesc& desc, int layerIndex) {
    Layer& layer = LayerAt(layerIndex, "a state");
    if (desc.name.empty() || FindState(desc.name, layerIndex) >= 0)
        throw DataError(fmt::format("{}: state \"{}\" is {}", Where(layer), desc.name,
                                    desc.name.empty() ? "unnamed" : "declared twice"));
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // along with zero and negative lengths.
    if (!(desc.length > 0.0f))
        throw DataError(
            fmt::format("{}, state \"{}\": length {} must be above 0", Where(layer), desc.name, desc.length));
    // Zero is accepted here, unlike for the length; NaN is refused by the same negated form.
    if (!(desc.speed >= 0.0f))
        throw DataError(fmt::format("{}, state \"{}\": speed {} must not be negative", Where(layer),
                                    desc.name, desc.speed));
    State state;
    // Assigns only the StateDesc base part, so the events, the curve and the transition list start
    // empty.
    static_cast<StateDesc&>(state) = desc;
    state.nameHash = NameHash(desc.name);
    state.fullPathHash = FullPathHash(layer.name, desc.name);
    layer.states.push_back(std::move(state));
    return static_cast<int>(layer.states.size()) - 1;
}

void AnimatorController::SetDefaultState(int state, int layerIndex) {
    Layer& layer = LayerAt(layerIndex, "the default state");
    // Called only for its range check; the returned reference is not needed. A state therefore has
    // to be added before it can be made the default.
    StateAt(layer, state, "the default state");
    layer.defaultState = state;
}

void AnimatorController::AddEvent(int stateIndex, float normalizedTime, std::string_view functionName,
                                  int layerIndex) {
    Layer& layer = LayerAt(layerIndex, "an event");
    State& state = StateAt(layer, stateIndex, "an event");
    // Both ends of the range are allowed, and NaN fails the test.
    if (!(normalizedTime >= 0.0f && normalizedTime <= 1.0f) || functionName.empty())
        throw DataError(fmt::format("{}, state \"{}\": event \"{}\" at {} needs a name and a time in 0..1",
                                    Where(layer), state.name, functionName, normalizedTime));
    // Kept in time order (stable for equal times) so a pass fires them in order.
    const auto at = std::upper_bound(state.events.begin(), state.events.end(), normalizedTime,
                                     [](float t, const Event& e) { return t < e.normalizedTime; });
    // With events at 0.2, 0.5 and 0.8, a new one at 0.5 goes in at index 2, after the existing
    // 0.5.
    state.events.insert(at, Event{normalizedTime, std::string(functionName)});
}

void AnimatorController::AddCurveKey(int stateIndex, float normalizedTime, const Vector3& position,
                                     const Vector3& eulerAngles, int layerIndex) {
    Layer& layer = LayerAt(layerIndex, "a curve key");
    State& state = StateAt(layer, stateIndex, "a curve key");
    state.curve.AddKey(normalizedTime, position, eulerAngles,
                       fmt::format("{}, state \"{}\"", Where(layer), state.name));
}

// Both ends must be existing states of the same layer. Passing c_AnyState (-1) as the source
// throws here; AddAnyStateTransition is the way to add those.
AnimatorController::TransitionBuilder AnimatorController::AddTransition(int from, int to, int layerIndex) {
    Layer& layer = LayerAt(layerIndex, "a transition");
    StateAt(layer, from, "a transition's source");
    StateAt(layer, to, "a transition's target");
    layer.transitions.push_back({from, to, {}, false, 1.0f, false});
    const int index = static_cast<int>(layer.transitions.size()) - 1;
    // The source state lists its transitions in the order they were added, so the order of the
    // AddTransition calls is kept for playback.
    layer.states[static_cast<std::size_t>(from)].transitionsFrom.push_back(index);
    return TransitionBuilder(*this, layerIndex, index);
}

AnimatorController::TransitionBuilder AnimatorController::AddAnyStateTransition(int to, int layerIndex) {
    Layer& layer = LayerAt(layerIndex, "a transition");
    StateAt(layer, to, "a transition's target");
    layer.transitions.push_back({c_AnyState, to, {}, false, 1.0f, false});
    const int index = static_cast<int>(layer.transitions.size()) - 1;
    // Listed on the layer instead of on a state, since it has no single source.
    layer.anyStateTransitions.push_back(index);
    return TransitionBuilder(*this, layerIndex, index);
}

void AnimatorController::AddCondition(int layerIndex, int transition, std::string_view parameter,
                                      ConditionMode mode) {
    // Neither index is checked: they come from a TransitionBuilder, which only the two functions
    // above create, with indices they have just made.
    Layer& layer = m_Layers[static_cast<std::size_t>(layerIndex)];
    const int p = FindParameter(NameHash(parameter));
    const bool wantsTrigger = mode == ConditionMode::Trigger;
    // The parameter's type must agree with the kind of condition. WhenBool on a trigger gives true
    // != false and throws, as does WhenTrigger on a boolean. Testing p < 0 first keeps -1 from
    // being used as an index.
    if (p < 0 || (m_Parameters[static_cast<std::size_t>(p)].type == ParameterType::Trigger) != wantsTrigger)
        throw DataError(fmt::format("{}, transition {}: {} \"{}\" is not declared", Where(layer), transition,
                                    wantsTrigger ? "trigger" : "boolean", parameter));
    layer.transitions[static_cast<std::size_t>(transition)].conditions.push_back({p, mode});
}

AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::WhenBool(
    std::string_view parameter, bool value) {
    m_C.AddCondition(m_Layer, m_Index, parameter, value ? ConditionMode::IsTrue : ConditionMode::IsFalse);
    return *this;
}

AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::WhenTrigger(
    std::string_view parameter) {
    m_C.AddCondition(m_Layer, m_Index, parameter, ConditionMode::Trigger);
    return *this;
}

AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::ExitTime(float normalizedTime) {
    Transition& t =
        m_C.m_Layers[static_cast<std::size_t>(m_Layer)].transitions[static_cast<std::size_t>(m_Index)];
    // Values above 1 are accepted; negative ones and NaN are not. The check comes before the
    // writes, so a throw leaves the transition as it was.
    if (!(normalizedTime >= 0.0f))
        throw DataError(fmt::format("{}, transition {}: exit time {} must not be negative",
                                    m_C.Where(m_C.m_Layers[static_cast<std::size_t>(m_Layer)]), m_Index,
                                    normalizedTime));
    t.hasExitTime = true;
    t.exitTime = normalizedTime;
    return *this;
}

AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::Fade(float seconds) {
    // Zero is allowed and equals the default of no cross-fade.
    if (!(seconds >= 0.0f))
        throw DataError(fmt::format("{}, transition {}: fade {} must not be negative",
                                    m_C.Where(m_C.m_Layers[static_cast<std::size_t>(m_Layer)]), m_Index, seconds));
    m_C.m_Layers[static_cast<std::size_t>(m_Layer)].transitions[static_cast<std::size_t>(m_Index)].fade = seconds;
    return *this;
}

AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::CanTransitionToSelf(bool can) {
    m_C.m_Layers[static_cast<std::size_t>(m_Layer)]
        .transitions[static_cast<std::size_t>(m_Index)]
        .canTransitionToSelf = can;
    return *this;
}

void AnimatorController::Validate() const {
    for (const Layer& layer : m_Layers) {
        if (layer.states.empty()) throw DataError(fmt::format("{}: the layer has no state", Where(layer)));
        for (std::size_t i = 0; i < layer.transitions.size(); ++i) {
            const Transition& t = layer.transitions[i];
            // Either one is enough: an exit time alone is valid, and so is a single condition.
            if (t.conditions.empty() && !t.hasExitTime)
                throw DataError(
                    fmt::format("{}, transition {} to \"{}\": it has neither a condition nor an exit "
                                "time, so it would fire every frame",
                                Where(layer), i, layer.states[static_cast<std::size_t>(t.to)].name));
        }
    }
}

int AnimatorController::FindParameter(std::uint32_t hash) const {
    // At most one entry can match, because AddParameter refuses a hash that is already present.
    for (std::size_t i = 0; i < m_Parameters.size(); ++i)
        if (m_Parameters[i].hash == hash) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view name, int layerIndex) const {
    // A bad layer index gives -1 here, where LayerAt would throw, so callers can use this as a
    // plain query.
    if (layerIndex < 0 || layerIndex >= static_cast<int>(m_Layers.size())) return -1;
    const Layer& layer = m_Layers[static_cast<std::size_t>(layerIndex)];
    for (std::size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace platform
