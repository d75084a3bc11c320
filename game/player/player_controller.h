// The player's hit points: lowered by enemy strikes, regained slowly while
// alive, and shown as an overlay over the whole view that grows stronger as
// they fall.
//
// A strike on a dead player does nothing: hit points stop at 0 and no
// signal is raised, so nothing after the fatal blow is traced, heard or felt.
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
    // Takes `damage` off, down to 0; ignored once the player is dead. A strike
    // that knows where it came from (an enemy standing at `from`) also raises
    // StruckFrom, for the cue that shows its direction.
    void Damage(float damage);
    void Damage(float damage, const platform::Vector3& from);
    bool IsDead() const;
    // 0 when dead, otherwise the share of the maximum left.
    float GetHPRemainRate() const;
    // Regains c_HealHpParam per second of this frame, up to the maximum.
    void HealHp();

    float PlayerHp() const { return m_PlayerHp; }
    float PlayerMaxHp() const { return m_PlayerMaxHp; }

    // Raised after every strike taken (damage taken), for observers.
    platform::Event<PlayerController&, float> Damaged;
    // Raised after Damaged when the strike came from a place in the world.
    platform::Event<PlayerController&, const platform::Vector3&> StruckFrom;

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
