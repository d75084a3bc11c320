// The building beyond the elevator's doors: a dim corridor outside each of
// the four doors, as long as the floor scripts' spawn points are far (up to
// 10 m), drawn by the corridor model (carpet, panelled walls, ceiling lamps,
// its props), each in a paint of its own, with two lamps' lights, its far
// end lost in the fog. Their floors, ceilings and walls stop the gaze ray
// (so a shot marks them) and touch no body. A FloorMoodController gives them, the fog and the light the
// mood of the floor the car is at.
//
// The corridor beyond the front door ("FrontCorridor") gives way to the
// lobby room whenever the room is shown.
#pragma once

namespace platform {
class Camera;
class RenderSettings;
class Scene;
class SceneObject;
}  // namespace platform

class CorridorLayout {
public:
    CorridorLayout() = delete;

    static constexpr float c_Width = 2.6f;
    static constexpr float c_Height = 2.7f;
    static constexpr float c_Length = 13.0f;

    // Builds "Corridors" with one corridor per door; `lobbyRoom` hides the
    // front one; the floors' moods go to `settings` and `camera`.
    static platform::SceneObject& Build(platform::Scene& scene, platform::SceneObject& lobbyRoom,
                                        platform::RenderSettings* settings, platform::Camera* camera);
};
