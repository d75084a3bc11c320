// Shapes in world space and the exact tests between them: a ray against a
// sphere, a capsule and an oriented box, and whether two shapes touch.
//
// Colliders turn their local description into a WorldShape, kept until a
// transform changes (see collider.h); everything here is plain arithmetic on values, so it
// allocates nothing and can be tested without a scene.
//
// Rays report only where they enter a shape: a ray that starts inside a shape
// does not hit it (a gaze ray cast from inside the player's own collider must
// see past it). A ray starting on the surface and heading in hits at 0.
// Touching is inclusive: shapes that just meet count as touching.
#pragma once

#include "platform/core/math.h"

namespace platform::geometry {

enum class ShapeKind { Sphere, Capsule, Box };

struct Aabb {
    Vector3 min{0, 0, 0};
    Vector3 max{0, 0, 0};
};

struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    // Sphere and box: the centre. Capsule: the middle of its segment.
    Vector3 center{0, 0, 0};
    // Sphere and capsule.
    float radius = 0;
    // Capsule: the end points of the segment the radius is swept along.
    Vector3 a{0, 0, 0};
    Vector3 b{0, 0, 0};
    // Box: orthonormal axes and the half extents along them.
    Vector3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vector3 half{0, 0, 0};
};

// `direction` must be of unit length, so the ray parameter is a distance.
struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};
};

struct RayHit {
    float distance = 0;
    Vector3 normal{0, 0, 0};
};

WorldShape MakeSphere(const Vector3& center, float radius);
WorldShape MakeCapsule(const Vector3& a, const Vector3& b, float radius);
WorldShape MakeBox(const Vector3& center, const Quaternion& rotation, const Vector3& half);

Aabb BoundsOf(const WorldShape& shape);
bool Overlaps(const Aabb& a, const Aabb& b);

// The nearest entry point of the ray into the shape within [0, maxDistance].
bool RaycastSphere(const Ray& ray, const Vector3& center, float radius, float maxDistance, RayHit& hit);
bool RaycastCapsule(const Ray& ray, const Vector3& a, const Vector3& b, float radius, float maxDistance,
                    RayHit& hit);
bool RaycastBox(const Ray& ray, const WorldShape& box, float maxDistance, RayHit& hit);
bool RaycastShape(const Ray& ray, const WorldShape& shape, float maxDistance, RayHit& hit);

float PointSegmentDistanceSquared(const Vector3& p, const Vector3& a, const Vector3& b);
float SegmentSegmentDistanceSquared(const Vector3& p1, const Vector3& q1, const Vector3& p2,
                                    const Vector3& q2);
float PointBoxDistanceSquared(const Vector3& p, const WorldShape& box);
// Exact when the segment crosses the box; otherwise found by a golden-section
// search along the segment (the distance is convex there), to about 1e-6 of
// the segment's length.
float SegmentBoxDistanceSquared(const Vector3& a, const Vector3& b, const WorldShape& box);
// Separating-axis test of two oriented boxes (15 axes).
bool BoxesOverlap(const WorldShape& a, const WorldShape& b);

bool ShapesTouch(const WorldShape& a, const WorldShape& b);

}  // namespace platform::geometry
