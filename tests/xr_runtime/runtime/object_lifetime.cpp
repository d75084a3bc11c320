/*
 * Takes objects apart from the children up: each function destroys what hangs on its object,
 * unlinks the object from its parent's list and removes its handle last. Destroying an instance
 * runs through its session and action sets, and the session in turn through its swapchains and
 * spaces. Work on GL objects depends on the session's context being current at the time of the
 * call.
 */
#include "object_lifetime.h"

#include <fmt/format.h>

#include <algorithm>

#include "action.h"
#include "entry_points.h"
#include "instance.h"
#include "runtime_log.h"
#include "session.h"
#include "space.h"
#include "swapchain.h"

namespace xr_runtime {
namespace {

void Forget(std::vector<uint64_t>& handles, uint64_t handle) {
    std::erase(handles, handle);
}

}  // namespace

void WriteEyeImages(Session& session, const char* function) {
    Recorder& out = session.GetInstance().Output();
    if (!out.IsOpen() || !session.capture.HasUnwritten()) return;
    if (!session.Binding().IsCurrent()) {
        Log(LogLevel::Warning, function,
            fmt::format("the session's {} context is not current: the eyes' images are not written yet",
                        session.Binding().Name()));
        // The images stay marked as unwritten, so a later call with the context current can still
        // write them.
        return;
    }
    session.capture.Write(out.Folder());
}

void DestroySpace(Space& space) {
    Forget(space.session->spaces, space.Handle());
    // Nothing may use the space after this, as the table may have held it alive.
    HandleTable::Get().Remove(space.Handle());
}

void DestroySwapchain(Swapchain& swapchain) {
    Session& session = *swapchain.session;
    if (session.Binding().IsCurrent()) {
        swapchain.DeleteTextures();
    } else if (!swapchain.textures.empty()) {
        Log(LogLevel::Warning, "xrDestroySwapchain",
            fmt::format("the session's {} context is not current: the swapchain's textures are left to it",
                        session.Binding().Name()));
    }
    Forget(session.swapchains, swapchain.Handle());
    HandleTable::Get().Remove(swapchain.Handle());
}

void DestroySession(Session& session) {
    HandleTable& handles = HandleTable::Get();
    // The images must be read back before Release deletes the textures that hold them.
    WriteEyeImages(session, "xrDestroySession");
    if (session.Binding().IsCurrent()) session.capture.Release();
    // The loop runs over a copy because DestroySwapchain erases from session.swapchains; the
    // spaces below need the same.
    for (const uint64_t handle : std::vector<uint64_t>(session.swapchains))
        if (Swapchain* swapchain = handles.Find<Swapchain>(handle)) DestroySwapchain(*swapchain);
    for (const uint64_t handle : std::vector<uint64_t>(session.spaces))
        if (Space* space = handles.Find<Space>(handle)) DestroySpace(*space);
    Instance& instance = session.GetInstance();
    instance.Events().Forget(session.Handle());
    if (instance.session == session.Handle()) instance.session = 0;
    Recorder& out = instance.Output();
    if (out.IsOpen()) {
        // The doubled braces print as single ones, as in {"frame":12,"event":"destroy"}. The frame
        // number is read while the session still exists.
        fmt::format_to(std::back_inserter(out.Begin()), "{{\"frame\":{},\"event\":\"destroy\"}}",
                       session.CurrentFrame());
        out.Write(Stream::Session);
    }
    handles.Remove(session.Handle());
}

void DestroyAction(Action& action) {
    // An attached set keeps its actions working for the session.
    if (!action.set->attached)
        std::erase_if(action.set->actions, [&](const auto& a) { return a.get() == &action; });
    HandleTable::Get().Remove(action.Handle());
}

void DestroyActionSet(ActionSet& set) {
    HandleTable& handles = HandleTable::Get();
    // The copy holds a reference to each action through the loop. An action destroyed while its
    // set was attached is still in the list without its handle, so the handle is removed only if
    // it still leads to this same action.
    for (const auto& action : std::vector<std::shared_ptr<Action>>(set.actions))
        if (handles.Find<Action>(action->Handle()) == action.get()) handles.Remove(action->Handle());
    Forget(set.instance->actionSets, set.Handle());
    handles.Remove(set.Handle());
}

void DestroyInstance(Instance& instance) {
    HandleTable& handles = HandleTable::Get();
    // The session goes first because its teardown still uses the instance's events and output.
    if (Session* session = handles.Find<Session>(instance.session)) DestroySession(*session);
    for (const uint64_t handle : std::vector<uint64_t>(instance.actionSets))
        if (ActionSet* set = handles.Find<ActionSet>(handle)) DestroyActionSet(*set);
    for (const uint64_t handle : instance.messengers)
        handles.Remove(handle);
    SetForcedFailures(nullptr);
    // The instance is itself a log listener, so logging is detached from it before its handle is
    // removed.
    SetLogListener(nullptr);
    handles.Remove(instance.Handle());
}

}  // namespace xr_runtime
