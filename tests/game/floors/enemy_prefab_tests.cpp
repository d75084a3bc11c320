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

TEST_F(FloorsTest, EveryKindCarriesItsPartsAndStandsItsHeight) {
    // Keeps the player well away from the origin, where each kind is spawned and measured.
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
        ASSERT_NE(voice, nullptr);
        // A blend of 1 makes the voice fully positional, so its distance range matters.
        EXPECT_EQ(voice->SpatialBlend(), 1.0f);
        EXPECT_LT(voice->MinDistance(), voice->MaxDistance());

        std::vector<BodyColliderController*> tags;
        root.GetComponentsInChildren(tags);
        std::map<std::string, int> byName;
        for (BodyColliderController* tag : tags) {
            const platform::SceneObject& part = tag->GetObject();
            ++byName[part.Name()];
            // Each part must point to the controller of this very copy, not to another instance's,
            // or a hit on it would hurt the wrong enemy.
            EXPECT_EQ(tag->CurrentEnemyController(), &enemy) << part.Path();
            EXPECT_NE(part.GetComponent<platform::Collider>(), nullptr) << part.Path();
            EXPECT_NE(part.GetComponent<platform::GazeTarget>(), nullptr) << part.Path();
            static const std::map<std::string, Parts> c_Expected{
                {"Head", Parts::Head}, {"Body", Parts::Body}, {"Arm", Parts::Arm}, {"Leg", Parts::Leg}};
            // Has to stop the test before the lookup below, since at() throws for a name the map
            // lacks.
            ASSERT_TRUE(c_Expected.count(part.Name())) << part.Path();
            EXPECT_EQ(tag->CurrentBodyParts(), c_Expected.at(part.Name())) << part.Path();
        }
        // Comparing whole maps fails on a missing part, a surplus one or a wrong count alike.
        EXPECT_EQ(byName, (std::map<std::string, int>{{"Arm", 2}, {"Body", 1}, {"Head", 1}, {"Leg", 2}}));

        // The drawn figure: its highest point is the top of the head.
        Step();
        std::vector<platform::Renderer*> renderers;
        root.GetComponentsInChildren(renderers);
        float top = 0;
        for (platform::Renderer* r : renderers) {
            // A renderer's position is its centre, so half its height is added: a centre at 1.7
            // with a height of 0.3 reaches 1.85.
            top = std::max(top, r->GetTransform().Position().y + r->Size().y * 0.5f);
            EXPECT_NE(r->Materials().front().color, platform::Color::White()) << r->GetObject().Path();
        }
        EXPECT_NEAR(top, EnemyPrefabs::BodyOf(kind).height, 0.05f);
        // Stored by the kind's number; the checks after the loop read index 0 as the walker and
        // index 2 as the brute.
        heights[static_cast<int>(kind)] = top;

        // A ray at each part from the front finds that part.
        const platform::Transform& head =
            root.GetTransform().Find("Figure")->Find("Head")->GetObject().GetTransform();
        const platform::Transform& body =
            root.GetTransform().Find("Figure")->Find("Body")->GetObject().GetTransform();
        for (const platform::Transform* aim : {&head, &body}) {
            const Vector3 target = aim->Position();
            // Starts 3 units in front of the part and aims back at it. The hit must be the part
            // itself, so any other collider lying in the way fails the check.
            const Vector3 from = target + root.GetTransform().Forward() * 3.0f;
            platform::RaycastHit hit;
            ASSERT_TRUE(platform::Physics::Raycast(from, target - from, 10.0f, hit));
            EXPECT_EQ(hit.object, &aim->GetObject());
        }
        // The next kind is spawned at the same place, where this one's colliders could otherwise
        // catch its rays.
        enemy.GetObject().SetActive(false);
    }
    EXPECT_GE(heights[0], 1.7f);
    EXPECT_LE(heights[0], 2.0f);
    EXPECT_GT(heights[2], heights[0] + 0.2f) << "the brute is bigger";
}
