/*
 * Each update picks one cue from the title flag, the elevator's trip sound and the game state,
 * hands it to the music player, then sets both controls. Enemies join the list through the spawn
 * event and leave it while the intensity is measured, once they are inactive. The references must
 * be set before start, which is where the subscription is made, and the level manager must stay
 * the same until destruction, which unsubscribes through it.
 */
#include "game/audio/music_director.h"

#include <algorithm>

#include "game/floors/enemy_controller.h"
#include "game/floors/level_manager.h"
#include "game/flow/main_game_manager.h"
#include "game/lobby/elevator_controller.h"
#include "game/player/player_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/music_player.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace {
constexpr std::size_t c_EnemyRoom = 128;
}

void MusicDirector::SetTitle(platform::MusicPlayer* music) {
    // Clearing the other references leaves start with no spawn event to subscribe to, and the
    // intensity at 0 for want of a player.
    m_References = {};
    m_References.music = music;
    m_Title = true;
}

void MusicDirector::OnStart() {
    m_Enemies.reserve(c_EnemyRoom);
    if (m_References.levels && !m_Subscribed) {
        m_References.levels->EnemySpawned.Subscribe<&MusicDirector::OnEnemySpawned>(this);
        m_Subscribed = true;
    }
}

void MusicDirector::OnDestroy() {
    if (m_Subscribed && m_References.levels)
        m_References.levels->EnemySpawned.Unsubscribe<&MusicDirector::OnEnemySpawned>(this);
    m_Subscribed = false;
}

void MusicDirector::OnEnemySpawned(platform::SceneObject& enemy, int /*kind*/) {
    auto* controller = enemy.GetComponent<EnemyController>();
    // A pooled enemy can spawn again before measuring has dropped it; listed twice, it would count
    // double.
    if (!controller || std::find(m_Enemies.begin(), m_Enemies.end(), controller) != m_Enemies.end()) return;
    m_Enemies.push_back(controller);
}

float MusicDirector::MeasureIntensity() {
    if (!m_References.player) return 0.0f;
    const platform::Vector3 at = m_References.player->GetTransform().Position();
    float near = 0.0f;
    for (std::size_t i = 0; i < m_Enemies.size();) {
        EnemyController* enemy = m_Enemies[i];
        // Back in its pool: no longer followed (a later spawn brings it back).
        if (!enemy->IsActiveAndEnabled()) {
            // The last entry fills the gap and i stays put, so the moved enemy is checked next.
            // Order does not matter to a sum.
            m_Enemies[i] = m_Enemies.back();
            m_Enemies.pop_back();
            continue;
        }
        ++i;
        if (enemy->State() == EnemyController::ActionState::Die) continue;
        platform::Vector3 offset = enemy->GetTransform().Position() - at;
        // Only the distance along the ground counts, not a difference in height.
        offset.y = 0.0f;
        const float distance = glm::length(offset);
        // Enemies at 3, 7.5 and 12 metres add 1, 0.5 and 0; the sum 1.5 over 4 gives an intensity
        // of 0.375.
        near += std::clamp((c_FarMetres - distance) / (c_FarMetres - c_NearMetres), 0.0f, 1.0f);
    }
    return std::min(near / c_FullIntensityEnemies, 1.0f);
}

std::string_view MusicDirector::Choose() {
    if (m_Title) return c_TitleCue;
    const MainGameManager* driver = m_References.driver;
    if (!driver) return c_CarIdleCue;
    // The trip's last sound ends a frame or two before the run moves on; the
    // ride holds that long, so the car's idle does not slip in between.
    if (m_References.elevatorSound && m_References.elevatorSound->IsPlaying())
        m_RideHold = c_RideHoldSeconds;
    else
        m_RideHold = std::max(m_RideHold - platform::Time::DeltaTime(), 0.0f);
    const bool riding = m_RideHold > 0.0f;
    switch (driver->State()) {
        case MainGameManager::GameState::GameOver:
            return c_GameOverCue;
        case MainGameManager::GameState::Result: {
            const platform::MusicPlayer* music = m_References.music;
            // The cue is compared as well, so that another cue's end is not taken for the clear's.
            // The result is latched because the current cue changes once car_idle plays, and the
            // clear would otherwise be chosen again.
            if (!m_ClearPlayed && music && music->CurrentCue() == c_ClearCue && music->Finished())
                m_ClearPlayed = true;
            return m_ClearPlayed ? c_CarIdleCue : c_ClearCue;
        }
        case MainGameManager::GameState::Playing:
            if (riding) return c_CarRideCue;
            return driver->SelectLevel() == ElevatorController::c_LobyLevel ? c_LobbyCue : c_BattleCue;
        case MainGameManager::GameState::None:
        case MainGameManager::GameState::SelectLevel:
        case MainGameManager::GameState::ResultSetting:
            break;
    }
    return riding ? c_CarRideCue : c_CarIdleCue;
}

void MusicDirector::OnUpdate() {
    platform::MusicPlayer* music = m_References.music;
    if (!music) return;
    m_Wanted = Choose();
    music->Play(m_Wanted);
    m_Intensity = MeasureIntensity();
    music->SetControl(c_IntensityControl, m_Intensity);
    // Without a player the health control rests at 1, as for full hit points.
    music->SetControl(c_HealthControl, m_References.player ? m_References.player->GetHPRemainRate() : 1.0f);
}
