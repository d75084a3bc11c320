/*
 * Builds world-space shapes, gives their bounds, and answers whether a ray enters one or two of
 * them touch. The Make functions fill the fields their kind uses and bring radii, half extents and
 * box axes into the form the tests rely on. RaycastShape and ShapesTouch pick the exact test by
 * kind. A capsule is treated as a segment with a radius, so its tests come down to point, segment
 * and box distances, compared squared to save square roots. Box tests first move points into the
 * box's own axes, where the box becomes three slabs.
 */
#include "platform/physics/collision_geometry.h"

#include <algorithm>
#include <cmath>

namespace platform::geometry {
namespace {

constexpr float c_Parallel = 1e-12f;

float Dot(const Vector3& a, const Vector3& b) {
    return glm::dot(a, b);
}

// The box's frame: the point and the direction in its axes.
Vector3 ToBoxLocal(const WorldShape& box, const Vector3& worldOffset) {
    // The axes are orthonormal, so three dot products undo the box's rotation. Lengths survive,
    // and a parameter t found in box space holds unchanged in world space.
    return {Dot(worldOffset, box.axis[0]), Dot(worldOffset, box.axis[1]), Dot(worldOffset, box.axis[2])};
}

// Clips the line o + t d (box-local) against the box's slabs; narrows
// [tMin, tMax] and reports which axis set tMin (-1 when none did).
bool ClipToSlabs(const Vector3& o, const Vector3& d, const Vector3& half, float& tMin, float& tMax,
                 int& entryAxis) {
    // The caller's starting range decides what is clipped: an infinite one for a ray's line, 0 to
    // 1 for a segment. The axis stays -1 when the start of that range already lies within the
    // slabs.
    entryAxis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < c_Parallel) {
            // A line parallel to a slab never crosses its faces, so it is either outside for good
            // or not limited by this axis. This also keeps a zero out of the divisions below.
            if (std::abs(o[i]) > half[i]) return false;
            continue;
        }
        // With half 1, o = 3 and d = -1 these give 4 and 2; the swap puts the entry, 2, first
        // whichever way the line runs.
        float t1 = (-half[i] - o[i]) / d[i];
        float t2 = (half[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tMin) {
            tMin = t1;
            entryAxis = i;
        }
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return false;
    }
    return true;
}

}  // namespace

WorldShape MakeSphere(const Vector3& center, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.center = center;
    // A negative radius, as a mirrored scale could give, counts by its size; the bounds and the
    // summed radii in ShapesTouch need it non-negative.
    s.radius = std::abs(radius);
    return s;
}

WorldShape MakeCapsule(const Vector3& a, const Vector3& b, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.a = a;
    s.b = b;
    s.center = (a + b) * 0.5f;
    s.radius = std::abs(radius);
    return s;
}

WorldShape MakeBox(const Vector3& center, const Quaternion& rotation, const Vector3& half) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.center = center;
    // ToBoxLocal and the face normals in RaycastBox need unit axes, so a quaternion that has
    // drifted from unit length is corrected here.
    const Quaternion q = glm::normalize(rotation);
    s.axis[0] = q * Vector3(1, 0, 0);
    s.axis[1] = q * Vector3(0, 1, 0);
    s.axis[2] = q * Vector3(0, 0, 1);
    s.half = glm::abs(half);
    return s;
}

Aabb BoundsOf(const WorldShape& s) {
    switch (s.kind) {
        case ShapeKind::Sphere:
            return {s.center - Vector3(s.radius), s.center + Vector3(s.radius)};
        case ShapeKind::Capsule:
            return {glm::min(s.a, s.b) - Vector3(s.radius), glm::max(s.a, s.b) + Vector3(s.radius)};
        case ShapeKind::Box: {
            // Each axis adds its share to each world direction. A box with half extents of 1
            // turned 45 degrees about z reaches 0.707 + 0.707 = 1.414 along x.
            const Vector3 extent = glm::abs(s.axis[0]) * s.half.x + glm::abs(s.axis[1]) * s.half.y +
                                   glm::abs(s.axis[2]) * s.half.z;
            return {s.center - extent, s.center + extent};
        }
    }
    return {};
}

bool Overlaps(const Aabb& a, const Aabb& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// ---- rays ------------------------------------------------------------------

bool RaycastSphere(const Ray& ray, const Vector3& center, float radius, float maxDistance, RayHit& hit) {
    // Solves t² + 2bt + c = 0, which has no leading factor because the direction is of unit
    // length. From 5 in front of a sphere of radius 1, c = 24 and b = -5, so the discriminant is 1
    // and t = 5 - 1 = 4.
    const Vector3 m = ray.origin - center;
    const float c = Dot(m, m) - radius * radius;
    if (c < 0) return false;  // starts inside
    const float b = Dot(m, ray.direction);
    if (b > 0) return false;  // outside and heading away
    const float discriminant = b * b - c;
    if (discriminant < 0) return false;
    const float t = std::max(-b - std::sqrt(discriminant), 0.0f);
    if (t > maxDistance) return false;
    hit.distance = t;
    const Vector3 n = ray.origin + ray.direction * t - center;
    const float len = glm::length(n);
    // With a radius of 0 the hit point can fall on the centre, which gives no direction; the
    // normal then faces back along the ray.
    hit.normal = len > 0 ? n / len : -ray.direction;
    return true;
}

bool RaycastCapsule(const Ray& ray, const Vector3& a, const Vector3& b, float radius, float maxDistance,
                    RayHit& hit) {
    if (PointSegmentDistanceSquared(ray.origin, a, b) < radius * radius) return false;
    const Vector3 ba = b - a;
    const float baba = Dot(ba, ba);
    bool found = false;
    float best = maxDistance;

    // The side: the infinite cylinder around the segment, kept only where the
    // entry point projects inside the segment (elsewhere the end spheres cover
    // the surface). From outside, only the first crossing can be an entry.
    if (baba > 0) {
        const Vector3 oa = ray.origin - a;
        // The quadratic is multiplied through by baba to avoid normalising the segment. For a
        // segment from (0,0,0) to (0,2,0), radius 0.5, and a ray from (-3,1,0) along +x: qa = 4,
        // qb = -12, qc = 35, h = 4, so t = (12 - 2) / 4 = 2.5.
        const float bard = Dot(ba, ray.direction);
        const float baoa = Dot(ba, oa);
        const float rdoa = Dot(ray.direction, oa);
        const float oaoa = Dot(oa, oa);
        const float qa = baba - bard * bard;
        const float qb = baba * rdoa - baoa * bard;
        const float qc = baba * oaoa - baoa * baoa - radius * radius * baba;
        const float h = qb * qb - qa * qc;
        // A ray along the segment makes qa almost zero; the division is then skipped and the end
        // spheres decide.
        if (qa > c_Parallel * baba && h >= 0) {
            const float t = (-qb - std::sqrt(h)) / qa;
            // Runs from 0 at a to baba at b, so y / baba is the fraction along the segment.
            const float y = baoa + t * bard;
            if (t >= 0 && t <= best && y >= 0 && y <= baba) {
                const Vector3 n = oa + ray.direction * t - ba * (y / baba);
                const float len = glm::length(n);
                hit.distance = t;
                hit.normal = len > 0 ? n / len : -ray.direction;
                best = t;
                found = true;
            }
        }
    }
    RayHit cap;
    // Until something is found, best is still maxDistance, so !found lets an end at exactly that
    // distance count. Later ties keep the earlier hit.
    if (RaycastSphere(ray, a, radius, best, cap) && (!found || cap.distance < best)) {
        hit = cap;
        best = cap.distance;
        found = true;
    }
    // A segment of no length is one sphere, already tested above.
    if (baba > 0 && RaycastSphere(ray, b, radius, best, cap) && (!found || cap.distance < best)) {
        hit = cap;
        found = true;
    }
    return found;
}

bool RaycastBox(const Ray& ray, const WorldShape& box, float maxDistance, RayHit& hit) {
    const Vector3 o = ToBoxLocal(box, ray.origin - box.center);
    if (std::abs(o.x) < box.half.x && std::abs(o.y) < box.half.y && std::abs(o.z) < box.half.z) return false;
    const Vector3 d = ToBoxLocal(box, ray.direction);
    float tMin = -INFINITY;
    float tMax = INFINITY;
    int axis = -1;
    if (!ClipToSlabs(o, d, box.half, tMin, tMax, axis)) return false;
    // tMin < 0 here means the ray starts on the surface and leaves.
    if (axis < 0 || tMin < 0 || tMin > maxDistance) return false;
    hit.distance = tMin;
    // The ray enters through the face that looks against it: moving towards +axis, it meets the
    // negative face.
    hit.normal = d[axis] > 0 ? -box.axis[axis] : box.axis[axis];
    return true;
}

bool RaycastShape(const Ray& ray, const WorldShape& shape, float maxDistance, RayHit& hit) {
    switch (shape.kind) {
        case ShapeKind::Sphere:
            return RaycastSphere(ray, shape.center, shape.radius, maxDistance, hit);
        case ShapeKind::Capsule:
            return RaycastCapsule(ray, shape.a, shape.b, shape.radius, maxDistance, hit);
        case ShapeKind::Box:
            return RaycastBox(ray, shape, maxDistance, hit);
    }
    return false;
}

// ---- distances -------------------------------------------------------------

float PointSegmentDistanceSquared(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float len2 = Dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const Vector3 d = p - (a + ab * t);
    return Dot(d, d);
}

float SegmentSegmentDistanceSquared(const Vector3& p1, const Vector3& q1, const Vector3& p2,
                                    const Vector3& q2) {
    const Vector3 d1 = q1 - p1;
    const Vector3 d2 = q2 - p2;
    const Vector3 r = p1 - p2;
    const float a = Dot(d1, d1);
    const float e = Dot(d2, d2);
    const float f = Dot(d2, r);
    float s = 0;
    float t = 0;
    // Either segment may be a single point, whose squared length of 0 must not become a divisor
    // below.
    if (a <= 0 && e <= 0) return Dot(r, r);
    if (a <= 0) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = Dot(d1, r);
        if (e <= 0) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = Dot(d1, d2);
            // Equals a * e times the squared sine of the angle between the segments, which is why
            // the test against it is relative to a * e.
            const float denom = a * e - b * b;
            // Near-parallel segments: any s works as a start, the clamps below fix t.
            s = denom > 1e-7f * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Once t is clamped to an end of the second segment, the old s no longer fits, so it
            // is worked out again as the nearest place on the first segment to that end.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const Vector3 d = (p1 + d1 * s) - (p2 + d2 * t);
    return Dot(d, d);
}

float PointBoxDistanceSquared(const Vector3& p, const WorldShape& box) {
    const Vector3 local = ToBoxLocal(box, p - box.center);
    // Inside a slab the excess is 0. With half extents of 1, a local point (3, 0.5, -2) gives (2,
    // 0, 1), a squared distance of 5.
    const Vector3 excess = glm::max(glm::abs(local) - box.half, Vector3(0));
    return Dot(excess, excess);
}

float SegmentBoxDistanceSquared(const Vector3& a, const Vector3& b, const WorldShape& box) {
    float tMin = 0;
    float tMax = 1;
    int axis = -1;
    if (ClipToSlabs(ToBoxLocal(box, a - box.center), ToBoxLocal(box, b - a), box.half, tMin, tMax, axis))
        return 0;
    auto at = [&](float t) { return PointBoxDistanceSquared(a + (b - a) * t, box); };
    // This ratio lets one of the two inner points serve again in the next step, so each step costs
    // one new distance. After 32 steps about 2e-7 of the segment is left.
    constexpr float c_Golden = 0.6180339887f;
    float lo = 0;
    float hi = 1;
    float x1 = hi - c_Golden * (hi - lo);
    float x2 = lo + c_Golden * (hi - lo);
    float f1 = at(x1);
    float f2 = at(x2);
    for (int i = 0; i < 32; ++i) {
        if (f1 < f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - c_Golden * (hi - lo);
            f1 = at(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + c_Golden * (hi - lo);
            f2 = at(x2);
        }
    }
    // The search closes in on an end without ever sampling it, so both ends are measured here.
    return std::min({f1, f2, at(0), at(1)});
}

bool BoxesOverlap(const WorldShape& a, const WorldShape& b) {
    const Vector3 between = b.center - a.center;
    // Projects both boxes on the axis and compares the centres' distance with the summed half
    // widths. Both grow with the axis's length, so cross products are not normalised.
    auto separatedAlong = [&](const Vector3& axis) {
        const float ra = a.half.x * std::abs(Dot(a.axis[0], axis)) +
                         a.half.y * std::abs(Dot(a.axis[1], axis)) +
                         a.half.z * std::abs(Dot(a.axis[2], axis));
        const float rb = b.half.x * std::abs(Dot(b.axis[0], axis)) +
                         b.half.y * std::abs(Dot(b.axis[1], axis)) +
                         b.half.z * std::abs(Dot(b.axis[2], axis));
        // A little slack keeps boxes that just meet touching despite rounding.
        return std::abs(Dot(between, axis)) > (ra + rb) * (1 + 1e-6f) + 1e-6f;
    };
    for (int i = 0; i < 3; ++i) {
        if (separatedAlong(a.axis[i]) || separatedAlong(b.axis[i])) return false;
    }
    // Two boxes can pass edge across edge with no face axis between them; the cross products of
    // their edges find that gap.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const Vector3 axis = glm::cross(a.axis[i], b.axis[j]);
            // Parallel edges: the face axes above already decide.
            if (Dot(axis, axis) < 1e-10f) continue;
            if (separatedAlong(axis)) return false;
        }
    }
    return true;
}

namespace {

// The answer of the segment's distance, found sooner where it is plain: the
// search's result is never more than either end's distance, and never less
// than the middle's distance less half the segment (the margin covers
// rounding in the search's own points).
bool CapsuleTouchesBox(const WorldShape& capsule, const WorldShape& box) {
    const float reach = capsule.radius * capsule.radius * (1 + 1e-5f);
    if (PointBoxDistanceSquared(capsule.a, box) <= reach || PointBoxDistanceSquared(capsule.b, box) <= reach)
        return true;
    // Distance to the box changes by at most the length moved along the segment. With the middle 5
    // away and a half length of 2, no point is nearer than 3, so a radius of 1 cannot reach.
    const float halfSegment = glm::length(capsule.b - capsule.a) * 0.5f;
    const float middle = std::sqrt(PointBoxDistanceSquared(capsule.center, box));
    if (middle - halfSegment > std::sqrt(reach) * (1 + 1e-4f) + 1e-5f) return false;
    return SegmentBoxDistanceSquared(capsule.a, capsule.b, box) <= reach;
}

}  // namespace

bool ShapesTouch(const WorldShape& x, const WorldShape& y) {
    // Relies on the order in which ShapeKind is declared. Sorting leaves six pairings to handle,
    // and two shapes of one kind keep the caller's order.
    const WorldShape& p = x.kind <= y.kind ? x : y;  // order: sphere, capsule, box
    const WorldShape& q = x.kind <= y.kind ? y : x;
    switch (p.kind) {
        case ShapeKind::Sphere: {
            const Vector3 d = q.center - p.center;
            switch (q.kind) {
                case ShapeKind::Sphere: {
                    const float r = p.radius + q.radius;
                    return Dot(d, d) <= r * r;
                }
                case ShapeKind::Capsule: {
                    const float r = p.radius + q.radius;
                    return PointSegmentDistanceSquared(p.center, q.a, q.b) <= r * r;
                }
                case ShapeKind::Box:
                    return PointBoxDistanceSquared(p.center, q) <= p.radius * p.radius;
            }
            break;
        }
        case ShapeKind::Capsule:
            if (q.kind == ShapeKind::Capsule) {
                const float r = p.radius + q.radius;
                return SegmentSegmentDistanceSquared(p.a, p.b, q.a, q.b) <= r * r;
            }
            // The sorting leaves a box as the one other partner here.
            return CapsuleTouchesBox(p, q);
        case ShapeKind::Box:
            return BoxesOverlap(p, q);
    }
    return false;
}

}  // namespace platform::geometry
