// The enemy templates that the floors' pools copy: one per enemy kind.
//
// Each copy is a root object that moves by root motion (animator, rigid body
// for pushes, a spatial voice source, a gaze target, the EnemyController and
// a HitReaction) with a figure under it: the kind's skinned model, whose
// joints the animator poses from the model's clips. Its hit parts are objects
// named "Head", "Body", "Arm" and "Leg" hung on the joints (the head on
// "Head", the body on "Hips", "Spine" and "Chest", upper and lower limbs on
// theirs), each with a collider fitted to the vertices its joints carry, a
// BodyColliderController naming the part and the enemy, and a gaze target,
// so the gaze ray reports the part it hits where that part is drawn.
//
// The body-part colliders are also what touches the player: contacts are
// counted per body, and the root's rigid body owns every collider below it.
// A separate collider on the root would sit around the parts and catch the
// gaze ray before them. The parts touch nothing but the player's body
// (contact_layers.h), so a crowd costs the contact pass no tests among itself.
//
// The kinds play differently:
//   Walker  1.75 m, steady, 300 life, strikes for 30 every few seconds
//   Runner  1.7 m and lean, fast on its feet and quick to strike, but frail
//   Brute   2.1 m and broad, slow, hard to push, takes many hits and hits hard
#pragma once

#include "game/floors/enemy_controller.h"
#include "game/scenes/animator_content.h"
#include "platform/gaze/instance_pool.h"

namespace platform {
class Scene;
class SceneObject;
}  // namespace platform

class EnemyPrefabs {
public:
    using Kind = AnimatorContent::EnemyKind;
    static constexpr int c_KindCount = AnimatorContent::c_EnemyKindCount;

    // The root's name: "Walker", "Runner", "Brute".
    static const char* Name(Kind kind);
    static EnemyController::Tuning Tuning(Kind kind);
    // Mass and drag of the kind's rigid body: how far a shot pushes it.
    struct Body {
        float mass;
        float drag;
        float height;  // metres, top of the head
    };
    static Body BodyOf(Kind kind);

    // Builds one copy in the scene (inside a build scope) and returns its root.
    static platform::SceneObject& Build(platform::Scene& scene, Kind kind);
    // The factory an InstancePool takes.
    static platform::InstancePool::Prefab Prefab(Kind kind);
};
