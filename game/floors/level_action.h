// One timed action of a floor script: open or close a door of the elevator,
// or make an enemy appear at a position.
#pragma once

struct LevelAction {
    enum class ActionType { NONE = 0, OpenDoor = 1, CloseDoor = 2, ApperEnemy = 3 };

    // The kind of action. Values outside the enumeration are kept as they are
    // and do nothing when they come due.
    ActionType Type() const;

    // The field names are the keys of the floor-script files.
    int type = 0;
    // The door (Front 0, Back 1, Right 2, Left 3) or the enemy pool's position.
    int index = 0;
    // World position of the spawn point.
    float pos_x = 0.0f;
    float pos_y = 0.0f;
    float pos_z = 0.0f;
    // When the action comes due, in milliseconds of level time.
    float action_time = 0.0f;
    // Carried in the file; the script runner removes executed actions instead.
    bool done = false;
};
