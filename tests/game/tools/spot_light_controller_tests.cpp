// The head lamp through the frame loop: it sits at the gaze ray's origin at
// once and turns after it the short way round, converges and then leaves its
// angles alone, and snaps on a long frame.
#include "game/tools/spot_light_controller.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/core/engine.h"
#include "platform/device/tracked_devices.h"
#include "platform/gaze/gaze_raycaster.h"

using namespace platform;

namespace {

class SpotLightTest : public ::testing::Test {
protected:
    void SetUp() override {
        TrackedDevices::Reset();
        engine.RegisterScene("s", [this](Scene& s) {
            head = &s.CreateObject("Head").GetTransform();
            auto& raycaster = head->GetObject().AddComponent<GazeRaycaster>();
            raycaster.SetCamera(head);
            light = &s.CreateObject("Light").GetTransform();
            light->GetObject().AddComponent<SpotLightController>().SetGazeRaycaster(&raycaster);
        });
        engine.StartScene("s");
    }
    void Face(Transform& t, Vector3 euler) { t.SetEulerAngles(euler); }

    Engine engine;
    Transform* head = nullptr;
    Transform* light = nullptr;
};

TEST_F(SpotLightTest, FollowsTheRayOriginAtOnceAndTurnsTheShortWay) {
    const struct {
        const char* name;
        Vector3 from, to;
        int axis;
        float firstStep;  // the angle after one frame at 60 fps (a sixth of the way)
    } cases[] = {
        {"yaw 350 -> 10 through 0", {0, 350, 0}, {0, 10, 0}, 1, 350.0f + 20.0f / 6},
        {"yaw 10 -> 350 through 0", {0, 10, 0}, {0, 350, 0}, 1, 10.0f - 20.0f / 6},
        {"roll 170 -> 200 through 180", {0, 0, 170}, {0, 0, 200}, 2, 175.0f},
        {"pitch 20 -> 340 through 0", {20, 0, 0}, {340, 0, 0}, 0, 20.0f - 40.0f / 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Face(*light, c.from);
        Face(*head, c.to);
        head->SetPosition({1, 1.6f, -2});
        engine.Step(1.0 / 60.0);
        EXPECT_EQ(light->Position(), head->Position()) << "the position follows in the same frame";
        EXPECT_NEAR(light->EulerAngles()[c.axis], c.firstStep, 1e-3f);
        const float span = std::abs(math::DeltaAngle(c.from[c.axis], c.to[c.axis]));
        for (int i = 0; i < 60; ++i) {
            engine.Step(1.0 / 60.0);
            const float a = light->EulerAngles()[c.axis];
            ASSERT_LE(std::abs(math::DeltaAngle(a, c.to[c.axis])), span + 1e-3f) << "frame " << i;
            ASSERT_LE(std::abs(math::DeltaAngle(a, c.from[c.axis])), span + 1e-3f) << "frame " << i;
        }
        EXPECT_NEAR(math::DeltaAngle(light->EulerAngles()[c.axis], c.to[c.axis]), 0.0f, 1e-2f);
    }
}

TEST_F(SpotLightTest, ConvergesAndThenStopsWritingTheAngles) {
    Face(*light, {0, 0, 0});
    Face(*head, {15, 40, 5});
    int frames = 0;
    for (; frames < 600; ++frames) {
        const Quaternion before = light->Rotation();
        engine.Step(1.0 / 60.0);
        if (light->Rotation() == before) break;
    }
    ASSERT_LT(frames, 600) << "the light never settled";
    const Vector3 diff = light->EulerAngles() - head->EulerAngles();
    EXPECT_LT(glm::dot(diff, diff), SpotLightController::c_EqualSqrDegrees);

    // A rotation that an Euler-angle write would not reproduce bit for bit
    // (its round trip through angles differs in the last digits) stays
    // untouched while the light's angles compare equal to the ray's.
    const Quaternion turned = math::LookRotation(glm::normalize(Vector3(-0.5f, 0.1f, 0.7f)));
    head->SetRotation(turned);
    light->SetRotation(turned);
    const Quaternion exact = light->Rotation();
    ASSERT_NE(math::FromEuler(light->EulerAngles()), exact);
    for (int i = 0; i < 5; ++i) {
        engine.Step(1.0 / 60.0);
        EXPECT_EQ(light->Rotation(), exact);
    }
}

TEST_F(SpotLightTest, LongFramesSnapAndShortOnesCloseTheirShare) {
    const struct {
        double dt;
        float yaw;  // from 0 towards 60 in one frame at rate 10
    } cases[] = {{0.1, 60.0f}, {0.5, 60.0f}, {0.05, 30.0f}, {0.01, 6.0f}};
    for (const auto& c : cases) {
        Face(*light, {0, 0, 0});
        Face(*head, {0, 60, 0});
        engine.Step(c.dt);
        EXPECT_NEAR(light->EulerAngles().y, c.yaw, 1e-3f) << "dt " << c.dt;
    }
}

}  // namespace
