/*
 * Registers enabled colliders with the physics world and derives their world shape, bounds and
 * reach from the transform, with MakeShape and Reach supplying what depends on the kind of shape.
 * Results are stored beside the version numbers they were made from, so that a stale one can be
 * recognized. Changes to the trigger flag, layer or mask are reported to the world, but only when
 * the value really differs.
 */
#include "platform/physics/collider.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace platform {

Collider::Collider() {
    SetReceivesUpdate(false);
}

void Collider::OnEnable() {
    PhysicsWorld::Get().Add(*this);
}

void Collider::OnDisable() {
    PhysicsWorld::Get().Remove(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (trigger == m_IsTrigger) return;
    m_IsTrigger = trigger;
    PhysicsWorld::Get().FilterChanged();
}

void Collider::SetContactLayer(int layer) {
    // A layer out of range is logged and the old one stays in force.
    if (layer < 0 || layer >= c_LayerCount) {
        Log::Error(fmt::format("{}: contact layer {} is outside 0 to {}", GetObject().Path(), layer,
                               c_LayerCount - 1));
        return;
    }
    if (layer == m_ContactLayer) return;
    m_ContactLayer = layer;
    PhysicsWorld::Get().FilterChanged();
}

void Collider::SetContactMask(std::uint32_t mask) {
    if (mask == m_ContactMask) return;
    m_ContactMask = mask;
    PhysicsWorld::Get().FilterChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
    const std::uint64_t bodies = PhysicsWorld::Get().BodyEpoch();
    const std::uint64_t chain = GetTransform().ChainVersion();
    // The walk up the parents is repeated only when one of the two stamps differs from the stored
    // one. A null answer is cached as well.
    if (m_BodyWorldEpoch != bodies || m_BodyChainVersion != chain) {
        m_Body = FindRigidbody();
        m_BodyWorldEpoch = bodies;
        m_BodyChainVersion = chain;
    }
    return m_Body;
}

Rigidbody* Collider::FindRigidbody() const {
    // Starts at the collider's own object, so the nearest active body wins; a disabled one is
    // passed over and the search goes on to its parents.
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        if (Rigidbody* body = t->GetObject().GetComponent<Rigidbody>(); body && body->IsActiveAndEnabled())
            return body;
    return nullptr;
}

const Collider::Cached& Collider::MakeCachedShape() const {
    const std::uint64_t pose = GetTransform().PoseVersion();
    MakeShape(WorldFrame(), m_Shape.shape);
    m_Shape.bounds = geometry::BoundsOf(m_Shape.shape);
    m_ShapePose = pose;
    return m_Shape;
}

const Collider::Sphere& Collider::MakeBoundingSphere() const {
    const Transform& t = GetTransform();
    const std::uint64_t version = t.PoseVersion();
    if (t.IsSkewed()) {
        // Axis lengths are not the scale here; the box of the shape is exact.
        const geometry::Aabb& box = CachedWorldShape().bounds;
        m_Sphere.center = (box.min + box.max) * 0.5f;
        m_Sphere.radius = glm::length(box.max - box.min) * 0.5f;
    } else {
        // The place alone: the object's turn is needed only off its origin.
        const Vector3 scale = t.LossyScale();
        m_Sphere.center = m_CenterOffset ? t.Position() + t.Rotation() * (scale * m_Center) : t.Position();
        const Vector3 size = glm::abs(scale);
        // A negative reach means it has not been worked out yet.
        if (m_Reach < 0) m_Reach = Reach();
        // The largest axis scale covers every rotation: a reach of 0.5 under scale (1, 3, 2) gives
        // 1.5.
        m_Sphere.radius = m_Reach * std::max({size.x, size.y, size.z});
    }
    // Room for the rounding of the shape's own arithmetic.
    m_Sphere.radius = m_Sphere.radius * 1.0001f + 1e-5f;
    m_SpherePose = version;
    return m_Sphere;
}

float Collider::ReachFromOrigin() const {
    if (m_Reach < 0) m_Reach = Reach();
    // An upper bound that holds whichever way the object is turned: centre (0, 3, 4) with reach 1
    // gives 5 + 1 = 6.
    return m_CenterOffset ? glm::length(m_Center) + m_Reach : m_Reach;
}

float Collider::MakeParentReach() const {
    const Transform& t = GetTransform();
    const Vector3 scale = glm::abs(t.LocalScale());
    // Measured from the parent's origin in the parent's units. An offset of length 2, a largest
    // scale of 3 and a reach of 1 give 2 + 3 = 5; the local rotation cannot change this, so it is
    // left out.
    m_ParentReach = glm::length(t.LocalPosition()) + std::max({scale.x, scale.y, scale.z}) * ReachFromOrigin();
    m_ParentReachKey = t.LocalVersion() + m_ShapeVersion;
    return m_ParentReach;
}

// Builds the shape afresh and leaves the cached one untouched.
geometry::WorldShape Collider::WorldShape() const {
    geometry::WorldShape shape;
    MakeShape(WorldFrame(), shape);
    return shape;
}

Collider::Frame Collider::WorldFrame() const {
    const Transform& t = GetTransform();
    const Transform::Pose& pose = t.WorldPose();
    Frame f;
    if (!pose.skewed) {
        // The centre takes the signed scale but the size its absolute value: an x scale of -2
        // moves a centre at x = 1 to -2 before rotation, while the shape is still sized by 2.
        f.center = m_CenterOffset ? pose.position + pose.rotation * (pose.scale * m_Center) : pose.position;
        f.rotation = pose.rotation;
        f.scale = glm::abs(pose.scale);
        return f;
    }
    // Skewed: the centre through the exact matrix, the lengths of its axes.
    const glm::mat4 m = t.LocalToWorld();
    f.center = Vector3(m * glm::vec4(m_Center, 1.0f));
    f.rotation = pose.rotation;
    f.scale = {glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))};
    return f;
}

}  // namespace platform
