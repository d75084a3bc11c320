/*
 * Maps the game's state each frame to one of two displays on the same line: a destination, which
 * may be blank, or the battle figures. Each display hides the other's texts, and both share the
 * cached values that decide whether a text has to be written again. The scene's objects are looked
 * up once at the start, and without a game driver the updates do nothing.
 */
#include "game/ui/monitor_status_controller.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "game/floors/level_manager.h"
#include "game/flow/main_game_manager.h"
#include "game/lobby/elevator_controller.h"
#include "game/player/player_controller.h"
#include "platform/core/scene.h"
#include "platform/device/system_language.h"
#include "platform/ui/text.h"

using State = MainGameManager::GameState;

namespace {

// Indexed by the band that ShowBattle works out: 0 normal, 1 amber, 2 red.
constexpr platform::Color c_HitPointColours[] = {
    {0.95f, 0.97f, 1.0f, 1}, {1.0f, 0.68f, 0.12f, 1}, {1.0f, 0.25f, 0.18f, 1}};

void SetShown(platform::Text* text, bool shown) {
    if (text) text->SetEnabled(shown);
}

// "HP 100", "ENEMIES 7" and their Japanese forms, without a heap allocation.
void Write(platform::Text* text, const char* english, const char* japanese, int value) {
    if (!text) return;
    char buffer[32];
    const auto end = fmt::format_to_n(buffer, sizeof(buffer), "{} {}",
                                      platform::SystemLanguage::IsJapanese() ? japanese : english, value);
    // format_to_n writes no terminating zero, so the string is built from the range that ends at
    // end.out.
    text->SetText(std::string(buffer, end.out));
}

}  // namespace

void MonitorStatusController::OnStart() {
    m_Driver = GetScene().FindObjectOfType<MainGameManager>();
    m_Levels = GetScene().FindObjectOfType<LevelManager>();
    m_Player = GetScene().FindObjectOfType<PlayerController>();
    ShowDestination(0);
}

// Level 0 blanks the line.
void MonitorStatusController::ShowDestination(int level) {
    const References& r = m_References;
    SetShown(r.hitPoints, false);
    SetShown(r.enemies, false);
    // Forgetting the battle figures makes the next ShowBattle write both texts again, even if the
    // numbers are the same. This comes before the early return, so it happens on repeated calls
    // too.
    m_HitPoints = m_Enemies = -1;
    if (level == m_Destination) return;
    m_Destination = level;
    SetShown(r.destination, level != 0);
    if (!r.destination || level == 0) return;
    const bool japanese = platform::SystemLanguage::IsJapanese();
    if (level == ElevatorController::c_LobyLevel) {
        r.destination->SetText(japanese ? "ロビーへ" : "TO LOBBY");
    } else {
        char buffer[32];
        // The format is picked at run time, which fmt accepts only through fmt::runtime.
        const auto end =
            fmt::format_to_n(buffer, sizeof(buffer), fmt::runtime(japanese ? "{}階へ" : "TO {}F"), level);
        r.destination->SetText(std::string(buffer, end.out));
    }
}

void MonitorStatusController::ShowBattle(int hitPoints, float share, int enemies) {
    const References& r = m_References;
    if (m_Destination != 0) {
        m_Destination = 0;
        SetShown(r.destination, false);
    }
    SetShown(r.hitPoints, true);
    SetShown(r.enemies, true);
    if (hitPoints != m_HitPoints) {
        Write(r.hitPoints, "HP", "体力", hitPoints);
        m_HitPoints = hitPoints;
    }
    // Both limits are exclusive: a share of 0.5 is still band 0, 0.3 is band 1, 0.25 is still band
    // 1 and 0.24 is band 2.
    const int band = share < c_DangerShare ? 2 : share < c_WarnShare ? 1 : 0;
    if (band != m_Band && r.hitPoints) {
        r.hitPoints->SetColor(c_HitPointColours[band]);
        m_Band = band;
    }
    if (enemies != m_Enemies) {
        Write(r.enemies, "ENEMIES", "敵", enemies);
        m_Enemies = enemies;
    }
}

void MonitorStatusController::OnUpdate() {
    if (!m_Driver) return;
    const State state = m_Driver->State();
    const bool lobby = m_Driver->SelectLevel() == ElevatorController::c_LobyLevel;
    if (state == State::SelectLevel) {
        // Chosen (or handed on): the car is on its way until play begins.
        ShowDestination(m_Driver->SelectLevel());
    } else if (lobby && (state == State::Playing || state == State::ResultSetting)) {
        // The lobby as the next level counts as no choice, so the line stays blank.
        const int next = m_Driver->SelectNextLevel();
        ShowDestination(next == ElevatorController::c_LobyLevel ? 0 : next);
    } else if (!lobby && m_Player && m_Levels &&
               (state == State::Playing || state == State::GameOver || state == State::Result)) {
        const float hp = m_Player->PlayerHp();
        // Rounding up keeps a living player from reading 0: 0.3 hit points show as 1. The share
        // uses the unrounded value, so the colour can change while the number stays the same.
        ShowBattle(static_cast<int>(std::ceil(hp)), hp / m_Player->PlayerMaxHp(), m_Levels->EnemiesLeft());
    } else {
        ShowDestination(0);
    }
}
