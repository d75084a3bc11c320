// The panel shown after a floor is cleared: it fades in, reveals the
// blueprint parts the clear dropped one picture after another, each named
// under its picture by its weapon and the grade it is for (or a no-drop
// message when nothing dropped), then shows its Next button, whose press
// tells the game driver to go on.
//
// The driver runs Init and SetItem as its own routines and waits for each;
// nothing hides the panel again before the scene is reloaded.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace platform {
class Image;
class PanelFader;
class SceneObject;
class Text;
}  // namespace platform

class MainGameManager;
class WeaponManager;
struct WeaponParts;

class ResulutUIController : public platform::Component {
public:
    enum class ResultType { None = 0, Result = 1, GameOver = 2 };

    ResulutUIController() { SetReceivesUpdate(false); }

    // Fades the panel in from invisible; the panel looks the same for every type.
    platform::Routine Init(ResultType type);
    // Reveals one picture slot per part, every c_RevealSec seconds, and ends
    // one interval after the last; with no parts, shows the no-drop message
    // and ends at once.
    platform::Routine SetItem(std::vector<const WeaponParts*> dropWeaponParts);
    void EnableNextButton();
    // Bound to the Next button's click actions.
    void OnClickNextButton();

    // Scene wiring.
    void SetPanelFader(platform::PanelFader* fader) { m_PanelFader = fader; }
    void SetTitleText(platform::Text* text) { m_TitleText = text; }
    void SetInformationText(platform::Text* text) { m_InformationText = text; }
    std::vector<platform::Image*>& DropImageList() { return m_DropImageList; }
    // One caption per picture slot, in the same order; may be shorter.
    std::vector<platform::Text*>& DropTextList() { return m_DropTextList; }
    void SetNextButton(platform::SceneObject* button) { m_NextButton = button; }
    void SetNoDropText(platform::SceneObject* text) { m_NoDropText = text; }

    platform::PanelFader* PanelFader() const { return m_PanelFader; }
    platform::Text* TitleText() const { return m_TitleText; }
    platform::Text* InformationText() const { return m_InformationText; }
    const std::vector<platform::Image*>& DropImages() const { return m_DropImageList; }
    platform::SceneObject* NextButton() const { return m_NextButton; }
    platform::SceneObject* NoDropText() const { return m_NoDropText; }

    static constexpr double c_RevealSec = 0.3;

    // The caption of a part: its weapon's name and the grade it is for.
    static std::string Caption(const std::string& weaponName, int grade, bool japanese);

protected:
    void OnCreate() override;

private:
    void FindManagers();

    platform::PanelFader* m_PanelFader = nullptr;
    platform::Text* m_TitleText = nullptr;
    platform::Text* m_InformationText = nullptr;
    std::vector<platform::Image*> m_DropImageList;
    std::vector<platform::Text*> m_DropTextList;
    platform::SceneObject* m_NextButton = nullptr;
    platform::SceneObject* m_NoDropText = nullptr;
    MainGameManager* m_MainGameManager = nullptr;
    WeaponManager* m_WeaponManager = nullptr;
};
