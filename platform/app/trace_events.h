// The trace events a run can write, by name, with the fields each carries.
//
// Whoever emits an event declares it here, so that a scenario script's
// `waitfor` can be checked when the script is read: an event no module
// writes, or a field the event never carries, is a bad line then rather than
// a timeout minutes later. The engine layer's own events (scene, log, save,
// flush, text, pause, quit) are declared from the start; the game declares
// its own while it sets itself up, before the script is read.
// `frame` and `t` belong to every event.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TraceEvents {
public:
    // Declares `ev` with `fields`; declaring it again adds the fields not yet
    // known, so two modules may write the same event.
    static void Declare(std::string_view ev, std::initializer_list<std::string_view> fields);

    static bool IsDeclared(std::string_view ev);
    static bool HasField(std::string_view ev, std::string_view field);
    // The fields of `ev` in the order declared, for messages ("" when none).
    static std::string FieldList(std::string_view ev);
};

}  // namespace platform
