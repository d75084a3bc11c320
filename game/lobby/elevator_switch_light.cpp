/*
 * Keeps a floor button's halo and label in step with the button, the gaze and the run driver.
 * OnCreate gathers the parts on the button and its children, and OnStart finds the driver in the
 * scene. Each update then asks Wanted for a look and calls Show only when it changed.
 */
#include "game/lobby/elevator_switch_light.h"

#include "game/flow/main_game_manager.h"
#include "game/lobby/elevator_controller.h"
#include "game/lobby/elevator_switch_controller.h"
#include "platform/core/scene.h"
#include "platform/gaze/gaze_target.h"
#include "platform/ui/renderer.h"
#include "platform/ui/text.h"

using platform::Color;
using State = MainGameManager::GameState;

namespace {

// By ElevatorSwitchLight::Look: the halo's light (none: no halo), and the
// label's colour.
constexpr Color c_Halo[] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0.25f, 0.8f, 1.0f, 1}, {1.0f, 0.45f, 0.02f, 1}};
constexpr Color c_Label[] = {
    {0.3f, 0.3f, 0.3f, 1}, {0.3f, 0.3f, 0.3f, 1}, {0.0f, 0.3f, 0.55f, 1}, {0.95f, 0.4f, 0.0f, 1}};

}  // namespace

void ElevatorSwitchLight::OnCreate() {
    m_Switch = GetComponent<ElevatorSwitchController>();
    m_Target = GetComponent<platform::GazeTarget>();
    for (const platform::Transform* child : GetTransform().Children()) {
        platform::SceneObject& object = child->GetObject();
        if (auto* text = object.GetComponent<platform::Text>()) m_Label = text;
        if (object.Name() == "Halo") {
            m_Halo = &object;
            m_HaloRenderer = object.GetComponent<platform::Renderer>();
        }
    }
}

void ElevatorSwitchLight::OnStart() {
    m_Driver = GetScene().FindObjectOfType<MainGameManager>();
}

// The tests run from strongest to weakest: an unusable button is dark whatever else holds, and a
// chosen floor outranks the gaze. In the lobby (SelectLevel 99) with state Playing and
// SelectNextLevel 4, button 4 is chosen.
ElevatorSwitchLight::Look ElevatorSwitchLight::Wanted() const {
    if (!m_Switch || !m_Switch->IsActive()) return Look::Dark;
    if (m_Driver) {
        const int level = m_Switch->Level();
        const State state = m_Driver->State();
        const bool lobby = m_Driver->SelectLevel() == ElevatorController::c_LobyLevel;
        if (state == State::SelectLevel && m_Driver->SelectLevel() == level) return Look::Chosen;
        if (lobby && (state == State::Playing || state == State::ResultSetting) &&
            level != ElevatorController::c_LobyLevel && m_Driver->SelectNextLevel() == level)
            return Look::Chosen;
    }
    return m_Target && m_Target->IsOver() ? Look::Gazed : Look::Idle;
}

void ElevatorSwitchLight::Show(Look look) {
    const auto index = static_cast<std::size_t>(look);
    // An alpha of 0 stands for no halo, so Dark and Idle switch the object off and leave its
    // material alone.
    if (m_Halo) m_Halo->SetActive(c_Halo[index].a > 0);
    if (m_HaloRenderer && c_Halo[index].a > 0) {
        platform::Material& material = m_HaloRenderer->GetMaterial();
        material.color = c_Halo[index];
        material.emission = c_Halo[index];
    }
    if (m_Label) m_Label->SetColor(c_Label[index]);
    m_Look = look;
    m_Shown = true;
}

void ElevatorSwitchLight::OnUpdate() {
    const Look look = Wanted();
    // m_Look starts as Dark, so without m_Shown a button that is dark from the outset would never
    // get its label colour.
    if (!m_Shown || look != m_Look) Show(look);
}
