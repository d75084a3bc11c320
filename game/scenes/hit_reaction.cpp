/*
 * Listens to the Damaged signal of the enemy on the same object from creation to destruction, and
 * passes a hit on as an animator trigger when layer 0 is in one of two states.
 */
#include "game/scenes/hit_reaction.h"

#include "game/floors/enemy_controller.h"
#include "game/scenes/animator_content.h"
#include "platform/animation/animator.h"

void HitReaction::OnCreate() {
    m_Enemy = GetComponent<EnemyController>();
    m_Animator = GetComponent<platform::Animator>();
    if (m_Enemy) m_Enemy->Damaged.Subscribe<&HitReaction::HandleDamaged>(this);
}

void HitReaction::OnDestroy() {
    if (m_Enemy) m_Enemy->Damaged.Unsubscribe<&HitReaction::HandleDamaged>(this);
}

void HitReaction::HandleDamaged(EnemyController&, float, float life) {
    if (!m_Animator || life < 0) return;
    // The view makes both tests below compare text, not pointers.
    const std::string_view state = m_Animator->CurrentStateName(0);
    if (state == "Walk" || state == m_IdleState) m_Animator->SetTrigger(AnimatorContent::c_HitTrigger);
}
