/*
 * Runs an OpenXR session against a scripted input source, covering its lifecycle states, frame
 * numbering, pose lookup and action input. WaitFrame is the driver: it numbers the frame, takes
 * the script requests that are due and queues the state steps they call for. Two state variables
 * are kept apart: m_Queued is the last state announced and decides the next step, while m_State is
 * the last one delivered and decides focus and rendering. Attach picks the interaction profile and
 * gives actions their sources; Sync evaluates these into slots, which StateOf and PoseInStage then
 * read. Begin must set the display time base before times can be mapped to frames.
 */
#include "session.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "action.h"
#include "instance.h"
#include "result_names.h"
#include "space.h"

namespace xr_runtime {
namespace {

const char* RequestName(SessionRequest request) {
    switch (request) {
        case SessionRequest::FocusLost:
            return "focus_lost";
        case SessionRequest::FocusRegained:
            return "focus_regained";
        case SessionRequest::Hidden:
            return "hidden";
        case SessionRequest::Shown:
            return "shown";
        case SessionRequest::ExitRequest:
            return "exit_request";
        case SessionRequest::LossPending:
            return "loss_pending";
    }
    return "unknown";
}

// Lets StateOf return a reference even when there is no slot to refer to.
const Session::Slot kInactive{};

}  // namespace

// The seconds are widened before the multiplication so that the product is computed in 64 bits: 12
// s and 500 ns give 12000000500.
XrTime Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<XrTime>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The instance is kept as a plain pointer, so it has to outlive the session. The period is read
// once here, which keeps frame times evenly spaced for the session's whole life.
Session::Session(Instance& instance, const GlBinding& binding)
    : Object(kType),
      m_Instance(&instance),
      m_Binding(binding),
      m_Period(instance.Config().PeriodNanoseconds()) {}

// Only queues the two events; State() stays UNKNOWN until OnStateDelivered runs for the first of
// them.
void Session::Start() {
    QueueState(XR_SESSION_STATE_IDLE);
    QueueState(XR_SESSION_STATE_READY);
}

void Session::Begin(XrViewConfigurationType) {
    m_Running = true;
    // Frame 0 is shown two periods from now: with a period of 10 ms, 20 ms after this call. A
    // nonzero value here also tells FrameAt that the session has begun.
    m_FirstDisplayTime = Now() + 2 * m_Period;
    // Before the first WaitFrame this queues something only if an exit was requested earlier;
    // m_Synchronized holds back the normal climb.
    MoveTowardsTarget();
}

// Clearing m_Synchronized makes a later Begin wait for a WaitFrame again before the states climb.
// The position in the script's requests is kept, so requests already taken are not replayed.
void Session::End() {
    m_Running = false;
    m_Synchronized = false;
    m_WaitedFrame = -1;
    m_BegunFrame = -1;
    QueueState(XR_SESSION_STATE_IDLE);
    if (m_ExitRequested) {
        QueueState(XR_SESSION_STATE_EXITING);
    } else {
        // READY is the state from which MoveTowardsTarget can start another climb after a new
        // Begin.
        QueueState(XR_SESSION_STATE_READY);
    }
}

// When the session is not running, MoveTowardsTarget returns at once and the flag is just
// remembered; the next Begin then acts on it.
void Session::RequestExit() {
    m_ExitRequested = true;
    MoveTowardsTarget();
}

// This is the one place where m_State changes, so IsFocused and ShouldRender follow what has been
// delivered, not what is still waiting in the event queue.
void Session::OnStateDelivered(XrSessionState state) {
    m_State = state;
    Recorder& out = m_Instance->Output();
    if (!out.IsOpen()) return;
    fmt::format_to(std::back_inserter(out.Begin()), "{{\"frame\":{},\"event\":\"state\",\"state\":\"{}\"}}",
                   CurrentFrame(), SessionStateName(state));
    out.Write(Stream::Session);
}

// m_Queued is updated at once because one call can queue several steps in a row and each has to
// start from the one before, while m_State still lags behind.
void Session::QueueState(XrSessionState state) {
    m_Queued = state;
    m_Instance->Events().Push(Event{XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED, Handle(), state, Now()});
}

// Queues each intermediate state between the last queued one and the wanted one, so no step is
// skipped. On the first WaitFrame, with visibility and focus wanted, READY gives SYNCHRONIZED,
// VISIBLE, FOCUSED. An exit requested from FOCUSED gives VISIBLE, SYNCHRONIZED, STOPPING.
void Session::MoveTowardsTarget() {
    if (m_LossPending || !m_Running) return;
    if (!m_Synchronized && !m_ExitRequested) return;
    // STOPPING has rank 0 and the exit flag stays set, so without this return each further
    // WaitFrame would queue STOPPING again.
    if (m_Queued == XR_SESSION_STATE_STOPPING) return;
    // READY and SYNCHRONIZED both rank 0, so the loop below would not announce SYNCHRONIZED by
    // itself.
    if (m_Queued == XR_SESSION_STATE_READY) QueueState(XR_SESSION_STATE_SYNCHRONIZED);
    const auto rank = [](XrSessionState s) {
        return s == XR_SESSION_STATE_FOCUSED ? 2 : s == XR_SESSION_STATE_VISIBLE ? 1 : 0;
    };
    // An exit outranks visibility, and visibility outranks focus. m_WantFocused keeps its value
    // while hidden, so showing the session again leads back to FOCUSED unless focus was lost
    // meanwhile.
    const int target = m_ExitRequested ? 0 : m_WantVisible ? (m_WantFocused ? 2 : 1) : 0;
    static constexpr XrSessionState kLadder[] = {XR_SESSION_STATE_SYNCHRONIZED, XR_SESSION_STATE_VISIBLE,
                                                 XR_SESSION_STATE_FOCUSED};
    for (int at = rank(m_Queued); at != target;) {
        at += at < target ? 1 : -1;
        QueueState(kLadder[at]);
    }
    if (m_ExitRequested) QueueState(XR_SESSION_STATE_STOPPING);
}

// Takes requests from m_NextRequest on and stops at the first one beyond the frame, which relies
// on the script listing them by ascending frame. With requests at frames 3, 3 and 5, a call for
// frame 4 takes the first two. Most only set flags; the caller turns these into state events with
// MoveTowardsTarget.
void Session::ApplyRequests(int64_t upToFrame) {
    const auto& requests = m_Instance->GetScript().Requests();
    while (m_NextRequest < requests.size() && requests[m_NextRequest].frame <= upToFrame) {
        const SessionRequest request = requests[m_NextRequest++].request;
        switch (request) {
            case SessionRequest::FocusLost:
                m_WantFocused = false;
                break;
            case SessionRequest::FocusRegained:
                m_WantFocused = true;
                break;
            case SessionRequest::Hidden:
                m_WantVisible = false;
                break;
            case SessionRequest::Shown:
                m_WantVisible = true;
                break;
            case SessionRequest::ExitRequest:
                m_ExitRequested = true;
                break;
            case SessionRequest::LossPending:
                // A repeated request must not announce the loss twice. Once the flag is set,
                // MoveTowardsTarget queues nothing more.
                if (!m_LossPending) {
                    m_LossPending = true;
                    QueueState(XR_SESSION_STATE_LOSS_PENDING);
                }
                break;
        }
        Recorder& out = m_Instance->Output();
        if (out.IsOpen()) {
            fmt::format_to(std::back_inserter(out.Begin()),
                           "{{\"frame\":{},\"event\":\"request\",\"request\":\"{}\"}}", upToFrame,
                           RequestName(request));
            out.Write(Stream::Session);
        }
    }
}

// The requests are applied before the single move, so opposite ones cancel out: losing and
// regaining focus in the same frame queues no event. m_Synchronized has to be set before the move,
// or the first frame would not start the climb.
XrTime Session::WaitFrame() {
    const int64_t frame = m_FramesWaited++;
    m_WaitedFrame = frame;
    m_Synchronized = true;
    locatesThisFrame = 0;
    ApplyRequests(frame);
    MoveTowardsTarget();
    return DisplayTime(frame);
}

// Turns the waited frame into the begun one. The caller must have a waited frame, since a value of
// -1 would be copied and leave no frame begun. If frame 4 was begun but not ended and frame 5
// waited for, this returns true and 5 becomes the begun frame.
bool Session::BeginFrame() {
    const bool discarded = m_BegunFrame >= 0;
    m_BegunFrame = m_WaitedFrame;
    m_WaitedFrame = -1;
    return discarded;
}

bool Session::ShouldRender() const {
    return m_State == XR_SESSION_STATE_VISIBLE || m_State == XR_SESSION_STATE_FOCUSED;
}

// Adding half a period rounds to the nearest frame, so a time slightly off a display time still
// finds its frame. With a first time of 100 and a period of 10, time 114 gives frame 1 and 115
// gives frame 2. Times up to the first one, or any time before Begin, give 0.
int64_t Session::FrameAt(XrTime time) const {
    if (m_FirstDisplayTime == 0 || time <= m_FirstDisplayTime) return 0;
    return (time - m_FirstDisplayTime + m_Period / 2) / m_Period;
}

const TrackedState& Session::TrackedAt(XrTime time) const {
    return m_Instance->GetScript().StateAt(FrameAt(time));
}

// Each eye is offset along the head's own x axis before composing, so the pair turns with the
// head. An ipd of 0.064 puts the eyes at -0.032 and 0.032, left eye first.
std::array<Pose, 2> Session::EyesAt(XrTime time) const {
    const Pose& head = TrackedAt(time).head;
    const float half = m_Instance->Config().ipd / 2.0f;
    Pose left;
    left.position.x = -half;
    Pose right;
    right.position.x = half;
    return {Compose(head, left), Compose(head, right)};
}

Pose Session::LocalOrigin() const {
    Pose origin;
    origin.position.y = m_Instance->Config().eyeHeight;
    return origin;
}

// Reference spaces resolve directly. An action space needs an active slot from the last Sync and
// then a usable pose source, so it has no pose until a Sync with focus has run. The activity dates
// from that Sync, whereas the pose itself is looked up for `time`.
std::optional<Pose> Session::PoseInStage(const Space& space, XrTime time) const {
    switch (space.referenceType) {
        case XR_REFERENCE_SPACE_TYPE_VIEW:
            return Compose(TrackedAt(time).head, space.offset);
        case XR_REFERENCE_SPACE_TYPE_LOCAL:
            return Compose(LocalOrigin(), space.offset);
        case XR_REFERENCE_SPACE_TYPE_STAGE:
            return space.offset;
        default:
            break;
    }
    if (!space.action) return std::nullopt;
    const int slot = space.action->SlotOf(space.subactionPath);
    if (slot < 0 || !StateOf(*space.action, slot).active) return std::nullopt;
    const TrackedState& tracked = TrackedAt(time);
    for (const ResolvedBinding& source : BoundSources(*space.action, space.subactionPath)) {
        const HandInput& hand = tracked.hands[source.hand];
        // An unusable source does not end the search: the first one in binding order whose hand is
        // present and tracked supplies the pose.
        if (KindOf(source.source) != SourceKind::Pose || !m_HandPresent[source.hand] || !hand.tracked)
            continue;
        return Compose(source.source == Source::GripPose ? hand.grip : hand.AimPose(), space.offset);
    }
    return std::nullopt;
}

// m_Sets shares ownership of the sets, while m_Actions is keyed by the plain addresses of their
// actions. Slot 0 is for no subaction path and slot i + 1 for the action's path i, so an action
// with two paths gets three slots.
void Session::Attach(std::vector<std::shared_ptr<ActionSet>> sets) {
    m_Attached = true;
    m_Sets = std::move(sets);
    for (const auto& set : m_Sets) {
        set->attached = true;
        for (const auto& action : set->actions)
            m_Actions[action.get()].slots.resize(action->subactionPaths.size() + 1);
    }
    m_Instance->anyActionSetAttached = true;

    const ScriptConfig& config = m_Instance->Config();
    PathTable& paths = m_Instance->Paths();
    const auto suggested = [&](std::string_view profile) {
        const std::optional<XrPath> path = paths.Lookup(profile);
        return path && m_Instance->suggestedBindings.count(*path) > 0 ? path : std::nullopt;
    };
    // A profile named in the configuration must be known and have suggestions. Otherwise m_Profile
    // ends up null and no other profile is tried, which leaves the actions without sources.
    if (!config.interactionProfile.empty()) {
        m_Profile = FindProfile(config.interactionProfile);
        if (m_Profile == nullptr) {
            Log(LogLevel::Warning, "xrAttachSessionActionSets",
                fmt::format("the control file's interaction profile {} is not one the runtime can present",
                            config.interactionProfile));
        } else if (!suggested(m_Profile->path)) {
            Log(LogLevel::Warning, "xrAttachSessionActionSets",
                fmt::format("the application suggested no bindings for {}: the controllers have no bindings",
                            m_Profile->path));
            m_Profile = nullptr;
        }
    } else {
        // With no configured profile, the order of KnownProfiles decides, not the order in which
        // the application made its suggestions.
        for (const InteractionProfile& profile : KnownProfiles()) {
            if (suggested(profile.path)) {
                m_Profile = &profile;
                break;
            }
        }
    }

    if (m_Profile != nullptr) {
        for (const SuggestedBinding& binding :
             m_Instance->suggestedBindings[*paths.Lookup(m_Profile->path)]) {
            const std::shared_ptr<Action> action = binding.action.lock();
            // Suggestions hold actions weakly, so one may be gone by now. Skipping actions of
            // other sets also keeps m_Actions from gaining entries for them.
            if (!action || !IsAttachedSet(action->set)) continue;
            const std::string& path = *paths.Find(binding.binding);
            std::optional<ResolvedBinding> resolved = ResolveBinding(*m_Profile, path, action->type);
            if (!resolved) {
                Log(LogLevel::Info, "xrAttachSessionActionSets",
                    fmt::format("{} does not fit action {} of its type; not bound", path, action->name));
                continue;
            }
            // Has to come before the move in the next statement, which may empty the path string.
            paths.Intern(resolved->componentPath);
            m_Actions[action.get()].sources.push_back(std::move(*resolved));
        }
        // Presence starts from the current frame, and the event is pushed even if neither hand is
        // connected; Sync later pushes one only when presence changes.
        const TrackedState& tracked = m_Instance->GetScript().StateAt(CurrentFrame());
        for (int hand = 0; hand < 2; ++hand)
            m_HandPresent[hand] = tracked.hands[hand].connected;
        m_Instance->Events().Push(Event{XR_TYPE_EVENT_DATA_INTERACTION_PROFILE_CHANGED, Handle()});
    }

    Recorder& out = m_Instance->Output();
    if (out.IsOpen()) {
        fmt::memory_buffer& line = out.Begin();
        // Doubled braces are fmt's escape for a single one. The object opened here is closed by
        // the last append, so the pieces between have to supply their own commas.
        fmt::format_to(std::back_inserter(line),
                       "{{\"frame\":{},\"event\":\"attach\",\"profile\":", CurrentFrame());
        if (m_Profile != nullptr)
            AppendString(line, m_Profile->path);
        else
            fmt::format_to(std::back_inserter(line), "null");
        fmt::format_to(std::back_inserter(line), ",\"action_sets\":[");
        for (size_t i = 0; i < m_Sets.size(); ++i) {
            if (i > 0) line.push_back(',');
            AppendString(line, m_Sets[i]->name);
        }
        fmt::format_to(std::back_inserter(line), "]}}");
        out.Write(Stream::Session);
    }
}

bool Session::IsAttachedSet(const ActionSet* set) const {
    return std::any_of(m_Sets.begin(), m_Sets.end(), [set](const auto& s) { return s.get() == set; });
}

bool Session::HandPresent(int hand) const {
    return hand >= 0 && hand < 2 && m_HandPresent[hand];
}

// Refreshes hand presence, then rewrites the slots of all attached sets, including those not
// listed in `active`, so that their old input does not linger.
void Session::Sync(const std::vector<ActiveSet>& active) {
    const TrackedState& tracked = m_Instance->GetScript().StateAt(CurrentFrame());
    if (m_Profile != nullptr) {
        bool changed = false;
        for (int hand = 0; hand < 2; ++hand) {
            changed = changed || m_HandPresent[hand] != tracked.hands[hand].connected;
            m_HandPresent[hand] = tracked.hands[hand].connected;
        }
        // Both hands are compared before this test, so two controllers changing together give one
        // event.
        if (changed)
            m_Instance->Events().Push(Event{XR_TYPE_EVENT_DATA_INTERACTION_PROFILE_CHANGED, Handle()});
    }
    const bool focused = IsFocused();
    // While running, changes are stamped with the current frame's display time, which puts them on
    // the same time line as the poses; otherwise the clock is used.
    const XrTime now = m_Running ? DisplayTime(CurrentFrame()) : Now();
    PathTable& paths = m_Instance->Paths();
    for (const auto& set : m_Sets) {
        bool setActive = false;
        std::array<bool, 2> hands{};
        // Entries for the same set add up: one for the left hand and one for the right activate
        // both. A path that names no hand marks the set active but enables no source.
        for (const ActiveSet& entry : active) {
            if (entry.set != set.get()) continue;
            setActive = true;
            if (entry.subactionPath == XR_NULL_PATH) {
                hands = {true, true};
            } else if (const int hand = HandOfUserPath(*paths.Find(entry.subactionPath)); hand >= 0) {
                hands[hand] = true;
            }
        }
        for (const auto& action : set->actions) {
            ActionRuntime& runtime = m_Actions[action.get()];
            runtime.slots.resize(action->subactionPaths.size() + 1);
            for (size_t slot = 0; slot < runtime.slots.size(); ++slot) {
                int filter = -1;
                if (slot > 0) {
                    filter = HandOfUserPath(*paths.Find(action->subactionPaths[slot - 1]));
                    // Leaving -1 here would mean any hand; 2 matches no source, so the slot stays
                    // inactive.
                    if (filter < 0) filter = 2;  // a user path without controllers
                }
                Slot next;
                if (focused && setActive) next = Evaluate(*action, runtime, filter, hands);
                const Slot& previous = runtime.slots[slot];
                // An inactive slot holds zeros, so becoming active at 0.7 counts as a change and
                // becoming active at 0 does not. Going inactive is not a change and keeps the
                // earlier lastChange. The old slot must be read before it is overwritten below.
                next.changed =
                    next.active && (next.scalar != previous.scalar || next.vector != previous.vector);
                next.lastChange = next.changed ? now : previous.lastChange;
                runtime.slots[slot] = next;
            }
        }
    }
}

// Merges the sources that pass the hand filters. Activity depends on presence alone, so an
// untouched button is active with value 0. Booleans are true if one source reaches 0.5; floats and
// vectors take the largest magnitude, so -0.8 wins over 0.5 and the earlier source wins a tie.
Session::Slot Session::Evaluate(const Action& action, const ActionRuntime& runtime, int handFilter,
                                const std::array<bool, 2>& activeHands) const {
    const TrackedState& tracked = m_Instance->GetScript().StateAt(CurrentFrame());
    Slot slot;
    for (const ResolvedBinding& source : runtime.sources) {
        if ((handFilter >= 0 && source.hand != handFilter) || !activeHands[source.hand] ||
            !m_HandPresent[source.hand])
            continue;
        slot.active = true;
        const HandInput& hand = tracked.hands[source.hand];
        switch (action.type) {
            case XR_ACTION_TYPE_BOOLEAN_INPUT:
                if (ScalarValue(source.source, hand) >= 0.5f) slot.scalar = 1.0f;
                break;
            case XR_ACTION_TYPE_FLOAT_INPUT: {
                const float value = ScalarValue(source.source, hand);
                if (std::abs(value) > std::abs(slot.scalar)) slot.scalar = value;
                break;
            }
            case XR_ACTION_TYPE_VECTOR2F_INPUT: {
                const glm::vec2 value = VectorValue(source.source, hand);
                if (glm::length(value) > glm::length(slot.vector)) slot.vector = value;
                break;
            }
            // Other types, such as poses, get only the active flag here; PoseInStage finds their
            // pose.
            default:
                break;
        }
    }
    return slot;
}

// An unattached action or an out-of-range slot reads as inactive instead of failing. The reference
// points into the session's own storage, so the next Sync changes what it shows.
const Session::Slot& Session::StateOf(const Action& action, int slot) const {
    const auto it = m_Actions.find(&action);
    if (it == m_Actions.end() || slot < 0 || static_cast<size_t>(slot) >= it->second.slots.size())
        return kInactive;
    return it->second.slots[static_cast<size_t>(slot)];
}

// Returns copies in binding order, which PoseInStage relies on to choose a source. A path that is
// unknown or names no hand becomes 2 and matches nothing, because -1 would select the sources of
// both hands.
std::vector<ResolvedBinding> Session::BoundSources(const Action& action, XrPath subactionPath) const {
    std::vector<ResolvedBinding> out;
    const auto it = m_Actions.find(&action);
    if (it == m_Actions.end()) return out;
    int hand = -1;
    if (subactionPath != XR_NULL_PATH) {
        const std::string* path = m_Instance->Paths().Find(subactionPath);
        hand = path != nullptr ? HandOfUserPath(*path) : 2;
        if (hand < 0) hand = 2;
    }
    for (const ResolvedBinding& source : it->second.sources)
        if (hand < 0 || source.hand == hand) out.push_back(source);
    return out;
}

}  // namespace xr_runtime
