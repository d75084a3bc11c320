// The lobby floor: shows the lobby room, waves the player off when the
// visit ends, and runs the weapon-management window. The window shows one
// weapon at a time (name, grade, four statistic bars and the four blueprint
// parts of its next grade), creates or upgrades it once all four parts are
// held, and equips it as main or sub weapon in the stored settings.
//
// The window opens when a weapon display is pressed and closes through
// CloseWeaponManageWindow; its buttons call the OnClick operations. Fades
// always run as routines of this component, so it belongs on an object that
// stays active while the lobby room is hidden.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {
class Animator;
class Image;
class PanelFader;
class SceneObject;
class Text;
}  // namespace platform

class AudioManager;
class PickupWeaponController;
class WeaponManager;
struct WeaponGradeData;

class LobyController : public platform::Component {
public:
    // The fill a statistic bar shows at the value of the weapon's first grade.
    static constexpr float c_BaseSliderParam = 0.16f;
    // Sound effect of a weapon shown in the window.
    static constexpr int c_PickupSEIndex = 0;
    static constexpr int c_MissingPartFontSize = 23;
    static constexpr float c_WaveSeconds = 2.0f;

    LobyController() { SetReceivesUpdate(false); }

    // Hides the lobby room.
    void Init();
    // Shows the lobby room; the arguments are not used (the window reads the
    // equipped weapons from the stored settings each time it shows a weapon).
    void Open(int mainWeaponID, int subWeaponID, int progressStage);
    // The support character waves; ends 2 s later. Hides nothing.
    platform::Routine Close();

    // Fills the window for the weapon in this frame, then fades it in; the
    // window counts as open once the fade-in has finished.
    platform::Routine OnPickupWeapon(int weaponID);
    void OnClickEquipWeapon(bool isMainWeapon);
    void OnClickUpgradeButton();
    void CloseWeaponManageWindow();
    bool IsOpenWindow() const { return m_IsOpen; }

    // The four statistic texts and bars of `currentWeaponGrade`, each bar
    // placed between the weapon's first and last grade. A statistic whose
    // first and last values are equal shows a full bar: the weapon already
    // has that statistic's final value.
    void SetParamaters(const WeaponGradeData& minWeaponGrade, const WeaponGradeData& maxWeaponGrade,
                       const WeaponGradeData& currentWeaponGrade);
    // c_BaseSliderParam + (1 - c_BaseSliderParam) * clamp(baseParam, 0, 1).
    float GetSliderParam(float baseParam) const;
    platform::Routine FadeOutWeaponManageWindow();

    int CurrentWeaponID() const { return m_CurrentWeaponID; }

    // Scene wiring.
    struct References {
        platform::SceneObject* lobyObject = nullptr;
        std::vector<PickupWeaponController*> pickupWeaponList;
        platform::PanelFader* weaponWindowFader = nullptr;
        WeaponManager* weaponManager = nullptr;
        AudioManager* audioManager = nullptr;
        platform::Text* titleText = nullptr;
        platform::Text* gradeText = nullptr;
        platform::SceneObject* statusObject = nullptr;
        // Damage, shot interval, magazine, fire speed.
        std::vector<platform::Image*> statusBarList;
        std::vector<platform::Text*> statusTextList;
        platform::SceneObject* mainWeaponButton = nullptr;
        platform::SceneObject* subWeaponButton = nullptr;
        platform::SceneObject* selectedMainWeaponButton = nullptr;
        platform::SceneObject* selectedSubWeaponButton = nullptr;
        // One per part slot, four each.
        std::vector<platform::Image*> weaponPartsImageList;
        std::vector<platform::Text*> weaponPartsTextList;
        platform::SceneObject* upgradeButton = nullptr;
        platform::Animator* supportCharacterAnimator = nullptr;
        platform::Color disableWeaponPartsColor{0.25f, 0.25f, 0.25f, 1.0f};
    };
    void SetReferences(References references);

protected:
    void OnStart() override;

private:
    platform::SceneObject* m_LobyObject = nullptr;
    std::vector<PickupWeaponController*> m_PickupWeaponList;
    platform::PanelFader* m_WeaponWindowFader = nullptr;
    WeaponManager* m_WeaponManager = nullptr;
    AudioManager* m_AudioManager = nullptr;
    platform::Text* m_TitleText = nullptr;
    platform::Text* m_GradeText = nullptr;
    platform::SceneObject* m_StatusObject = nullptr;
    std::vector<platform::Image*> m_StatusBarList;
    std::vector<platform::Text*> m_StatusTextList;
    platform::SceneObject* m_MainWeaponButton = nullptr;
    platform::SceneObject* m_SubWeaponButton = nullptr;
    platform::SceneObject* m_SelectedMainWeaponButton = nullptr;
    platform::SceneObject* m_SelectedSubWeaponButton = nullptr;
    std::vector<platform::Image*> m_WeaponPartsImageList;
    std::vector<platform::Text*> m_WeaponPartsTextList;
    platform::SceneObject* m_UpgradeButton = nullptr;
    platform::Animator* m_SupportCharacterAnimator = nullptr;
    platform::Color m_DisableWeaponPartsColor{0.25f, 0.25f, 0.25f, 1.0f};
    int m_CurrentWeaponID = 0;
    bool m_IsOpen = false;
};
