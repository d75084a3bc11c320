// Turns a user-interface element into a button worked by gaze: while the
// gaze ray rests on it the element lifts towards the viewer and turns
// yellow, and a touchpad press runs its click actions.
//
// The element's scene object carries a GazeTarget, a RectTransform and,
// optionally, an Image; add this component after them so that it finds them
// when it is created.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/action_list.h"

namespace platform {
class GazeTarget;
class Image;
class RectTransform;
}  // namespace platform

class UIInteractiveItem : public platform::Component {
public:
    UIInteractiveItem() { SetReceivesUpdate(false); }

    // Scene wiring: what runs when the gaze enters, and on a press.
    platform::ActionList& OverActions() { return m_OnOverAction; }
    platform::ActionList& ClickActions() { return m_OnClickAction; }

    void OnOverAction();
    void OnOutAction();
    void OnClickAction();

    const platform::Vector3& StartRectPosition() const { return m_StartRectPosition; }
    const platform::Color& ChangeColor() const { return m_ChangeColor; }

    // How far the element comes towards the viewer (towards smaller z) while looked at.
    static constexpr float c_OverLift = 5.0f;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    platform::ActionList m_OnOverAction;
    platform::ActionList m_OnClickAction;
    platform::GazeTarget* m_InteractiveItem = nullptr;
    platform::RectTransform* m_RectTransform = nullptr;
    platform::Vector3 m_StartRectPosition{0, 0, 0};
    platform::Image* m_Image = nullptr;
    const platform::Color m_ChangeColor{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
};
