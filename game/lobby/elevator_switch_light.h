// How a floor button shows the player what it stands for, beside the colour
// the elevator gives it (white when usable, black when not) and the gaze's
// tint, which leaves a white button white: a halo around the button (its
// child "Halo") and its label's colour. The button the gaze rests on has a
// bright blue halo and label, so an aim at "2" shows as "2"; the floor
// chosen has an orange halo and label from the press until the car has
// arrived (in the lobby, the next run's floor until the visit ends). Other
// buttons have none.
//
// It changes only the halo and the label's colour, which nothing else sets,
// so it never meets the highlight's saved colours.
#pragma once

#include <cstdint>

#include "platform/core/component.h"

namespace platform {
class GazeTarget;
class Renderer;
class SceneObject;
class Text;
}  // namespace platform

class ElevatorSwitchController;
class MainGameManager;

class ElevatorSwitchLight : public platform::Component {
public:
    enum class Look : std::uint8_t { Dark, Idle, Gazed, Chosen };

    Look Shown() const { return m_Look; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    Look Wanted() const;
    void Show(Look look);

    const ElevatorSwitchController* m_Switch = nullptr;
    const platform::GazeTarget* m_Target = nullptr;
    platform::SceneObject* m_Halo = nullptr;
    platform::Renderer* m_HaloRenderer = nullptr;
    platform::Text* m_Label = nullptr;
    const MainGameManager* m_Driver = nullptr;
    Look m_Look = Look::Dark;
    bool m_Shown = false;
};
