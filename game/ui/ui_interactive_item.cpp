/*
 * Links a gaze target's Over, Out and Down events to an element's look and its action lists. The
 * subscriptions last only while the component is enabled, and m_StartRectPosition, taken at
 * creation, is the rest position that both highlighting and resetting start from. Without a gaze
 * target no events arrive; without a rect transform or image that part of the highlight is
 * skipped.
 */
#include "game/ui/ui_interactive_item.h"

#include "platform/core/log.h"
#include "platform/gaze/gaze_target.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

using namespace platform;

void UIInteractiveItem::OnCreate() {
    m_InteractiveItem = GetComponent<GazeTarget>();
    m_RectTransform = GetComponent<RectTransform>();
    m_Image = GetComponent<Image>();
    if (m_RectTransform) m_StartRectPosition = m_RectTransform->LocalPosition();
    if (!m_InteractiveItem)
        Log::Warning("UIInteractiveItem on " + GetObject().Path() +
                     " has no gaze target; it cannot be pressed");
    if (!m_RectTransform)
        Log::Warning("UIInteractiveItem on " + GetObject().Path() +
                     " has no rect transform; it will not move");
}

void UIInteractiveItem::OnEnable() {
    if (!m_InteractiveItem) return;
    m_InteractiveItem->OnOver.Subscribe<&UIInteractiveItem::OnOverAction>(this);
    m_InteractiveItem->OnOut.Subscribe<&UIInteractiveItem::OnOutAction>(this);
    m_InteractiveItem->OnDown.Subscribe<&UIInteractiveItem::OnClickAction>(this);
}

// Mirrors OnEnable, so that each enable and disable pair leaves no subscription behind and
// re-enabling does not double the callbacks.
void UIInteractiveItem::OnDisable() {
    if (m_InteractiveItem) {
        m_InteractiveItem->OnOver.Unsubscribe<&UIInteractiveItem::OnOverAction>(this);
        m_InteractiveItem->OnOut.Unsubscribe<&UIInteractiveItem::OnOutAction>(this);
        m_InteractiveItem->OnDown.Unsubscribe<&UIInteractiveItem::OnClickAction>(this);
    }
    // A button switched off under the gaze gets no Out; leave it at rest.
    OnOutAction();
}

void UIInteractiveItem::OnOverAction() {
    m_OnOverAction.Invoke();
    if (m_RectTransform) {
        Vector3 lifted = m_StartRectPosition;
        // Lifted from the stored rest position, not the current one, so repeated Over events do
        // not add up: a rest z of 0 gives -5 each time.
        lifted.z -= c_OverLift;
        m_RectTransform->SetLocalPosition(lifted);
    }
    if (m_Image) m_Image->SetColor(m_ChangeColor);
}

void UIInteractiveItem::OnOutAction() {
    if (m_RectTransform) m_RectTransform->SetLocalPosition(m_StartRectPosition);
    // White is the rest colour, whatever tint the image had at creation.
    if (m_Image) m_Image->SetColor(Color::White());
}

void UIInteractiveItem::OnClickAction() {
    m_OnClickAction.Invoke();
}
