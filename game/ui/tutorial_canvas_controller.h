// A tutorial panel: picture slides shown one at a time with Previous, Next
// and Finish buttons; the slides change by a cross-fade.
//
// The game driver opens the panel with Init, waits until Finish is pressed
// (it reads its own IsNext flag), then closes it with Close. The panel also
// runs Init on itself before its first frame, so a panel that is active when
// the scene loads shows itself.
//
// A slide is shown when its object is active and its colour opaque white; a
// hidden slide is inactive and transparent. Index and buttons change at
// once on a press; the pictures follow over the cross-fade.
#pragma once

#include <vector>

#include "platform/core/component.h"

namespace platform {
class Image;
class PanelFader;
class SceneObject;
}  // namespace platform

class MainGameManager;

class TutorialCanvasController : public platform::Component {
public:
    TutorialCanvasController() { SetReceivesUpdate(false); }

    // Shows the panel on slide 0 with every other slide hidden and fades it in.
    platform::Routine Init();
    // Fades the panel out and deactivates it.
    platform::Routine Close();

    // Bound to the panel's gaze buttons.
    void OnClickNext();
    void OnClickPrev();
    void OnClickFinish();

    // Shows the buttons that apply to the current slide.
    void SetupButtons();
    platform::Routine ChangeImage(platform::Image* baseImage, platform::Image* targetImage);

    // Scene wiring.
    std::vector<platform::Image*>& TutorialImageList() { return m_TutorialImageList; }
    void SetFader(platform::PanelFader* fader) { m_Fader = fader; }
    void SetButtons(platform::SceneObject* prev, platform::SceneObject* next, platform::SceneObject* finish) {
        m_PrevButton = prev;
        m_NextButton = next;
        m_FinishButton = finish;
    }

    int CurrentImageIndex() const { return m_CurrentImageIndex; }
    float ChangeImageSec() const { return m_ChangeImageSec; }
    const std::vector<platform::Image*>& Slides() const { return m_TutorialImageList; }
    platform::PanelFader* Fader() const { return m_Fader; }
    platform::SceneObject* PrevButton() const { return m_PrevButton; }
    platform::SceneObject* NextButton() const { return m_NextButton; }
    platform::SceneObject* FinishButton() const { return m_FinishButton; }

protected:
    void OnStart() override;

private:
    int SlideCount() const { return static_cast<int>(m_TutorialImageList.size()); }
    static void SetShown(platform::SceneObject* object, bool shown);

    std::vector<platform::Image*> m_TutorialImageList;
    platform::PanelFader* m_Fader = nullptr;
    platform::SceneObject* m_FinishButton = nullptr;
    platform::SceneObject* m_NextButton = nullptr;
    platform::SceneObject* m_PrevButton = nullptr;
    MainGameManager* m_MainGameManager = nullptr;
    int m_CurrentImageIndex = 0;
    const float m_ChangeImageSec = 0.5f;
};
