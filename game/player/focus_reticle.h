// The scene's aiming mark: the gaze reticle, tinted with a focus colour while
// the gaze rests on a gaze target outside play (floor selection, after a
// battle or a lobby visit), so the player sees what a press would select.
#pragma once

#include "platform/core/math.h"
#include "platform/gaze/gaze_reticle.h"

namespace platform {
class GazeRaycaster;
}

class MainGameManager;

class FocusReticle : public platform::GazeReticle {
public:
    FocusReticle() { SetReceivesUpdate(true); }

    // Scene wiring.
    void SetFocusColor(const platform::Color& color) { m_FocusColor = color; }
    const platform::Color& FocusColor() const { return m_FocusColor; }
    void SetEyeRaycaster(platform::GazeRaycaster* raycaster) { m_EyeRaycaster = raycaster; }

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    platform::Color m_FocusColor = platform::Color::White();
    platform::GazeRaycaster* m_EyeRaycaster = nullptr;
    MainGameManager* m_MainGameManager = nullptr;
};
