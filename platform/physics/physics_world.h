// The physics world: every live collider and body of the process, the
// contacts between them, and the step that advances them once per frame.
//
// Colliders and bodies add themselves when they become active and enabled and
// remove themselves when they stop, so the world never walks the scene.
//
// A step (PhysicsSystem runs one per frame, in the Physics phase):
//   1. integrates every body of the scene (rigidbody.h);
//   2. finds the owners that touch (owners below): sort and sweep along x
//      over boxes around the owners, made from their colliders' bounding
//      spheres (collider.h); then, for two owners whose boxes meet, each
//      pair of their colliders whose spheres meet gets its exact shapes
//      (sphere, capsule, box), their bounding boxes and the exact test,
//      stopping at the first pair that touches. Only owners with a body on at
//      least one side count, and only colliders that the contact filter lets
//      meet (collider.h). Shapes are made only for colliders that come that
//      far, so a crowd walking in far from the player costs a sphere each;
//   3. reports the contacts that began.
//
// The owners and their colliders are gathered again only when colliders or
// bodies come or go, a filter changes, another scene is stepped, or a parent
// change has given a collider another body; owners that the filter and their
// bodies leave nothing to touch are set aside then. Between gatherings the
// owners stay sorted along x from the step before, so sorting them again
// moves only those that passed one another.
//
// Contacts are between owners: a collider's owner is the object that carries
// its body, or its own object when it has none. Two owners touch while any
// collider of one touches any collider of the other. When two owners start
// touching, both are told once, each naming the other: OnCollisionBegin is
// called on every component of each owner, first on the owner whose bounds
// begin first along x. Static objects (no body) are told too. They are told
// again only after a step in which they did not touch. Turning off a collider
// or a body (or deactivating its object, or destroying it) ends the contacts
// of its owner at once; if other colliders of the owner still touch, the
// contact begins again at the next step.
//
// There is no collision response: the game moves its bodies by root motion and
// pushes, and only needs to know that contact began.
//
// Steady state allocates nothing: the buffers of a step keep their capacity.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/physics/collision_geometry.h"
#include "platform/physics/raycast_hit.h"

namespace platform {

class Collider;
class Rigidbody;
class Scene;
class SceneObject;

class PhysicsWorld {
public:
    static PhysicsWorld& Get();

    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    const std::vector<Collider*>& Colliders() const { return m_Colliders; }
    const std::vector<Rigidbody*>& Bodies() const { return m_Bodies; }
    // Grows each time a body is added or removed; colliders keep the body
    // they found while it stays.
    std::uint64_t BodyEpoch() const { return m_BodyEpoch; }
    // A collider's trigger flag, contact layer or mask changed.
    void FilterChanged() { ++m_FilterEpoch; }

    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit,
                 bool hitTriggers) const;

    // One step of `dt` seconds for the bodies and colliders of `scene`.
    void Step(Scene& scene, float dt);

    // Whether the two owners were touching at the last step.
    bool AreTouching(const SceneObject& a, const SceneObject& b) const;
    std::size_t ContactCount() const { return m_Contacts.size(); }

    const Vector3& Gravity() const { return m_Gravity; }
    void SetGravity(const Vector3& gravity) { m_Gravity = gravity; }

private:
    PhysicsWorld();

    struct Proxy {
        Collider* collider;
        SceneObject* owner;
        bool hasBody;
        std::uint32_t order;  // place among the colliders, for a fixed order of work
        std::uint32_t layer;  // the contact layer's bit
        std::uint32_t mask;
        geometry::Aabb bounds;  // around the bounding sphere, this step
    };
    // The colliders of one owner, m_Proxies[first, first + count).
    struct Group {
        SceneObject* owner;
        bool hasBody;
        std::uint32_t order;   // that of its first collider
        std::uint32_t layers;  // of all its colliders
        std::uint32_t masks;
        std::uint32_t first;
        std::uint32_t count;
        geometry::Aabb bounds;  // around its colliders' spheres, this step
    };
    // A pair of owners, `first` as found; its key orders the two by address.
    struct Pair {
        SceneObject* first;
        SceneObject* second;
    };
    struct Key {
        const SceneObject* lo;
        const SceneObject* hi;
        bool operator==(const Key&) const = default;
        bool operator<(const Key& o) const {
            const std::less<const SceneObject*> less;
            return lo != o.lo ? less(lo, o.lo) : less(hi, o.hi);
        }
    };
    static Key KeyOf(const SceneObject* a, const SceneObject* b);

    // Whether two owners' colliders could meet at all: a body on one side
    // and each side's masks holding a layer of the other.
    static bool MayMeet(const Group& a, const Group& b);
    bool GatheringStale(const Scene& scene) const;
    bool OwnersStayed() const;
    void Gather(Scene& scene);
    void SetAsideIdle();
    void UpdateBounds();
    void SortAlongX();
    bool GroupsTouch(const Group& a, const Group& b) const;
    void FindTouching();
    // Where the owner's exact shapes begin along x: the order they are told in.
    float ExactMinX(const Group& g) const;
    void OrderTouching();
    void FindBegins();
    void Deliver();
    static void Notify(SceneObject& self, SceneObject& other);
    void EndContactsOf(const SceneObject* owner);

    std::vector<Collider*> m_Colliders;
    std::vector<Rigidbody*> m_Bodies;
    std::uint64_t m_BodyEpoch = 1;
    std::uint64_t m_ColliderEpoch = 1;
    std::uint64_t m_FilterEpoch = 1;
    Vector3 m_Gravity{0, -9.81f, 0};

    // What the owners were gathered from; any change gathers them again.
    struct Gathered {
        const Scene* scene = nullptr;
        std::uint64_t colliders = 0;
        std::uint64_t bodies = 0;
        std::uint64_t filters = 0;
        std::uint64_t hierarchy = 0;
    };
    Gathered m_Gathered;
    std::vector<Proxy> m_Proxies;
    std::vector<Group> m_Groups;
    // The groups that may meet another, sorted along x as of the last step.
    std::vector<std::uint32_t> m_Sweep;
    // The different kinds of owner (body or not, layers, masks) while
    // setting idle ones aside.
    struct OwnerKind {
        bool hasBody;
        std::uint32_t layers;
        std::uint32_t masks;
        std::uint32_t count;
    };
    std::vector<OwnerKind> m_Kinds;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_TouchingGroups;  // this step
    std::vector<float> m_ExactMinX;  // by group, for those in m_TouchingGroups
    std::vector<Pair> m_Touching;    // this step, in the order they are told
    std::vector<Key> m_Current;    // this step, sorted and unique
    std::vector<Key> m_Contacts;   // the last step, sorted and unique
    std::vector<Pair> m_Begins;
};

}  // namespace platform
