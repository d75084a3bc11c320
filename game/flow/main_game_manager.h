// The driver of the main scene: one run from reading the stored progress,
// through floor selection, the lobby or a battle, to the outcome and the
// reload of the scene.
//
// Before its first frame it starts one routine that runs four phases in
// order, each a routine it waits for: InitPhase, SelectLevelPhase,
// MainPhase, EndPhase. EndPhase reloads "main", which ends the driver itself.
// Every routine the driver starts is a routine of the driver, also when it is
// an operation of another component.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/gaze/gaze_input.h"

namespace platform {
class CameraFader;
class GazeRaycaster;
class GazeReticle;
class InstancePool;
class SceneObject;
class SelectionRing;
class Text;
}  // namespace platform

class AudioManager;
class ElevatorController;
class ElevatorSwitchController;
class LevelManager;
class LobyController;
class PickupWeaponController;
class PlayerController;
class ResulutUIController;
class TutorialCanvasController;
class ViewerControl;
class WeaponController;
class WeaponManager;
struct WeaponParts;

class MainGameManager : public platform::Component {
public:
    enum class GameState {
        None = 0,
        SelectLevel = 1,
        Playing = 2,
        GameOver = 3,
        Result = 4,
        ResultSetting = 5
    };
    enum class TutotialState { None = 0, Title = 1, Loby = 2, Battle = 3 };

    MainGameManager();

    GameState State() const { return m_State; }
    // Playing on a floor (not visiting the lobby).
    bool InBattle() const;

    // A floor button was pressed. The first press of floor selection chooses
    // the run's floor; in the lobby the first press of a floor other than the
    // lobby chooses the next run's. Later presses are ignored.
    void OnSelectLevel(int level);
    void OnClickNext();
    void ChangeWeapon(int mainWeaponID, int subWeaponID);
    bool CheckGameOver() const;
    bool CheckGameClear() const;
    platform::SceneObject* GetWeaponForWeaponID(int weaponID) const;
    void SwitchHighLightStart(ElevatorSwitchController* elevatorSwitch);
    void SwitchHighLightStop();
    void PickupWeaponStart(PickupWeaponController* pickupWeapon);
    void PickupWeaponStop();
    std::vector<const WeaponParts*> LotDropWeaponParts();

    // Scene wiring: every reference the driver uses.
    struct References {
        ElevatorController* elevatorController = nullptr;
        WeaponManager* weaponManager = nullptr;
        LevelManager* levelManager = nullptr;
        AudioManager* audioManager = nullptr;
        std::vector<platform::SceneObject*> weaponList;
        std::vector<platform::InstancePool*> damageEffectPoolList;
        platform::GazeInput* gazeInput = nullptr;
        platform::GazeRaycaster* eyeRaycaster = nullptr;
        platform::GazeReticle* reticle = nullptr;
        platform::SelectionRing* selectionRing = nullptr;
        platform::CameraFader* cameraFade = nullptr;
        PlayerController* playerController = nullptr;
        LobyController* lobyController = nullptr;
        ResulutUIController* resulutUIController = nullptr;
        platform::Text* gameOverText = nullptr;
        TutorialCanvasController* titleTutorialCanvas = nullptr;
        TutorialCanvasController* lobyTutorialCanvas = nullptr;
        TutorialCanvasController* battleTutorialCanvas = nullptr;
    };
    void SetReferences(const References& references);

    // Read-only views for observers and tests.
    int CurrentLevel() const { return m_CurrentLevel; }
    int ProgressLevel() const { return m_ProgressLevel; }
    int SelectLevel() const { return m_SelectLevel; }
    int SelectNextLevel() const { return m_SelectNextLevel; }
    int MainWeaponID() const { return m_MainWeaponID; }
    int SubWeaponID() const { return m_SubWeaponID; }
    bool IsHandleDown() const { return m_IsHandleDown; }
    bool IsNext() const { return m_IsNext; }
    WeaponController* ActiveWeaponController() const { return m_WeaponController; }

    // For observers: the run's state changed (raised at every change, several
    // in one frame included); the weapons were equipped (main, sub); a floor
    // clear drew its parts, in draw order.
    platform::Event<GameState> StateChanged;
    platform::Event<int, int> Equipped;
    platform::Event<const std::vector<const WeaponParts*>&> PartsDropped;

    static constexpr float c_AudioFadeTime = 2.0f;
    static constexpr float c_AudioNormalInTime = 2.0f;
    static constexpr float c_AudioBattleInTime = 7.0f;
    static constexpr float c_AudioPinchInTime = 1.0f;
    static constexpr float c_AudioPinchInHPRate = 0.8f;
    static constexpr int c_MaxDropWeaponPartsCount = 3;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    void HandleDown();
    void HandleUp();
    void Reload();
    void SwapWeapons();
    // The viewer's gun or holster when the gaze is on one.
    const ViewerControl* LookedViewerControl() const;
    void HandleSwipe(platform::GazeInput::SwipeDirection direction);

    platform::Routine PhaseChain();
    platform::Routine InitPhase();
    platform::Routine SelectLevelPhase();
    platform::Routine MainPhase();
    platform::Routine EndPhase();
    platform::Routine MainLoopGamePhase();
    platform::Routine MainLoopTutorialPhase(TutotialState tutorialState);
    platform::Routine MainLoopLobyPhase();
    platform::Routine LobyBranch();
    platform::Routine BattleBranch();
    platform::Routine GameOverOutcome();
    platform::Routine ClearOutcome();
    void ReadStoredProgress();
    void CorrectStoredProgress();
    void SetState(GameState state);
    platform::SceneObject* GazeObject() const;

    TutorialCanvasController* TutorialCanvas(TutotialState tutorialState) const;
    void FloorButtonHighlightStep();

    GameState m_State = GameState::None;
    ElevatorController* m_ElevatorController = nullptr;
    WeaponManager* m_WeaponManager = nullptr;
    LevelManager* m_LevelManager = nullptr;
    AudioManager* m_AudioManager = nullptr;
    std::vector<platform::SceneObject*> m_WeaponList;
    std::vector<platform::InstancePool*> m_DamageEffectPoolList;
    platform::GazeInput* m_GazeInput = nullptr;
    platform::GazeRaycaster* m_EyeRaycaster = nullptr;
    platform::GazeReticle* m_Reticle = nullptr;
    platform::SelectionRing* m_SelectionRing = nullptr;
    platform::CameraFader* m_CameraFade = nullptr;
    PlayerController* m_PlayerController = nullptr;
    LobyController* m_LobyController = nullptr;
    ResulutUIController* m_ResulutUIController = nullptr;
    platform::Text* m_GameOverText = nullptr;
    TutorialCanvasController* m_TitleTutorialCanvas = nullptr;
    TutorialCanvasController* m_LobyTutorialCanvas = nullptr;
    TutorialCanvasController* m_BattleTutorialCanvas = nullptr;
    int m_CurrentLevel = 0;
    int m_ProgressLevel = 0;
    int m_MainWeaponID = 0;
    int m_SubWeaponID = 0;
    platform::SceneObject* m_MainWeapon = nullptr;
    platform::SceneObject* m_SubWeapon = nullptr;
    WeaponController* m_WeaponController = nullptr;
    bool m_IsHandleDown = false;
    int m_SelectLevel = 0;
    int m_SelectNextLevel = 0;
    platform::Ref<platform::SceneObject> m_CurrentSwitchInteractibleObject;
    platform::Ref<platform::SceneObject> m_CurrentWeaponInteractibleObject;
    bool m_IsNext = false;
    bool m_IsTitleTutorial = false;
    bool m_IsLobyTutorial = false;
    bool m_IsBattleTutorial = false;
};
