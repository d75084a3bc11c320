// The player's hit points: lowered by enemy strikes, regained slowly while
// alive, and shown as an overlay over the whole view that grows stronger as
// they fall.
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"

namespace platform {
class Image;
}

class PlayerController : public platform::Component {
public:
    static constexpr float c_DeadFadeAlpha = 0.5f;
    static constexpr float c_HealHpParam = 2.0f;

    // Back to full hit points, at the start of every run.
    void Init();
    // No bound and no regard to the game state: hit points may go below 0.
    void Damage(float damage);
    bool IsDead() const;
    // 0 when dead, otherwise the share of the maximum left.
    float GetHPRemainRate() const;
    // Regains c_HealHpParam per second of this frame, up to the maximum.
    void HealHp();

    float PlayerHp() const { return m_PlayerHp; }
    float PlayerMaxHp() const { return m_PlayerMaxHp; }

    // Raised after every Damage call (damage taken), for observers.
    platform::Event<PlayerController&, float> Damaged;

    // Scene wiring.
    void SetDamageFade(platform::Image* image) { m_DamageFade = image; }
    platform::Image* DamageFade() const { return m_DamageFade; }
    void SetDamageColor(const platform::Color& color) { m_DamageColor = color; }
    const platform::Color& DamageColor() const { return m_DamageColor; }

protected:
    void OnUpdate() override;

private:
    float m_PlayerMaxHp = 100.0f;
    float m_PlayerHp = 100.0f;
    platform::Image* m_DamageFade = nullptr;
    platform::Color m_DamageColor = platform::Color::Red();
};
