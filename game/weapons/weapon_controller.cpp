/*
 * Drives one weapon: Init loads its figures from a grade, Fire spends a round and deals the hit,
 * and Reload refills the magazine. The animation acts as the lock between them, since Fire refuses
 * while the ready or reload clip plays. Firearms and close-combat weapons share this code and
 * differ by m_Range, which is infinite for a firearm. Sounds and clips both go through
 * PlayAnimation, and events tell listeners of shots, hits and reloads.
 */
#include "game/weapons/weapon_controller.h"

#include <algorithm>
#include <cmath>

#include "game/floors/auto_return_pool.h"
#include "game/floors/body_collider_controller.h"
#include "game/floors/enemy_controller.h"
#include "platform/animation/clip_animation.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/gaze/gaze_raycaster.h"
#include "platform/gaze/instance_pool.h"

namespace {

// These names must match the clips in the object's ClipAnimation; they are used both to play a
// clip and to ask whether it is playing.
constexpr const char* c_ReadyClip = "Ready";
constexpr const char* c_ReloadClip = "Reload";
constexpr const char* c_FireClip = "Fire";

// A close-combat weapon's magazine: large enough that it never runs dry.
constexpr int c_EndlessMagazine = std::numeric_limits<int>::max();

}  // namespace

// A null clip is allowed: PlayAnimation then plays the animation without a sound.
void WeaponController::SetAudioClips(platform::AudioClipPtr ready, platform::AudioClipPtr reload,
                                     platform::AudioClipPtr fire) {
    m_ReadyAudio = std::move(ready);
    m_ReloadAudio = std::move(reload);
    m_FireAudio = std::move(fire);
}

void WeaponController::OnCreate() {
    m_Animation = GetComponent<platform::ClipAnimation>();
    m_AudioSource = &GetObject().AddComponent<platform::AudioSource>();
    // PlayAnimation decides when a sound starts, so the source must not play by itself.
    m_AudioSource->SetPlayOnStart(false);
    m_GazeRaycaster = GetScene().FindObjectOfType<platform::GazeRaycaster>();
}

void WeaponController::OnEnable() {
    // The source was added after this component, so when the weapon object is
    // switched back in the activation reaches it only after this call. Bring it
    // up now, or the ready sound would be refused.
    if (m_AudioSource && !m_AudioSource->IsActiveAndEnabled() && m_AudioSource->Enabled()) {
        // Switching off and on again is what brings the source up. One whose own Enabled() is
        // false is left off.
        m_AudioSource->SetEnabled(false);
        m_AudioSource->SetEnabled(true);
    }
    Ready();
}

void WeaponController::OnUpdate() {
    // Despite its name this counts up: the seconds since the last shot or the last Ready.
    m_ShootLeftTime += platform::Time::DeltaTime();
}

// Null data leaves the weapon as it was; otherwise the magazine ends up full.
void WeaponController::Init(const WeaponGradeData* gradeData) {
    if (!gradeData) return;
    m_MagazineShootCount = gradeData->magazine_count;
    m_FireSpeed = gradeData->fire_speed;
    m_ReloadSpeed = gradeData->reload_speed;
    m_ShootIntervalSec = gradeData->shoot_interval;
    m_DamageForce = gradeData->damage_force;
    m_DamagePower = gradeData->damage_power;
    m_Range = gradeData->range;
    // A reach of 0 or less means no limit.
    m_Reach = gradeData->reach > 0.0f ? gradeData->reach : std::numeric_limits<float>::infinity();
    // A grade range of 0 marks a firearm. With range 0, reach 20 and magazine 6 it has six rounds
    // and hits closer than 20; with range 2 it is a close-combat weapon that hits closer than 2,
    // and the grade's magazine count is replaced.
    if (m_Range == 0.0f) {
        m_Range = std::numeric_limits<float>::infinity();
        m_RemainShootCount = m_MagazineShootCount;
    } else {
        m_MagazineShootCount = c_EndlessMagazine;
        m_RemainShootCount = c_EndlessMagazine;
    }
}

// A null enemyCol is a miss: the round is still spent, with its animation and ShotFired.
void WeaponController::Fire(BodyColliderController* enemyCol, platform::SceneObject* reticle,
                            const std::vector<platform::InstancePool*>& effectPoolList) {
    if (!m_Animation || m_Animation->IsPlaying(c_ReloadClip) || m_Animation->IsPlaying(c_ReadyClip)) return;
    // The interval must be exceeded, not just reached.
    if (!(m_ShootLeftTime > m_ShootIntervalSec)) return;
    // Firing the last round does not reload; the next attempt finds the magazine empty and starts
    // the reload instead of a shot.
    if (m_RemainShootCount <= 0) {
        Reload();
        return;
    }

    PlayAnimation(AnimationType::Fire);
    --m_RemainShootCount;
    m_ShootLeftTime = 0.0f;
    // Raised after the count and timer change, so listeners see the state after the shot, and
    // before the hit is worked out.
    ShotFired.Raise(*this);

    // Close-combat weapons strike without a flash. The flash ends its own
    // display; the weapon never hands it back.
    if (std::isinf(m_Range) && m_MuzzleFlashPool && m_MuzzlePosition) {
        platform::Transform& flash = m_MuzzleFlashPool->Take().GetTransform();
        // As a child of the muzzle, the flash moves with the weapon while it shows.
        flash.SetParent(&m_MuzzlePosition->GetTransform(), false);
        flash.SetLocalPosition({0, 0, 0});
        flash.SetLocalEulerAngles({0, 0, 0});
    }

    if (!enemyCol) return;
    EnemyController* enemy = enemyCol->CurrentEnemyController();
    if (!enemy) return;
    // Measured to the enemy's own position, not to the body part that was hit.
    const float distance = glm::distance(enemy->GetTransform().Position(), GetTransform().Position());
    if (!(distance < m_Range) || !(distance < m_Reach)) return;

    const bool head = enemyCol->CurrentBodyParts() == BodyColliderController::BodyParts::Head;
    // Read before Damage, which may change the state. A hit on an enemy already dying still gets
    // damage and an effect but raises no HitDealt, so a kill is reported once.
    const bool wasAlive = enemy->State() != EnemyController::ActionState::Die;
    // A head hit doubles the power, not the force: 10 becomes 20.
    enemy->Damage(m_DamageForce, head ? m_DamagePower * 2.0f : m_DamagePower);
    if (wasAlive) HitDealt.Raise(*this, head, enemy->State() == EnemyController::ActionState::Die);

    // The low effect takes precedence, even for a head hit.
    const int poolIndex = m_IsLowEffect ? c_LowEffectPoolIndex
                          : head        ? c_HeadEffectPoolIndex
                                        : c_BodyEffectPoolIndex;
    // A list without that pool costs the effect alone; the damage is already done.
    if (poolIndex >= static_cast<int>(effectPoolList.size())) return;
    platform::InstancePool* pool = effectPoolList[static_cast<std::size_t>(poolIndex)];
    if (!pool) return;
    platform::SceneObject& effect = pool->Take();
    if (reticle) effect.GetTransform().SetPosition(reticle->GetTransform().Position());
    // Turns the effect to face the origin of the gaze ray.
    if (m_GazeRaycaster) effect.GetTransform().LookAt(m_GazeRaycaster->RayOrigin().Position());
    if (auto* autoReturn = effect.GetComponent<AutoReturnPool>())
        StartRoutine(autoReturn->ReturnObjectPool(pool));
}

bool WeaponController::HasEndlessMagazine() const {
    return m_MagazineShootCount == c_EndlessMagazine;
}

// Returns -1 when no reload clip is playing or its length is not positive, which also avoids
// dividing by zero. Half a second into a two-second clip gives 0.25. For a shotgun this covers the
// current shell's clip, not the whole refill.
float WeaponController::ReloadProgress() const {
    if (!m_Animation || !m_Animation->IsPlaying(c_ReloadClip)) return -1.0f;
    const platform::AnimationState* state = m_Animation->GetState(c_ReloadClip);
    if (!state || !(state->Length() > 0.0f)) return -1.0f;
    return std::clamp(state->Time() / state->Length(), 0.0f, 1.0f);
}

void WeaponController::Reload() {
    if (!m_Animation || (m_Animation->IsPlaying(c_ReloadClip) && !m_IsShotgun)) return;
    // While a shotgun's next shell is on its way, a request (a swipe, or the
    // empty magazine's own) starts no second chain: each chain loads a shell
    // every m_ShotgunReloadTime, so more of them would load the shells faster
    // the more often the player asked. The scheduled call itself is no longer
    // pending when it runs, and switching the weapon out drops it.
    if (m_IsShotgun && IsInvoking()) return;
    PlayAnimation(AnimationType::Reload);
    if (m_IsShotgun) {
        // A shotgun loads one shell per call and schedules the next until it is full. With 2 of 5
        // loaded, the calls bring it to 3, 4 and 5, and the last schedules nothing.
        if (m_RemainShootCount < m_MagazineShootCount) ++m_RemainShootCount;
        if (m_RemainShootCount > m_MagazineShootCount) m_RemainShootCount = m_MagazineShootCount;
        if (m_RemainShootCount < m_MagazineShootCount) Invoke<&WeaponController::Reload>(m_ShotgunReloadTime);
    } else {
        // The count is full from the start of the reload; the playing clip is what holds Fire back
        // until it ends.
        m_RemainShootCount = m_MagazineShootCount;
    }
    // Raised for each shell of a shotgun, once per reload for other weapons.
    ReloadStarted.Raise(*this);
}

void WeaponController::Ready() {
    if (!m_Animation) return;
    // Restarting the timer makes the first shot wait out the shoot interval as well as the ready
    // clip.
    m_ShootLeftTime = 0.0f;
    PlayAnimation(AnimationType::Ready);
}

void WeaponController::PlayAnimation(AnimationType type) {
    const char* clipName = nullptr;
    const platform::AudioClipPtr* sound = nullptr;
    float speed = 1.0f;
    switch (type) {
        case AnimationType::Fire:
            clipName = c_FireClip;
            sound = &m_FireAudio;
            speed = m_FireSpeed;
            break;
        case AnimationType::Reload:
            clipName = c_ReloadClip;
            sound = &m_ReloadAudio;
            speed = m_ReloadSpeed;
            break;
        case AnimationType::Ready:
            clipName = c_ReadyClip;
            sound = &m_ReadyAudio;
            break;
        default:
            platform::Log::Info("Not found anim");
            // Leaves before the code below, which needs a clip name and a sound.
            return;
    }

    if (m_Animation) {
        if (platform::AnimationState* state = m_Animation->GetState(clipName)) {
            // Starting from time 0 lets the same clip play again from its beginning, as when shots
            // follow quickly.
            state->SetTime(0.0f);
            state->SetLayer(c_ClipLayer);
            state->SetSpeed(speed);
        }
        m_Animation->SetWrapMode(platform::WrapMode::Once);
        m_Animation->Rewind(clipName);
        m_Animation->CrossFade(clipName, c_CrossFadeSec);
    }
    if (m_AudioSource) {
        // The clip is replaced even when it is null, so a silent action does not replay the
        // previous sound.
        m_AudioSource->SetClip(*sound);
        m_AudioSource->SetVolume(c_AudioVolume);
        if (*sound) m_AudioSource->Play();
    }
}
