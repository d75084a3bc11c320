// The component on each weapon object: decides whether a shot happens now
// (clip state, shot interval, magazine), plays the weapon's clips and
// sounds, shows a muzzle flash, damages the enemy under the gaze (double on
// the head) and places a hit effect at the reticle. It reloads on its own
// when the magazine is empty and on request; a shotgun loads shell by shell,
// one chain of shells at a time.
//
// How far it hits: a close-combat weapon (a grade with a range) strikes only
// what is nearer than its range, never reloads and shows no flash; a gun's
// shot carries as far as its reach. A shot at an enemy out of either misses
// outright: no damage, no push, no hit effect, while the round is spent.
#pragma once

#include <limits>
#include <vector>

#include "game/weapons/weapon_grade_data.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/event.h"

namespace platform {
class AudioSource;
class ClipAnimation;
class GazeRaycaster;
class InstancePool;
class SceneObject;
}  // namespace platform

class BodyColliderController;

class WeaponController : public platform::Component {
public:
    enum class AnimationType { Ready = 0, Reload = 1, Fire = 2 };

    // Indexes into the hit-effect pool list handed to Fire.
    static constexpr int c_BodyEffectPoolIndex = 0;
    static constexpr int c_HeadEffectPoolIndex = 1;
    static constexpr int c_LowEffectPoolIndex = 2;
    static constexpr float c_CrossFadeSec = 0.15f;
    static constexpr float c_AudioVolume = 0.3f;
    static constexpr int c_ClipLayer = 1;

    // Takes the statistics of the weapon's current grade; null (a weapon not
    // yet created) leaves everything as it is.
    void Init(const WeaponGradeData* gradeData);
    // One attempt to shoot. `enemyCol` is the enemy body part under the gaze or
    // null, `reticle` the reticle's mark; `effectPoolList` holds the body, head
    // and low-effect hit pools, in that order.
    void Fire(BodyColliderController* enemyCol, platform::SceneObject* reticle,
              const std::vector<platform::InstancePool*>& effectPoolList);
    void Reload();
    void Ready();

    // Scene wiring.
    void SetMuzzlePosition(platform::SceneObject* muzzle) { m_MuzzlePosition = muzzle; }
    void SetMuzzleFlashPool(platform::InstancePool* pool) { m_MuzzleFlashPool = pool; }
    void SetAudioClips(platform::AudioClipPtr ready, platform::AudioClipPtr reload,
                       platform::AudioClipPtr fire);
    void SetIsShotgun(bool isShotgun) { m_IsShotgun = isShotgun; }
    void SetIsLowEffect(bool isLowEffect) { m_IsLowEffect = isLowEffect; }

    // State, for the game and for observers.
    int MagazineShootCount() const { return m_MagazineShootCount; }
    int RemainShootCount() const { return m_RemainShootCount; }
    float FireSpeed() const { return m_FireSpeed; }
    float ReloadSpeed() const { return m_ReloadSpeed; }
    float ShootIntervalSec() const { return m_ShootIntervalSec; }
    float DamageForce() const { return m_DamageForce; }
    float DamagePower() const { return m_DamagePower; }
    float Range() const { return m_Range; }
    float Reach() const { return m_Reach; }
    bool IsShotgun() const { return m_IsShotgun; }
    bool IsLowEffect() const { return m_IsLowEffect; }
    float ShotgunReloadTime() const { return m_ShotgunReloadTime; }
    float ShootLeftTime() const { return m_ShootLeftTime; }
    platform::SceneObject* MuzzlePosition() const { return m_MuzzlePosition; }
    platform::InstancePool* MuzzleFlashPool() const { return m_MuzzleFlashPool; }
    platform::AudioSource* GetAudioSource() const { return m_AudioSource; }
    // A melee weapon's magazine never runs dry.
    bool HasEndlessMagazine() const;
    // How far the reload under way (or the shell being loaded) has come,
    // from 0 to 1; below 0 when none is.
    float ReloadProgress() const;

    // Raised by every weapon after a shot has used up its round, and after a
    // reload (or one shell of it) has filled the magazine; observers read the
    // weapon's state from the argument.
    static inline platform::Event<WeaponController&> ShotFired;
    static inline platform::Event<WeaponController&> ReloadStarted;
    // Raised by every weapon after its shot has damaged an enemy: whether
    // the head was hit, and whether the shot killed.
    static inline platform::Event<WeaponController&, bool, bool> HitDealt;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

private:
    friend struct WeaponControllerProbe;

    void PlayAnimation(AnimationType type);

    platform::SceneObject* m_MuzzlePosition = nullptr;
    platform::InstancePool* m_MuzzleFlashPool = nullptr;
    platform::AudioClipPtr m_ReadyAudio;
    platform::AudioClipPtr m_ReloadAudio;
    platform::AudioClipPtr m_FireAudio;
    platform::ClipAnimation* m_Animation = nullptr;
    platform::AudioSource* m_AudioSource = nullptr;
    platform::GazeRaycaster* m_GazeRaycaster = nullptr;
    int m_MagazineShootCount = 10;
    int m_RemainShootCount = 0;
    float m_FireSpeed = 1.0f;
    float m_ReloadSpeed = 1.0f;
    float m_ShootIntervalSec = 0.1f;
    float m_DamageForce = 300.0f;
    float m_DamagePower = 50.0f;
    float m_Range = std::numeric_limits<float>::infinity();
    float m_Reach = std::numeric_limits<float>::infinity();
    bool m_IsShotgun = false;
    bool m_IsLowEffect = false;
    const float m_ShotgunReloadTime = 0.5f;
    float m_ShootLeftTime = 0.0f;
};
