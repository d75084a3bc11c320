#include "game/scenes/enemy_prefabs.h"

#include <array>
#include <cstddef>

#include "game/audio/enemy_sounds.h"
#include "game/floors/body_collider_controller.h"
#include "game/player/contact_layers.h"
#include "game/scenes/mixer_content.h"
#include "game/scenes/sound_bank.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene.h"
#include "platform/gaze/gaze_target.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/ui/renderer.h"

using platform::Color;
using platform::Quaternion;
using platform::Scene;
using platform::SceneObject;
using platform::Shape;
using platform::Vector3;
using Parts = BodyColliderController::BodyParts;

namespace {

// Steps sit under the voices.
constexpr float c_FootstepVolume = 0.45f;

// Proportions and colours of a figure. Lengths are metres for a figure
// standing on its root, facing +z.
struct Figure {
    float legLength;
    float legRadius;
    float hipWidth;  // between the legs' centres
    Vector3 torso;   // box: width, height, depth
    float armLength;
    float armRadius;
    float armDroop;  // degrees below straight ahead
    float headRadius;
    Color skin;
    Color shirt;
    Color trousers;
    Color eyes;
};

struct KindData {
    const char* name;
    EnemyController::Tuning tuning;
    EnemyPrefabs::Body body;
    Figure figure;
};

// Heights: legs + torso + a small neck + the head's diameter.
const std::array<KindData, EnemyPrefabs::c_KindCount> c_Kinds{{
    {"Walker",
     {.maxLife = 300.0f,
      .attackLoopTime = 2.0f,
      .attackForWaitTime = 3.0f,
      .damagePower = 30,
      .animationSpeed = 1.0f},
     {5.0f, 6.0f, 1.75f},
     {0.86f,
      0.09f,
      0.22f,
      {0.42f, 0.58f, 0.24f},
      0.66f,
      0.065f,
      10.0f,
      0.13f,
      {0.45f, 0.55f, 0.40f},
      {0.30f, 0.34f, 0.50f},
      {0.24f, 0.21f, 0.19f},
      {0.9f, 0.1f, 0.05f}}},
    {"Runner",
     {.maxLife = 150.0f,
      .attackLoopTime = 1.2f,
      .attackForWaitTime = 1.5f,
      .damagePower = 15,
      .animationSpeed = 1.2f},
     {3.0f, 6.0f, 1.70f},
     {0.88f,
      0.075f,
      0.18f,
      {0.34f, 0.54f, 0.2f},
      0.64f,
      0.055f,
      25.0f,
      0.12f,
      {0.62f, 0.60f, 0.50f},
      {0.62f, 0.16f, 0.14f},
      {0.14f, 0.14f, 0.19f},
      {1.0f, 0.85f, 0.2f}}},
    {"Brute",
     {.maxLife = 800.0f,
      .attackLoopTime = 3.0f,
      .attackForWaitTime = 3.5f,
      .damagePower = 50,
      .animationSpeed = 0.85f},
     {15.0f, 6.0f, 2.10f},
     {0.95f,
      0.14f,
      0.34f,
      {0.72f, 0.78f, 0.42f},
      0.80f,
      0.11f,
      5.0f,
      0.17f,
      {0.50f, 0.40f, 0.35f},
      {0.20f, 0.30f, 0.15f},
      {0.30f, 0.25f, 0.20f},
      {1.0f, 0.3f, 0.0f}}},
}};

const KindData& DataOf(EnemyPrefabs::Kind kind) {
    return c_Kinds[static_cast<std::size_t>(kind)];
}

platform::Material Paint(const char* name, const Color& color, const Color& emission = Color::Clear()) {
    return {name, color, emission};
}

// A hit part: a renderer and a matching collider of the same shape and size,
// tagged with its body part and enemy, and looked at through its gaze target.
SceneObject& HitPart(Scene& scene, SceneObject& parent, Parts part, EnemyController& enemy, Shape shape,
                     const Vector3& position, const Vector3& size, const platform::Material& material,
                     const Quaternion& rotation = Quaternion(1, 0, 0, 0)) {
    static constexpr const char* c_Names[] = {"None", "Head", "Arm", "Body", "Leg"};
    SceneObject& object = scene.CreateObject(c_Names[static_cast<int>(part)], parent);
    object.GetTransform().SetLocalPosition(position);
    object.GetTransform().SetLocalRotation(rotation);
    object.AddComponent<platform::Renderer>(shape, size, std::vector<platform::Material>{material});
    platform::Collider* collider = nullptr;
    switch (shape) {
        case Shape::Sphere: {
            auto& sphere = object.AddComponent<platform::SphereCollider>();
            sphere.SetRadius(size.x * 0.5f);
            collider = &sphere;
            break;
        }
        case Shape::Capsule: {
            auto& capsule = object.AddComponent<platform::CapsuleCollider>();
            capsule.SetRadius(size.x * 0.5f);
            capsule.SetHeight(size.y);
            collider = &capsule;
            break;
        }
        default: {
            auto& box = object.AddComponent<platform::BoxCollider>();
            box.SetSize(size);
            collider = &box;
            break;
        }
    }
    // Parts touch only the player's body (contact_layers.h).
    collider->SetContactLayer(ContactLayers::c_EnemyPart);
    collider->SetContactMask(ContactLayers::c_EnemyPartTouches);
    auto& tag = object.AddComponent<BodyColliderController>();
    tag.SetBodyParts(part);
    tag.SetEnemyController(&enemy);
    object.AddComponent<platform::GazeTarget>();
    return object;
}

void Decoration(Scene& scene, SceneObject& parent, const char* name, Shape shape, const Vector3& position,
                const Vector3& size, const platform::Material& material) {
    SceneObject& object = scene.CreateObject(name, parent);
    object.GetTransform().SetLocalPosition(position);
    object.AddComponent<platform::Renderer>(shape, size, std::vector<platform::Material>{material});
}

void BuildFigure(Scene& scene, SceneObject& figure, EnemyController& enemy, const Figure& f) {
    const auto trousers = Paint("Trousers", f.trousers);
    const auto shirt = Paint("Shirt", f.shirt);
    const auto skin = Paint("Skin", f.skin);

    for (const float side : {-1.0f, 1.0f}) {
        HitPart(scene, figure, Parts::Leg, enemy, Shape::Capsule,
                {side * f.hipWidth * 0.5f, f.legLength * 0.5f, 0},
                {f.legRadius * 2, f.legLength, f.legRadius * 2}, trousers);
    }

    const float torsoCentre = f.legLength + f.torso.y * 0.5f;
    HitPart(scene, figure, Parts::Body, enemy, Shape::Box, {0, torsoCentre, 0}, f.torso, shirt);

    // Arms reach for the player from the shoulders: a capsule along its local
    // y, turned about x past straight ahead so it droops a little.
    const float shoulderY = f.legLength + f.torso.y - f.armRadius * 1.5f;
    const float shoulderX = f.torso.x * 0.5f + f.armRadius;
    const float pitch = glm::radians(90.0f + f.armDroop);
    const Quaternion reach = glm::angleAxis(pitch, Vector3(1, 0, 0));
    const Vector3 along = reach * Vector3(0, 1, 0);
    for (const float side : {-1.0f, 1.0f}) {
        const Vector3 shoulder{side * shoulderX, shoulderY, 0};
        HitPart(scene, figure, Parts::Arm, enemy, Shape::Capsule, shoulder + along * (f.armLength * 0.5f),
                {f.armRadius * 2, f.armLength, f.armRadius * 2}, skin, reach);
    }

    const float headY = f.legLength + f.torso.y + 0.03f + f.headRadius;
    SceneObject& head = HitPart(scene, figure, Parts::Head, enemy, Shape::Sphere, {0, headY, 0.02f},
                                Vector3(f.headRadius * 2), skin);
    // Glowing eyes on the face, so the figure reads as looking at the player.
    const auto eyes = Paint("Eyes", f.eyes, f.eyes);
    const float eye = f.headRadius * 0.22f;
    for (const float side : {-1.0f, 1.0f}) {
        Decoration(scene, head, "Eye", Shape::Sphere,
                   {side * f.headRadius * 0.38f, f.headRadius * 0.15f, f.headRadius * 0.88f},
                   Vector3(eye * 2), eyes);
    }
}

}  // namespace

const char* EnemyPrefabs::Name(Kind kind) {
    return DataOf(kind).name;
}

EnemyController::Tuning EnemyPrefabs::Tuning(Kind kind) {
    return DataOf(kind).tuning;
}

EnemyPrefabs::Body EnemyPrefabs::BodyOf(Kind kind) {
    return DataOf(kind).body;
}

SceneObject& EnemyPrefabs::Build(Scene& scene, Kind kind) {
    const KindData& data = DataOf(kind);
    Scene::BuildScope scope(scene);
    SceneObject& root = scene.CreateObject(data.name);

    auto& animator = root.AddComponent<platform::Animator>();
    animator.SetController(AnimatorContent::Enemy(kind));

    auto& body = root.AddComponent<platform::Rigidbody>();
    body.SetMass(data.body.mass);
    body.SetDrag(data.body.drag);

    platform::AudioMixerGroup* group = MixerContent::GroupIn(scene, MixerContent::Group::Enemy);
    auto& voice = root.AddComponent<platform::AudioSource>();
    voice.SetSpatialBlend(1.0f);
    voice.SetDistanceRange(1.0f, 25.0f);
    voice.SetOutputGroup(group);

    root.AddComponent<platform::GazeTarget>();

    auto& enemy = root.AddComponent<EnemyController>();
    enemy.SetTuning(data.tuning);
    const auto voices = static_cast<SoundBank::EnemyKind>(kind);
    const SoundBank& bank = SoundBank::Get();
    enemy.SetVoices(&voice, bank.Voice(voices, SoundBank::EnemyVoice::Idle),
                    bank.Voice(voices, SoundBank::EnemyVoice::Attack),
                    bank.Voice(voices, SoundBank::EnemyVoice::Damage));

    // The death cry from the head and the steps from the feet, each its own source.
    SceneObject& throat = scene.CreateObject("Throat", root);
    throat.GetTransform().SetLocalPosition({0, 1.5f, 0});
    auto& cry = throat.AddComponent<platform::AudioSource>();
    cry.SetSpatialBlend(1.0f);
    cry.SetDistanceRange(1.0f, 25.0f);
    cry.SetOutputGroup(group);
    SceneObject& feet = scene.CreateObject("Feet", root);
    auto& steps = feet.AddComponent<platform::AudioSource>();
    steps.SetSpatialBlend(1.0f);
    steps.SetDistanceRange(1.0f, 15.0f);
    steps.SetVolume(c_FootstepVolume);
    steps.SetOutputGroup(group);
    EnemySounds::Clips clips;
    clips.death = bank.Voice(voices, SoundBank::EnemyVoice::Death);
    for (int i = 0; i < EnemySounds::c_Footsteps; ++i)
        clips.steps[static_cast<std::size_t>(i)] = bank.Footstep(voices, i);
    root.AddComponent<EnemySounds>().Set(enemy, animator, std::move(clips), cry, steps);

    SceneObject& figure = scene.CreateObject("Figure", root);
    BuildFigure(scene, figure, enemy, data.figure);
    animator.SetPoseTarget(&figure);
    return root;
}

platform::InstancePool::Prefab EnemyPrefabs::Prefab(Kind kind) {
    return [kind](Scene& scene) -> SceneObject& { return Build(scene, kind); };
}
