// Gives the building the mood of the floor the car is at (FloorMoods): when
// the run driver's current floor changes it sets the scene's ambient light,
// fog and exposure, the camera's background and the corridors' lamps; every
// frame it lets the lamps flicker as much as the floor's mood says, each lamp
// on a rhythm of its own (drawn from a hash of the time, no random draws: the
// game's random sequence stays as it was).
#pragma once

#include <vector>

#include "platform/core/component.h"

namespace platform {
class Camera;
class Light;
class RenderSettings;
}  // namespace platform

class MainGameManager;

class FloorMoodController : public platform::Component {
public:
    void SetTargets(platform::RenderSettings* settings, platform::Camera* camera,
                    std::vector<platform::Light*> lamps) {
        m_Settings = settings;
        m_Camera = camera;
        m_Lamps = std::move(lamps);
    }
    // The floor whose mood shows now.
    int Floor() const { return m_Floor; }

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void Apply(int floor);

    platform::RenderSettings* m_Settings = nullptr;
    platform::Camera* m_Camera = nullptr;
    std::vector<platform::Light*> m_Lamps;
    MainGameManager* m_Driver = nullptr;
    int m_Floor = -1;
    float m_Time = 0;
};
