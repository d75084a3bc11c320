// Whether two world shapes touch, for every pair of kinds, just inside and
// just outside contact (touching is inclusive).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/physics/collision_geometry.h"

using namespace platform;
using namespace platform::geometry;

namespace {

struct TouchCase {
    std::string name;
    WorldShape a;
    WorldShape b;
    bool touching;
};

Quaternion Euler(float x, float y, float z) {
    return math::FromEuler({x, y, z});
}

WorldShape UnitBox(const Vector3& at, const Quaternion& rotation = Quaternion(1, 0, 0, 0)) {
    return MakeBox(at, rotation, {1, 1, 1});
}

void PrintTo(const TouchCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<TouchCase> Cases() {
    const Vector3 o{0, 0, 0};
    // A capsule of radius 0.5 lying along x, its segment from -1 to 1.
    auto lying = [](float y, float z) { return MakeCapsule({-1, y, z}, {1, y, z}, 0.5f); };
    return {
        {"SphereSphereMeeting", MakeSphere(o, 1), MakeSphere({2, 0, 0}, 1), true},
        {"SphereSphereApart", MakeSphere(o, 1), MakeSphere({2.01f, 0, 0}, 1), false},
        {"SphereCapsuleSide", MakeSphere({0, 0.9f, 0}, 0.5f), lying(0, 0), true},
        {"SphereCapsulePastTheEnd", MakeSphere({2.05f, 0, 0}, 0.5f), lying(0, 0), false},
        {"SphereCapsuleEnd", MakeSphere({1.95f, 0, 0}, 0.5f), lying(0, 0), true},
        {"SphereBoxFace", MakeSphere({0, 1.45f, 0}, 0.5f), UnitBox(o), true},
        // The corner is 0.707 away from (1.5, 1.5, 0).
        {"SphereBoxCornerApart", MakeSphere({1.5f, 1.5f, 0}, 0.70f), UnitBox(o), false},
        {"SphereBoxCornerTouching", MakeSphere({1.5f, 1.5f, 0}, 0.72f), UnitBox(o), true},
        {"SphereInsideBox", MakeSphere({0.2f, 0, 0}, 0.1f), UnitBox(o), true},
        {"SphereNearTurnedBox", MakeSphere({1.5f, 0, 0}, 0.1f), UnitBox(o, Euler(0, 45, 0)), true},
        {"CapsuleCapsuleParallel", lying(0, 0), lying(0.99f, 0), true},
        {"CapsuleCapsuleParallelApart", lying(0, 0), lying(1.01f, 0), false},
        {"CapsuleCapsuleCrossed", lying(0, 0), MakeCapsule({0, 0.9f, -1}, {0, 0.9f, 1}, 0.5f), true},
        {"CapsuleCapsuleEndToEnd", lying(0, 0), MakeCapsule({3.05f, 0, 0}, {5, 0, 0}, 1), false},
        {"CapsuleAboveBox", lying(1.45f, 0), UnitBox(o), true},
        {"CapsuleClearOfBox", lying(1.55f, 0), UnitBox(o), false},
        {"CapsuleThroughBox", MakeCapsule({-5, 0, 0}, {5, 0, 0}, 0.1f), UnitBox(o), true},
        // Along the diagonal past a corner: the nearest point is inside the segment.
        {"CapsulePastBoxEdgeApart", MakeCapsule({3, 0, -1}, {0, 3, -1}, 0.2f), UnitBox(o), false},
        {"CapsulePastBoxEdgeTouching", MakeCapsule({3, 0, -1}, {0, 3, -1}, 0.75f), UnitBox(o), true},
        {"BoxBoxFaces", UnitBox(o), UnitBox({2, 0.5f, 0}), true},
        {"BoxBoxApart", UnitBox(o), UnitBox({2.01f, 0, 0}), false},
        {"BoxInsideBox", UnitBox(o), MakeBox(o, Euler(10, 20, 30), {0.1f, 0.1f, 0.1f}), true},
        // Two diamonds whose edges cross at right angles: only the axis across
        // both edges (y) tells them apart; the touching distance is 2 * sqrt(2).
        {"BoxBoxEdgesApart", UnitBox(o, Euler(0, 0, 45)), UnitBox({0, 2.9f, 0}, Euler(45, 0, 0)), false},
        {"BoxBoxEdgesTouching", UnitBox(o, Euler(0, 0, 45)), UnitBox({0, 2.8f, 0}, Euler(45, 0, 0)), true},
    };
}

class ShapesTouching : public ::testing::TestWithParam<TouchCase> {};

TEST_P(ShapesTouching, BothWaysRound) {
    const TouchCase& c = GetParam();
    EXPECT_EQ(ShapesTouch(c.a, c.b), c.touching);
    EXPECT_EQ(ShapesTouch(c.b, c.a), c.touching);
    if (c.touching) {
        EXPECT_TRUE(Overlaps(BoundsOf(c.a), BoundsOf(c.b))) << "the broad phase would drop it";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ShapesTouching, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
