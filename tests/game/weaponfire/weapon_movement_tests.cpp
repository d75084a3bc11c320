// WeaponMovementController through the frame loop: a tracked rig (head and
// hand anchors) and the weapon rig that follows it, with the reticle's mark
// left where the test puts it.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "game/weapons/weapon_movement_controller.h"
#include "platform/core/engine.h"
#include "platform/device/tracked_devices.h"
#include "platform/device/tracking_space.h"
#include "platform/gaze/gaze_reticle.h"

using namespace platform;

namespace {

// The angle of the rotation that leads from one to the other. The product is normalized because
// rounding can push w past 1, outside the domain of the arc cosine. The result is not reduced to
// the shorter way round: quaternions of opposite sign give 360 degrees minus the angle.
float AngleDegrees(const Quaternion& from, const Quaternion& to) {
    return glm::degrees(glm::angle(glm::normalize(glm::inverse(from) * to)));
}

void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(glm::distance(a, b), 0.0f, 1e-5f) << a.x << " " << a.y << " " << a.z;
}

class WeaponMovementTest : public ::testing::Test {
protected:
    static constexpr Vector3 c_GunLocal{0.2f, -0.2f, 0.3f};
    static constexpr Vector3 c_RightHand{0.25f, -0.3f, 0.2f};
    static constexpr Vector3 c_LeftHand{-0.3f, -0.35f, 0.25f};

    void SetUp() override {
        // The device state is global, so it is cleared before each test and again in TearDown. The
        // hand poses are set before the scene starts and are there for the first frame.
        TrackedDevices::Reset();
        TrackedDevices::SetHandPose(ActiveController::RightHand, c_RightHand, math::Identity());
        TrackedDevices::SetHandPose(ActiveController::LeftHand, c_LeftHand, math::Identity());
        engine.AddSystem(tracking);
        engine.RegisterScene("s", [this](Scene& s) {
            auto& space = s.CreateObject("TrackingSpace");
            // Raising the space by 1.2 separates local from world positions: the right hand at
            // local height -0.3 is at 0.9 in the world, so mixing up the two would put the gun far
            // off.
            space.GetTransform().SetPosition({0, 1.2f, 0});
            head = &s.CreateObject("Head", space);
            right = &s.CreateObject("RightHand", space);
            left = &s.CreateObject("LeftHand", space);
            auto& tracked = space.AddComponent<TrackingSpace>();
            tracked.SetHead(&head->GetTransform());
            tracked.SetHands(&right->GetTransform(), &left->GetTransform());

            mark = &s.CreateObject("Mark");
            mark->GetTransform().SetPosition({1.0f, 1.5f, 5.0f});
            auto& reticle = s.CreateObject("Reticle").AddComponent<GazeReticle>();
            reticle.SetMark(mark);

            rig = &s.CreateObject("WeaponRig");
            gun = &s.CreateObject("GunContainer", *rig).GetTransform();
            gun->SetLocalPosition(c_GunLocal);
            movement = &rig->AddComponent<WeaponMovementController>();
            movement->SetCameraTransform(&head->GetTransform());
            movement->SetHandControllers(right, left);
            movement->SetReticle(&reticle);
            movement->SetGunContainer(gun);
        });
        engine.StartScene("s");
    }
    void TearDown() override { TrackedDevices::Reset(); }

    // Not normalized, and dependent on where the gun is at the moment of the call. A test that
    // needs the target of a turn must ask before it steps the frame.
    Vector3 AimDirection() const {
        return mark->GetTransform().Position() - gun->Position() + movement->OffsetPosition();
    }

    Engine engine;
    TrackingSystem tracking;
    SceneObject* head = nullptr;
    SceneObject* right = nullptr;
    SceneObject* left = nullptr;
    SceneObject* mark = nullptr;
    SceneObject* rig = nullptr;
    Transform* gun = nullptr;
    WeaponMovementController* movement = nullptr;
};

// The weight is damping * (1 - exp(-20 * dt)); for 0.5 and 1/60 s that is 0.5 * (1 - 0.717), about
// 0.142. Of a 90 degree turn, the first frame covers about 12.8 degrees and two frames about 23.7.
TEST_F(WeaponMovementTest, TheRigTurnsTowardsTheHeadByTheDampingWeight) {
    EXPECT_NEAR(WeaponMovementController::DampingWeight(0.5f, 1.0f / 60.0f), 0.142f, 5e-4f);
    struct Case {
        float dt;
        float damping;
    };
    TrackedDevices::SetHeadOrientation(math::FromEuler({0, 90, 0}));
    for (const Case c :
         {Case{1.0f / 60.0f, 0.5f}, Case{1.0f / 30.0f, 0.5f}, Case{0.1f, 0.5f}, Case{0.1f, 1.0f}}) {
        SCOPED_TRACE(c.dt);
        // Each case starts again from the full 90 degrees; otherwise the turn made by the previous
        // case would shorten this one.
        rig->GetTransform().SetRotation(math::Identity());
        movement->SetDamping(c.damping);
        const float w = c.damping * (1.0f - std::exp(-20.0f * c.dt));
        engine.Step(c.dt);
        EXPECT_NEAR(AngleDegrees(math::Identity(), rig->GetTransform().Rotation()), 90.0f * w, 1e-2f);
        engine.Step(c.dt);  // the lag closes by the same share of what is left
        EXPECT_NEAR(AngleDegrees(math::Identity(), rig->GetTransform().Rotation()),
                    90.0f * (1.0f - (1.0f - w) * (1.0f - w)), 1e-2f);
    }
}

TEST_F(WeaponMovementTest, WithoutARemoteTheGunKeepsItsPlaceOnTheRigThatFollowsTheHead) {
    TrackedDevices::SetHeadOrientation(math::FromEuler({10, 60, 0}));
    head->GetTransform().SetLocalPosition({0, 0.1f, 0});
    for (int i = 0; i < 30; ++i) {
        engine.Step(1.0 / 60.0);
        // Position and rotation behave differently: the rig is at the head's position after each
        // frame, while its rotation is still catching up.
        ExpectNear(rig->GetTransform().Position(), head->GetTransform().Position());
        ExpectNear(gun->LocalPosition(), c_GunLocal);
        EXPECT_EQ(rig->GetTransform().LocalScale(), Vector3(1, 1, 1));
    }
    // Lagging behind the head, but on its way.
    const float lag = AngleDegrees(rig->GetTransform().Rotation(), TrackedDevices::HeadOrientation());
    // At a damping of 0.5, thirty frames would leave about 1% of the roughly 61 degree turn, some
    // 0.6 degrees. The lower bound rules out a rig that simply copies the head's rotation.
    EXPECT_GT(lag, 0.01f);
    EXPECT_LT(lag, 5.0f);
}

TEST_F(WeaponMovementTest, ARemoteTakesTheGunToItsHandAndTheLeftHandMirrorsTheRigAtOnce) {
    struct Case {
        ActiveController controller;
        float scaleX;
        SceneObject* hand;  // null: the gun keeps its local place
    };
    TrackedDevices::SetHeadOrientation(math::FromEuler({0, 30, 0}));
    // The order matters. Going back to the right hand shows that the mirroring is undone, and the
    // touchpad case follows a hand case, so the gun has to stay where that hand left it rather
    // than return to its starting place.
    for (const Case c :
         {Case{ActiveController::RightHand, 1, right}, Case{ActiveController::LeftHand, -1, left},
          Case{ActiveController::RightHand, 1, right}, Case{ActiveController::Touchpad, 1, nullptr},
          Case{ActiveController::LeftHand, -1, left}}) {
        SCOPED_TRACE(static_cast<int>(c.controller));
        TrackedDevices::SetController(c.controller);
        // Read before the step, because after a hand case the local position is no longer
        // c_GunLocal.
        const Vector3 localBefore = gun->LocalPosition();
        engine.Step(1.0 / 60.0);
        // An exact comparison after a single frame: the scale flips in one go and is not blended
        // like the rotation.
        EXPECT_EQ(rig->GetTransform().LocalScale(), Vector3(c.scaleX, 1, 1));
        if (c.hand)
            ExpectNear(gun->Position(), c.hand->GetTransform().Position());
        else
            ExpectNear(gun->LocalPosition(), localBefore);
    }
}

TEST_F(WeaponMovementTest, TheGunTurnsTowardsTheReticleAndALongFrameAimsAtOnce) {
    struct Case {
        float dt;
        float share;  // of the turn done in one frame: smoothing 10 times dt, at most all of it
    };
    engine.Step(1.0 / 60.0);  // the rig moves up to the camera first
    // The share is min(1, 10 * dt): 1/60 s gives 1/6 and 0.05 s gives 0.5. At 0.5 s the product is
    // 5, and without the limit the gun would swing past the target.
    for (const Case c :
         {Case{1.0f / 60.0f, 1.0f / 6.0f}, Case{0.05f, 0.5f}, Case{0.1f, 1.0f}, Case{0.5f, 1.0f}}) {
        SCOPED_TRACE(c.dt);
        gun->SetRotation(math::Identity());
        // Computed before the step, from a gun position that the step does not change: the head
        // stays unrotated and the rig has already reached it.
        const Quaternion target = math::LookRotation(AimDirection());
        const float before = AngleDegrees(math::Identity(), target);
        engine.Step(c.dt);
        EXPECT_NEAR(AngleDegrees(gun->Rotation(), target), before * (1.0f - c.share), 1e-2f);
    }
    EXPECT_NEAR(glm::dot(gun->Forward(), glm::normalize(AimDirection())), 1.0f, 1e-5f);
}

}  // namespace
