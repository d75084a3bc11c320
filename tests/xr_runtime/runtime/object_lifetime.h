// Destroying objects with their children, as the API has it: a session takes
// its spaces and swapchains with it, an action set its actions, an instance
// everything. GL objects are deleted only while the session's context is
// current; otherwise they are left to the context (and the runtime says so).
#pragma once

namespace xr_runtime {

class Action;
class ActionSet;
class Instance;
class Session;
class Space;
class Swapchain;

// Writes each eye's last image when there are unwritten ones and the
// session's context is current (`function` names the call, for the log).
void WriteEyeImages(Session& session, const char* function);

void DestroySpace(Space& space);
void DestroySwapchain(Swapchain& swapchain);
void DestroySession(Session& session);
void DestroyAction(Action& action);
void DestroyActionSet(ActionSet& set);
void DestroyInstance(Instance& instance);

}  // namespace xr_runtime
