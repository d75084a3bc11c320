/*
 * Runs the lobby's weapon window, from picking up a display to equipping or upgrading the weapon
 * and fading the window out. OnPickupWeapon fills the whole window from the weapon manager and the
 * stored settings, and records the weapon in m_CurrentWeaponID, which the equip and upgrade
 * handlers then act on. The equipped weapons are not cached here: they are read from the stored
 * settings whenever they are needed. m_IsOpen follows the fades and decides whether a close
 * request is accepted.
 */
#include "game/lobby/loby_controller.h"

#include <algorithm>

#include <fmt/format.h>

#include "game/audio/audio_manager.h"
#include "game/lobby/pickup_weapon_controller.h"
#include "game/save/save_data.h"
#include "game/weapons/weapon_manager.h"
#include "game/weapons/weapon_util.h"
#include "platform/animation/animator.h"
#include "platform/data/stored_settings.h"
#include "platform/device/system_language.h"
#include "platform/gaze/panel_fader.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace {

// These IDs apply until a choice has been stored. They differ, which gives the swap in
// OnClickEquipWeapon two distinct weapons to start from.
constexpr int c_DefaultMainWeaponID = 1;
constexpr int c_DefaultSubWeaponID = 2;

// General number format: up to 7 significant digits, no trailing zeros.
std::string FormatValue(float value) {
    // A damage of 30 shows as "30" and an interval of 0.1 as "0.1", without the float's rounding
    // digits.
    return fmt::format("{:.7g}", value);
}

// numerator / denominator, or 1 when the denominator is 0.
float Ratio(float numerator, float denominator) {
    // The denominator is 0 when the first and last grade have the same value, for example with a
    // single grade; the bar is then full.
    return denominator == 0.0f ? 1.0f : numerator / denominator;
}

// Accepts null, so an object shown or hidden through here may be left unwired.
void SetShown(platform::SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

int StoredMainWeaponID() {
    return platform::StoredSettings::Get().GetInt(SaveData::MainWeaponIDKey, c_DefaultMainWeaponID);
}

int StoredSubWeaponID() {
    return platform::StoredSettings::Get().GetInt(SaveData::SubWeaponIDKey, c_DefaultSubWeaponID);
}

}  // namespace

void LobyController::SetReferences(References r) {
    m_LobyObject = r.lobyObject;
    m_PickupWeaponList = std::move(r.pickupWeaponList);
    m_WeaponWindowFader = r.weaponWindowFader;
    m_WeaponManager = r.weaponManager;
    m_AudioManager = r.audioManager;
    m_TitleText = r.titleText;
    m_GradeText = r.gradeText;
    m_StatusObject = r.statusObject;
    m_StatusBarList = std::move(r.statusBarList);
    m_StatusTextList = std::move(r.statusTextList);
    m_MainWeaponButton = r.mainWeaponButton;
    m_SubWeaponButton = r.subWeaponButton;
    m_SelectedMainWeaponButton = r.selectedMainWeaponButton;
    m_SelectedSubWeaponButton = r.selectedSubWeaponButton;
    m_WeaponPartsImageList = std::move(r.weaponPartsImageList);
    m_WeaponPartsTextList = std::move(r.weaponPartsTextList);
    m_UpgradeButton = r.upgradeButton;
    m_SupportCharacterAnimator = r.supportCharacterAnimator;
    m_DisableWeaponPartsColor = r.disableWeaponPartsColor;
}

void LobyController::OnStart() {
    if (!m_WeaponWindowFader) return;
    // The window starts both faded out and inactive; OnPickupWeapon has to activate its object
    // again before fading it in.
    m_WeaponWindowFader->Hide();
    m_WeaponWindowFader->GetObject().SetActive(false);
}

void LobyController::Init() {
    SetShown(m_LobyObject, false);
}

void LobyController::Open(int /*mainWeaponID*/, int /*subWeaponID*/, int /*progressStage*/) {
    SetShown(m_LobyObject, true);
}

// Only waves and waits: the lobby object stays shown when this routine ends, and it is Init that
// hides it.
platform::Routine LobyController::Close() {
    if (m_SupportCharacterAnimator) m_SupportCharacterAnimator->SetTrigger("Wave");
    co_await platform::WaitSeconds(c_WaveSeconds);
}

platform::Routine LobyController::OnPickupWeapon(int weaponID) {
    // Recorded before the first wait, so the button handlers already refer to this weapon while
    // the window is fading in.
    m_CurrentWeaponID = weaponID;
    if (m_AudioManager) m_AudioManager->PlaySE(c_PickupSEIndex);

    for (PickupWeaponController* display : m_PickupWeaponList)
        display->ChangeActive(display->WeaponID() == weaponID);

    // Read anew on every call, so the buttons reflect a choice made the last time the window was
    // shown.
    const int mainWeaponID = StoredMainWeaponID();
    const int subWeaponID = StoredSubWeaponID();
    const bool japanese = platform::SystemLanguage::IsJapanese();

    const WeaponData& weapon = m_WeaponManager->GetWeaponDataForID(weaponID);
    const WeaponGradeData* gradeData = m_WeaponManager->GetGradeData(weaponID);
    m_TitleText->SetText(weapon.Name);

    // No grade data means the weapon is not owned yet: the status block and all four equip buttons
    // are hidden, while the parts below are still listed.
    if (gradeData) {
        SetShown(m_StatusObject, true);
        m_GradeText->SetText(fmt::format("- GRADE {} -", gradeData->grade));
        // The first and last grades are the two ends of each status bar, so the weapon's grade
        // list must not be empty.
        SetParamaters(weapon.Grade.front(), weapon.Grade.back(), *gradeData);
        const bool isMain = weaponID == mainWeaponID;
        // Each slot has a pair of objects, one to choose it and one marking it as chosen, and
        // exactly one of the pair is shown.
        SetShown(m_MainWeaponButton, !isMain);
        SetShown(m_SelectedMainWeaponButton, isMain);
        const bool isSub = weaponID == subWeaponID;
        SetShown(m_SubWeaponButton, !isSub);
        SetShown(m_SelectedSubWeaponButton, isSub);
    } else {
        m_GradeText->SetText(japanese ? "武器をまだ取得していません。" : "Not yet get the weapon.");
        SetShown(m_MainWeaponButton, false);
        SetShown(m_SubWeaponButton, false);
        SetShown(m_SelectedMainWeaponButton, false);
        SetShown(m_SelectedSubWeaponButton, false);
        SetShown(m_StatusObject, false);
    }

    // An empty result stands for the top grade. The loop then never raises havePartsCount, which
    // keeps the upgrade button hidden.
    const auto parts = m_WeaponManager->GetWeaponParts(weaponID, true);
    int havePartsCount = 0;
    for (int i = 0; i < WeaponUtil::PartsNum; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        platform::Text& text = *m_WeaponPartsTextList[slot];
        platform::Image& image = *m_WeaponPartsImageList[slot];
        if (!parts) {
            // Top grade: nothing left to collect.
            text.SetText(japanese ? "最大強化済" : "MAX GRADE");
            // There is no part record to read the type from here, so it comes from the slot: slot
            // 0 asks for type 1.
            image.SetSprite(m_WeaponManager->GetWeaponPartsSprite(weaponID, i + 1));
            image.SetColor(platform::Color::White());
            continue;
        }
        const WeaponParts& part = *(*parts)[slot];
        image.SetSprite(m_WeaponManager->GetWeaponPartsSprite(part.weapon_id, part.type));
        if (part.is_have) {
            ++havePartsCount;
            text.SetText("");
            image.SetColor(platform::Color::White());
        } else {
            text.SetText(
                japanese
                    ? fmt::format("ドロップ階 {}F\nドロップ率 {}%", part.drop_level, part.drop_rate)
                    : fmt::format("DropFloor <b>{}F</b>\nDropRate {}%", part.drop_level, part.drop_rate));
            text.SetFontSize(c_MissingPartFontSize);
            image.SetColor(m_DisableWeaponPartsColor);
        }
    }

    // Hidden first, so a button left over from the previously shown weapon does not stay when this
    // one lacks a part.
    SetShown(m_UpgradeButton, false);
    if (havePartsCount == WeaponUtil::PartsNum && m_UpgradeButton) {
        SetShown(m_UpgradeButton, true);
        // The same button makes the first grade of a weapon not owned yet and raises the grade of
        // an owned one.
        if (auto* label = m_UpgradeButton->GetComponentInChildren<platform::Text>(true))
            label->SetText(gradeData ? "UPGRADE" : "CREATE");
    }

    // The object is inactive after OnStart and after each fade-out, and a fade on an inactive
    // object would not be seen.
    SetShown(&m_WeaponWindowFader->GetObject(), true);
    co_await StartRoutine(m_WeaponWindowFader->FadeIn());
    // Set only once the fade-in is over, so a close request during the first fade-in is ignored.
    m_IsOpen = true;
}

void LobyController::SetParamaters(const WeaponGradeData& minWeaponGrade,
                                   const WeaponGradeData& maxWeaponGrade,
                                   const WeaponGradeData& currentWeaponGrade) {
    const WeaponGradeData& min = minWeaponGrade;
    const WeaponGradeData& max = maxWeaponGrade;
    const WeaponGradeData& current = currentWeaponGrade;
    // One index serves both lists, so there must be a text for every bar. Bars beyond the fourth
    // are left untouched.
    for (std::size_t i = 0; i < m_StatusBarList.size(); ++i) {
        platform::Text& text = *m_StatusTextList[i];
        platform::Image& bar = *m_StatusBarList[i];
        switch (i) {
            case 0:
                text.SetText(FormatValue(current.damage_power));
                bar.SetFillAmount(GetSliderParam(
                    Ratio(current.damage_power - min.damage_power, max.damage_power - min.damage_power)));
                break;
            case 1:
                // A shorter interval is better: the ratio runs the other way.
                text.SetText(FormatValue(current.shoot_interval));
                // With intervals of 0.5 in the first grade, 0.2 in the last and 0.35 now, this is
                // 0.15 / 0.3 = 0.5.
                bar.SetFillAmount(GetSliderParam(Ratio(min.shoot_interval - current.shoot_interval,
                                                       min.shoot_interval - max.shoot_interval)));
                break;
            case 2:
                // -1 in the last grade: a weapon without a magazine.
                if (max.magazine_count == -1) {
                    // The bar is simply full, as a ratio built on -1 would mean nothing.
                    text.SetText("-");
                    bar.SetFillAmount(1.0f);
                } else {
                    text.SetText(std::to_string(current.magazine_count));
                    // The casts come before the division; in integers 3 / 6 would be 0 instead of
                    // 0.5.
                    bar.SetFillAmount(
                        GetSliderParam(Ratio(static_cast<float>(current.magazine_count - min.magazine_count),
                                             static_cast<float>(max.magazine_count - min.magazine_count))));
                }
                break;
            case 3:
                text.SetText(FormatValue(current.fire_speed));
                // Both differences are negated, so the signs cancel and the bar fills towards the
                // last grade whether the value rises or falls: from 10 to 30, a current 20 gives
                // -10 / -20 = 0.5.
                bar.SetFillAmount(GetSliderParam(
                    Ratio(min.fire_speed - current.fire_speed, min.fire_speed - max.fire_speed)));
                break;
            default:
                break;
        }
    }
}

float LobyController::GetSliderParam(float baseParam) const {
    // Ratio 0 still shows the base share of the bar and ratio 1 fills it; the clamp keeps values
    // outside the two grades within those limits.
    return c_BaseSliderParam + (1.0f - c_BaseSliderParam) * std::clamp(baseParam, 0.0f, 1.0f);
}

void LobyController::OnClickEquipWeapon(bool isMainWeapon) {
    auto& settings = platform::StoredSettings::Get();
    // Both IDs are read before anything is written, because the swap needs the old holder of the
    // slot.
    const int mainWeaponID = StoredMainWeaponID();
    const int subWeaponID = StoredSubWeaponID();
    // Main and sub never hold the same weapon: taking the other slot's weapon swaps the two.
    if (isMainWeapon) {
        SetShown(m_MainWeaponButton, false);
        SetShown(m_SubWeaponButton, true);
        SetShown(m_SelectedMainWeaponButton, true);
        SetShown(m_SelectedSubWeaponButton, false);
        // With main 1 and sub 2, choosing weapon 2 as main stores sub 1 and then main 2. If the
        // weapon is in neither slot, the sub weapon stays.
        if (subWeaponID == m_CurrentWeaponID) settings.SetInt(SaveData::SubWeaponIDKey, mainWeaponID);
        settings.SetInt(SaveData::MainWeaponIDKey, m_CurrentWeaponID);
    } else {
        SetShown(m_MainWeaponButton, true);
        SetShown(m_SubWeaponButton, false);
        SetShown(m_SelectedMainWeaponButton, false);
        SetShown(m_SelectedSubWeaponButton, true);
        if (mainWeaponID == m_CurrentWeaponID) settings.SetInt(SaveData::MainWeaponIDKey, subWeaponID);
        settings.SetInt(SaveData::SubWeaponIDKey, m_CurrentWeaponID);
    }
    settings.Flush();
}

void LobyController::OnClickUpgradeButton() {
    m_WeaponManager->UpgradeWeapon(m_CurrentWeaponID);
    // Running the pickup again refills the window with the new grade, its next parts and the
    // button states; it also repeats the pickup sound and the fade-in.
    StartRoutine(OnPickupWeapon(m_CurrentWeaponID));
}

void LobyController::CloseWeaponManageWindow() {
    if (!m_IsOpen) return;
    for (PickupWeaponController* display : m_PickupWeaponList) {
        if (!display->IsSelected()) continue;
        // The display is deactivated at once, while m_IsOpen stays true until the fade-out has
        // finished.
        display->ChangeActive(false);
        StartRoutine(FadeOutWeaponManageWindow());
    }
}

platform::Routine LobyController::FadeOutWeaponManageWindow() {
    co_await StartRoutine(m_WeaponWindowFader->FadeOut());
    // Deactivated only after the fade has been waited for; doing it earlier would make the window
    // vanish at once.
    SetShown(&m_WeaponWindowFader->GetObject(), false);
    m_IsOpen = false;
}
