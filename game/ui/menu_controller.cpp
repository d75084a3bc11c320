/*
 * Shows and hides the menu panel as the run's controls report it toggled, and carries its buttons'
 * presses to the stored preferences or back to the controls. Show places the panel, fills in its
 * values and holds the gaze to it; Hide undoes the hold and flushes changed settings. A value
 * button changes the preference, marks m_Changed and calls Refresh, so the text is read back from
 * the store's side rather than kept here.
 */
#include "game/ui/menu_controller.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/app/play_controls.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/data/stored_settings.h"
#include "platform/desktop/look_preferences.h"
#include "platform/device/system_language.h"
#include "platform/gaze/gaze_raycaster.h"
#include "platform/ui/text.h"

using platform::LookPreferences;
using platform::PlayControls;
using platform::VolumePreferences;

void MenuController::OnEnable() {
    m_Controls = PlayControls::Current();
    // Without controls nothing is subscribed, and the handlers that need them do nothing.
    if (!m_Controls) return;
    m_Controls->MenuToggled.Subscribe<&MenuController::OnMenuToggled>(this);
    m_Controls->AddMenuHost();
    // A menu that is open already (it stays open from one scene to the next
    // only if the scene changed under it) shows at once.
    if (m_Controls->IsMenuOpen()) Show();
}

void MenuController::OnDisable() {
    // Controls that went before the scene took their subscriptions with them.
    if (m_Controls && m_Controls == PlayControls::Current()) {
        m_Controls->MenuToggled.Unsubscribe<&MenuController::OnMenuToggled>(this);
        // Pairs with AddMenuHost in OnEnable, so the controls' count of hosts stays balanced.
        m_Controls->RemoveMenuHost();
    }
    m_Controls = nullptr;
    // Runs even if the menu is closed or the controls are gone, so the gaze is released and
    // pending changes are flushed.
    Hide();
}

bool MenuController::IsOpen() const {
    return m_References.panel && m_References.panel->ActiveSelf();
}

void MenuController::OnMenuToggled(bool open) {
    if (open) {
        Show();
    } else {
        Hide();
    }
}

void MenuController::Show() {
    platform::SceneObject* panel = m_References.panel;
    if (!panel) return;
    if (const platform::Transform* view = m_References.view) {
        // Straight ahead of where the eye looks, turned about the vertical
        // only, so the panel stands upright whatever the head's pitch.
        platform::Vector3 ahead = view->Forward();
        ahead.y = 0;
        // Looking straight up or down leaves almost no horizontal part, and normalizing that would
        // divide by about zero; world +z is used instead.
        ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : platform::Vector3(0, 0, 1);
        // With the default placement, an eye at (0, 1.6, 0) looking along +z puts the panel at (0,
        // 1.5, 0.8).
        const platform::Vector3 at = view->Position() + ahead * m_Distance - platform::Vector3(0, m_Drop, 0);
        platform::Transform& transform = panel->GetTransform();
        transform.SetPosition(at);
        // Its +z, the way a panel faces, pointing away from the eye.
        transform.LookAt(at + ahead);
    }
    // Filled in before the panel is activated, so it never appears with old values.
    Refresh();
    panel->SetActive(true);
    if (m_References.raycaster) m_References.raycaster->SetExclusive(panel);
}

void MenuController::Hide() {
    // Lets go only of a hold on this panel; one that something else has set stays.
    if (m_References.raycaster && m_References.raycaster->Exclusive() == m_References.panel)
        m_References.raycaster->SetExclusive(nullptr);
    if (m_References.panel) m_References.panel->SetActive(false);
    if (m_Changed) {
        // What the player chose outlives this run however it ends.
        platform::StoredSettings::Get().Flush();
        m_Changed = false;
    }
}

void MenuController::PercentText(int percent, platform::Text& text) {
    char buffer[8];
    // Output beyond the buffer is cut off, and end.out marks where the written text stops, as no
    // terminator is added.
    const auto end = fmt::format_to_n(buffer, sizeof(buffer), "{}%", percent);
    text.SetText(std::string(buffer, end.out));
}

void MenuController::Refresh() {
    const References& r = m_References;
    if (r.sensitivityValue) PercentText(LookPreferences::Sensitivity(), *r.sensitivityValue);
    if (r.invertValue) {
        const bool japanese = platform::SystemLanguage::IsJapanese();
        const bool on = LookPreferences::InvertY();
        r.invertValue->SetText(on ? (japanese ? "オン" : "ON") : (japanese ? "オフ" : "OFF"));
    }
    using Channel = VolumePreferences::Channel;
    if (r.masterValue) PercentText(VolumePreferences::Percent(Channel::Master), *r.masterValue);
    if (r.musicValue) PercentText(VolumePreferences::Percent(Channel::Music), *r.musicValue);
    if (r.effectsValue) PercentText(VolumePreferences::Percent(Channel::Effects), *r.effectsValue);
}

void MenuController::OnClickResume() {
    // Only the controls' state is changed here; the panel itself is hidden by OnMenuToggled.
    if (m_Controls) m_Controls->SetMenuOpen(false);
}

void MenuController::OnClickRecentre() {
    if (!m_Controls) return;
    m_Controls->RequestRecentre();
    m_Controls->SetMenuOpen(false);
}

void MenuController::OnClickSensitivity(int steps) {
    LookPreferences::StepSensitivity(steps);
    // Hide flushes the store once on closing, however many steps were pressed.
    m_Changed = true;
    Refresh();
}

void MenuController::OnClickInvert() {
    LookPreferences::ToggleInvertY();
    m_Changed = true;
    Refresh();
}

void MenuController::OnClickVolume(VolumePreferences::Channel channel, int steps) {
    VolumePreferences::Step(channel, steps);
    m_Changed = true;
    Refresh();
}

void MenuController::OnClickFullscreen() {
    if (m_Controls) m_Controls->RequestFullscreen();
}

void MenuController::OnClickQuit() {
    if (!m_Controls) return;
    platform::Log::Info("Menu: quit");
    m_Controls->RequestQuit();
}
