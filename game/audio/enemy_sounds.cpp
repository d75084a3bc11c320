/*
 * Plays a death clip when the enemy's Dying event fires, and footstep clips by polling the walk
 * animation. Set supplies the pointers both need; the subscription follows enable and disable,
 * with m_Subscribed keeping it single. Both sounds take their pitch from the animator's speed.
 */
#include "game/audio/enemy_sounds.h"

#include <cmath>

#include "game/floors/enemy_controller.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"

void EnemySounds::Set(EnemyController& enemy, platform::Animator& animator, Clips clips,
                      platform::AudioSource& throat, platform::AudioSource& feet) {
    m_Enemy = &enemy;
    m_Animator = &animator;
    m_Clips = std::move(clips);
    m_Throat = &throat;
    m_Feet = &feet;
    m_WalkHash = platform::Animator::StringToHash(c_WalkState);
    static unsigned s_Count = 0;
    m_Parity = s_Count++ % 2;
    // OnEnable does nothing while there is no enemy, so a component enabled before Set subscribes
    // here instead.
    if (IsActiveAndEnabled() && !m_Subscribed) OnEnable();
}

void EnemySounds::OnEnable() {
    m_LastStep = -1;
    if (!m_Enemy || m_Subscribed) return;
    m_Enemy->Dying.Subscribe<&EnemySounds::OnDying>(this);
    m_Subscribed = true;
}

void EnemySounds::OnDisable() {
    if (m_Enemy && m_Subscribed) m_Enemy->Dying.Unsubscribe<&EnemySounds::OnDying>(this);
    m_Subscribed = false;
}

void EnemySounds::OnDying(EnemyController&) {
    if (!m_Throat || !m_Clips.death || !m_Throat->IsActiveAndEnabled()) return;
    m_Throat->SetClip(m_Clips.death);
    m_Throat->SetPitch(m_Animator ? m_Animator->Speed() : 1.0f);
    m_Throat->Play();
}

void EnemySounds::OnUpdate() {
    if (!m_Animator || !m_Feet || !m_Enemy || m_Enemy->State() != EnemyController::ActionState::Walk) {
        m_LastStep = -1;
        return;
    }
    // Half the enemies look on even frames and half on odd ones: a step is
    // heard at most a frame late, and a crowd costs half as much.
    if ((platform::Time::FrameCount() + m_Parity) % 2 != 0) return;
    const platform::AnimatorStateInfo state = m_Animator->GetCurrentStateInfo(0);
    if (state.shortNameHash != m_WalkHash) {
        m_LastStep = -1;
        return;
    }
    // A step at the start and at the middle of every cycle.
    const int step = static_cast<int>(std::floor(state.normalizedTime * c_StepsPerCycle));
    if (step == m_LastStep) return;
    m_LastStep = step;
    const platform::AudioClipPtr& clip = m_Clips.steps[static_cast<std::size_t>(m_StepsTaken % c_Footsteps)];
    // Counted before the null check, so an empty slot costs one silent step and the next step
    // moves on to the following clip.
    ++m_StepsTaken;
    if (!clip) return;
    m_Feet->SetClip(clip);
    m_Feet->SetPitch(m_Animator->Speed());
    m_Feet->Play();
}
