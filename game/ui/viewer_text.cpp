/*
 * Keeps the text's original form and swaps it with the viewer form when the active controller
 * changes to or from Viewer.
 */
#include "game/ui/viewer_text.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/device/system_language.h"
#include "platform/device/tracked_devices.h"
#include "platform/ui/text.h"

using namespace platform;

void ViewerText::OnCreate() {
    m_Text = GetComponent<Text>();
    if (!m_Text) {
        Log::Warning("ViewerText on " + GetObject().Path() + " has no text to change");
        return;
    }
    // Read after any UILocalizeText added earlier has run, so this is already the localised form.
    m_Scene = m_Text->GetText();
}

void ViewerText::OnUpdate() {
    if (!m_Text) return;
    const bool viewer = TrackedDevices::Controller() == ActiveController::Viewer;
    // m_Viewer starts false, matching the scene's form already on display.
    if (viewer == m_Viewer) return;
    m_Viewer = viewer;
    // An empty Japanese form falls back to the English one.
    const std::string& viewerForm =
        SystemLanguage::IsJapanese() && !m_ViewerJapanese.empty() ? m_ViewerJapanese : m_ViewerEnglish;
    m_Text->SetText(viewer ? viewerForm : m_Scene);
}
