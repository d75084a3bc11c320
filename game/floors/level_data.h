// A floor script: the timed actions of one floor, in the order in which they
// are scanned.
#pragma once

#include <string_view>
#include <vector>

#include "game/floors/level_action.h"

struct LevelData {
    std::vector<LevelAction> actions;

    // Reads a floor script from its JSON text. Throws platform::DataError,
    // naming `resource` and the position, when the text is not valid JSON,
    // has no "actions" array or holds a value of the wrong type.
    static LevelData Parse(std::string_view resource, std::string_view text);
};
