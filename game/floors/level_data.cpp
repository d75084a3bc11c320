#include "game/floors/level_data.h"

#include <string>

#include "platform/data/json_record.h"

ES_JSON_RECORD(LevelAction, type, index, pos_x, pos_y, pos_z, action_time, done)

LevelData LevelData::Parse(std::string_view resource, std::string_view text) {
    const nlohmann::json document = platform::json::ParseDocument(resource, text);
    LevelData out;
    try {
        if (!document.is_object()) platform::json::ThrowType(std::string(), "an object", document);
        // Without its action list a script would read as an empty floor that
        // is cleared at once, so the key is required.
        const auto actions = document.find("actions");
        if (actions == document.end()) throw platform::DataError("actions: missing");
        platform::json::ReadValue(*actions, out.actions, "actions");
    } catch (const platform::DataError& e) {
        throw platform::DataError(std::string(resource) + ": " + e.what());
    }
    return out;
}
