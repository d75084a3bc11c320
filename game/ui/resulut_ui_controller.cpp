/*
 * Runs the result panel in steps that the caller orders: Init fades it in, SetItem fills the
 * picture slots one by one, and EnableNextButton then offers the way on. SetItem does not show the
 * button itself. The wired pointers are checked before use, so a panel with parts left unwired
 * skips those steps.
 */
#include "game/ui/resulut_ui_controller.h"

#include <fmt/format.h>

#include "game/flow/main_game_manager.h"
#include "game/weapons/weapon_manager.h"
#include "game/weapons/weapon_parts.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/device/system_language.h"
#include "platform/gaze/panel_fader.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

using namespace platform;

void ResulutUIController::OnCreate() {
    FindManagers();
    // Both start hidden; EnableNextButton and an empty SetItem bring them back.
    if (m_NextButton) m_NextButton->SetActive(false);
    if (m_NoDropText) m_NoDropText->SetActive(false);
}

// The driver may start a routine before the panel's object has ever been
// active; the lookups are repeated then.
void ResulutUIController::FindManagers() {
    if (!m_MainGameManager) m_MainGameManager = GetScene().FindObjectOfType<MainGameManager>();
    if (!m_WeaponManager) m_WeaponManager = GetScene().FindObjectOfType<WeaponManager>();
}

Routine ResulutUIController::Init(ResultType /*type*/) {
    // Hiding comes before activation, so the panel does not flash up at full strength before the
    // fade.
    if (m_PanelFader) m_PanelFader->Hide();
    GetObject().SetActive(true);
    if (m_PanelFader) co_await m_PanelFader->FadeIn();
}

// The list is taken by value because the routine is suspended between parts and must keep its own
// copy. With three parts and enough slots, they appear at 0, 0.3 and 0.6 seconds and the routine
// ends at 0.9.
Routine ResulutUIController::SetItem(std::vector<const WeaponParts*> dropWeaponParts) {
    FindManagers();
    if (dropWeaponParts.empty()) {
        if (m_NoDropText) m_NoDropText->SetActive(true);
        co_return;
    }
    for (std::size_t i = 0; i < dropWeaponParts.size(); ++i) {
        // With three parts and two slots, the first two are shown, then the third logs the error
        // and ends the routine.
        if (i >= m_DropImageList.size()) {
            Log::Error(fmt::format("{}: {} parts dropped but only {} picture slots", GetObject().Path(),
                                   dropWeaponParts.size(), m_DropImageList.size()));
            co_return;
        }
        const WeaponParts* part = dropWeaponParts[i];
        Image* slot = m_DropImageList[i];
        // A null part or slot changes no picture but still takes its interval, so the later parts
        // keep their slots.
        if (part && slot) {
            if (m_WeaponManager)
                slot->SetSprite(m_WeaponManager->GetWeaponPartsSprite(part->weapon_id, part->type));
            slot->SetColor(Color::White());
        }
        // Weapon ids count from 1 to GetWeaponCount() inclusive; a part outside that range gets no
        // caption. The index check allows for a caption list shorter than the slot list.
        if (part && m_WeaponManager && i < m_DropTextList.size() && m_DropTextList[i] &&
            part->weapon_id >= 1 && part->weapon_id <= m_WeaponManager->GetWeaponCount())
            m_DropTextList[i]->SetText(Caption(m_WeaponManager->GetWeaponDataForID(part->weapon_id).Name,
                                               part->grade, SystemLanguage::IsJapanese()));
        co_await WaitSeconds(c_RevealSec);
    }
}

std::string ResulutUIController::Caption(const std::string& weaponName, int grade, bool japanese) {
    return japanese ? fmt::format("{}\nグレード{}", weaponName, grade)
                    : fmt::format("{}\nGRADE {}", weaponName, grade);
}

void ResulutUIController::EnableNextButton() {
    if (m_NextButton) m_NextButton->SetActive(true);
}

void ResulutUIController::OnClickNextButton() {
    FindManagers();
    if (m_MainGameManager)
        m_MainGameManager->OnClickNext();
    else
        Log::Warning(GetObject().Path() + ": Next pressed but the scene has no MainGameManager");
}
