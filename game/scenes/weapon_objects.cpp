#include "game/scenes/weapon_objects.h"
#include "game/scenes/mixer_content.h"
#include "game/scenes/routed_sources.h"
#include "platform/audio/audio_source.h"

#include <fmt/format.h>

#include <array>

#include "game/floors/auto_return_pool.h"
#include "game/player/viewer_controls.h"
#include "game/scenes/impact_burst.h"
#include "game/scenes/muzzle_flash_controller.h"
#include "game/scenes/scene_models.h"
#include "game/scenes/shell_case_controller.h"
#include "game/scenes/weapon_effects_controller.h"
#include "game/scenes/weapon_catalogue.h"
#include "game/ui/ammo_display_controller.h"
#include "game/weapons/weapon_controller.h"
#include "game/weapons/weapon_movement_controller.h"
#include "game/weapons/weapon_util.h"
#include "platform/animation/clip_animation.h"
#include "platform/physics/box_collider.h"
#include "platform/core/scene.h"
#include "platform/gaze/gaze_reticle.h"
#include "platform/core/log.h"
#include "platform/gaze/gaze_target.h"
#include "platform/gaze/instance_pool.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/render/light.h"
#include "platform/ui/model_instance.h"
#include "platform/ui/particle_emitter.h"
#include "platform/ui/renderer.h"
#include "platform/ui/text.h"

using platform::Color;
using platform::Material;
using platform::Renderer;
using platform::Shape;
using platform::Vector3;

namespace {

constexpr float c_ChainsawIdleVolume = 0.35f;

// The flash's light: warm, bright and short-reaching.
constexpr Color c_FlashLight{1.0f, 0.75f, 0.4f, 1};
constexpr float c_FlashIntensity = 3.0f;
constexpr float c_FlashRange = 4.0f;

// How one weapon moves and sounds, and its paint in the lobby and the window;
// its model is scene_models::c_Weapons's.
struct WeaponLook {
    AnimatorContent::WeaponStyle clipStyle;
    SoundBank::WeaponStyle soundStyle;
    bool isLowEffect;
    Color colour;
};

// The viewer's holster.
constexpr Color c_Metal{0.25f, 0.26f, 0.28f, 1.0f};
constexpr Color c_Leather{0.22f, 0.13f, 0.07f, 1.0f};

// In weapon-ID order, as the catalogue lists the weapons.
const std::array<WeaponLook, 6> c_Looks{{
    {AnimatorContent::WeaponStyle::Handgun, SoundBank::WeaponStyle::Handgun, false, {0.27f, 0.51f, 0.82f, 1}},
    {AnimatorContent::WeaponStyle::AssaultRifle, SoundBank::WeaponStyle::AssaultRifle, false, {0.43f, 0.67f, 0.24f, 1}},
    {AnimatorContent::WeaponStyle::Shotgun, SoundBank::WeaponStyle::Shotgun, false, {0.92f, 0.53f, 0.16f, 1}},
    {AnimatorContent::WeaponStyle::Blade, SoundBank::WeaponStyle::Blade, false, {0.84f, 0.20f, 0.20f, 1}},
    {AnimatorContent::WeaponStyle::Smg, SoundBank::WeaponStyle::Smg, true, {0.61f, 0.33f, 0.82f, 1}},
    {AnimatorContent::WeaponStyle::Sniper, SoundBank::WeaponStyle::Magnum, false, {0.88f, 0.76f, 0.20f, 1}},
}};

// The magazine's screen over the front of the gun, in units of 0.4 mm,
// turned towards the eye, which looks down at the gun from above, behind
// and to its left (and sees the gun's front more than its back).
constexpr float c_AmmoUnit = 0.0004f;
constexpr platform::Vector2 c_AmmoScreen{110, 72};
constexpr platform::Vector3 c_AmmoTilt{30, 25, 0};
constexpr Color c_AmmoBacking{0.02f, 0.03f, 0.05f, 0.78f};
constexpr Color c_AmmoBarBack{0.16f, 0.17f, 0.2f, 1};

platform::SceneObject& AmmoElement(platform::Scene& scene, const char* name, platform::SceneObject& parent,
                                   platform::Vector3 position, platform::Vector2 size) {
    auto& object = scene.CreateObject(name, parent);
    object.AddComponent<platform::RectTransform>().SetSizeDelta(size);
    object.GetTransform().SetLocalPosition(position);
    return object;
}

// The magazine's screen "AmmoScreen" under the hand's frame `model`: the
// count, the word under it and the bar. It sits where the model's own
// "AmmoDisplay" node is, or else just above the front half of the model's
// body; however the hand holds the model, it stays turned towards the eye.
void BuildAmmoDisplay(platform::Scene& scene, platform::SceneObject& model, platform::SceneObject& held,
                      const platform::ModelInstance& shown, const WeaponController& weapon) {
    Vector3 at;
    if (const platform::SceneObject* node = shown.Find("AmmoDisplay")) {
        at = model.GetTransform().InverseTransformPoint(node->GetTransform().Position());
    } else {
        const auto [low, high] = scene_models::MeshBounds(*shown.GetModel());
        at = model.GetTransform().InverseTransformPoint(held.GetTransform().TransformPoint(
            {(low.x + high.x) * 0.5f, high.y + 0.03f, low.z + (high.z - low.z) * 0.7f}));
    }
    auto& screen = AmmoElement(scene, "AmmoScreen", model, at, c_AmmoScreen);
    screen.GetTransform().SetLocalEulerAngles(c_AmmoTilt);
    screen.GetTransform().SetLocalScale(Vector3(c_AmmoUnit));
    screen.AddComponent<platform::Image>().SetColor(c_AmmoBacking);
    AmmoDisplayController::References r;
    r.weapon = &weapon;
    r.count = &AmmoElement(scene, "Count", screen, {0, 10, -1}, {104, 46}).AddComponent<platform::Text>();
    r.count->SetFontSize(44);
    r.status = &AmmoElement(scene, "Status", screen, {0, -17, -1}, {104, 18}).AddComponent<platform::Text>();
    r.status->SetFontSize(15);
    AmmoElement(scene, "BarBack", screen, {0, -29, -1}, {96, 6})
        .AddComponent<platform::Image>()
        .SetColor(c_AmmoBarBack);
    r.bar = &AmmoElement(scene, "Bar", screen, {0, -29, -2}, {96, 6}).AddComponent<platform::Image>();
    screen.AddComponent<AmmoDisplayController>().SetReferences(r);
}

// Hangs the model `held` so that its "Hold" node, where it has one, lies at
// the hand with its axes along the hand's: a weapon too big to show from its
// grip (the chainsaw, whose housing would hide its bar) carries the way it
// is held. Without the node the model's origin is the grip and its axes the
// hand's.
void HoldInHand(platform::SceneObject& held, const platform::ModelInstance& shown) {
    const platform::SceneObject* node = shown.Find("Hold");
    if (!node) return;
    platform::Transform& frame = held.GetTransform();
    const platform::Quaternion turn = glm::inverse(frame.Rotation()) * node->GetTransform().Rotation();
    const Vector3 at = frame.InverseTransformPoint(node->GetTransform().Position());
    const platform::Quaternion back = glm::inverse(turn);
    frame.SetLocalRotation(back);
    frame.SetLocalPosition(-(back * at));
}

// The row for a weapon ID. The reference points into a constant table with static storage, so
// callers may keep it.
const WeaponLook& LookOf(int weaponID) {
    const int index = WeaponUtil::GetWeaponIndexForWeaponID(weaponID);
    // An ID whose index is negative or past the last row gets the first row's look instead of
    // reading outside the array. A weapon added to the catalogue without a row here would
    // therefore look and sound like the handgun.
    return c_Looks[static_cast<std::size_t>(index >= 0 && index < static_cast<int>(c_Looks.size()) ? index
                                                                                                   : 0)];
}

using Burst = platform::ParticleEmitter::Burst;

struct EffectLook {
    const char* name;
    float destroySec;
    std::vector<Burst> bursts;
};

// Blood, never glowing, in droplets that fall and a mist that spreads: dark
// and matt, so that no splash reads as an enemy's glowing eye; droplets of a
// centimetre or two, a spray rather than beads, so the hit marker shows
// through.
Burst Droplets(int count, float speed, float size) {
    return {.count = count, .speed = speed, .spread = 0.8f, .life = 0.45f, .size = size, .gravity = 9.8f,
            .drag = 1.5f, .color = {0.26f, 0.015f, 0.015f, 1.0f}};
}
Burst Mist(int count, float size, float grow, float alpha) {
    return {.count = count, .speed = 0.6f, .spread = 0.9f, .life = 0.4f, .size = size, .grow = grow,
            .gravity = 0.0f, .drag = 3.0f, .color = {0.3f, 0.04f, 0.04f, alpha}};
}

// Body, head and low effect, in pool order: the head's a bigger, faster burst
// with dark chunks and a wider mist.
const std::array<EffectLook, 3> c_EffectLooks{{
    {"BodyHitEffect", WeaponObjects::c_BodyEffectDestroySec, {Droplets(20, 3.0f, 0.014f), Mist(4, 0.08f, 0.35f, 0.25f)}},
    {"HeadHitEffect",
     WeaponObjects::c_HeadEffectDestroySec,
     {Droplets(36, 4.0f, 0.016f),
      {.count = 8, .speed = 2.0f, .spread = 0.7f, .life = 0.6f, .size = 0.028f, .gravity = 9.8f, .drag = 1.0f,
       .color = {0.28f, 0.02f, 0.02f, 1.0f}},
      Mist(6, 0.12f, 0.8f, 0.3f)}},
    {"LowHitEffect", WeaponObjects::c_LowEffectDestroySec, {Droplets(10, 1.8f, 0.014f), Mist(3, 0.07f, 0.3f, 0.3f)}},
}};

}  // namespace

AnimatorContent::WeaponStyle WeaponObjects::ClipStyle(int weaponID) {
    return LookOf(weaponID).clipStyle;
}

SoundBank::WeaponStyle WeaponObjects::SoundStyle(int weaponID) {
    return LookOf(weaponID).soundStyle;
}

bool WeaponObjects::IsLowEffect(int weaponID) {
    return LookOf(weaponID).isLowEffect;
}

platform::Color WeaponObjects::Colour(int weaponID) {
    return LookOf(weaponID).colour;
}

platform::InstancePool& WeaponObjects::BuildMuzzleFlashPool(platform::Scene& scene,
                                                            platform::SceneObject& parent, int weaponID) {
    auto& poolObject = scene.CreateObject(fmt::format("MuzzleFlashPool{:02}", weaponID), parent);
    auto& pool = poolObject.AddComponent<platform::InstancePool>();
    platform::InstancePool* owner = &pool;
    pool.SetPrefab(
        [owner](platform::Scene& s) -> platform::SceneObject& {
            auto& flash = s.CreateObject("MuzzleFlash");
            scene_models::CastNoShadows(platform::ModelInstance::Build(s, flash, scene_models::Get(scene_models::c_Flash)));
            // The flash lights what is around the muzzle for as long as it shows.
            auto& light = flash.AddComponent<platform::Light>(platform::Light::Type::Point);
            light.SetColor(c_FlashLight);
            light.SetIntensity(c_FlashIntensity);
            light.SetRange(c_FlashRange);
            auto& self = flash.AddComponent<MuzzleFlashController>();
            self.SetPool(owner);
            self.SetDisplaySec(c_MuzzleFlashDisplaySec);
            return flash;
        },
        c_MuzzleFlashPrewarm);
    return pool;
}

platform::InstancePool& WeaponObjects::BuildShellPool(platform::Scene& scene, platform::SceneObject& parent,
                                                      int weaponID) {
    auto& pool = scene.CreateObject(fmt::format("ShellPool{:02}", weaponID), parent)
                     .AddComponent<platform::InstancePool>();
    platform::InstancePool* owner = &pool;
    pool.SetPrefab(
        [owner](platform::Scene& s) -> platform::SceneObject& {
            auto& shell = s.CreateObject("ShellCase");
            scene_models::CastNoShadows(platform::ModelInstance::Build(s, shell, scene_models::Get(scene_models::c_Shell)));
            shell.AddComponent<ShellCaseController>().SetPool(owner);
            return shell;
        },
        c_ShellPrewarm);
    return pool;
}

std::vector<platform::InstancePool*> WeaponObjects::BuildDamageEffectPools(platform::Scene& scene,
                                                                           platform::SceneObject& parent) {
    std::vector<platform::InstancePool*> pools;
    pools.reserve(c_EffectLooks.size());
    for (std::size_t i = 0; i < c_EffectLooks.size(); ++i) {
        const EffectLook& look = c_EffectLooks[i];
        auto& pool = scene.CreateObject(fmt::format("DamageEffectPool{}", i), parent)
                         .AddComponent<platform::InstancePool>();
        pool.SetPrefab(
            [&look](platform::Scene& s) -> platform::SceneObject& {
                auto& effect = s.CreateObject(look.name);
                effect.AddComponent<platform::ParticleEmitter>(48);
                effect.AddComponent<ImpactBurst>().SetBursts(look.bursts);
                effect.AddComponent<AutoReturnPool>().SetDestroySec(look.destroySec);
                return effect;
            },
            c_DamageEffectPrewarm);
        pools.push_back(&pool);
    }
    return pools;
}

const char* WeaponObjects::ModelFile(int weaponID) {
    const int index = WeaponUtil::GetWeaponIndexForWeaponID(weaponID);
    return scene_models::c_Weapons[static_cast<std::size_t>(
        index >= 0 && index < static_cast<int>(scene_models::c_Weapons.size()) ? index : 0)];
}

platform::SceneObject& WeaponObjects::BuildWeapon(platform::Scene& scene, int weaponID,
                                                  platform::SceneObject& parent,
                                                  platform::InstancePool& muzzleFlashPool,
                                                  platform::InstancePool* shellPool) {
    const WeaponLook& look = LookOf(weaponID);
    auto& weapon = scene.CreateObject(fmt::format("Weapon{:02}", weaponID), parent);
    weapon.SetActive(false);

    // The clips pose the hand's frame "Model", so the weapon object itself
    // stays where the gun container holds it; the model hangs in it, "Held"
    // as the model's own hold has it.
    auto& model = scene.CreateObject("Model", weapon);
    auto& held = scene.CreateObject("Held", model);
    const platform::ModelInstance shown = platform::ModelInstance::Build(scene, held, scene_models::Get(ModelFile(weaponID)));
    HoldInHand(held, shown);
    platform::SceneObject* muzzle = shown.Find("Muzzle");
    if (!muzzle) {
        muzzle = &scene.CreateObject("Muzzle", model);
        platform::Log::Warning(fmt::format("{} has no node \"Muzzle\"; shots leave from its grip", ModelFile(weaponID)));
    }

    auto& animation = weapon.AddComponent<platform::ClipAnimation>();
    AnimatorContent::AddWeaponClips(animation, AnimatorContent::WeaponClips(look.clipStyle));
    animation.SetPoseTarget(&model);

    const SoundBank& sounds = SoundBank::Get();
    auto& controller = weapon.AddComponent<WeaponController>();
    controller.SetMuzzlePosition(muzzle);
    controller.SetMuzzleFlashPool(&muzzleFlashPool);
    controller.SetAudioClips(sounds.Ready(look.soundStyle), sounds.Reload(look.soundStyle),
                             sounds.Shot(look.soundStyle));
    controller.SetIsShotgun(WeaponCatalogue::IsShotgun(weaponID));
    controller.SetIsLowEffect(look.isLowEffect);
    BuildAmmoDisplay(scene, model, held, shown, controller);
    platform::AudioMixerGroup* group = MixerContent::GroupIn(scene, MixerContent::Group::Weapon);
    weapon.AddComponent<RoutedSources>().SetGroup(group);
    if (look.soundStyle == SoundBank::WeaponStyle::Blade) {
        // The chainsaw's engine idles whenever it is in hand.
        auto& engine = scene.CreateObject("Engine", weapon);
        auto& idle = engine.AddComponent<platform::AudioSource>();
        idle.SetClip(sounds.ChainsawIdle());
        idle.SetLoop(true);
        idle.SetVolume(c_ChainsawIdleVolume);
        idle.SetOutputGroup(group);
        idle.SetPlayOnStart(true);
    }

    auto& effects = weapon.AddComponent<WeaponEffectsController>();
    if (platform::SceneObject* ejector = shown.Find("Ejector"); ejector && shellPool)
        effects.SetShells(shellPool, ejector);
    if (platform::SceneObject* chain = shown.Find("Chain")) {
        if (auto* renderer = chain->GetComponent<Renderer>()) {
            const auto& materials = renderer->Materials();
            for (std::size_t i = 0; i < materials.size(); ++i)
                if (materials[i].name == "Chain") effects.SetChain(renderer, static_cast<int>(i));
        }
    }
    return weapon;
}

void WeaponObjects::BuildViewerControls(platform::Scene& scene, platform::SceneObject& rig,
                                        std::function<bool()> inBattle) {
    auto& controls = scene.CreateObject("ViewerControls", rig);
    const auto target = [&](const char* name, const Vector3& position, const Vector3& size,
                            ViewerControl::Action action) -> platform::SceneObject& {
        auto& object = scene.CreateObject(name, controls);
        object.GetTransform().SetLocalPosition(position);
        auto& collider = object.AddComponent<platform::BoxCollider>();
        collider.SetSize(size);
        // Found by the gaze only: nothing touches it.
        collider.SetContactMask(0);
        object.AddComponent<platform::GazeTarget>();
        object.AddComponent<ViewerControl>(action);
        object.SetActive(false);
        return object;
    };
    // Around the gun where it rests, a little larger than any of them.
    auto& gun = target("GunRest", {c_GunOffsetX, c_GunOffsetY, c_GunOffsetZ}, {0.2f, 0.18f, 0.4f},
                       ViewerControl::Action::Reload);
    auto& holster = target("Holster", c_HolsterPosition, {0.16f, 0.3f, 0.22f}, ViewerControl::Action::Swap);
    auto& leather = scene.CreateObject("Leather", holster);
    leather.AddComponent<Renderer>(Shape::Box, Vector3(0.07f, 0.22f, 0.14f),
                                   std::vector<Material>{{"Holster", c_Leather, Color::Clear(), 0.0f, 0.3f}});
    auto& grip = scene.CreateObject("Grip", holster);
    grip.GetTransform().SetLocalPosition({0, 0.14f, -0.03f});
    grip.AddComponent<Renderer>(Shape::Box, Vector3(0.05f, 0.08f, 0.04f),
                                std::vector<Material>{{"WeaponGrip", c_Metal, Color::Clear()}});
    controls.AddComponent<ViewerControls>().SetTargets(&gun, &holster, std::move(inBattle));
}

WeaponObjects::GunRig WeaponObjects::BuildGunRig(platform::Scene& scene, const GunRigSetup& setup) {
    platform::Scene::BuildScope scope(scene);
    GunRig result;
    auto& effects = scene.CreateObject("WeaponEffects");
    result.damageEffectPoolList = BuildDamageEffectPools(scene, effects);

    result.rig = &scene.CreateObject("WeaponRig");
    result.gunContainer = &scene.CreateObject("GunContainer", *result.rig);
    result.gunContainer->GetTransform().SetLocalPosition({c_GunOffsetX, c_GunOffsetY, c_GunOffsetZ});

    BuildViewerControls(scene, *result.rig, setup.inBattle);

    auto& movement = result.rig->AddComponent<WeaponMovementController>();
    movement.SetCameraTransform(setup.camera);
    movement.SetHandControllers(setup.rightHand, setup.leftHand);
    movement.SetReticle(setup.reticle);
    movement.SetGunContainer(&result.gunContainer->GetTransform());
    result.movement = &movement;

    const int count = WeaponCatalogue::WeaponCount();
    result.weaponList.reserve(static_cast<std::size_t>(count));
    for (int id = 1; id <= count; ++id) {
        platform::InstancePool& flashes = BuildMuzzleFlashPool(scene, effects, id);
        platform::InstancePool* shells =
            scene_models::Get(ModelFile(id))->FindNode("Ejector") >= 0 ? &BuildShellPool(scene, effects, id) : nullptr;
        result.weaponList.push_back(&BuildWeapon(scene, id, *result.gunContainer, flashes, shells));
    }
    return result;
}
