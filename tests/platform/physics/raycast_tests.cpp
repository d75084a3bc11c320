// Raycasts against colliders on real scene objects: each shape exactly, with
// the object moved, rotated and scaled, and the choice among several.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

using namespace platform;

namespace {

struct RayCase {
    std::string name;
    std::function<void(Scene&)> build;
    Vector3 origin;
    Vector3 direction;
    float maxDistance;
    bool hits;
    float distance;
    Vector3 normal;
};

SceneObject& Place(Scene& s, const Vector3& position, const Vector3& euler = {0, 0, 0},
                   const Vector3& scale = {1, 1, 1}) {
    SceneObject& o = s.CreateObject("target");
    o.GetTransform().SetLocalPosition(position);
    o.GetTransform().SetLocalEulerAngles(euler);
    o.GetTransform().SetLocalScale(scale);
    return o;
}

void Sphere(Scene& s, const Vector3& at, float radius, const Vector3& scale = {1, 1, 1}) {
    Place(s, at, {0, 0, 0}, scale).AddComponent<SphereCollider>().SetRadius(radius);
}

void Capsule(Scene& s, const Vector3& at, const Vector3& euler = {0, 0, 0},
             const Vector3& scale = {1, 1, 1}) {
    auto& c = Place(s, at, euler, scale).AddComponent<CapsuleCollider>();
    c.SetRadius(0.5f);
    c.SetHeight(3.0f);  // segment from -1 to 1 along the local y axis
}

void Box(Scene& s, const Vector3& at, const Vector3& size, const Vector3& euler = {0, 0, 0},
         const Vector3& scale = {1, 1, 1}) {
    Place(s, at, euler, scale).AddComponent<BoxCollider>().SetSize(size);
}

const Vector3 c_Forward{0, 0, 1};

void PrintTo(const RayCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<RayCase> Cases() {
    const float inf = Physics::c_Infinity;
    return {
        // Sphere of radius 1 at z = 5.
        {"SphereFront",
         [](Scene& s) {
             Sphere(s, {0, 0, 5}, 1);
         },
         {0, 0, 0},
         c_Forward,
         inf,
         true,
         4,
         {0, 0, -1}},
        {"SphereAside",
         [](Scene& s) {
             Sphere(s, {0, 0, 5}, 1);
         },
         {1.01f, 0, 0},
         c_Forward,
         inf,
         false,
         0,
         {}},
        {"SphereGrazed",
         [](Scene& s) {
             Sphere(s, {0, 0, 5}, 1);
         },
         {1, 0, 0},
         c_Forward,
         inf,
         true,
         5,
         {1, 0, 0}},
        {"SphereBehind",
         [](Scene& s) {
             Sphere(s, {0, 0, 5}, 1);
         },
         {0, 0, 0},
         -c_Forward,
         inf,
         false,
         0,
         {}},
        {"SphereBeyondMax",
         [](Scene& s) {
             Sphere(s, {0, 0, 5}, 1);
         },
         {0, 0, 0},
         c_Forward,
         3.99f,
         false,
         0,
         {}},
        {"SphereAtMax",
         [](Scene& s) {
             Sphere(s, {0, 0, 5}, 1);
         },
         {0, 0, 0},
         c_Forward,
         4,
         true,
         4,
         {0, 0, -1}},
        {"SphereFromInside",
         [](Scene& s) {
             Sphere(s, {0, 0, 5}, 1);
         },
         {0, 0, 5.5f},
         c_Forward,
         inf,
         false,
         0,
         {}},
        {"SphereLongDirection",
         [](Scene& s) {
             Sphere(s, {0, 0, 5}, 1);
         },
         {0, 0, 0},
         {0, 0, 50},
         inf,
         true,
         4,
         {0, 0, -1}},
        {"SphereLargestScale",
         [](Scene& s) {
             Sphere(s, {0, 0, 5}, 1, {1, 3, 1});
         },
         {0, 0, 0},
         c_Forward,
         inf,
         true,
         2,
         {0, 0, -1}},

        // Capsule of radius 0.5, its segment from y = -1 to 1, at z = 5.
        {"CapsuleSide",
         [](Scene& s) {
             Capsule(s, {0, 0, 5});
         },
         {0, 1, 0},
         c_Forward,
         inf,
         true,
         4.5f,
         {0, 0, -1}},
        {"CapsuleCap",
         [](Scene& s) {
             Capsule(s, {0, 0, 5});
         },
         {0, 1.4f, 0},
         c_Forward,
         inf,
         true,
         4.7f,
         {0, 0.8f, -0.6f}},
        {"CapsuleTop",
         [](Scene& s) {
             Capsule(s, {0, 0, 5});
         },
         {0, 10, 5},
         {0, -1, 0},
         inf,
         true,
         8.5f,
         {0, 1, 0}},
        {"CapsuleAbove",
         [](Scene& s) {
             Capsule(s, {0, 0, 5});
         },
         {0, 1.51f, 0},
         c_Forward,
         inf,
         false,
         0,
         {}},
        {"CapsuleFromInside",
         [](Scene& s) {
             Capsule(s, {0, 0, 5});
         },
         {0, 1.2f, 5},
         c_Forward,
         inf,
         false,
         0,
         {}},
        // Rolled 90 degrees: the segment lies along x, from -1 to 1.
        {"CapsuleRolledCap",
         [](Scene& s) {
             Capsule(s, {0, 0, 5}, {0, 0, 90});
         },
         {1.3f, -5, 5},
         {0, 1, 0},
         inf,
         true,
         5 - 0.4f,
         {0.6f, -0.8f, 0}},
        {"CapsuleRolledMiss",
         [](Scene& s) {
             Capsule(s, {0, 0, 5}, {0, 0, 90});
         },
         {0, 0.6f, 0},
         c_Forward,
         inf,
         false,
         0,
         {}},
        // Scaled (2, 1, 2): radius 1, height still 3.
        {"CapsuleScaled",
         [](Scene& s) {
             Capsule(s, {0, 0, 5}, {0, 0, 0}, {2, 1, 2});
         },
         {0, 0, 0},
         c_Forward,
         inf,
         true,
         4,
         {0, 0, -1}},

        // Box of size 2 at z = 5.
        {"BoxFront",
         [](Scene& s) {
             Box(s, {0, 0, 5}, {2, 2, 2});
         },
         {0.9f, 0.9f, 0},
         c_Forward,
         inf,
         true,
         4,
         {0, 0, -1}},
        {"BoxBack",
         [](Scene& s) {
             Box(s, {0, 0, 5}, {2, 2, 2});
         },
         {0, 0, 10},
         -c_Forward,
         inf,
         true,
         4,
         {0, 0, 1}},
        {"BoxSide",
         [](Scene& s) {
             Box(s, {0, 0, 5}, {2, 2, 2});
         },
         {-3, 0.5f, 5.5f},
         {1, 0, 0},
         inf,
         true,
         2,
         {-1, 0, 0}},
        {"BoxAside",
         [](Scene& s) {
             Box(s, {0, 0, 5}, {2, 2, 2});
         },
         {1.01f, 0, 0},
         c_Forward,
         inf,
         false,
         0,
         {}},
        {"BoxFromInside",
         [](Scene& s) {
             Box(s, {0, 0, 5}, {2, 2, 2});
         },
         {0, 0, 5},
         c_Forward,
         inf,
         false,
         0,
         {}},
        // Size (4, 2, 2) turned 90 degrees about y: 4 long along z.
        {"BoxTurned",
         [](Scene& s) {
             Box(s, {0, 0, 5}, {4, 2, 2}, {0, 90, 0});
         },
         {0, 0, 0},
         c_Forward,
         inf,
         true,
         3,
         {0, 0, -1}},
        {"BoxTurnedAside",
         [](Scene& s) {
             Box(s, {0, 0, 5}, {4, 2, 2}, {0, 90, 0});
         },
         {1.5f, 0, 0},
         c_Forward,
         inf,
         false,
         0,
         {}},
        // Turned 45 degrees about y: the ray meets the front edge.
        {"BoxDiagonalEdge",
         [](Scene& s) {
             Box(s, {0, 0, 5}, {2, 2, 2}, {0, 45, 0});
         },
         {0, 0, 0},
         c_Forward,
         inf,
         true,
         5 - 1.41421356f,
         {}},
        {"BoxStretched",
         [](Scene& s) {
             Box(s, {0, 0, 5}, {2, 2, 2}, {0, 0, 0}, {1, 1, 3});
         },
         {0, 0, 0},
         c_Forward,
         inf,
         true,
         2,
         {0, 0, -1}},
        // The centre offset turns and scales with the object: local +x is
        // world -z after a quarter turn, twice as long.
        {"BoxOffCentreTurnedScaled",
         [](Scene& s) {
             auto& box = Place(s, {0, 0, 10}, {0, 90, 0}, {2, 2, 2}).AddComponent<BoxCollider>();
             box.SetCenter({1, 0, 0});
         },
         {0, 0, 0},
         c_Forward,
         inf,
         true,
         7,
         {0, 0, -1}},
    };
}

class RaycastShapes : public ::testing::TestWithParam<RayCase> {};

TEST_P(RaycastShapes, FindsTheEntryPoint) {
    const RayCase& c = GetParam();
    Scene scene("rays");
    c.build(scene);
    RaycastHit hit;
    ASSERT_EQ(Physics::Raycast(c.origin, c.direction, c.maxDistance, hit), c.hits);
    if (!c.hits) return;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    const Vector3 along = glm::normalize(c.direction);
    EXPECT_NEAR(glm::distance(hit.point, c.origin + along * c.distance), 0, 1e-4f);
    if (c.normal != Vector3(0)) {
        EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0, 1e-4f);
    }
    EXPECT_NEAR(glm::length(hit.normal), 1, 1e-4f);
    EXPECT_EQ(hit.object, scene.Objects().front().get());
}

INSTANTIATE_TEST_SUITE_P(Table, RaycastShapes, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

TEST(Raycast, ChildShapesFollowTheirParentsTransform) {
    Scene scene("rays");
    SceneObject& parent = scene.CreateObject("parent");
    parent.GetTransform().SetLocalPosition({0, 0, 10});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    SceneObject& child = scene.CreateObject("child", parent);
    child.GetTransform().SetLocalPosition({0, 1, 0});  // world y = 2
    child.AddComponent<BoxCollider>().SetSize({1, 1, 1});

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 2, 0}, c_Forward, Physics::c_Infinity, hit));
    EXPECT_NEAR(hit.distance, 9, 1e-4f);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, c_Forward));

    // Moving and turning the parent moves the child's box at once, no step needed.
    parent.GetTransform().SetLocalPosition({0, 0, 20});
    parent.GetTransform().SetLocalEulerAngles({0, 0, 90});  // child now at world x = -2
    EXPECT_FALSE(Physics::Raycast({0, 2, 0}, c_Forward));
    ASSERT_TRUE(Physics::Raycast({-2, 0, 0}, c_Forward, Physics::c_Infinity, hit));
    EXPECT_NEAR(hit.distance, 19, 1e-4f);
}

// A parent stretched along x over a child turned a quarter about z skews the
// child: its local x runs along the world y at the parent's y scale, its
// local y along the world x at the parent's x scale. The child's box keeps
// the lengths of its own axes, and a grandchild's position comes from the
// exact matrix, not from a scale that no longer lies along its axes.
TEST(Raycast, ShapesUnderASkewingParentUseTheLengthsOfTheirOwnAxes) {
    Scene scene("rays");
    SceneObject& parent = scene.CreateObject("parent");
    parent.GetTransform().SetLocalPosition({0, 0, 10});
    parent.GetTransform().SetLocalScale({2, 1, 1});
    SceneObject& child = scene.CreateObject("child", parent);
    child.GetTransform().SetLocalEulerAngles({0, 0, 90});
    auto& box = child.AddComponent<BoxCollider>();
    box.SetSize({1, 1, 1});
    SceneObject& grandchild = scene.CreateObject("grandchild", child);
    grandchild.GetTransform().SetLocalPosition({1, 0, 0});

    EXPECT_FALSE(parent.GetTransform().IsSkewed());
    EXPECT_TRUE(child.GetTransform().IsSkewed());
    const geometry::WorldShape shape = box.WorldShape();
    EXPECT_NEAR(shape.half.x, 0.5f, 1e-5f);  // local x: along world y, scale 1
    EXPECT_NEAR(shape.half.y, 1.0f, 1e-5f);  // local y: along world x, scale 2
    EXPECT_NEAR(shape.half.z, 0.5f, 1e-5f);
    // The child's x axis points along world y, one unit long.
    const Vector3 at = grandchild.GetTransform().Position();
    EXPECT_NEAR(at.x, 0, 1e-5f);
    EXPECT_NEAR(at.y, 1, 1e-5f);
    EXPECT_NEAR(at.z, 10, 1e-5f);
    const glm::mat4 m = grandchild.GetTransform().LocalToWorld();
    EXPECT_NEAR(glm::length(Vector3(m[3]) - at), 0, 1e-5f);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.9f, 0, 0}, c_Forward, Physics::c_Infinity, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    EXPECT_FALSE(Physics::Raycast({0, 0.6f, 0}, c_Forward));
}

// Rays test a body's reach before its parts; the reach comes from the local
// offsets and scales on the way up, so a part at the far end of a turned,
// stretched chain must still be found right up to its edge, and the reach
// must follow a change of a scale deep down or of the shape itself.
TEST(Raycast, ABodysFarPartIsFoundUpToItsEdgeWhereverItsChainTakesIt) {
    Scene scene("rays");
    SceneObject& root = scene.CreateObject("root");
    root.AddComponent<Rigidbody>();
    root.GetTransform().SetLocalPosition({0, 0, 10});
    root.GetTransform().SetLocalEulerAngles({0, 30, 0});
    root.AddComponent<SphereCollider>().SetRadius(0.1f);
    SceneObject& arm = scene.CreateObject("arm", root);
    arm.GetTransform().SetLocalPosition({0, 1, 0});
    arm.GetTransform().SetLocalEulerAngles({0, 0, -60});
    arm.GetTransform().SetLocalScale({1, 3, 1});
    SceneObject& hand = scene.CreateObject("hand", arm);
    hand.GetTransform().SetLocalPosition({0, 1, 0});
    auto& ball = hand.AddComponent<SphereCollider>();
    ball.SetRadius(0.25f);
    ball.SetCenter({0, 0.5f, 0});

    // Rays along +z just inside and just outside the ball's left and right edges.
    const auto expectEdges = [&] {
        const geometry::WorldShape shape = ball.WorldShape();
        for (const float side : {-1.0f, 1.0f}) {
            const Vector3 inside{shape.center.x + side * shape.radius * 0.98f, shape.center.y, 0};
            const Vector3 outside{shape.center.x + side * shape.radius * 1.02f, shape.center.y, 0};
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast(inside, c_Forward, Physics::c_Infinity, hit)) << side;
            EXPECT_EQ(hit.collider, &ball);
            EXPECT_FALSE(Physics::Raycast(outside, c_Forward)) << side;
        }
    };
    expectEdges();
    hand.GetTransform().SetLocalScale({2, 2, 2});
    expectEdges();
    ball.SetRadius(0.4f);
    expectEdges();
    arm.GetTransform().SetLocalPosition({0, 2, 0});
    expectEdges();
}

// Body parts of an enemy, a panel behind them and a trigger in front.
class RaycastScene : public ::testing::Test {
protected:
    RaycastScene()
        : scene("rays"),
          enemy(scene.CreateObject("Enemy")),
          head(scene.CreateObject("Head", enemy)),
          body(scene.CreateObject("Body", enemy)),
          panel(scene.CreateObject("Panel")),
          zone(scene.CreateObject("Zone")) {
        enemy.GetTransform().SetLocalPosition({0, 0, 5});
        rigidbody = &enemy.AddComponent<Rigidbody>();
        head.GetTransform().SetLocalPosition({0, 1.7f, 0});
        head.AddComponent<SphereCollider>().SetRadius(0.2f);
        body.GetTransform().SetLocalPosition({0, 1, 0});
        auto& capsule = body.AddComponent<CapsuleCollider>();
        capsule.SetRadius(0.3f);
        capsule.SetHeight(1.2f);
        panel.GetTransform().SetLocalPosition({0, 1, 8});
        panel.AddComponent<BoxCollider>().SetSize({4, 4, 0.1f});
        zone.GetTransform().SetLocalPosition({0, 1, 2});
        zone.AddComponent<SphereCollider>().SetIsTrigger(true);
    }
    Scene scene;
    SceneObject& enemy;
    SceneObject& head;
    SceneObject& body;
    SceneObject& panel;
    SceneObject& zone;
    Rigidbody* rigidbody = nullptr;
};

TEST_F(RaycastScene, ReportsTheNearestBodyPartAndItsBody) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1.7f, 0}, c_Forward, Physics::c_Infinity, hit));
    EXPECT_EQ(hit.object, &head);
    EXPECT_EQ(hit.collider, head.GetComponent<SphereCollider>());
    EXPECT_EQ(hit.rigidbody, rigidbody);
    EXPECT_NEAR(hit.distance, 4.8f, 1e-4f);

    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, c_Forward, Physics::c_Infinity, hit));
    EXPECT_EQ(hit.object, &body);
    EXPECT_NEAR(hit.distance, 4.7f, 1e-4f);

    ASSERT_TRUE(Physics::Raycast({1.5f, 1, 0}, c_Forward, Physics::c_Infinity, hit));
    EXPECT_EQ(hit.object, &panel);
    EXPECT_EQ(hit.rigidbody, nullptr);
}

TEST_F(RaycastScene, SkipsInactiveDisabledAndTriggerCollidersUnlessAsked) {
    RaycastHit hit;
    head.SetActive(false);
    ASSERT_TRUE(Physics::Raycast({0, 1.7f, 0}, c_Forward, Physics::c_Infinity, hit));
    EXPECT_EQ(hit.object, &panel);

    head.SetActive(true);
    head.GetComponent<SphereCollider>()->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast({0, 1.7f, 0}, c_Forward, Physics::c_Infinity, hit));
    EXPECT_EQ(hit.object, &panel);

    enemy.SetActive(false);  // its children go with it
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, c_Forward, Physics::c_Infinity, hit));
    EXPECT_EQ(hit.object, &panel);

    ASSERT_TRUE(
        Physics::Raycast({0, 1, 0}, c_Forward, Physics::c_Infinity, hit, Physics::TriggerQuery::Collide));
    EXPECT_EQ(hit.object, &zone);
}

// Shapes and bodies are kept between rays; each change must still show at
// the next ray, including those that move no transform.
TEST_F(RaycastScene, ShapeAndBodyChangesShowAtTheNextRay) {
    RaycastHit hit;
    const Vector3 atHead{0, 1.7f, 0};
    auto& sphere = *head.GetComponent<SphereCollider>();
    ASSERT_TRUE(Physics::Raycast(atHead, c_Forward, Physics::c_Infinity, hit));
    EXPECT_NEAR(hit.distance, 4.8f, 1e-4f);
    sphere.SetRadius(0.4f);
    ASSERT_TRUE(Physics::Raycast(atHead, c_Forward, Physics::c_Infinity, hit));
    EXPECT_NEAR(hit.distance, 4.6f, 1e-4f);
    sphere.SetCenter({0, 0, -1});
    ASSERT_TRUE(Physics::Raycast(atHead, c_Forward, Physics::c_Infinity, hit));
    EXPECT_NEAR(hit.distance, 3.6f, 1e-4f);

    rigidbody->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast(atHead, c_Forward, Physics::c_Infinity, hit));
    EXPECT_EQ(hit.rigidbody, nullptr);
    rigidbody->SetEnabled(true);
    ASSERT_TRUE(Physics::Raycast(atHead, c_Forward, Physics::c_Infinity, hit));
    EXPECT_EQ(hit.rigidbody, rigidbody);

    // A body of its own, nearer than the enemy's.
    auto& own = head.AddComponent<Rigidbody>();
    ASSERT_TRUE(Physics::Raycast(atHead, c_Forward, Physics::c_Infinity, hit));
    EXPECT_EQ(hit.rigidbody, &own);
    own.SetEnabled(false);

    // A static root put under a body moves with it from then on, and back.
    const Vector3 atPanel{1.5f, 1, 0};
    panel.GetTransform().SetParent(&enemy.GetTransform());
    ASSERT_TRUE(Physics::Raycast(atPanel, c_Forward, Physics::c_Infinity, hit));
    EXPECT_EQ(hit.object, &panel);
    EXPECT_EQ(hit.rigidbody, rigidbody);
    panel.GetTransform().SetParent(nullptr);
    ASSERT_TRUE(Physics::Raycast(atPanel, c_Forward, Physics::c_Infinity, hit));
    EXPECT_EQ(hit.rigidbody, nullptr);
}

TEST(Raycast, ChildrenFindTheBodyAboveThemAfterAnAncestorIsReparented) {
    // Short chains and one deeper than any path worth keeping.
    for (int depth : {1, 3, 24}) {
        SCOPED_TRACE(depth);
        Scene scene("rays");
        SceneObject& first = scene.CreateObject("first");
        Rigidbody& firstBody = first.AddComponent<Rigidbody>();
        SceneObject& second = scene.CreateObject("second");
        Rigidbody& secondBody = second.AddComponent<Rigidbody>();
        SceneObject* top = &scene.CreateObject("link", first);
        SceneObject* link = top;
        for (int i = 1; i < depth; ++i)
            link = &scene.CreateObject("link", *link);
        link->GetTransform().SetLocalPosition({0, 0, 5});
        link->AddComponent<SphereCollider>();

        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, c_Forward, Physics::c_Infinity, hit));
        EXPECT_EQ(hit.rigidbody, &firstBody);
        top->GetTransform().SetParent(&second.GetTransform(), false);
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, c_Forward, Physics::c_Infinity, hit));
        EXPECT_EQ(hit.rigidbody, &secondBody);
    }
}

TEST_F(RaycastScene, AMissLeavesTheHitUntouchedAndBadRaysHitNothing) {
    RaycastHit hit;
    hit.distance = -1;
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, c_Forward, Physics::c_Infinity, hit));
    EXPECT_EQ(hit.distance, -1);
    EXPECT_EQ(hit.object, nullptr);
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 0}));
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, c_Forward, -1.0f));
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, c_Forward, std::nanf("")));
}

}  // namespace
