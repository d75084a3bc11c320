// One enemy: faces the player, walks in by the root motion of its walk
// animation, winds up and strikes when it touches the player, takes damage
// and a push from shots, dies and goes back to the pool it came from.
#pragma once

#include <memory>
#include <string_view>

#include "platform/animation/animation_event_receiver.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"

namespace platform {
class Animator;
class AudioSource;
class GazeTarget;
class InstancePool;
class Rigidbody;
}  // namespace platform

class PlayerController;

class EnemyController : public platform::Component, public platform::AnimationEventReceiver {
public:
    enum class ActionState { None = 0, Wait = 1, Walk = 2, Run = 3, Attack = 4, Die = 5 };

    static constexpr std::string_view c_WalkAnimationFrag = "Walking";
    static constexpr std::string_view c_AttackAnimationTrigger = "Attack";
    static constexpr std::string_view c_DieAnimationTrigger = "Die";
    static constexpr float c_IdleVoiceBaseIntervalSec = 7.0f;
    static constexpr float c_IdleVoiceRandomSec = 3.0f;

    // Called by the floor script right after taking the instance from `objectPool`.
    void Init(platform::InstancePool* objectPool);
    // A shot hit: push by `force` and take `damage` (already doubled for the head).
    void Damage(float force, float damage);

    // Operations named by the attack animation's events.
    void VoiceStartEvent();
    void AttackEvent();
    void OnAnimationEvent(std::string_view functionName) override;

    // Public state, read by the game and by observers.
    ActionState State() const { return m_State; }
    float Life() const { return m_Life; }
    float MaxLife() const { return m_MaxLife; }
    float IdleVoiceRemainSec() const { return m_IdleVoiceRemainSec; }
    platform::InstancePool* ObjectPool() const { return m_EnemyObjectPool; }
    float Range() const { return m_Range; }
    float DieTime() const { return m_DieTime; }
    int DamagePower() const { return m_DamagePower; }
    float AnimationSpeed() const { return m_AnimationSpeed; }
    float AttackLoopTime() const { return m_AttackLoopTime; }
    float AttackForWaitTime() const { return m_AttackForWaitTime; }

    // Signals for observers. Damaged: every hit taken while not dying (damage,
    // life after). Dying: the death routine began. Returned: the enemy is
    // about to be given back to its pool.
    platform::Event<EnemyController&, float, float> Damaged;
    platform::Event<EnemyController&> Dying;
    platform::Event<EnemyController&> Returned;

    // Scene tuning (defaults are the usual values), set before the instance is
    // first activated: creation applies the animation speed.
    struct Tuning {
        float maxLife = 300.0f;
        float attackLoopTime = 2.0f;
        float attackForWaitTime = 3.0f;
        int damagePower = 30;
        float animationSpeed = 1.0f;
    };
    void SetTuning(const Tuning& tuning);
    // The voice source and the idle, attack and damage voices.
    void SetVoices(platform::AudioSource* source, platform::AudioClipPtr idle, platform::AudioClipPtr attack,
                   platform::AudioClipPtr damage);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnRootMotion() override;
    void OnCollisionBegin(platform::SceneObject& other) override;

private:
    platform::Routine StartAttack();
    platform::Routine Attack();
    platform::Routine Death();
    void ChangeWalking();
    void HandleOver() {}
    void HandleOut() {}
    void PlayVoice(const platform::AudioClipPtr& clip);
    float DistanceToPlayer() const;

    ActionState m_State = ActionState::None;
    platform::Animator* m_Animatior = nullptr;
    platform::InstancePool* m_EnemyObjectPool = nullptr;
    platform::Rigidbody* m_Rigidbody = nullptr;
    platform::GazeTarget* m_InteractiveItem = nullptr;
    PlayerController* m_Player = nullptr;
    platform::AudioSource* m_SEAudioSource = nullptr;
    platform::AudioClipPtr m_IdleVoice;
    platform::AudioClipPtr m_AttackVoice;
    platform::AudioClipPtr m_DamageVoice;
    float m_IdleVoiceRemainSec = 0.0f;
    float m_MaxLife = 300.0f;
    float m_AttackLoopTime = 2.0f;
    float m_AttackForWaitTime = 3.0f;
    float m_DieTime = 2.5f;
    int m_DamagePower = 30;
    float m_Life = 0.0f;
    float m_AnimationSpeed = 1.0f;
    float m_Range = 1.95f;
};
