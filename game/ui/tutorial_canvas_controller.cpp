/*
 * Steps through tutorial slides by index. Next and Prev move m_CurrentImageIndex, start
 * ChangeImage to cross-fade the two pictures, and refresh the buttons through SetupButtons, which
 * reads the same index. Init resets all of this to slide 0 before fading the panel in, and Finish
 * only notifies MainGameManager, leaving Close to the caller.
 */
#include "game/ui/tutorial_canvas_controller.h"

#include "game/flow/main_game_manager.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/gaze/panel_fader.h"
#include "platform/ui/image.h"

using namespace platform;

void TutorialCanvasController::OnStart() {
    m_CurrentImageIndex = 0;
    m_MainGameManager = GetScene().FindObjectOfType<MainGameManager>();
    StartRoutine(Init());
}

void TutorialCanvasController::SetShown(SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

Routine TutorialCanvasController::Init() {
    // Every slide is hidden first, so running Init again after some paging leaves no earlier slide
    // visible.
    for (Image* slide : m_TutorialImageList) {
        if (!slide) continue;
        slide->GetObject().SetActive(false);
        slide->SetColor(Color::Clear());
    }
    GetObject().SetActive(true);
    m_CurrentImageIndex = 0;
    if (m_TutorialImageList.empty() || !m_TutorialImageList.front()) {
        Log::Error(GetObject().Path() + ": a tutorial panel needs at least one slide");
    } else {
        m_TutorialImageList.front()->GetObject().SetActive(true);
        m_TutorialImageList.front()->SetColor(Color::White());
    }
    // Needs the index reset above, and runs before the fade so that the panel appears with the
    // right buttons.
    SetupButtons();
    if (m_Fader) co_await StartRoutine(m_Fader->FadeIn());
}

Routine TutorialCanvasController::Close() {
    if (m_Fader) co_await StartRoutine(m_Fader->FadeOut());
    // Deactivated only once the fade has been awaited; sooner, the panel would vanish at once.
    GetObject().SetActive(false);
}

// Starts from the state of a middle slide and corrects it at the ends. With three slides, index 0
// shows Next, 1 shows Prev and Next, 2 shows Prev and Finish; a single slide shows Finish alone.
void TutorialCanvasController::SetupButtons() {
    SetShown(m_FinishButton, false);
    SetShown(m_PrevButton, true);
    SetShown(m_NextButton, true);
    if (m_CurrentImageIndex == 0) SetShown(m_PrevButton, false);
    // At or past the last slide; a panel without slides still offers Finish.
    if (m_CurrentImageIndex + 1 >= SlideCount()) {
        SetShown(m_NextButton, false);
        SetShown(m_FinishButton, true);
    }
}

void TutorialCanvasController::OnClickNext() {
    // Keeps the index within the list for the lookups below, and also covers an empty list.
    if (m_CurrentImageIndex + 1 >= SlideCount()) return;
    // The outgoing slide must be fetched before the index moves.
    Image* base = m_TutorialImageList[static_cast<std::size_t>(m_CurrentImageIndex)];
    m_CurrentImageIndex += 1;
    StartRoutine(ChangeImage(base, m_TutorialImageList[static_cast<std::size_t>(m_CurrentImageIndex)]));
    SetupButtons();
}

void TutorialCanvasController::OnClickPrev() {
    if (m_CurrentImageIndex == 0) return;
    Image* base = m_TutorialImageList[static_cast<std::size_t>(m_CurrentImageIndex)];
    m_CurrentImageIndex -= 1;
    StartRoutine(ChangeImage(base, m_TutorialImageList[static_cast<std::size_t>(m_CurrentImageIndex)]));
    SetupButtons();
}

void TutorialCanvasController::OnClickFinish() {
    // Repeats the lookup in case OnStart found no manager or has not run yet.
    if (!m_MainGameManager) m_MainGameManager = GetScene().FindObjectOfType<MainGameManager>();
    if (m_MainGameManager)
        m_MainGameManager->OnClickNext();
    else
        Log::Warning(GetObject().Path() + ": Finish pressed but the scene has no MainGameManager");
}

Routine TutorialCanvasController::ChangeImage(Image* baseImage, Image* targetImage) {
    if (!baseImage || !targetImage) co_return;
    const float T = m_ChangeImageSec;
    float time = 0;
    targetImage->GetObject().SetActive(true);
    // With 0.125 s frames and T = 0.5, d runs 0, 0.25, 0.5, 0.75, 1. The loop condition keeps d
    // from exceeding 1.
    while (time <= T) {
        // The share is taken before this frame's time is added, so the first
        // frame still shows the base fully and the target not at all.
        const float d = time / T;
        time += Time::DeltaTime();
        baseImage->SetColor({1, 1, 1, 1 - d});
        targetImage->SetColor({1, 1, 1, d});
        co_await NextFrame();
    }
    // The last d may fall short of 1: 0.2 s frames end at 0.8. The final colours are therefore set
    // outright, and the base is deactivated only now because it had to stay drawn during the fade.
    baseImage->SetColor(Color::Clear());
    targetImage->SetColor(Color::White());
    baseImage->GetObject().SetActive(false);
}
