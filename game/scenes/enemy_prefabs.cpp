#include "game/scenes/enemy_prefabs.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <vector>

#include "game/audio/enemy_sounds.h"
#include "game/floors/body_collider_controller.h"
#include "game/player/contact_layers.h"
#include "game/scenes/mixer_content.h"
#include "game/scenes/hit_reaction.h"
#include "game/scenes/scene_models.h"
#include "game/scenes/sound_bank.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene.h"
#include "platform/gaze/gaze_target.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/data/data_error.h"
#include "platform/ui/model_instance.h"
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

// How a kind's hit parts sit on its model's joints: each part is fitted to
// the vertices that its joints carry, in their bind pose, so a collider
// covers what is drawn of that part and then rides on its joint.
struct PartJoints {
    Parts part;
    Shape shape;
    const char* joint;   // the collider's object hangs on this joint
    const char* merged;  // another joint's vertices it covers too (a hand, a foot), or null
};
constexpr std::array<PartJoints, 13> c_PartJoints{{
    {Parts::Head, Shape::Sphere, "Head", nullptr},
    {Parts::Body, Shape::Box, "Hips", nullptr},
    {Parts::Body, Shape::Box, "Spine", nullptr},
    {Parts::Body, Shape::Box, "Chest", "Neck"},
    {Parts::Arm, Shape::Capsule, "UpperArm.L", nullptr},
    {Parts::Arm, Shape::Capsule, "LowerArm.L", "Hand.L"},
    {Parts::Arm, Shape::Capsule, "UpperArm.R", nullptr},
    {Parts::Arm, Shape::Capsule, "LowerArm.R", "Hand.R"},
    {Parts::Leg, Shape::Capsule, "UpperLeg.L", nullptr},
    {Parts::Leg, Shape::Capsule, "LowerLeg.L", "Foot.L"},
    {Parts::Leg, Shape::Capsule, "UpperLeg.R", nullptr},
    {Parts::Leg, Shape::Capsule, "LowerLeg.R", "Foot.R"},
    {Parts::None, Shape::Box, nullptr, nullptr},
}};

struct KindData {
    const char* name;
    EnemyController::Tuning tuning;
    EnemyPrefabs::Body body;
};

const std::array<KindData, EnemyPrefabs::c_KindCount> c_Kinds{{
    {"Walker",
     {.maxLife = 300.0f,
      .attackLoopTime = 2.0f,
      .attackForWaitTime = 3.0f,
      .damagePower = 30,
      .animationSpeed = 1.0f},
     {5.0f, 6.0f, 1.75f}},
    {"Runner",
     {.maxLife = 150.0f,
      .attackLoopTime = 1.2f,
      .attackForWaitTime = 1.5f,
      .damagePower = 15,
      .animationSpeed = 1.2f},
     {3.0f, 6.0f, 1.70f}},
    {"Brute",
     {.maxLife = 800.0f,
      .attackLoopTime = 3.0f,
      .attackForWaitTime = 3.5f,
      .damagePower = 50,
      .animationSpeed = 0.85f},
     {15.0f, 6.0f, 2.10f}},
}};

// There is no range check, so the kind must be a real enumerator. The reference points into a
// constant table and stays valid after the call.
const KindData& DataOf(EnemyPrefabs::Kind kind) {
    return c_Kinds[static_cast<std::size_t>(kind)];
}

// One hit part fitted to its vertices: where it sits on its joint, its shape and size.
struct PartFit {
    Parts part;
    Shape shape;
    int joint;  // node index
    Vector3 centre;
    Vector3 size;  // box: the sides; capsule: diameter, length, diameter; sphere: the diameter
};

float Quantile(std::vector<float>& values, float q) {
    if (values.empty()) return 0.0f;
    const auto at = static_cast<std::size_t>(q * static_cast<float>(values.size() - 1) + 0.5f);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

// Fits every part of c_PartJoints to the skinned mesh: the vertices whose
// strongest joint is the part's (or the one it covers too), taken into the
// part's joint's frame by the joint's inverse bind matrix. A few stray
// vertices (a seam, a strap) are left out of a limb or the body by taking the
// extents between the 3rd and 97th per cent.
std::vector<PartFit> FitParts(const platform::Model& model) {
    std::vector<PartFit> fits;
    int skinNode = -1;
    for (std::size_t i = 0; i < model.nodes.size() && skinNode < 0; ++i)
        if (model.nodes[i].skin >= 0 && model.nodes[i].mesh >= 0) skinNode = static_cast<int>(i);
    if (skinNode < 0) throw platform::DataError(model.path + ": an enemy's model needs a skinned mesh");
    const platform::ModelNode& node = model.nodes[static_cast<std::size_t>(skinNode)];
    const platform::ModelSkin& skin = model.skins[static_cast<std::size_t>(node.skin)];
    const auto slotOf = [&](const char* name) {
        if (!name) return -1;
        const int n = model.FindNode(name);
        for (std::size_t j = 0; j < skin.joints.size(); ++j)
            if (skin.joints[j] == n) return static_cast<int>(j);
        throw platform::DataError(fmt::format("{}: the skin has no joint \"{}\"", model.path, name));
    };
    for (const PartJoints& p : c_PartJoints) {
        if (!p.joint) break;
        const int slot = slotOf(p.joint), merged = slotOf(p.merged);
        const glm::mat4& toJoint = skin.inverseBind[static_cast<std::size_t>(slot)];
        std::vector<float> xs, ys, zs, radial;
        for (const platform::ModelPrimitive& primitive : model.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
            for (const platform::ModelVertex& v : primitive.vertices) {
                int strongest = 0;
                for (int k = 1; k < 4; ++k)
                    if (v.weights[k] > v.weights[strongest]) strongest = k;
                const int joint = v.joints[strongest];
                if (joint != slot && joint != merged) continue;
                const glm::vec4 local = toJoint * glm::vec4(v.position[0], v.position[1], v.position[2], 1.0f);
                xs.push_back(local.x);
                ys.push_back(local.y);
                zs.push_back(local.z);
            }
        }
        if (xs.size() < 4)
            throw platform::DataError(
                fmt::format("{}: too few vertices on joint \"{}\" to fit its hit part", model.path, p.joint));
        // The head keeps its whole outline: its rim is where head shots land.
        const bool head = p.part == Parts::Head;
        const float edge = head ? 0.005f : 0.03f;
        const Vector3 low{Quantile(xs, edge), Quantile(ys, edge), Quantile(zs, edge)};
        const Vector3 high{Quantile(xs, 1 - edge), Quantile(ys, 1 - edge), Quantile(zs, 1 - edge)};
        PartFit fit{p.part, p.shape, model.FindNode(p.joint), (low + high) * 0.5f, high - low};
        if (p.shape == Shape::Sphere) {
            fit.size = Vector3(std::max({fit.size.x, fit.size.y, fit.size.z}));
        } else if (p.shape == Shape::Capsule) {
            // Round across x and z, from the part's axis.
            for (std::size_t i = 0; i < xs.size(); ++i)
                radial.push_back(std::hypot(xs[i] - fit.centre.x, zs[i] - fit.centre.z));
            const float diameter = 2.0f * Quantile(radial, 0.9f);
            fit.size = {diameter, std::max(fit.size.y, diameter), diameter};
        }
        fits.push_back(fit);
    }
    return fits;
}

// The fitted parts of a kind's model, worked out once per model.
const std::vector<PartFit>& PartsOf(const platform::Model& model) {
    static std::map<const platform::Model*, std::vector<PartFit>> fitted;
    auto it = fitted.find(&model);
    if (it == fitted.end()) it = fitted.emplace(&model, FitParts(model)).first;
    return it->second;
}

// A hit part: a collider tagged with its body part and enemy, and looked at
// through its gaze target, on its own object below its joint, or on the
// joint itself where the joint has the part's name (the head), so that a
// path to "Head" names one object.
void HitPart(Scene& scene, SceneObject& joint, EnemyController& enemy, const PartFit& fit) {
    static constexpr const char* c_Names[] = {"None", "Head", "Arm", "Body", "Leg"};
    const char* name = c_Names[static_cast<int>(fit.part)];
    const bool onJoint = joint.Name() == name;
    SceneObject& object = onJoint ? joint : scene.CreateObject(name, joint);
    if (!onJoint) object.GetTransform().SetLocalPosition(fit.centre);
    platform::Collider* collider = nullptr;
    switch (fit.shape) {
        case Shape::Sphere: {
            auto& sphere = object.AddComponent<platform::SphereCollider>();
            sphere.SetRadius(fit.size.x * 0.5f);
            collider = &sphere;
            break;
        }
        case Shape::Capsule: {
            auto& capsule = object.AddComponent<platform::CapsuleCollider>();
            capsule.SetRadius(fit.size.x * 0.5f);
            capsule.SetHeight(fit.size.y);
            collider = &capsule;
            break;
        }
        default: {
            auto& box = object.AddComponent<platform::BoxCollider>();
            box.SetSize(fit.size);
            collider = &box;
            break;
        }
    }
    if (onJoint) collider->SetCenter(fit.centre);
    // Parts touch only the player's body (contact_layers.h).
    collider->SetContactLayer(ContactLayers::c_EnemyPart);
    collider->SetContactMask(ContactLayers::c_EnemyPartTouches);
    auto& tag = object.AddComponent<BodyColliderController>();
    tag.SetBodyParts(fit.part);
    tag.SetEnemyController(&enemy);
    object.AddComponent<platform::GazeTarget>();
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

    // The figure: the kind's skinned model, its joints posed by the animator's
    // clips, each hit part riding on its joint.
    SceneObject& figure = scene.CreateObject("Figure", root);
    const platform::ModelPtr model = scene_models::Get(scene_models::c_Enemies[static_cast<std::size_t>(kind)]);
    const platform::ModelInstance shown = platform::ModelInstance::Build(scene, figure, model);
    animator.SetSkeleton(model, figure);
    for (const PartFit& fit : PartsOf(*model))
        HitPart(scene, *shown.Nodes()[static_cast<std::size_t>(fit.joint)], enemy, fit);
    root.AddComponent<HitReaction>().SetIdleState(AnimatorContent::Motion(kind).idleState);
    return root;
}

platform::InstancePool::Prefab EnemyPrefabs::Prefab(Kind kind) {
    // The kind is captured by value, so the factory can be stored and called later, building a
    // fresh enemy on each call.
    return [kind](Scene& scene) -> SceneObject& { return Build(scene, kind); };
}
