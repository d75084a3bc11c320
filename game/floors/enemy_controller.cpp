/*
 * Runs one enemy as a state machine: Init sets it walking, contact with the player starts the
 * attack cycle, and running out of life starts the death routine. In the cycle StartAttack winds
 * up and triggers the animation, the animation's event calls Attack, and Attack strikes and then
 * starts StartAttack again. Either step returns to walking when the player is out of range. The
 * routines wait over many frames, so they check for death again before acting. Init must follow
 * each take from the pool, as it restores life and state.
 */
#include "game/floors/enemy_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "game/floors/wait_for_animation.h"
#include "game/player/player_controller.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/gaze/gaze_target.h"
#include "platform/gaze/instance_pool.h"
#include "platform/physics/rigidbody.h"

using platform::Vector3;

namespace {

constexpr std::string_view c_VoiceStartEvent = "VoiceStartEvent";
constexpr std::string_view c_AttackEvent = "AttackEvent";

// The diagnostics are plain numbers; formatting them into a local buffer keeps
// a hit from allocating.
void LogNumber(float value) {
    char buffer[48];
    // The reported size is the length of the whole text even when it was cut, so it is limited to
    // the buffer.
    const auto result = fmt::format_to_n(buffer, sizeof(buffer), "{}", value);
    platform::Log::Info(std::string_view(buffer, std::min(result.size, sizeof(buffer))));
}

// With a random value from 0 to 1 this gives 7 to 10 seconds, so enemies spawned together do not
// keep calling in unison.
float NextIdleVoiceInterval() {
    return EnemyController::c_IdleVoiceBaseIntervalSec +
           platform::Random::Value() * EnemyController::c_IdleVoiceRandomSec;
}

}  // namespace

// Only stores the values. Life is read at the next Init and the waits when a routine reaches them,
// but the animation speed is applied in OnCreate.
void EnemyController::SetTuning(const Tuning& tuning) {
    m_MaxLife = tuning.maxLife;
    m_AttackLoopTime = tuning.attackLoopTime;
    m_AttackForWaitTime = tuning.attackForWaitTime;
    m_DamagePower = tuning.damagePower;
    m_AnimationSpeed = tuning.animationSpeed;
}

void EnemyController::SetVoices(platform::AudioSource* source, platform::AudioClipPtr idle,
                                platform::AudioClipPtr attack, platform::AudioClipPtr damage) {
    m_SEAudioSource = source;
    m_IdleVoice = std::move(idle);
    m_AttackVoice = std::move(attack);
    m_DamageVoice = std::move(damage);
}

void EnemyController::OnCreate() {
    m_Animatior = GetComponent<platform::Animator>();
    m_Rigidbody = GetComponent<platform::Rigidbody>();
    m_InteractiveItem = GetComponent<platform::GazeTarget>();
    m_Player = GetScene().FindObjectOfType<PlayerController>();
    if (!m_Animatior) platform::Log::Warning(fmt::format("{} has no animator", GetObject().Path()));
    if (!m_Player) platform::Log::Warning(fmt::format("{} finds no player in the scene", GetObject().Path()));
    if (m_Animatior) m_Animatior->SetSpeed(m_AnimationSpeed);
    m_IdleVoiceRemainSec = NextIdleVoiceInterval();
    // The voice is pitched by the same factor as the animation, so a faster enemy also sounds
    // higher.
    if (m_SEAudioSource) m_SEAudioSource->SetPitch(m_AnimationSpeed);
}

void EnemyController::OnEnable() {
    if (!m_InteractiveItem) return;
    m_InteractiveItem->OnOver.Subscribe<&EnemyController::HandleOver>(this);
    m_InteractiveItem->OnOut.Subscribe<&EnemyController::HandleOut>(this);
}

void EnemyController::OnDisable() {
    if (!m_InteractiveItem) return;
    m_InteractiveItem->OnOver.Unsubscribe<&EnemyController::HandleOver>(this);
    m_InteractiveItem->OnOut.Unsubscribe<&EnemyController::HandleOut>(this);
}

void EnemyController::Init(platform::InstancePool* objectPool) {
    // A reused instance still carries the life and the Die state of its last use; without this
    // reset it would ignore every hit.
    m_Life = m_MaxLife;
    m_EnemyObjectPool = objectPool;
    m_State = ActionState::Walk;
}

void EnemyController::OnUpdate() {
    // Turning and idle voices belong to walking alone; during an attack the enemy keeps its
    // heading and the voice timer stands still.
    if (m_State != ActionState::Walk) return;
    platform::Transform& transform = GetTransform();
    if (m_Player) {
        // Turn about the vertical axis only: look at the player at our own height.
        const Vector3 player = m_Player->GetTransform().Position();
        transform.LookAt({player.x, transform.Position().y, player.z});
    }
    m_IdleVoiceRemainSec -= platform::Time::DeltaTime();
    if (m_IdleVoiceRemainSec <= 0.0f) {
        PlayVoice(m_IdleVoice);
        m_IdleVoiceRemainSec = NextIdleVoiceInterval();
    }
}

void EnemyController::OnRootMotion() {
    if (!m_Animatior) return;
    platform::Transform& transform = GetTransform();
    // Position and rotation are taken over from the animator, so the clip's own movement carries
    // the enemy forward.
    transform.SetPosition(m_Animatior->RootPosition());
    transform.SetRotation(m_Animatior->RootRotation());
}

void EnemyController::OnCollisionBegin(platform::SceneObject& other) {
    if (!other.CompareTag("Player")) return;
    // A new contact during an attack must not start a second cycle beside the running one, or the
    // strikes would double.
    if (m_State == ActionState::Attack || m_State == ActionState::Die) return;
    StartRoutine(StartAttack());
}

platform::Routine EnemyController::StartAttack() {
    if (m_State == ActionState::Die) co_return;
    if (m_Animatior) m_Animatior->SetBool(c_WalkAnimationFrag, false);
    // Set before the wait, so that contacts and updates during the wind-up already see an
    // attacking enemy.
    m_State = ActionState::Attack;
    co_await platform::WaitSeconds(m_AttackForWaitTime);

    // The enemy may have been killed during the wind-up.
    if (m_State == ActionState::Die) co_return;
    // A dead player is struck no more: the enemy stands where it is.
    if (m_Player && m_Player->IsDead()) co_return;
    const float distance = DistanceToPlayer();
    // The player may have moved off meanwhile. At 2.5 units, beyond the range of 1.95, the enemy
    // walks again and needs a new contact to attack.
    if (distance > m_Range) {
        ChangeWalking();
        LogNumber(distance);
    } else if (m_Animatior) {
        // The trigger does no damage itself; the strike comes when the animation reaches its
        // AttackEvent.
        m_Animatior->SetTrigger(c_AttackAnimationTrigger);
    }
}

void EnemyController::VoiceStartEvent() {
    PlayVoice(m_AttackVoice);
}

void EnemyController::AttackEvent() {
    StartRoutine(Attack());
}

void EnemyController::OnAnimationEvent(std::string_view functionName) {
    if (functionName == c_VoiceStartEvent) {
        VoiceStartEvent();
    } else if (functionName == c_AttackEvent) {
        AttackEvent();
    }
}

platform::Routine EnemyController::Attack() {
    if (m_State == ActionState::Die) co_return;
    if (m_Player && m_Player->IsDead()) co_return;
    // Measured again at the moment of the strike, so stepping back during the swing avoids it.
    // With no player the distance is infinite, which also keeps the call below from using a null
    // pointer.
    if (DistanceToPlayer() > m_Range) {
        ChangeWalking();
        co_return;
    }
    m_Player->Damage(static_cast<float>(m_DamagePower), GetTransform().Position());
    co_await platform::WaitSeconds(m_AttackLoopTime);
    // Closes the cycle: with the default times, 2 seconds here and 3 in StartAttack pass between a
    // strike and the next swing.
    StartRoutine(StartAttack());
}

void EnemyController::ChangeWalking() {
    m_State = ActionState::Walk;
    if (m_Animatior) m_Animatior->SetBool(c_WalkAnimationFrag, true);
}

void EnemyController::Damage(float force, float damage) {
    // Hits on a dying enemy are dropped, so death cannot start twice.
    if (m_State == ActionState::Die) return;
    if (force != 0.0f) {
        // Measured from the world origin, the elevator's centre: close in the
        // push drives the enemy back out, beyond 5 units the strength turns
        // negative and pulls it in.
        const Vector3 position = GetTransform().Position();
        const float distance = glm::length(position);
        const float strength = std::min(force, (5.0f - distance) * force / 5.0f);
        LogNumber(strength);
        // The position is not normalised, so distance scales the push too. With force 100, an
        // enemy 2 units out gets strength 60 and a push of length 120; at 10 units the strength is
        // -100 and the pull has length 1000.
        if (m_Rigidbody) m_Rigidbody->AddForce(position * strength, platform::ForceMode::Force);
    }
    PlayVoice(m_DamageVoice);
    m_Life -= damage;
    // Observers get the life after the hit, which may be negative, and hear of the hit before any
    // death.
    Damaged.Raise(*this, damage, m_Life);
    // Exactly 0 is still alive.
    if (m_Life < 0.0f) StartRoutine(Death());
}

platform::Routine EnemyController::Death() {
    m_State = ActionState::Die;
    if (m_Animatior) m_Animatior->SetTrigger(c_DieAnimationTrigger);
    Dying.Raise(*this);
    // The animator needs a frame to act on the trigger before its state can be watched.
    co_await platform::NextFrame();
    if (m_Animatior) {
        // Made a frame after the trigger, so it watches the death state itself.
        WaitForAnimation deathPlayed(*m_Animatior, 0);
        co_await deathPlayed;
    }
    co_await platform::WaitSeconds(m_DieTime);
    // Raised before the object is handed back, while observers can still read this enemy's state.
    Returned.Raise(*this);
    if (m_EnemyObjectPool) {
        m_EnemyObjectPool->GiveBack(GetObject());
    } else {
        // An enemy that was given no pool is just switched off.
        GetObject().SetActive(false);
    }
}

void EnemyController::PlayVoice(const platform::AudioClipPtr& clip) {
    if (!m_SEAudioSource) return;
    // All voices share this source, so each one replaces the clip of the voice before it.
    m_SEAudioSource->SetClip(clip);
    m_SEAudioSource->Play();
}

float EnemyController::DistanceToPlayer() const {
    // Infinity fails every range test, so callers need no null check of their own.
    if (!m_Player) return std::numeric_limits<float>::infinity();
    return glm::distance(GetTransform().Position(), m_Player->GetTransform().Position());
}
