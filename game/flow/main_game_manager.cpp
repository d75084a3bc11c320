#include "game/flow/main_game_manager.h"

#include "platform/core/scene_object.h"

MainGameManager::MainGameManager() {
    SetReceivesUpdate(false);
}

void MainGameManager::SetReferences(const References& r) {
    m_ElevatorController = r.elevatorController;
    m_WeaponManager = r.weaponManager;
    m_LevelManager = r.levelManager;
    m_AudioManager = r.audioManager;
    m_WeaponList = r.weaponList;
    m_DamageEffectPoolList = r.damageEffectPoolList;
    m_GazeInput = r.gazeInput;
    m_EyeRaycaster = r.eyeRaycaster;
    m_Reticle = r.reticle;
    m_SelectionRing = r.selectionRing;
    m_CameraFade = r.cameraFade;
    m_PlayerController = r.playerController;
    m_LobyController = r.lobyController;
    m_ResulutUIController = r.resulutUIController;
    m_GameOverText = r.gameOverText;
    m_TitleTutorialCanvas = r.titleTutorialCanvas;
    m_LobyTutorialCanvas = r.lobyTutorialCanvas;
    m_BattleTutorialCanvas = r.battleTutorialCanvas;
}

void MainGameManager::OnSelectLevel(int level) {
    if (m_State == GameState::SelectLevel) {
        m_SelectLevel = level;
    } else if (m_State == GameState::Playing) {
        m_SelectNextLevel = level;
    }
}

void MainGameManager::OnClickNext() {
    m_IsNext = true;
}

void MainGameManager::OnEnable() {
    if (!m_GazeInput) return;
    m_GazeInput->OnSwipe.Subscribe<&MainGameManager::HandleSwipe>(this);
    m_GazeInput->OnDown.Subscribe<&MainGameManager::HandleDown>(this);
    m_GazeInput->OnUp.Subscribe<&MainGameManager::HandleUp>(this);
}

void MainGameManager::OnDisable() {
    if (!m_GazeInput) return;
    m_GazeInput->OnSwipe.Unsubscribe<&MainGameManager::HandleSwipe>(this);
    m_GazeInput->OnDown.Unsubscribe<&MainGameManager::HandleDown>(this);
    m_GazeInput->OnUp.Unsubscribe<&MainGameManager::HandleUp>(this);
}

void MainGameManager::HandleDown() {
    m_IsHandleDown = true;
}
void MainGameManager::HandleUp() {
    m_IsHandleDown = false;
}
