/*
 * Chooses the reticle's colour anew on each update from two inputs: what the gaze ray currently
 * rests on, and the run state of a manager looked up once at start.
 */
#include "game/player/focus_reticle.h"

#include "game/flow/main_game_manager.h"
#include "platform/core/scene.h"
#include "platform/gaze/gaze_raycaster.h"
#include "platform/ui/image.h"

void FocusReticle::OnStart() {
    m_MainGameManager = GetScene().FindObjectOfType<MainGameManager>();
}

void FocusReticle::OnUpdate() {
    platform::Image* image = GetImage();
    if (!image) return;
    // Without a driver (scenes built for tests) the run is never in play.
    const bool playing =
        m_MainGameManager && m_MainGameManager->State() == MainGameManager::GameState::Playing;
    const bool focused = m_EyeRaycaster && m_EyeRaycaster->CurrentInteractible() && !playing;
    // White is written back too, or the tint would outlast the gaze.
    image->SetColor(focused ? m_FocusColor : platform::Color::White());
}
