// Poses between OpenXR's right-handed axes and the engine's left-handed ones.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/xr/xr_pose.h"

namespace platform {
namespace {

constexpr float c_Pi = 3.14159265f;

XrPosef XrPose(float x, float y, float z, const glm::quat& q) {
    XrPosef pose{};
    pose.position = {x, y, z};
    pose.orientation = {q.x, q.y, q.z, q.w};
    return pose;
}

void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// Where a head turned in OpenXR's space looks in the engine's: the same
// direction in the room, whatever the axes call it.
TEST(XrPoseTest, TurnsLookTheSameWayInTheRoom) {
    struct Case {
        const char* what;
        glm::quat xrRotation;  // right-handed, about OpenXR's axes
        Vector3 engineForward;
        Vector3 engineUp;
    };
    const Case cases[] = {
        {"still", glm::quat(1, 0, 0, 0), {0, 0, 1}, {0, 1, 0}},
        // OpenXR: a positive turn about +y turns left.
        {"turned left", glm::angleAxis(c_Pi / 2, glm::vec3(0, 1, 0)), {-1, 0, 0}, {0, 1, 0}},
        // OpenXR: a positive turn about +x looks up.
        {"looking up", glm::angleAxis(c_Pi / 2, glm::vec3(1, 0, 0)), {0, 1, 0}, {0, 0, -1}},
        // OpenXR: a positive turn about -z (its forward) tilts the head right.
        {"tilted right", glm::angleAxis(c_Pi / 2, glm::vec3(0, 0, -1)), {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const ViewPose pose = FromXr(XrPose(0, 0, 0, c.xrRotation));
        ExpectNear(pose.rotation * Vector3(0, 0, 1), c.engineForward, c.what);
        ExpectNear(pose.rotation * Vector3(0, 1, 0), c.engineUp, c.what);
    }
}

TEST(XrPoseTest, PointsMirrorAndConversionsRoundTrip) {
    const XrPosef xr = XrPose(0.2f, -0.45f, -0.3f, glm::normalize(glm::quat(0.9f, 0.1f, -0.3f, 0.2f)));
    const ViewPose pose = FromXr(xr);
    // In front of the player: OpenXR's -z is the engine's +z.
    ExpectNear(pose.position, {0.2f, -0.45f, 0.3f}, "position");
    const XrPosef back = ToXr(pose);
    EXPECT_NEAR(back.position.z, xr.position.z, 1e-6f);
    const glm::quat q(back.orientation.w, back.orientation.x, back.orientation.y, back.orientation.z);
    const glm::quat original(xr.orientation.w, xr.orientation.x, xr.orientation.y, xr.orientation.z);
    EXPECT_NEAR(std::abs(glm::dot(q, original)), 1.0f, 1e-6f);
}

TEST(XrPoseTest, ComposeInverseAndUpright) {
    const ViewPose rig{{0, 1.6f, 0}, glm::angleAxis(c_Pi / 2, Vector3(0, 1, 0))};
    const ViewPose eye{{-0.032f, 0, 0}, glm::quat(1, 0, 0, 0)};
    // The rig turned right by a quarter: its left is the world's forward.
    ExpectNear(Compose(rig, eye).position, {0, 1.6f, 0.032f}, "composed");
    const ViewPose none = Compose(rig, Inverse(rig));
    ExpectNear(none.position, {0, 0, 0}, "inverse position");
    EXPECT_NEAR(std::abs(none.rotation.w), 1.0f, 1e-6f);

    // A head looking down-left and tilted: upright keeps only the turn left.
    const ViewPose head{{0.1f, 0.05f, -0.2f},
                        glm::angleAxis(-0.6f, Vector3(0, 1, 0)) * glm::angleAxis(0.7f, Vector3(1, 0, 0)) *
                            glm::angleAxis(0.3f, Vector3(0, 0, 1))};
    const ViewPose upright = Upright(head);
    ExpectNear(upright.position, head.position, "upright position");
    ExpectNear(upright.rotation * Vector3(0, 1, 0), {0, 1, 0}, "upright up");
    ExpectNear(upright.rotation * Vector3(0, 0, 1), {std::sin(-0.6f), 0, std::cos(-0.6f)}, "upright forward");
}

}  // namespace
}  // namespace platform
