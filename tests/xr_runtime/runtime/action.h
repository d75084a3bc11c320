// Action sets and actions: the application's names for what its inputs mean.
//
// Both live at the instance. An action set attached to a session keeps its
// actions working there even after the application destroys their handles,
// so the session shares ownership of what it attached.
#pragma once

#include <openxr/openxr.h>

#include <memory>
#include <string>
#include <vector>

#include "handle_table.h"

namespace xr_runtime {

class Instance;
class ActionSet;

class Action : public Object {
public:
    static constexpr ObjectType kType = ObjectType::Action;
    Action() : Object(kType) {}

    Instance* instance = nullptr;
    // Compared, never followed once the action's handle is gone.
    ActionSet* set = nullptr;
    std::string setName;
    std::string name;
    std::string localizedName;
    XrActionType type = XR_ACTION_TYPE_BOOLEAN_INPUT;
    std::vector<XrPath> subactionPaths;

    // Slot 0 is the state without a subaction path; slot i + 1 is that of
    // subactionPaths[i]. -1 when `path` is not one of them.
    int SlotOf(XrPath path) const;
};

class ActionSet : public Object {
public:
    static constexpr ObjectType kType = ObjectType::ActionSet;
    ActionSet() : Object(kType) {}

    Instance* instance = nullptr;
    std::string name;
    std::string localizedName;
    uint32_t priority = 0;
    std::vector<std::shared_ptr<Action>> actions;
    bool attached = false;
};

}  // namespace xr_runtime
