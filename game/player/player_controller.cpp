/*
 * Keeps the player's hit points between 0 and the maximum and, once a frame, heals a little and
 * then redraws the damage overlay to match.
 */
#include "game/player/player_controller.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/ui/image.h"

void PlayerController::Init() {
    m_PlayerHp = m_PlayerMaxHp;
}

void PlayerController::Damage(float damage) {
    if (IsDead()) return;
    m_PlayerHp = std::max(0.0f, m_PlayerHp - damage);
    Damaged.Raise(*this, damage);
}

// The dead check must come before the inner call, which returns silently for a dead player and
// would leave StruckFrom raised alone. A fatal blow still raises both signals, Damaged first.
void PlayerController::Damage(float damage, const platform::Vector3& from) {
    if (IsDead()) return;
    Damage(damage);
    StruckFrom.Raise(*this, from);
}

bool PlayerController::IsDead() const {
    return m_PlayerHp <= 0.0f;
}

float PlayerController::GetHPRemainRate() const {
    return m_PlayerHp <= 0.0f ? 0.0f : m_PlayerHp / m_PlayerMaxHp;
}

void PlayerController::HealHp() {
    m_PlayerHp = std::min(m_PlayerMaxHp, m_PlayerHp + c_HealHpParam * platform::Time::DeltaTime());
}

void PlayerController::OnUpdate() {
    // A dead player does not recover.
    if (m_PlayerHp > 0.0f) HealHp();
    // Read after healing: at 50 of 100 points the rate is 0.5 and the overlay's alpha 0.25.
    const float rate = GetHPRemainRate();
    if (m_DamageFade) {
        m_DamageFade->SetColor(
            {m_DamageColor.r, m_DamageColor.g, m_DamageColor.b, (1.0f - rate) * c_DeadFadeAlpha});
    }
}
