// The gaze ray through the real frame loop: targets change with the head,
// Over/Out/Down reach the gaze targets, the reticle follows the hit point,
// and a tracked remote moves the ray's origin to its hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/device/input_queue.h"
#include "platform/device/tracked_devices.h"
#include "platform/device/tracking_space.h"
#include "platform/gaze/gaze_input.h"
#include "platform/gaze/gaze_raycaster.h"
#include "platform/gaze/gaze_reticle.h"
#include "platform/gaze/gaze_target.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/sphere_collider.h"

using namespace platform;

namespace {

// Casts the gaze ray in a small scene and checks which target it finds, what that target is told
// and where the reticle ends up. A test sets the head, hand or touchpad state and then calls Step,
// which carries it through tracking, gaze and input in one frame; nothing is read back before
// that. The scene has a target ahead, one to the right, a plain wall to the left and nothing
// behind. Listeners write each target's events to one shared log, so their order across targets
// can be compared.
struct Listener : Component {
    std::vector<std::string>* log;
    std::string name;
    void OnEnable() override {
        auto* t = GetComponent<GazeTarget>();
        t->OnOver.Subscribe<&Listener::Over>(this);
        t->OnOut.Subscribe<&Listener::Out>(this);
        t->OnDown.Subscribe<&Listener::Down>(this);
    }
    void Over() { log->push_back(name + " over"); }
    void Out() { log->push_back(name + " out"); }
    void Down() { log->push_back(name + " down"); }
};

class GazeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Device poses are static and would otherwise carry over from the test before.
        TrackedDevices::Reset();
        GazeInput::Attach(input);
        engine.AddSystem(tracking);
        engine.AddSystem(gaze);
        engine.AddSystem(input);
        engine.AddSystem(physics);
        engine.RegisterScene("s", [this](Scene& s) {
            s.CreateObject("Input").AddComponent<GazeInput>();
            auto& rig = s.CreateObject("Rig");
            // Lifts the head to 1.6, the height of the targets' centres, so that a level look hits
            // them in the middle.
            rig.GetTransform().SetPosition({0, 1.6f, 0});
            auto& head = s.CreateObject("Head", rig);
            auto& right = s.CreateObject("RightHand", rig);
            auto& left = s.CreateObject("LeftHand", rig);
            auto& space = rig.AddComponent<TrackingSpace>();
            space.SetHead(&head.GetTransform());
            space.SetHands(&right.GetTransform(), &left.GetTransform());
            auto& mark = s.CreateObject("Mark");
            reticle = &s.CreateObject("Reticle").AddComponent<GazeReticle>();
            reticle->SetMark(&mark);
            raycaster = &head.AddComponent<GazeRaycaster>();
            raycaster->SetCamera(&head.GetTransform());
            raycaster->SetHands(&right.GetTransform(), &left.GetTransform());
            raycaster->SetReticle(reticle);
            ahead = &MakeTarget(s, "Ahead", {0, 1.6f, 5});
            rightSide = &MakeTarget(s, "Right", {5, 1.6f, 0});
            auto& wall = s.CreateObject("Wall");  // a collider without a gaze target
            wall.GetTransform().SetPosition({-5, 1.6f, 0});
            wall.AddComponent<SphereCollider>();
        });
        engine.StartScene("s");
    }
    // The listener's log and name are filled in after it is added, which is early enough because
    // its callbacks run once the scene is going. The GazeTarget has to be on the same object,
    // since OnEnable looks it up there and uses it unchecked.
    SceneObject& MakeTarget(Scene& s, const char* name, Vector3 at) {
        auto& o = s.CreateObject(name);
        o.GetTransform().SetPosition(at);
        o.AddComponent<SphereCollider>().SetRadius(0.5f);
        o.AddComponent<GazeTarget>();
        auto& l = o.AddComponent<Listener>();
        l.log = &log;
        l.name = name;
        return o;
    }
    // Takes effect with the next Step. Yaw 0 looks along +z, 90 along +x, 180 along -z and 270
    // along -x.
    void Look(float yaw) { TrackedDevices::SetHeadOrientation(math::FromEuler({0, yaw, 0})); }
    void Step() { engine.Step(1.0 / 60.0); }

    // The log and the systems outlive the engine: unloading the scene as the
    // engine goes tells the systems, and disables the raycaster, which still
    // tells its target about the Out.
    std::vector<std::string> log;
    InputQueue input;
    TrackingSystem tracking;
    GazeSystem gaze;
    PhysicsSystem physics;
    Engine engine;
    GazeRaycaster* raycaster = nullptr;
    GazeReticle* reticle = nullptr;
    SceneObject* ahead = nullptr;
    SceneObject* rightSide = nullptr;
};

TEST_F(GazeTest, TargetFollowsTheHeadWithOverOutAndDown) {
    struct Case {
        float yaw;
        const char* target;
    };
    // Yaw 270 faces the wall, which the ray can hit but which is no target, and 180 faces empty
    // space. Both must leave the current target null.
    for (const Case c : {Case{0, "Ahead"}, Case{90, "Right"}, Case{270, nullptr}, Case{180, nullptr}}) {
        Look(c.yaw);
        Step();
        SceneObject* current = raycaster->CurrentInteractible();
        EXPECT_EQ(current ? current->Name() : std::string("none"), c.target ? c.target : "none") << c.yaw;
    }
    // "Right out" appears once, on the turn to the wall. Going on from there to empty space tells
    // nobody anything.
    EXPECT_EQ(log, (std::vector<std::string>{"Ahead over", "Ahead out", "Right over", "Right out"}));
    log.clear();
    Look(0);
    // The turn and the press fall into the same frame. The press must reach the target found in
    // that frame, so Over comes before Down.
    input.PushDown();
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Ahead over", "Ahead down"}));
}

TEST_F(GazeTest, ReticleSitsAtTheHitOrAtTheDefaultDistance) {
    Look(0);
    Step();
    const Vector3 hit = reticle->ReticleTransform()->GetTransform().Position();
    // The sphere's centre is at z = 5 and its radius is 0.5, so a ray from the origin's z meets
    // its front at 4.5.
    EXPECT_NEAR(hit.z, 4.5f, 1e-3f);
    Look(180);
    Step();
    const Vector3 empty = reticle->ReticleTransform()->GetTransform().Position();
    // With nothing behind, the reticle floats 5 units from the head along the look direction,
    // still at eye height.
    EXPECT_NEAR(empty.z, -5.0f, 1e-3f);
    EXPECT_NEAR(empty.y, 1.6f, 1e-3f);
}

TEST_F(GazeTest, AnActiveRemoteCastsFromItsHand) {
    Look(90);  // the head looks right, the remote points ahead
    TrackedDevices::SetController(ActiveController::RightHand);
    // The pose is relative to the rig, so the hand sits at (0.2, 1.2, 0.3) in the world. Its ray
    // along +z passes the centre of Ahead at a distance of sqrt(0.2² + 0.4²), about 0.447, just
    // inside the radius of 0.5. Moving the hand much further out would make it miss.
    TrackedDevices::SetHandPose(ActiveController::RightHand, {0.2f, -0.4f, 0.3f}, math::Identity());
    Step();
    ASSERT_NE(raycaster->CurrentInteractible(), nullptr);
    EXPECT_EQ(raycaster->CurrentInteractible()->Name(), "Ahead");
    EXPECT_EQ(raycaster->RayOrigin().GetObject().Name(), "RightHand");
    // With the touchpad active the ray starts from the head again, which has been looking at Right
    // all along.
    TrackedDevices::SetController(ActiveController::Touchpad);
    Step();
    EXPECT_EQ(raycaster->CurrentInteractible()->Name(), "Right");
}

TEST_F(GazeTest, ADeactivatedTargetIsLeft) {
    Look(0);
    Step();
    // Switched off while it is the current target, so the next step has to let go of it although
    // the head has not moved.
    ahead->SetActive(false);
    Step();
    EXPECT_EQ(raycaster->CurrentInteractible(), nullptr);
}

}  // namespace
