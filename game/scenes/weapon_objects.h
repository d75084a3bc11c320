// The weapon objects of the main scene and their effect pools.
//
// Each catalogue weapon gets an object with its clips ("Ready", "Reload",
// "Fire" in the weapon's style), its three sounds, its model (a file of its
// own) that the clips pose, with the model's "Muzzle" node as the muzzle
// point, a WeaponController wired to a muzzle-flash pool of its own (a glowing
// flash with a brief light) and, where the model has an "Ejector", a pool of
// shell cases that a WeaponEffectsController throws out at every shot, and
// the magazine's screen "AmmoScreen" (AmmoDisplayController), at the model's
// "AmmoDisplay" node. The hit effects come from three shared pools (body,
// head, low effect): sprays of blood (ImpactBurst on a ParticleEmitter), each
// effect carrying an AutoReturnPool; the marks on walls and floors are
// ImpactEffects'.
// The gun rig puts the six weapons in a gun container under a
// WeaponMovementController.
#pragma once

#include <functional>
#include <vector>

#include "game/scenes/animator_content.h"
#include "game/scenes/sound_bank.h"
#include "platform/core/math.h"

namespace platform {
class GazeReticle;
class InstancePool;
class Scene;
class SceneObject;
class Transform;
}  // namespace platform

class WeaponMovementController;

class WeaponObjects {
public:
    WeaponObjects() = delete;

    // Seconds each hit effect stays out of its pool.
    static constexpr float c_BodyEffectDestroySec = 1.0f;
    static constexpr float c_HeadEffectDestroySec = 1.5f;
    static constexpr float c_LowEffectDestroySec = 0.5f;
    static constexpr float c_MuzzleFlashDisplaySec = 0.05f;
    static constexpr int c_MuzzleFlashPrewarm = 3;
    static constexpr int c_DamageEffectPrewarm = 8;
    static constexpr int c_ShellPrewarm = 12;

    // How each catalogue weapon looks, sounds and hits.
    static AnimatorContent::WeaponStyle ClipStyle(int weaponID);
    static SoundBank::WeaponStyle SoundStyle(int weaponID);
    // Weapons that fire too fast for full hit effects use the light one.
    static bool IsLowEffect(int weaponID);
    // The weapon's paint, the same on its displays in the lobby and its parts' pictures.
    static platform::Color Colour(int weaponID);
    // The weapon's model file, under the assets folder.
    static const char* ModelFile(int weaponID);

    // A pool of muzzle flashes that give themselves back after
    // c_MuzzleFlashDisplaySec, on a new object "MuzzleFlashPoolNN" under `parent`.
    static platform::InstancePool& BuildMuzzleFlashPool(platform::Scene& scene, platform::SceneObject& parent,
                                                        int weaponID);
    // A pool of the weapon's shell cases, "ShellPoolNN" under `parent`.
    static platform::InstancePool& BuildShellPool(platform::Scene& scene, platform::SceneObject& parent,
                                                  int weaponID);
    // The body, head and low-effect hit pools, in the order the weapon indexes
    // them, on new objects under `parent`.
    static std::vector<platform::InstancePool*> BuildDamageEffectPools(platform::Scene& scene,
                                                                       platform::SceneObject& parent);
    // The weapon object "WeaponNN" under `parent`, built inactive: the run
    // driver activates the equipped one. `shellPool` may be null.
    static platform::SceneObject& BuildWeapon(platform::Scene& scene, int weaponID,
                                              platform::SceneObject& parent,
                                              platform::InstancePool& muzzleFlashPool,
                                              platform::InstancePool* shellPool = nullptr);

    struct GunRigSetup {
        platform::Transform* camera = nullptr;
        platform::SceneObject* rightHand = nullptr;
        platform::SceneObject* leftHand = nullptr;
        platform::GazeReticle* reticle = nullptr;
        // Whether a battle is on, when the viewer's gaze targets are shown.
        std::function<bool()> inBattle;
    };
    struct GunRig {
        platform::SceneObject* rig = nullptr;
        WeaponMovementController* movement = nullptr;
        platform::SceneObject* gunContainer = nullptr;
        // One weapon object per catalogue weapon, in ID order.
        std::vector<platform::SceneObject*> weaponList;
        // Body, head and low-effect hit pools.
        std::vector<platform::InstancePool*> damageEffectPoolList;
    };
    // The root "WeaponRig" with its WeaponMovementController and the gun
    // container holding every catalogue weapon, and the root "WeaponEffects"
    // holding the muzzle-flash and hit pools.
    static GunRig BuildGunRig(platform::Scene& scene, const GunRigSetup& setup);
    // Under the rig, "ViewerControls" with the viewer's two gaze targets
    // (see viewer_controls.h): "GunRest" around the gun and "Holster".
    static void BuildViewerControls(platform::Scene& scene, platform::SceneObject& rig,
                                    std::function<bool()> inBattle);

    // Where the gun container hangs below the rig, before any remote moves it.
    static constexpr float c_GunOffsetX = 0.18f;
    static constexpr float c_GunOffsetY = -0.22f;
    static constexpr float c_GunOffsetZ = 0.35f;
    // The holster of the viewer's gaze form of the weapon swap: at the left
    // hip, below and a little ahead of the eye.
    static constexpr platform::Vector3 c_HolsterPosition{-0.2f, -0.62f, 0.12f};
};
