/*
 * Turns the integer from a script into its enumerator without a range check.
 */
#include "game/floors/level_action.h"

LevelAction::ActionType LevelAction::Type() const {
    return static_cast<ActionType>(type);
}
