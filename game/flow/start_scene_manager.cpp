#include "game/flow/start_scene_manager.h"

#include "platform/core/engine.h"
#include "platform/gaze/panel_fader.h"

void StartSceneManager::OnStart() {
    StartRoutine(ShowTitle());
}

platform::Routine StartSceneManager::ShowTitle() {
    co_await StartRoutine(m_UILogoFader->FadeIn());
    co_await platform::WaitSeconds(2.0);
    co_await StartRoutine(m_UILogoFader->FadeOut());
    co_await StartRoutine(m_UITitleFader->FadeIn());
    co_await platform::WaitSeconds(1.2);
    auto load = platform::Engine::Current()->LoadSceneAsync("main");
    // The title scene, and this routine with it, is gone once "main" is active.
    co_await *load;
}
