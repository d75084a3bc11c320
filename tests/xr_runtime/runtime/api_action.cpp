// Action entry points: action sets and actions, suggested bindings, attaching,
// syncing, action states, bound sources and haptics.
#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "action.h"
#include "api.h"
#include "api_checks.h"
#include "instance.h"
#include "interaction_profiles.h"
#include "object_lifetime.h"
#include "runtime_log.h"
#include "session.h"
#include "two_call.h"

namespace xr_runtime {
namespace {

// An action or action set name: one path component.
bool IsValidName(std::string_view name) {
    // The leading slash makes the name a path, so the path rules also judge its characters. Those
    // rules accept several components, as in "/fire/left", so a slash inside the name has to be
    // refused separately.
    return !name.empty() && IsWellFormedPath(fmt::format("/{}", name)) &&
           name.find('/') == std::string_view::npos;
}

// Both views point into `info`, so they last only as long as the caller's structure. The localized
// name is judged first: an info with two bad names gets XR_ERROR_LOCALIZED_NAME_INVALID. After a
// failure the views may be set or not and must not be used.
template <class Info>
XrResult CheckNames(const Info& info, std::string_view& name, std::string_view& localized) {
    // An empty field is still terminated, at its first character, so it needs the second test.
    if (!TerminatedName(info.localizedActionName, localized) || localized.empty())
        return XR_ERROR_LOCALIZED_NAME_INVALID;
    if (!TerminatedName(info.actionName, name) || !IsValidName(name)) return XR_ERROR_PATH_FORMAT_INVALID;
    return XR_SUCCESS;
}

// The type comes from a C caller and can hold any integer, so it is compared with each type
// handled here before an action stores it.
bool IsActionType(XrActionType type) {
    return type == XR_ACTION_TYPE_BOOLEAN_INPUT || type == XR_ACTION_TYPE_FLOAT_INPUT ||
           type == XR_ACTION_TYPE_VECTOR2F_INPUT || type == XR_ACTION_TYPE_POSE_INPUT ||
           type == XR_ACTION_TYPE_VIBRATION_OUTPUT;
}

// The top-level user path of a binding ("/user/hand/left" of
// "/user/hand/left/input/select/click").
std::string_view UserPathOf(std::string_view binding) {
    // The slashes on both sides keep a component that merely starts with "input" from matching.
    // "/user/hand/right/output/haptic" has no "/input/", so the second round finds "/output/" at
    // 16 and returns the first 16 characters, "/user/hand/right".
    for (std::string_view kind : {"/input/", "/output/"})
        if (const size_t at = binding.find(kind); at != std::string_view::npos) return binding.substr(0, at);
    // A path with neither part, such as "/user/hand/left", is its own user path. The result is a
    // view into the argument's text and must not outlive it.
    return binding;
}

// The action of `info`, live and attached to `session`, of a type `fits`
// accepts; the slot of the info's subaction path in `slot`.
template <class Info, class Fits>
XrResult FindAttachedAction(const Session& session, const Info* info, XrStructureType infoType, Fits fits,
                            const Action*& action, int& slot) {
    // The first failing check decides the result: structure, handle, type, attachment, then path.
    // The structure has to come first because the later checks read its members. `action` and
    // `slot` are meaningful to the caller only after XR_SUCCESS.
    if (!Is(info, infoType)) return XR_ERROR_VALIDATION_FAILURE;
    action = HandleTable::Get().Find<Action>(info->action);
    if (action == nullptr || action->instance != &session.GetInstance()) return XR_ERROR_HANDLE_INVALID;
    if (!fits(action->type)) return XR_ERROR_ACTION_TYPE_MISMATCH;
    if (!session.IsAttachedSet(action->set)) return XR_ERROR_ACTIONSET_NOT_ATTACHED;
    // XR_NULL_PATH names no subaction path and skips the lookup. A value the instance does not
    // know is XR_ERROR_PATH_INVALID, while a known path for which the action has no slot ends as
    // XR_ERROR_PATH_UNSUPPORTED below.
    if (info->subactionPath != XR_NULL_PATH &&
        session.GetInstance().Paths().Find(info->subactionPath) == nullptr)
        return XR_ERROR_PATH_INVALID;
    slot = action->SlotOf(info->subactionPath);
    return slot < 0 ? XR_ERROR_PATH_UNSUPPORTED : XR_SUCCESS;
}

// Each instance of this template is an ordinary function that accepts one type, so it can be
// passed to FindAttachedAction as `fits`.
template <XrActionType Type>
bool OfType(XrActionType type) {
    return type == Type;
}

// The synced state of the action of `getInfo` into `state`: the common
// members here, the current value by `fill`.
template <XrActionType Type, class State, class Fill>
XrResult ReadState(XrSession session, const XrActionStateGetInfo* getInfo, State* state,
                   XrStructureType stateType, Fill fill) {
    const Session* live = HandleTable::Get().Find<Session>(session);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    // The output structure is checked before the action is looked up, so nothing is written
    // through a null or wrongly typed `state`. On every error return the caller's values stay as
    // they were.
    if (!Is(state, stateType)) return XR_ERROR_VALIDATION_FAILURE;
    const Action* action = nullptr;
    int slot = 0;
    if (const XrResult r =
            FindAttachedAction(*live, getInfo, XR_TYPE_ACTION_STATE_GET_INFO, OfType<Type>, action, slot);
        r != XR_SUCCESS)
        return r;
    // The slot belongs to the session and is only read here, so reading a state does not use up
    // its changed flag.
    const Session::Slot& s = live->StateOf(*action, slot);
    state->isActive = s.active ? XR_TRUE : XR_FALSE;
    // XrActionStatePose has neither of these members. For it the condition is false at compile
    // time and the block is dropped, which lets one template serve all four state types.
    if constexpr (requires { state->changedSinceLastSync; }) {
        state->changedSinceLastSync = s.changed ? XR_TRUE : XR_FALSE;
        state->lastChangeTime = s.lastChange;
    }
    // This also runs for an inactive action, so the value reported then is whatever the slot
    // holds; nothing here resets it.
    fill(s, *state);
    return live->Success();
}

// Builds one JSON object for one source. A null `vibration` means a stop, which gives a line
// ending in "stop":true in place of duration, frequency and amplitude.
void RecordHaptic(Session& session, const Action& action, const ResolvedBinding& source,
                  const XrHapticVibration* vibration) {
    Recorder& out = session.GetInstance().Output();
    // Recording is optional. With no open output the haptic call still succeeds and merely leaves
    // no record.
    if (!out.IsOpen()) return;
    fmt::memory_buffer& line = out.Begin();
    // In a fmt format string a doubled brace stands for one literal brace, so the line starts with
    // {"frame": and the object stays open until one of the two endings below closes it.
    fmt::format_to(std::back_inserter(line),
                   "{{\"frame\":{},\"time\":{},\"action_set\":", session.CurrentFrame(),
                   session.DisplayTime(session.CurrentFrame()));
    AppendString(line, action.setName);
    fmt::format_to(std::back_inserter(line), ",\"action\":");
    AppendString(line, action.name);
    fmt::format_to(std::back_inserter(line), ",\"path\":");
    AppendString(line, source.componentPath);
    // The last }}} is the amplitude's placeholder followed by an escaped brace. Both branches
    // close the object, so a new member has to be added before this point or in both of them.
    if (vibration != nullptr)
        fmt::format_to(std::back_inserter(line), ",\"duration\":{},\"frequency\":{},\"amplitude\":{}}}",
                       vibration->duration, vibration->frequency, vibration->amplitude);
    else
        fmt::format_to(std::back_inserter(line), ",\"stop\":true}}");
    out.Write(Stream::Haptics);
}

// Common path of applying and stopping, told apart only by whether `vibration` is null. The
// arguments are checked before the focus, so a wrong call is reported as an error in any session
// state.
XrResult Haptics(XrSession session, const XrHapticActionInfo* info, const XrHapticVibration* vibration) {
    Session* live = HandleTable::Get().Find<Session>(session);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    const Action* action = nullptr;
    int slot = 0;
    if (const XrResult r = FindAttachedAction(*live, info, XR_TYPE_HAPTIC_ACTION_INFO,
                                              OfType<XR_ACTION_TYPE_VIBRATION_OUTPUT>, action, slot);
        r != XR_SUCCESS)
        return r;
    // XR_SESSION_NOT_FOCUSED is a success code in OpenXR: the call was correct but has no effect,
    // and nothing is recorded.
    if (!live->IsFocused()) return XR_SESSION_NOT_FOCUSED;
    // An action can be bound to several sources, and each one gets its own line. Sources of an
    // absent hand are passed over, so a call can succeed without any record.
    for (const ResolvedBinding& source : live->BoundSources(*action, info->subactionPath))
        if (live->HandPresent(source.hand)) RecordHaptic(*live, *action, source, vibration);
    return live->Success();
}

}  // namespace

// The new set is registered only after all checks have passed, so a failed call changes neither
// the instance nor `*actionSet`.
XrResult api::xrCreateActionSet(XrInstance instance, const XrActionSetCreateInfo* createInfo,
                                XrActionSet* actionSet) {
    HandleTable& handles = HandleTable::Get();
    Instance* live = handles.Find<Instance>(instance);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!Is(createInfo, XR_TYPE_ACTION_SET_CREATE_INFO) || actionSet == nullptr)
        return XR_ERROR_VALIDATION_FAILURE;
    std::string_view name;
    std::string_view localized;
    // The same order as in CheckNames, which cannot be used here because the fields of this
    // structure have other names.
    if (!TerminatedName(createInfo->localizedActionSetName, localized) || localized.empty())
        return XR_ERROR_LOCALIZED_NAME_INVALID;
    if (!TerminatedName(createInfo->actionSetName, name) || !IsValidName(name))
        return XR_ERROR_PATH_FORMAT_INVALID;
    // The instance lists its sets by handle, and a handle may no longer lead to a live set. Such
    // entries are skipped, which frees both names of a destroyed set for use again.
    for (const uint64_t handle : live->actionSets) {
        const ActionSet* other = handles.Find<ActionSet>(handle);
        if (other == nullptr) continue;
        // For each set the name is compared before the localized name, so a set that matches in
        // both gives XR_ERROR_NAME_DUPLICATED.
        if (other->name == name) return XR_ERROR_NAME_DUPLICATED;
        if (other->localizedName == localized) return XR_ERROR_LOCALIZED_NAME_DUPLICATED;
    }
    auto created = std::make_shared<ActionSet>();
    created->instance = live;
    created->name = name;
    created->localizedName = localized;
    created->priority = createInfo->priority;
    // The handle table takes over the shared pointer, and the instance keeps only the number.
    // `created` is empty after the move and must not be used below.
    const uint64_t handle = handles.Add(std::move(created));
    live->actionSets.push_back(handle);
    *actionSet = ToHandle<XrActionSet>(handle);
    return XR_SUCCESS;
}

// The handle is resolved first, so destroying the same set twice gives XR_ERROR_HANDLE_INVALID the
// second time, provided DestroyActionSet has retired the handle.
XrResult api::xrDestroyActionSet(XrActionSet actionSet) {
    ActionSet* live = HandleTable::Get().Find<ActionSet>(actionSet);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    DestroyActionSet(*live);
    return XR_SUCCESS;
}

// Checks everything before it creates anything, so a failed call leaves the set unchanged. Names
// need to be unique only within their own set.
XrResult api::xrCreateAction(XrActionSet actionSet, const XrActionCreateInfo* createInfo, XrAction* action) {
    HandleTable& handles = HandleTable::Get();
    ActionSet* set = handles.Find<ActionSet>(actionSet);
    if (set == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!Is(createInfo, XR_TYPE_ACTION_CREATE_INFO) || action == nullptr ||
        !IsActionType(createInfo->actionType))
        return XR_ERROR_VALIDATION_FAILURE;
    // Attaching freezes a set. An action added later would be missing from what the session took
    // over when it attached the set.
    if (set->attached) return XR_ERROR_ACTIONSETS_ALREADY_ATTACHED;
    std::string_view name;
    std::string_view localized;
    if (const XrResult r = CheckNames(*createInfo, name, localized); r != XR_SUCCESS) return r;
    for (const auto& other : set->actions) {
        // The set holds shared pointers, so an action can stay in this list after its handle is
        // gone. An entry counts only if its handle still leads to that same object; otherwise its
        // names may be taken again.
        if (handles.Find<Action>(other->Handle()) != other.get()) continue;
        if (other->name == name) return XR_ERROR_NAME_DUPLICATED;
        if (other->localizedName == localized) return XR_ERROR_LOCALIZED_NAME_DUPLICATED;
    }
    // A count of 0 makes the pointer irrelevant, so null is refused only when there are paths to
    // read.
    if (createInfo->countSubactionPaths > 0 && createInfo->subactionPaths == nullptr)
        return XR_ERROR_VALIDATION_FAILURE;
    std::vector<XrPath> subactionPaths;
    for (uint32_t i = 0; i < createInfo->countSubactionPaths; ++i) {
        const XrPath path = createInfo->subactionPaths[i];
        const std::string* text = set->instance->Paths().Find(path);
        if (text == nullptr) return XR_ERROR_PATH_INVALID;
        // A repeated path gets the same error as one that is not a top-level user path. With the
        // list left, right, left, the third entry is found among the two already accepted and the
        // call fails. The search is linear, which suits such short lists.
        if (!IsTopLevelUserPath(*text) ||
            std::find(subactionPaths.begin(), subactionPaths.end(), path) != subactionPaths.end())
            return XR_ERROR_PATH_UNSUPPORTED;
        subactionPaths.push_back(path);
    }
    auto created = std::make_shared<Action>();
    created->instance = set->instance;
    created->set = set;
    // The set's name is stored with the action, so RecordHaptic and the bindings record can write
    // it without going through `set`.
    created->setName = set->name;
    created->name = name;
    created->localizedName = localized;
    created->type = createInfo->actionType;
    created->subactionPaths = std::move(subactionPaths);
    // The set gets its own reference before `created` is moved into the handle table. In the
    // opposite order the set would store an empty pointer.
    set->actions.push_back(created);
    *action = ToHandle<XrAction>(handles.Add(std::move(created)));
    return XR_SUCCESS;
}

XrResult api::xrDestroyAction(XrAction action) {
    Action* live = HandleTable::Get().Find<Action>(action);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    DestroyAction(*live);
    return XR_SUCCESS;
}

// All or nothing: the bindings are collected in `accepted` and stored only at the end. One bad
// entry fails the whole call and leaves the earlier suggestion for this profile in force.
XrResult api::xrSuggestInteractionProfileBindings(
    XrInstance instance, const XrInteractionProfileSuggestedBinding* suggestedBindings) {
    HandleTable& handles = HandleTable::Get();
    Instance* live = handles.Find<Instance>(instance);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!Is(suggestedBindings, XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING) ||
        suggestedBindings->countSuggestedBindings == 0 || suggestedBindings->suggestedBindings == nullptr)
        return XR_ERROR_VALIDATION_FAILURE;
    // Suggestions are closed for the whole instance once a set has been attached, whichever
    // session did it.
    if (live->anyActionSetAttached) return XR_ERROR_ACTIONSETS_ALREADY_ATTACHED;
    const std::string* profile = live->Paths().Find(suggestedBindings->interactionProfile);
    if (profile == nullptr) return XR_ERROR_PATH_INVALID;
    // Only the form of the profile path is required here. A well-formed profile that FindProfile
    // does not know can still pass and is then recorded with "known":false.
    if (!IsWellFormedProfilePath(*profile)) return XR_ERROR_PATH_UNSUPPORTED;

    std::vector<SuggestedBinding> accepted;
    for (uint32_t i = 0; i < suggestedBindings->countSuggestedBindings; ++i) {
        const XrActionSuggestedBinding& binding = suggestedBindings->suggestedBindings[i];
        // A shared reference is taken because the binding stored below refers to the action itself
        // and not to its handle.
        const std::shared_ptr<Action> action = handles.Share<Action>(FromHandle(binding.action));
        if (!action || action->instance != live) return XR_ERROR_HANDLE_INVALID;
        const std::string* path = live->Paths().Find(binding.binding);
        if (path == nullptr) return XR_ERROR_PATH_INVALID;
        if (!IsValidBinding(*profile, *path)) {
            Log(LogLevel::Info, "xrSuggestInteractionProfileBindings",
                fmt::format("{} is not a binding of {}", *path, *profile));
            return XR_ERROR_PATH_UNSUPPORTED;
        }
        // An action created without subaction paths may be bound anywhere. Otherwise the binding's
        // user path must be among them: an action made for "/user/hand/left" refuses
        // "/user/hand/right/input/select/click".
        if (!action->subactionPaths.empty()) {
            const std::string_view user = UserPathOf(*path);
            if (std::none_of(action->subactionPaths.begin(), action->subactionPaths.end(),
                             [&](XrPath p) { return live->PathString(p) == user; })) {
                Log(LogLevel::Info, "xrSuggestInteractionProfileBindings",
                    fmt::format("{} is outside the subaction paths of action {}", *path, action->name));
                return XR_ERROR_PATH_UNSUPPORTED;
            }
        }
        accepted.push_back({action, binding.binding});
    }

    // The record is written only now, after every entry has passed, so rejected suggestions show
    // up in the log but not in the bindings output.
    Recorder& out = live->Output();
    if (out.IsOpen()) {
        fmt::memory_buffer& line = out.Begin();
        fmt::format_to(std::back_inserter(line), "{{\"profile\":");
        AppendString(line, *profile);
        fmt::format_to(std::back_inserter(line), ",\"known\":{},\"bindings\":[",
                       FindProfile(*profile) != nullptr ? "true" : "false");
        for (size_t i = 0; i < accepted.size(); ++i) {
            // Bindings hold their action weakly, so a suggestion does not keep a destroyed action
            // alive. The lock is used unchecked because the loop above has just found each of
            // these actions live.
            const std::shared_ptr<Action> action = accepted[i].action.lock();
            // The comma goes before every entry but the first, so the array has no trailing comma.
            fmt::format_to(std::back_inserter(line), "{}{{\"action_set\":", i > 0 ? "," : "");
            AppendString(line, action->setName);
            fmt::format_to(std::back_inserter(line), ",\"action\":");
            AppendString(line, action->name);
            fmt::format_to(std::back_inserter(line), ",\"path\":");
            AppendString(line, live->PathString(accepted[i].binding));
            line.push_back('}');
        }
        fmt::format_to(std::back_inserter(line), "]}}");
        out.Write(Stream::Bindings);
    }
    // Assigning replaces the earlier list for this profile; suggestions are not merged. `accepted`
    // is moved from here, so the record above has to be written first.
    live->suggestedBindings[suggestedBindings->interactionProfile] = std::move(accepted);
    return XR_SUCCESS;
}

// A session can be attached once, with all its sets in one call. An invalid handle anywhere in the
// list leaves the session unattached, so the call can be repeated.
XrResult api::xrAttachSessionActionSets(XrSession session, const XrSessionActionSetsAttachInfo* attachInfo) {
    HandleTable& handles = HandleTable::Get();
    Session* live = handles.Find<Session>(session);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!Is(attachInfo, XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO) || attachInfo->countActionSets == 0 ||
        attachInfo->actionSets == nullptr)
        return XR_ERROR_VALIDATION_FAILURE;
    if (live->IsAttached()) return XR_ERROR_ACTIONSETS_ALREADY_ATTACHED;
    std::vector<std::shared_ptr<ActionSet>> sets;
    for (uint32_t i = 0; i < attachInfo->countActionSets; ++i) {
        std::shared_ptr<ActionSet> set = handles.Share<ActionSet>(FromHandle(attachInfo->actionSets[i]));
        if (!set || set->instance != &live->GetInstance()) return XR_ERROR_HANDLE_INVALID;
        // A set listed twice is attached once, and the order of first mention is kept. Entries are
        // compared as pointers, which is enough because both handles lead to the same object.
        if (std::find(sets.begin(), sets.end(), set) == sets.end()) sets.push_back(std::move(set));
    }
    live->Attach(std::move(sets));
    return live->Success();
}

// The path is judged before the attachment: an unknown path is an error even in a session that has
// no action sets yet.
XrResult api::xrGetCurrentInteractionProfile(XrSession session, XrPath topLevelUserPath,
                                             XrInteractionProfileState* interactionProfile) {
    Session* live = HandleTable::Get().Find<Session>(session);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!Is(interactionProfile, XR_TYPE_INTERACTION_PROFILE_STATE)) return XR_ERROR_VALIDATION_FAILURE;
    Instance& instance = live->GetInstance();
    const std::string* user = instance.Paths().Find(topLevelUserPath);
    if (user == nullptr) return XR_ERROR_PATH_INVALID;
    if (!IsTopLevelUserPath(*user)) return XR_ERROR_PATH_UNSUPPORTED;
    if (!live->IsAttached()) return XR_ERROR_ACTIONSET_NOT_ATTACHED;
    const int hand = HandOfUserPath(*user);
    // A missing profile and an absent hand give the same answer, XR_NULL_PATH, and the call still
    // succeeds. The profile's text is interned because the caller expects a path of this instance.
    interactionProfile->interactionProfile = live->Profile() != nullptr && live->HandPresent(hand)
                                                 ? instance.Paths().Intern(live->Profile()->path)
                                                 : XR_NULL_PATH;
    return live->Success();
}

// The whole list is validated before the session sees any of it, so an error leaves the states of
// the last sync in place. An empty list is allowed and syncs with no active set.
XrResult api::xrSyncActions(XrSession session, const XrActionsSyncInfo* syncInfo) {
    HandleTable& handles = HandleTable::Get();
    Session* live = handles.Find<Session>(session);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!Is(syncInfo, XR_TYPE_ACTIONS_SYNC_INFO) ||
        (syncInfo->countActiveActionSets > 0 && syncInfo->activeActionSets == nullptr))
        return XR_ERROR_VALIDATION_FAILURE;
    std::vector<Session::ActiveSet> active;
    for (uint32_t i = 0; i < syncInfo->countActiveActionSets; ++i) {
        const XrActiveActionSet& entry = syncInfo->activeActionSets[i];
        const ActionSet* set = handles.Find<ActionSet>(entry.actionSet);
        if (set == nullptr || set->instance != &live->GetInstance()) return XR_ERROR_HANDLE_INVALID;
        if (!live->IsAttachedSet(set)) return XR_ERROR_ACTIONSET_NOT_ATTACHED;
        if (entry.subactionPath != XR_NULL_PATH) {
            if (live->GetInstance().Paths().Find(entry.subactionPath) == nullptr)
                return XR_ERROR_PATH_INVALID;
            // A path is accepted if at least one action of the set has a slot of its own for it.
            // Slot 0 does not count here, hence the test for more than 0. A set without actions
            // therefore refuses every path but XR_NULL_PATH.
            const bool used = std::any_of(set->actions.begin(), set->actions.end(), [&](const auto& action) {
                return action->SlotOf(entry.subactionPath) > 0;
            });
            if (!used) return XR_ERROR_PATH_UNSUPPORTED;
        }
        active.push_back({set, entry.subactionPath});
    }
    // The sync comes before the focus test on purpose of order: the session handles it even when
    // the answer is XR_SESSION_NOT_FOCUSED.
    live->Sync(active);
    if (!live->IsFocused()) return XR_SESSION_NOT_FOCUSED;
    return live->Success();
}

// The slot holds a number even for a boolean action. The threshold is inclusive: 0.5 reads as true
// and 0.49 as false.
XrResult api::xrGetActionStateBoolean(XrSession session, const XrActionStateGetInfo* getInfo,
                                      XrActionStateBoolean* state) {
    return ReadState<XR_ACTION_TYPE_BOOLEAN_INPUT>(session, getInfo, state, XR_TYPE_ACTION_STATE_BOOLEAN,
                                                   [](const Session::Slot& s, XrActionStateBoolean& out) {
                                                       out.currentState =
                                                           s.scalar >= 0.5f ? XR_TRUE : XR_FALSE;
                                                   });
}

XrResult api::xrGetActionStateFloat(XrSession session, const XrActionStateGetInfo* getInfo,
                                    XrActionStateFloat* state) {
    return ReadState<XR_ACTION_TYPE_FLOAT_INPUT>(
        session, getInfo, state, XR_TYPE_ACTION_STATE_FLOAT,
        [](const Session::Slot& s, XrActionStateFloat& out) { out.currentState = s.scalar; });
}

XrResult api::xrGetActionStateVector2f(XrSession session, const XrActionStateGetInfo* getInfo,
                                       XrActionStateVector2f* state) {
    return ReadState<XR_ACTION_TYPE_VECTOR2F_INPUT>(session, getInfo, state, XR_TYPE_ACTION_STATE_VECTOR2F,
                                                    [](const Session::Slot& s, XrActionStateVector2f& out) {
                                                        out.currentState = {s.vector.x, s.vector.y};
                                                    });
}

// A pose state has no value beyond isActive, so `fill` has nothing to add.
XrResult api::xrGetActionStatePose(XrSession session, const XrActionStateGetInfo* getInfo,
                                   XrActionStatePose* state) {
    return ReadState<XR_ACTION_TYPE_POSE_INPUT>(session, getInfo, state, XR_TYPE_ACTION_STATE_POSE,
                                                [](const Session::Slot&, XrActionStatePose&) {});
}

// An action of any type may be asked for, so the checks stand here and not in FindAttachedAction,
// which demands a certain type and a subaction path.
XrResult api::xrEnumerateBoundSourcesForAction(XrSession session,
                                               const XrBoundSourcesForActionEnumerateInfo* enumerateInfo,
                                               uint32_t capacity, uint32_t* countOutput, XrPath* sources) {
    Session* live = HandleTable::Get().Find<Session>(session);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!Is(enumerateInfo, XR_TYPE_BOUND_SOURCES_FOR_ACTION_ENUMERATE_INFO))
        return XR_ERROR_VALIDATION_FAILURE;
    const Action* action = HandleTable::Get().Find<Action>(enumerateInfo->action);
    if (action == nullptr || action->instance != &live->GetInstance()) return XR_ERROR_HANDLE_INVALID;
    if (!live->IsAttachedSet(action->set)) return XR_ERROR_ACTIONSET_NOT_ATTACHED;
    std::vector<XrPath> paths;
    for (const ResolvedBinding& source : live->BoundSources(*action, XR_NULL_PATH)) {
        const XrPath path = live->GetInstance().Paths().Intern(source.componentPath);
        // Two bindings can lead to the same component, and the caller should see each path once.
        // The count reported is that of distinct paths, so this must happen before FillArray.
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    }
    return FillArray(capacity, countOutput, sources, static_cast<uint32_t>(paths.size()),
                     [&](XrPath& p, uint32_t i) {
                         p = paths[i];
                         return XR_SUCCESS;
                     });
}

// Builds the name from up to three parts in a fixed order: hand, profile, component. The order of
// the bits in the request has no influence.
XrResult api::xrGetInputSourceLocalizedName(XrSession session,
                                            const XrInputSourceLocalizedNameGetInfo* getInfo,
                                            uint32_t capacity, uint32_t* countOutput, char* buffer) {
    const Session* live = HandleTable::Get().Find<Session>(session);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    constexpr XrInputSourceLocalizedNameFlags known = XR_INPUT_SOURCE_LOCALIZED_NAME_USER_PATH_BIT |
                                                      XR_INPUT_SOURCE_LOCALIZED_NAME_INTERACTION_PROFILE_BIT |
                                                      XR_INPUT_SOURCE_LOCALIZED_NAME_COMPONENT_BIT;
    // At least one part must be asked for, and a bit outside `known` is refused. The three bits
    // are 1, 2 and 4, so 5 passes and 8 fails.
    if (!Is(getInfo, XR_TYPE_INPUT_SOURCE_LOCALIZED_NAME_GET_INFO) || getInfo->whichComponents == 0 ||
        (getInfo->whichComponents & ~known) != 0)
        return XR_ERROR_VALIDATION_FAILURE;
    if (!live->IsAttached()) return XR_ERROR_ACTIONSET_NOT_ATTACHED;
    const std::string* source = live->GetInstance().Paths().Find(getInfo->sourcePath);
    if (source == nullptr) return XR_ERROR_PATH_INVALID;
    const InteractionProfile* profile = live->Profile();
    const int hand = HandOfUserPath(UserPathOf(*source));
    // The null test has to come first because IsValidBinding reads the profile's path. A source
    // must belong to the session's current profile; one from another profile is unsupported.
    if (profile == nullptr || hand < 0 || !IsValidBinding(profile->path, *source))
        return XR_ERROR_PATH_UNSUPPORTED;
    std::string name;
    const auto add = [&name](std::string_view part) {
        // The space goes in only between parts, so leaving out the hand does not produce a name
        // that starts with a blank.
        if (!name.empty()) name += ' ';
        name += part;
    };
    // Negative hands were refused above, so anything but 0 is the right hand.
    if ((getInfo->whichComponents & XR_INPUT_SOURCE_LOCALIZED_NAME_USER_PATH_BIT) != 0)
        add(hand == 0 ? "Left Hand" : "Right Hand");
    if ((getInfo->whichComponents & XR_INPUT_SOURCE_LOCALIZED_NAME_INTERACTION_PROFILE_BIT) != 0)
        add(profile->localizedName);
    if ((getInfo->whichComponents & XR_INPUT_SOURCE_LOCALIZED_NAME_COMPONENT_BIT) != 0)
        add(LocalizedComponentName(*source));
    return FillString(capacity, countOutput, buffer, name);
}

XrResult api::xrApplyHapticFeedback(XrSession session, const XrHapticActionInfo* hapticActionInfo,
                                    const XrHapticBaseHeader* hapticFeedback) {
    // Null must be refused here, since Haptics would take it for a stop. The type check also makes
    // the cast below valid: the base header shares its first members with XrHapticVibration.
    if (!Is(hapticFeedback, XR_TYPE_HAPTIC_VIBRATION)) return XR_ERROR_VALIDATION_FAILURE;
    return Haptics(session, hapticActionInfo, reinterpret_cast<const XrHapticVibration*>(hapticFeedback));
}

XrResult api::xrStopHapticFeedback(XrSession session, const XrHapticActionInfo* hapticActionInfo) {
    return Haptics(session, hapticActionInfo, nullptr);
}

}  // namespace xr_runtime
