/*
 * Keeps one shared table from event name to the field names it may carry, and answers checks
 * against it. Declare adds to the table and the queries only read it, so an event has to be
 * declared before a check of it can succeed.
 */
#include "platform/app/trace_events.h"

#include <algorithm>
#include <map>

namespace platform {
namespace {

using Catalogue = std::map<std::string, std::vector<std::string>, std::less<>>;

// Built on the first call, so a Declare that runs during static initialisation elsewhere still
// finds the table filled.
Catalogue& Events() {
    static Catalogue events = {
        {"scene", {"name"}},  {"log", {"level", "text"}}, {"save", {"key", "value"}},
        {"flush", {}},        {"text", {"path", "text"}}, {"pause", {"paused"}},
        {"quit", {"reason"}}, {"menu", {"open"}},
    };
    return events;
}

bool IsCommonField(std::string_view field) {
    return field == "frame" || field == "t";
}

}  // namespace

void TraceEvents::Declare(std::string_view ev, std::initializer_list<std::string_view> fields) {
    auto it = Events().find(ev);
    if (it == Events().end()) it = Events().emplace(std::string(ev), std::vector<std::string>()).first;
    std::vector<std::string>& known = it->second;
    for (const std::string_view field : fields)
        if (std::find(known.begin(), known.end(), field) == known.end()) known.emplace_back(field);
}

bool TraceEvents::IsDeclared(std::string_view ev) {
    return Events().find(ev) != Events().end();
}

bool TraceEvents::HasField(std::string_view ev, std::string_view field) {
    // These two fields are not stored in the table, so FieldList leaves them out; an undeclared
    // event has neither.
    if (IsCommonField(field)) return IsDeclared(ev);
    const auto it = Events().find(ev);
    if (it == Events().end()) return false;
    return std::find(it->second.begin(), it->second.end(), field) != it->second.end();
}

std::string TraceEvents::FieldList(std::string_view ev) {
    std::string list;
    const auto it = Events().find(ev);
    if (it == Events().end()) return list;
    for (const std::string& field : it->second) {
        if (!list.empty()) list += ", ";
        list += field;
    }
    return list;
}

}  // namespace platform
