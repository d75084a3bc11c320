// Colliders: the shapes that rays hit and bodies touch.
//
// A collider is a component on a scene object; its shape is given in the
// object's local space (a centre offset plus the shape's own sizes) and it
// follows the object's world transform, scale included, whenever it is asked
// for its world shape. It takes part in raycasts and contacts while it is
// active and enabled (an object destroyed during a frame still counts until
// it is freed at the end of that frame).
//
// The collider's body is the nearest Rigidbody on its own object or above it;
// without one the collider is static. Scale: a sphere's radius grows with the
// largest of the object's three axis scales; a capsule's radius with the
// larger of the two scales across its axis and its height with the scale
// along it; a box with each axis scale. A parent with non-uniform scale over a
// rotated child skews the child (Transform::IsSkewed): the shapes then use the
// child's rotation and the lengths of its axes, which is close but not exact.
//
// A collider keeps its world shape, and a bounding sphere around it, until
// its object's world pose (Transform::PoseVersion) or the collider changes:
// a static collider is built once. The sphere needs only the object's world
// position and scale (and its turn when the centre is off the origin), so it
// costs a fraction of the shape; rays and the contact pass test it first.
//
// Trigger colliders are skipped by raycasts unless asked for and never take
// part in contacts (there is no trigger call).
//
// The contact filter: a collider lies on one contact layer (0 to 31, 0 unless
// set) and has a mask of the layers it may touch (all unless set). The
// contact pass tests two colliders only when each one's mask holds the
// other's layer, so a scene keeps the pairs it does not react to (a crowd's
// body parts against each other and the walls) out of the narrow phase.
// Raycasts ignore the filter.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/collision_geometry.h"

namespace platform {

class Rigidbody;
class PhysicsWorld;

class Collider : public Component {
public:
    const Vector3& Center() const { return m_Center; }
    void SetCenter(const Vector3& center) {
        m_Center = center;
        m_CenterOffset = center != Vector3(0);
        ShapeChanged();
    }
    bool IsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);

    static constexpr int c_LayerCount = 32;
    static constexpr std::uint32_t c_AllLayers = 0xffffffffu;
    static constexpr std::uint32_t LayerBit(int layer) { return 1u << layer; }
    int ContactLayer() const { return m_ContactLayer; }
    // A layer outside 0 to 31 logs an error and changes nothing.
    void SetContactLayer(int layer);
    std::uint32_t ContactMask() const { return m_ContactMask; }
    void SetContactMask(std::uint32_t mask);

    // The body this collider moves with, or null for a static collider.
    Rigidbody* AttachedRigidbody() const;

    // The shape in world space, from the object's transform as it is now.
    geometry::WorldShape WorldShape() const;

    // WorldShape() and its bounds, kept until the object's world pose or this
    // collider changes.
    struct Cached {
        geometry::WorldShape shape;
        geometry::Aabb bounds;
    };
    const Cached& CachedWorldShape() const {
        return m_ShapePose == GetTransform().PoseVersion() ? m_Shape : MakeCachedShape();
    }

    // A sphere around the world shape, kept like it. It takes only the
    // object's world position and scale, so it costs a fraction of the shape:
    // rays and the contact pass test it first and make the shape only where
    // they meet it.
    struct Sphere {
        Vector3 center;
        float radius;
    };
    const Sphere& BoundingSphere() const {
        return m_SpherePose == GetTransform().PoseVersion() ? m_Sphere : MakeBoundingSphere();
    }

protected:
    Collider();
    void OnEnable() override;
    void OnDisable() override;

    // The object's world frame at the collider's centre: the centre in world
    // space, the object's world axes and how long each axis is (its scale).
    struct Frame {
        Vector3 center;
        Quaternion rotation;
        Vector3 scale;
    };
    Frame WorldFrame() const;
    // Writes the shape in `frame` into `out`, every field its kind uses.
    virtual void MakeShape(const Frame& frame, geometry::WorldShape& out) const = 0;
    // How far the shape reaches from its centre at scale 1, in any direction.
    virtual float Reach() const = 0;

    // Call when a value the world shape is made from changes.
    void ShapeChanged() {
        m_ShapePose = 0;
        m_SpherePose = 0;
        m_Reach = -1;
        ++m_ShapeVersion;
        ++s_ShapeEpoch;
    }

private:
    friend class PhysicsWorld;

    Vector3 m_Center{0, 0, 0};
    bool m_CenterOffset = false;  // the centre is off the object's origin
    bool m_IsTrigger = false;
    int m_ContactLayer = 0;
    std::uint32_t m_ContactMask = c_AllLayers;
    // Whose contacts this collider counted for at the last physics step.
    SceneObject* m_LastOwner = nullptr;

    // How far the shape reaches from the object's origin, at scale 1, and
    // from the parent's origin in the parent's space, however the object is
    // turned; the second is kept while the object's local values stay.
    float ReachFromOrigin() const;
    float ReachFromParent() const {
        return m_ParentReachKey == GetTransform().LocalVersion() + m_ShapeVersion ? m_ParentReach
                                                                                   : MakeParentReach();
    }
    float MakeParentReach() const;
    const Cached& MakeCachedShape() const;
    const Sphere& MakeBoundingSphere() const;
    Rigidbody* FindRigidbody() const;

    // The pose versions the shape and the sphere were made for; 0: not made.
    mutable std::uint64_t m_ShapePose = 0;
    mutable Cached m_Shape{};
    mutable std::uint64_t m_SpherePose = 0;
    mutable Sphere m_Sphere{};
    mutable float m_Reach = -1;  // Reach(), once asked; -1: not yet
    std::uint64_t m_ShapeVersion = 1;       // grows with every ShapeChanged
    inline static std::uint64_t s_ShapeEpoch = 1;  // grows with any collider's
    mutable std::uint64_t m_ParentReachKey = 0;
    mutable float m_ParentReach = 0;

    // The attached body is found again only when the bodies of the world or
    // the chain of parents above this collider's object changed.
    mutable Rigidbody* m_Body = nullptr;
    mutable std::uint64_t m_BodyWorldEpoch = 0;
    mutable std::uint64_t m_BodyChainVersion = 0;
};

}  // namespace platform
