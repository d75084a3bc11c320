// An animator controller: the state machine that animators play, as data.
//
// One controller describes an object kind (an enemy kind, a door) and is
// shared, read-only, by every animator that plays it; each animator keeps only
// its own parameter values and playback position. A controller has:
//
//   parameters   booleans (with a default) and triggers, by name
//   layers       each an independent state machine with its own current
//                state; layer 0 ("Base Layer") exists from the start and
//                alone drives root motion
//   states       a clip length in seconds, looping or not, a playback speed
//                factor, a root-motion velocity (local units per second of
//                clip time; +z is the object's forward) and angular velocity
//                (degrees per second about up), events at normalised times,
//                optionally a transform curve for the animated transform, and
//                the name of a skeletal clip that poses a model's joints
//   transitions  from one state, or from any state, to another, when every
//                condition holds (a boolean equals true or false, a trigger is
//                set) and, with an exit time, once the source state's
//                normalised time has reached it, with a cross-fade time for a
//                skeleton's pose; the first state added to a
//                layer is its initial state unless SetDefaultState says
//                otherwise
//
// The controller is built in code with the Add operations; names are hashed
// as they are added, so playback compares integers. Inconsistent data (an
// unknown parameter, a duplicate name, a bad length or event time, a
// transition that could never stop firing) throws a DataError naming the
// controller, the layer and the entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/transform_curve.h"
#include "platform/core/math.h"

namespace platform {

class AnimatorController {
public:
    enum class ParameterType { Bool, Trigger };
    struct Parameter {
        std::string name;
        std::uint32_t hash = 0;
        ParameterType type = ParameterType::Bool;
        bool defaultValue = false;
    };

    struct Event {
        float normalizedTime = 0;
        std::string functionName;
    };

    // What a state is made of; the fields a caller sets when adding one.
    struct StateDesc {
        std::string name;
        float length = 1.0f;  // clip seconds at speed 1
        bool loop = false;
        float speed = 1.0f;  // the state's own factor, multiplied by the animator's speed
        Vector3 rootVelocity{0, 0, 0};
        float angularVelocity = 0;  // degrees per second about the object's up axis
        // The skeletal clip of the animator's model that the state plays,
        // stretched over the state's length; empty: none (see Animator::SetSkeleton).
        std::string clip = {};
        // The part of the clip the state plays, as fractions of its length
        // (from equal to to: a still pose, such as a fall's last).
        float clipFrom = 0.0f;
        float clipTo = 1.0f;
    };
    struct State : StateDesc {
        std::uint32_t nameHash = 0;
        std::uint32_t fullPathHash = 0;
        std::vector<Event> events;  // in time order
        TransformCurve curve;
        std::vector<int> transitionsFrom;  // indices into the layer's transitions, in order
    };

    enum class ConditionMode { IsTrue, IsFalse, Trigger };
    struct Condition {
        int parameter = 0;
        ConditionMode mode = ConditionMode::IsTrue;
    };

    static constexpr int c_AnyState = -1;
    struct Transition {
        int from = c_AnyState;
        int to = 0;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1.0f;
        // Any-state transitions skip the state they lead to unless this is set.
        bool canTransitionToSelf = false;
        // Seconds over which a skeleton's pose blends from the state left to
        // the state entered (the states themselves change at once).
        float fade = 0.0f;
    };

    struct Layer {
        std::string name;
        std::vector<State> states;
        std::vector<Transition> transitions;  // any-state ones are tried first, then in order
        std::vector<int> anyStateTransitions;  // indices into transitions, in order
        int defaultState = 0;
    };

    // Adds conditions to a transition just added; keeps indices, not pointers,
    // so it stays valid while the controller grows.
    class TransitionBuilder {
    public:
        TransitionBuilder& WhenBool(std::string_view parameter, bool value);
        TransitionBuilder& WhenTrigger(std::string_view parameter);
        // Fires only once the source state's normalised time has reached `normalizedTime`.
        TransitionBuilder& ExitTime(float normalizedTime = 1.0f);
        TransitionBuilder& CanTransitionToSelf(bool can = true);
        // Cross-fades a skeleton's pose over `seconds` of game time.
        TransitionBuilder& Fade(float seconds);

    private:
        friend class AnimatorController;
        TransitionBuilder(AnimatorController& c, int layer, int index)
            : m_C(c), m_Layer(layer), m_Index(index) {}
        AnimatorController& m_C;
        int m_Layer;
        int m_Index;
    };

    explicit AnimatorController(std::string name);

    const std::string& Name() const { return m_Name; }

    int AddBool(std::string_view name, bool defaultValue = false);
    int AddTrigger(std::string_view name);
    int AddLayer(std::string_view name);

    // Returns the state's index in the layer.
    int AddState(const StateDesc& desc, int layer = 0);
    void SetDefaultState(int state, int layer = 0);
    void AddEvent(int state, float normalizedTime, std::string_view functionName, int layer = 0);
    // Adds a key to the curve the state applies to the animator's pose target
    // (see TransformCurve); keys come in increasing time.
    void AddCurveKey(int state, float normalizedTime, const Vector3& position,
                     const Vector3& eulerAngles = {0, 0, 0}, int layer = 0);

    TransitionBuilder AddTransition(int from, int to, int layer = 0);
    TransitionBuilder AddAnyStateTransition(int to, int layer = 0);

    // Throws a DataError when a transition has neither a condition nor an exit
    // time (it would fire every frame). Animators call it when they take the
    // controller; calling it again is cheap.
    void Validate() const;

    const std::vector<Parameter>& Parameters() const { return m_Parameters; }
    const std::vector<Layer>& Layers() const { return m_Layers; }
    // Index of the parameter with this hash, or -1.
    int FindParameter(std::uint32_t hash) const;
    // Index of the state with this name in the layer, or -1.
    int FindState(std::string_view name, int layer = 0) const;

private:
    int AddParameter(std::string_view name, ParameterType type, bool defaultValue);
    Layer& LayerAt(int layer, std::string_view what);
    State& StateAt(Layer& layer, int state, std::string_view what);
    void AddCondition(int layer, int transition, std::string_view parameter, ConditionMode mode);
    std::string Where(const Layer& layer) const;

    std::string m_Name;
    std::vector<Parameter> m_Parameters;
    std::vector<Layer> m_Layers;
};

}  // namespace platform
