// Bodies and contacts through the engine's real frame loop: force
// integration with drag frame by frame, collision-begin calls, and a battle
// sized scene that must run without allocating.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "tests/support/alloc_counter.h"

using namespace platform;

namespace {

constexpr double c_Frame = 0.1;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { engine.AddSystem(physics); }
    Scene& Start(SceneBuilder builder) {
        engine.RegisterScene("s", std::move(builder));
        engine.StartScene("s");
        return *engine.ActiveScene();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Step(c_Frame);
    }
    Engine engine;
    PhysicsSystem physics;
};

// ---- integration -------------------------------------------------------------

class BodyTest : public EngineTest {
protected:
    Rigidbody& MakeBody(float mass, float drag) {
        Scene& s = Start([](Scene& scene) { scene.CreateObject("body").AddComponent<Rigidbody>(); });
        object = s.Objects().front().get();
        Rigidbody& body = *object->GetComponent<Rigidbody>();
        body.SetMass(mass);
        body.SetDrag(drag);
        return body;
    }
    float X() const { return object->GetTransform().Position().x; }
    SceneObject* object = nullptr;
};

TEST_F(BodyTest, AContinuousForceActsOverOneFrameAndDragSlowsTheBodyFrameByFrame) {
    Rigidbody& body = MakeBody(2, 1);
    body.AddForce({10, 0, 0}, ForceMode::Force);
    // Frame 1: v = (10 / 2 * 0.1) / (1 + 1 * 0.1); then only the drag divides it.
    const float expectedV[] = {0.5f / 1.1f, 0.5f / 1.21f, 0.5f / 1.331f};
    float expectedX = 0;
    for (float v : expectedV) {
        Step();
        expectedX += v * 0.1f;
        EXPECT_NEAR(body.Velocity().x, v, 1e-6f);
        EXPECT_NEAR(X(), expectedX, 1e-6f);
    }
    EXPECT_EQ(body.Velocity().y, 0);
}

TEST_F(BodyTest, DragBringsAPushedBodyToRest) {
    Rigidbody& body = MakeBody(1, 5);
    body.AddForce({1, 0, 0}, ForceMode::Impulse);
    Step(100);
    EXPECT_EQ(body.Velocity(), Vector3(0));
    const float restingX = X();
    Step();
    EXPECT_EQ(X(), restingX);
}

TEST_F(BodyTest, AForceHeldEveryFrameReachesTheTerminalSpeed) {
    Rigidbody& body = MakeBody(2, 1);
    for (int i = 0; i < 200; ++i) {
        body.AddForce({10, 0, 0});
        Step();
    }
    // Force / (mass * drag).
    EXPECT_NEAR(body.Velocity().x, 5, 1e-3f);
}

TEST_F(BodyTest, ForceModesScaleByMassAndTimeAsNamed) {
    struct ModeCase {
        ForceMode mode;
        float velocityAfterOneFrame;
    } cases[] = {
        {ForceMode::Force, 10.0f / 4 * 0.1f},
        {ForceMode::Acceleration, 10.0f * 0.1f},
        {ForceMode::Impulse, 10.0f / 4},
        {ForceMode::VelocityChange, 10.0f},
    };
    Rigidbody& body = MakeBody(4, 0);
    for (const ModeCase& c : cases) {
        body.SetVelocity({0, 0, 0});
        body.AddForce({10, 0, 0}, c.mode);
        EXPECT_EQ(body.Velocity().x, 0) << "applied only by the step";
        Step();
        EXPECT_NEAR(body.Velocity().x, c.velocityAfterOneFrame, 1e-6f) << static_cast<int>(c.mode);
    }
}

TEST_F(BodyTest, KinematicAndRestingBodiesLeaveTheTransformAlone) {
    Rigidbody& body = MakeBody(1, 0);
    Step();
    object->GetTransform().SetPosition({3, 0, 0});  // moved by someone else, say root motion
    Step();
    EXPECT_EQ(X(), 3);

    body.SetIsKinematic(true);
    body.AddForce({10, 0, 0}, ForceMode::Impulse);
    Step();
    EXPECT_EQ(X(), 3);
    body.SetIsKinematic(false);
    Step();
    EXPECT_EQ(X(), 3) << "forces added while kinematic are dropped";

    // Told to stand still, it rests: the step passes it by until a push.
    body.SetVelocity({0, 0, 0});
    EXPECT_FALSE(body.AtRest());
    Step();
    EXPECT_TRUE(body.AtRest());
    body.AddForce({10, 0, 0}, ForceMode::Impulse);
    EXPECT_FALSE(body.AtRest());
    Step();
    EXPECT_NEAR(X(), 4, 1e-6f);
}

TEST_F(BodyTest, GravityOnlyWhenAsked) {
    Rigidbody& body = MakeBody(1, 0);
    Step(3);
    EXPECT_EQ(object->GetTransform().Position().y, 0);
    body.SetUseGravity(true);
    Step();
    EXPECT_NEAR(body.Velocity().y, -0.981f, 1e-5f);
    EXPECT_NEAR(object->GetTransform().Position().y, -0.0981f, 1e-5f);
}

TEST_F(BodyTest, APushAddsToMovementMadeBetweenSteps) {
    // An enemy walked by root motion after the physics step and pushed by a shot.
    Rigidbody& body = MakeBody(1, 0);
    body.AddForce({0, 0, 20});  // 2 m/s after one frame
    Step();
    EXPECT_NEAR(object->GetTransform().Position().z, 0.2f, 1e-6f);
    object->GetTransform().SetPosition(object->GetTransform().Position() + Vector3(1, 0, 0));
    Step();
    EXPECT_NEAR(X(), 1, 1e-6f);
    EXPECT_NEAR(object->GetTransform().Position().z, 0.4f, 1e-6f);
}

// ---- collision begin ---------------------------------------------------------

std::vector<std::string>* g_Calls = nullptr;

// Writes "<own object> <- <other object>" for each collision-begin call.
class ContactRecorder : public Component {
protected:
    void OnCollisionBegin(SceneObject& other) override {
        g_Calls->push_back(GetObject().Name() + " <- " + other.Name());
    }
};

using Calls = std::vector<std::string>;

// A player capsule at the origin; an enemy body with a head sphere and a body
// capsule walks in from z = 3 at 1 m/s, goes through and out the other side.
class ContactTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_Calls = &calls;
        Scene& s = Start([this](Scene& scene) {
            player = &scene.CreateObject("Player");
            player->SetTag("Player");
            player->GetTransform().SetLocalPosition({0, 1, 0});
            player->AddComponent<CapsuleCollider>().SetRadius(0.25f);
            player->AddComponent<ContactRecorder>();

            enemy = MakeEnemy(scene, "Enemy", {0, 0, 3});
        });
        (void)s;
    }
    void TearDown() override { g_Calls = nullptr; }

    static SceneObject* MakeEnemy(Scene& scene, const std::string& name, const Vector3& at) {
        SceneObject& e = scene.CreateObject(name);
        e.GetTransform().SetLocalPosition(at);
        e.AddComponent<Rigidbody>();
        e.AddComponent<ContactRecorder>();
        SceneObject& body = scene.CreateObject("Body", e);
        body.GetTransform().SetLocalPosition({0, 1, 0});
        auto& capsule = body.AddComponent<CapsuleCollider>();
        capsule.SetRadius(0.3f);
        capsule.SetHeight(1.2f);
        body.AddComponent<ContactRecorder>();  // a body part is not told: its body is
        SceneObject& head = scene.CreateObject("Head", e);
        head.GetTransform().SetLocalPosition({0, 1.7f, 0});
        head.AddComponent<SphereCollider>().SetRadius(0.2f);
        return &e;
    }
    Rigidbody& EnemyBody() { return *enemy->GetComponent<Rigidbody>(); }
    float EnemyZ() const { return enemy->GetTransform().Position().z; }

    Calls calls;
    SceneObject* player = nullptr;
    SceneObject* enemy = nullptr;
};

TEST_F(ContactTest, BeginsOnceWhenTheyMeetAndAgainOnlyAfterParting) {
    EnemyBody().SetVelocity({0, 0, -1});
    // The two capsules touch while the enemy is within 0.55 of the player: from
    // z = 0.5, after 25 frames, to z = -0.5, ten frames later.
    Step(24);
    EXPECT_TRUE(calls.empty());
    Step();
    ASSERT_NEAR(EnemyZ(), 0.5f, 1e-4f);
    // The enemy's capsule reaches further along x, so it is told first.
    EXPECT_EQ(calls, (Calls{"Enemy <- Player", "Player <- Enemy"}));

    // Walking through the player and out the other side adds nothing.
    calls.clear();
    Step(10);
    EXPECT_TRUE(PhysicsWorld::Get().AreTouching(*enemy, *player));
    Step();
    EXPECT_FALSE(PhysicsWorld::Get().AreTouching(*enemy, *player));
    Step(5);
    EXPECT_TRUE(calls.empty());

    // Back again: a new contact, at z = -0.5 once more.
    EnemyBody().SetVelocity({0, 0, 1});
    Step(5);
    EXPECT_TRUE(calls.empty());
    Step();
    EXPECT_EQ(calls, (Calls{"Enemy <- Player", "Player <- Enemy"}));
}

TEST_F(ContactTest, TouchingAgainAfterBeingSwitchedOffBeginsAgain) {
    enemy->GetTransform().SetPosition({0, 0, 0.5f});
    Step();
    ASSERT_EQ(calls.size(), 2u);
    Step(3);
    EXPECT_EQ(calls.size(), 2u);

    // Given back to a pool and taken again on the same spot, between two steps.
    enemy->SetActive(false);
    enemy->SetActive(true);
    Step();
    EXPECT_EQ(calls.size(), 4u);

    // A disabled recorder is not called, the other side still is.
    calls.clear();
    enemy->GetComponent<ContactRecorder>()->SetEnabled(false);
    enemy->GetComponent<Rigidbody>()->SetEnabled(false);
    enemy->GetComponent<Rigidbody>()->SetEnabled(true);
    Step();
    EXPECT_EQ(calls, (Calls{"Player <- Enemy"}));
}

TEST_F(ContactTest, TwoBodiesAreBothToldAndStaticsAndTriggersNever) {
    SceneObject* other = MakeEnemy(*engine.ActiveScene(), "Other", {0.4f, 0, 3});
    // A static wall overlapping the player, and a trigger around the enemies.
    SceneObject& wall = engine.ActiveScene()->CreateObject("Wall");
    wall.AddComponent<BoxCollider>().SetSize({4, 4, 0.2f});
    wall.AddComponent<ContactRecorder>();
    SceneObject& zone = engine.ActiveScene()->CreateObject("Zone");
    zone.GetTransform().SetLocalPosition({0, 1, 3});
    auto& trigger = zone.AddComponent<SphereCollider>();
    trigger.SetRadius(2);
    trigger.SetIsTrigger(true);
    zone.AddComponent<ContactRecorder>();
    (void)other;

    Step();
    EXPECT_EQ(calls, (Calls{"Enemy <- Other", "Other <- Enemy"}));
}

TEST_F(ContactTest, AHandlerMaySwitchTheOtherObjectOff) {
    // The enemy, told first, hides the player: the player is no longer told.
    class Hider : public Component {
    protected:
        void OnCollisionBegin(SceneObject& other) override { other.SetActive(false); }
    };
    enemy->AddComponent<Hider>();
    enemy->GetTransform().SetPosition({0, 0, 0.5f});
    Step();
    EXPECT_EQ(calls, (Calls{"Enemy <- Player"}));
    EXPECT_FALSE(player->ActiveInHierarchy());
    EXPECT_EQ(PhysicsWorld::Get().ContactCount(), 0u);
}

// A body with one sphere collider on its own object.
SceneObject& MakeBall(Scene& scene, const std::string& name, const Vector3& at, float radius = 0.3f) {
    SceneObject& ball = scene.CreateObject(name);
    ball.GetTransform().SetLocalPosition(at);
    ball.AddComponent<Rigidbody>();
    ball.AddComponent<SphereCollider>().SetRadius(radius);
    ball.AddComponent<ContactRecorder>();
    return ball;
}

void Filter(SceneObject& object, int layer, std::uint32_t mask) {
    std::vector<Collider*> colliders;
    object.GetComponentsInChildren(colliders);
    for (Collider* c : colliders) {
        c->SetContactLayer(layer);
        c->SetContactMask(mask);
    }
}

// Two crowding enemies on layer 2 that touch only layer 1, where the player
// is: they tell the player and not each other, and a mask that names the
// other's layer on one side only lets nothing through.
TEST_F(ContactTest, TheFilterTestsOnlyPairsWhoseMasksHoldEachOthersLayer) {
    SceneObject* other = MakeEnemy(*engine.ActiveScene(), "Other", {0.2f, 0, 0.4f});
    enemy->GetTransform().SetPosition({0, 0, 0.5f});
    Filter(*player, 1, Collider::c_AllLayers);
    Filter(*enemy, 2, Collider::LayerBit(1));
    Filter(*other, 2, Collider::LayerBit(1));
    Step();
    EXPECT_EQ(calls, (Calls{"Enemy <- Player", "Player <- Enemy", "Player <- Other", "Other <- Player"}));
    EXPECT_FALSE(PhysicsWorld::Get().AreTouching(*enemy, *other));

    // The player stops taking layer 2; the enemies still name layer 1.
    calls.clear();
    Filter(*player, 1, ~Collider::LayerBit(2));
    Step();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(PhysicsWorld::Get().ContactCount(), 0u);

    // Everything touches everything again.
    Filter(*player, 0, Collider::c_AllLayers);
    Filter(*enemy, 0, Collider::c_AllLayers);
    Filter(*other, 0, Collider::c_AllLayers);
    Step();
    EXPECT_EQ(PhysicsWorld::Get().ContactCount(), 3u);

    // A layer out of range is refused and changes nothing.
    Collider& capsule = *player->GetComponent<Collider>();
    capsule.SetContactLayer(32);
    capsule.SetContactLayer(-1);
    EXPECT_EQ(capsule.ContactLayer(), 0);
}

// The owners are gathered once and kept sorted along x between steps: owners
// that pass one another must be told in their new order, and a collider that
// moves to another body or arrives later counts for its new owner.
TEST_F(ContactTest, KeptOwnersFollowMovesReparentingAndNewColliders) {
    Scene& scene = *engine.ActiveScene();
    SceneObject& a = MakeBall(scene, "A", {-3, 1, 0});
    SceneObject& b = MakeBall(scene, "B", {3, 1, 0});
    enemy->SetActive(false);
    Step(2);
    ASSERT_TRUE(calls.empty());

    // A jumps past B: along x it is now player, then A, with B first.
    a.GetTransform().SetPosition({0.2f, 1, 0});
    b.GetTransform().SetPosition({-0.2f, 1, 0});
    Step();
    EXPECT_EQ(calls, (Calls{"B <- Player", "Player <- B", "B <- A", "A <- B", "Player <- A", "A <- Player"}));

    // A collider that arrives under A, away from the player, then moves
    // under B and onto the player in a later step: it touches for B.
    calls.clear();
    a.GetTransform().SetPosition({5, 1, 0});
    b.GetTransform().SetPosition({5, 1, 0});
    SceneObject& part = scene.CreateObject("Part", a);
    part.AddComponent<SphereCollider>().SetRadius(0.2f);
    Step();
    part.GetTransform().SetParent(&b.GetTransform());
    part.GetTransform().SetPosition({0, 1, 0});
    Step();
    EXPECT_EQ(calls, (Calls{"Player <- B", "B <- Player"}));
    EXPECT_FALSE(PhysicsWorld::Get().AreTouching(a, *player));
}

// The sweep keeps last step's order and leaves owners behind as it passes
// them: owners that changed places must be sorted again first, or one is
// left behind before the owner it now touches comes by.
TEST_F(ContactTest, OwnersThatChangedPlacesAreSortedBeforeTheSweep) {
    Scene& scene = *engine.ActiveScene();
    enemy->SetActive(false);
    player->SetActive(false);
    SceneObject& a = MakeBall(scene, "A", {-10, 1, 0});
    SceneObject& b = MakeBall(scene, "B", {0, 1, 0});
    SceneObject& c = MakeBall(scene, "C", {10, 1, 0});
    Step();
    ASSERT_TRUE(calls.empty());
    a.GetTransform().SetPosition({0, 1, 0});
    b.GetTransform().SetPosition({5, 1, 0});
    c.GetTransform().SetPosition({0.2f, 1, 0});
    Step();
    EXPECT_EQ(calls, (Calls{"A <- C", "C <- A"}));
}

// ---- a battle-sized scene ----------------------------------------------------

// Walks forward until it is within a metre of the origin, like an enemy that
// stops at the player.
class Walker : public Component {
public:
    explicit Walker(float speed) : m_Speed(speed) {}

protected:
    void OnUpdate() override {
        Transform& t = GetTransform();
        if (glm::length(t.Position()) > 1.0f)
            t.SetPosition(t.Position() + t.Forward() * (m_Speed * Time::DeltaTime()));
    }

private:
    float m_Speed;
};

TEST_F(EngineTest, HundredEnemiesWalkingInAllocateNothingPerFrame) {
    ES_SKIP_UNLESS_ALLOCATIONS_COUNTED();
    std::vector<SceneObject*> enemies;
    Start([&](Scene& scene) {
        SceneObject& player = scene.CreateObject("Player");
        player.SetTag("Player");
        player.GetTransform().SetLocalPosition({0, 1, 0});
        player.AddComponent<CapsuleCollider>();
        for (int i = 0; i < 100; ++i) {
            SceneObject& e = scene.CreateObject("Enemy");
            const float angle = static_cast<float>(i) * 3.6f;
            const Vector3 out = math::FromEuler({0, angle, 0}) * Vector3(0, 0, 1);
            e.GetTransform().SetLocalPosition(out * (5.0f + static_cast<float>(i % 7)));
            e.GetTransform().LookAt({0, 0, 0});
            e.AddComponent<Rigidbody>().SetDrag(2);
            e.AddComponent<Walker>(1.5f);
            const char* parts[] = {"Head", "Body", "ArmL", "ArmR", "Leg"};
            for (int p = 0; p < 5; ++p) {
                SceneObject& part = scene.CreateObject(parts[p], e);
                part.GetTransform().SetLocalPosition({(p % 2) * 0.3f, 0.4f * static_cast<float>(p), 0});
                if (p == 0)
                    part.AddComponent<SphereCollider>().SetRadius(0.15f);
                else if (p == 1)
                    part.AddComponent<BoxCollider>().SetSize({0.5f, 0.6f, 0.3f});
                else
                    part.AddComponent<CapsuleCollider>().SetRadius(0.1f);
            }
            enemies.push_back(&e);
        }
    });
    Step(80);  // all of them have arrived
    RaycastHit hit;
    const long before = AllocationCount();
    for (int frame = 0; frame < 60; ++frame) {
        enemies[static_cast<std::size_t>(frame)]->GetComponent<Rigidbody>()->AddForce({0, 0, 50});
        Step();
        Physics::Raycast({0, 1.6f, 0}, {0, 0, 1}, Physics::c_Infinity, hit);
    }
    EXPECT_EQ(AllocationCount() - before, 0);
    // The enemies crowd round the player and touch each other: the contact
    // lists were in use, not idle.
    EXPECT_GT(PhysicsWorld::Get().ContactCount(), 0u);
}

}  // namespace
