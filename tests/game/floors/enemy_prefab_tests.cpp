// The enemy templates: what each copy carries, its size, and that the gaze
// ray finds its body parts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "floors_fixture.h"
#include "game/floors/body_collider_controller.h"
#include "game/player/player_controller.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene.h"
#include "platform/gaze/gaze_target.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/renderer.h"

using platform::Vector3;
using Kind = EnemyPrefabs::Kind;
using Parts = BodyColliderController::BodyParts;

// Spawns the three kinds one after another at the origin and checks each before the next appears.
// The measured heights are kept in an array indexed by the kind's enum value and compared once the
// loop is over.
TEST_F(FloorsTest, EveryKindCarriesItsPartsAndStandsItsHeight) {
    // Moves the player 50 units away from the origin, where the enemies stand and the rays are
    // cast.
    player->GetTransform().SetPosition({0, 0, -50});
    float heights[EnemyPrefabs::c_KindCount] = {};
    for (const Kind kind : {Kind::Walker, Kind::Runner, Kind::Brute}) {
        SCOPED_TRACE(EnemyPrefabs::Name(kind));
        EnemyController& enemy = Spawn(kind, {0, 0, 0});
        platform::SceneObject& root = enemy.GetObject();
        EXPECT_NE(root.GetComponent<platform::Animator>(), nullptr);
        EXPECT_NE(root.GetComponent<platform::Rigidbody>(), nullptr);
        EXPECT_NE(root.GetComponent<platform::GazeTarget>(), nullptr);
        EXPECT_EQ(root.GetComponent<platform::Collider>(), nullptr) << "no root collider to shadow the parts";
        auto* voice = root.GetComponent<platform::AudioSource>();
        // Asserted rather than expected, because the next lines dereference the pointer.
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->SpatialBlend(), 1.0f);
        EXPECT_LT(voice->MinDistance(), voice->MaxDistance());

        std::vector<BodyColliderController*> tags;
        root.GetComponentsInChildren(tags);
        std::map<std::string, int> byName;
        for (BodyColliderController* tag : tags) {
            const platform::SceneObject& part = tag->GetObject();
            ++byName[part.Name()];
            // Each part must point back to this very enemy, so a part tied to another copy would
            // fail here.
            EXPECT_EQ(tag->CurrentEnemyController(), &enemy) << part.Path();
            EXPECT_NE(part.GetComponent<platform::Collider>(), nullptr) << part.Path();
            EXPECT_NE(part.GetComponent<platform::GazeTarget>(), nullptr) << part.Path();
            static const std::map<std::string, Parts> c_Expected{
                {"Head", Parts::Head}, {"Body", Parts::Body}, {"Arm", Parts::Arm}, {"Leg", Parts::Leg}};
            // Stops the test on an unknown part name, which would otherwise make the at() below
            // throw.
            ASSERT_TRUE(c_Expected.count(part.Name())) << part.Path();
            EXPECT_EQ(tag->CurrentBodyParts(), c_Expected.at(part.Name())) << part.Path();
        }
        // The head, three pieces of the body, the upper and lower limbs.
        EXPECT_EQ(byName, (std::map<std::string, int>{{"Arm", 4}, {"Body", 3}, {"Head", 1}, {"Leg", 4}}));

        // The drawn figure is one skinned mesh; its highest point at rest is
        // the top of the head.
        Step();
        std::vector<platform::Renderer*> renderers;
        root.GetComponentsInChildren(renderers);
        ASSERT_EQ(renderers.size(), 1u);
        ASSERT_NE(renderers[0]->GetModel(), nullptr);
        EXPECT_GE(renderers[0]->SkinIndex(), 0);
        float top = 0;
        // Takes the highest upper bound over the primitives of the model's first mesh, starting
        // from 0.
        for (const auto& p : renderers[0]->GetModel()->meshes.at(0).primitives)
            top = std::max(top, p.boundsMax.y);
        // The tolerance works both ways: a stated height of 1.8 would accept a top from 1.75 to
        // 1.85.
        EXPECT_NEAR(top, EnemyPrefabs::BodyOf(kind).height, 0.05f);
        heights[static_cast<int>(kind)] = top;

        // A ray at the head and at the chest from the front finds that part.
        const auto part = [&](Parts which, const char* joint) -> const platform::Transform& {
            // The body part alone is ambiguous, since three colliders count as Body and only one
            // is wanted. The name of the parent joint picks it out.
            for (BodyColliderController* tag : tags)
                if (tag->CurrentBodyParts() == which && tag->GetTransform().Parent()->GetObject().Name() == joint)
                    return tag->GetTransform();
            ADD_FAILURE() << "no part on " << joint;
            return root.GetTransform();
        };
        for (const platform::Transform* aim : {&part(Parts::Head, "Neck"), &part(Parts::Body, "Chest")}) {
            // The collider's centre is in the part's own space, so the part's transform turns it
            // into a world position.
            const Vector3 target = aim->TransformPoint(aim->GetObject().GetComponent<platform::Collider>()->Center());
            // Starts 3 units out along the enemy's forward direction; target - from then points
            // back at the part.
            const Vector3 from = target + root.GetTransform().Forward() * 3.0f;
            platform::RaycastHit hit;
            ASSERT_TRUE(platform::Physics::Raycast(from, target - from, 10.0f, hit));
            // The hit must be the part aimed at, so another collider standing in front of it fails
            // the test.
            EXPECT_EQ(hit.object, &aim->GetObject());
        }
        // Every kind is spawned at the same spot, so this one is switched off before the next
        // takes its place and has rays cast at it.
        enemy.GetObject().SetActive(false);
    }
    // Index 0 must measure between 1.7 and 2.0, and index 2 over 0.2 more: with 1.8 for the first,
    // the other has to exceed 2.0. Index 1 is held only to its own stated height, inside the loop.
    EXPECT_GE(heights[0], 1.7f);
    EXPECT_LE(heights[0], 2.0f);
    EXPECT_GT(heights[2], heights[0] + 0.2f) << "the brute is bigger";
}
