/*
 * Starts the return routine on enabling, and checks the pool both before and after the wait.
 */
#include "game/scenes/muzzle_flash_controller.h"

#include "platform/gaze/instance_pool.h"

void MuzzleFlashController::OnEnable() {
    if (m_Pool) StartRoutine(ReturnAfterDisplay());
}

platform::Routine MuzzleFlashController::ReturnAfterDisplay() {
    co_await platform::WaitSeconds(m_DisplaySec);
    if (m_Pool) m_Pool->GiveBack(GetObject());
}
