// The physics world: every live collider and body of the process, the
// contacts between them, and the step that advances them once per frame.
//
// Colliders and bodies add themselves when they become active and enabled and
// remove themselves when they stop, so the world never walks the scene.
//
// Colliders are kept gathered by owner (owners below), gathered again only
// when colliders or bodies come or go, a filter changes, or a parent change
// has given a collider another body. An owner that moves with a body of
// several colliders has a reach: a sphere around its object's origin that
// holds all its colliders, worked out from the local offsets and scales on
// the way up from each collider and not from their poses. Rays and the
// contact pass test the reach first, a collider's own bounding sphere next
// (collider.h) and its exact shape last, so the parts of a body far from
// the ray or from anything it could touch are never posed.
//
// A step (PhysicsSystem runs one per frame, in the Physics phase):
//   1. integrates every body of the scene (rigidbody.h);
//   2. finds the owners that touch, from boxes around the owners (their
//      reach, or their colliders' spheres): an owner is met only with the
//      kinds of owner (body or not, layers, masks) its own kind may touch,
//      owner by owner where one of the two kinds has only a few owners (the
//      player against a crowd), else by a sweep along x. For two owners whose
//      boxes meet, each pair of their colliders whose spheres meet gets its
//      exact shapes (sphere, capsule, box), their bounding boxes and the
//      exact test, stopping at the first pair that touches. Only owners with
//      a body on at least one side count, and only colliders that the
//      contact filter lets meet (collider.h);
//   3. reports the contacts that began.
//
// The owners of the scene that the filter and their bodies leave something
// to touch are listed once per gathering; between steps those in the sweep
// stay sorted along x from the step before, so sorting them again moves
// only those that passed one another.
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
#include "platform/physics/collider.h"
#include "platform/physics/collision_geometry.h"
#include "platform/physics/raycast_hit.h"

namespace platform {

class Rigidbody;
class Scene;
class Transform;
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
                 bool hitTriggers);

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
        const Transform* transform;  // the collider's
        std::uint64_t chain;         // the transform's chain version when gathered
        std::uint32_t order;  // place among the colliders, for a fixed order of work
        std::uint32_t layer;  // the contact layer's bit; 0 for a trigger
        std::uint32_t mask;   // 0 for a trigger
    };
    // The colliders of one owner, m_Proxies[first, first + count).
    struct Group {
        SceneObject* owner;
        const Scene* scene;
        bool hasBody;
        std::uint32_t order;   // that of its first collider
        std::uint32_t layers;  // of all its colliders that take part in contacts
        std::uint32_t masks;
        std::uint32_t first;
        std::uint32_t count;
        std::uint32_t kind = 0;  // in m_Kinds, while in the sweep
        geometry::Aabb bounds{};  // around its reach or its colliders' spheres, this step
        // The reach, from m_Runs[runFirst, runFirst + runCount), kept while
        // the poses of the runs' parents and their children stay.
        std::uint32_t runFirst = 0;
        std::uint32_t runCount = 0;
        std::uint64_t reachKey = 0;
        bool reachKnown = false;  // false: the owner is skewed
        Collider::Sphere reach{};
        // Where its exact shapes begin along x, as of step exactStep.
        std::uint64_t exactStep = 0;
        float exactMinX = 0;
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

    // Gathers again when something the owners depend on changed.
    void EnsureGathered();
    // Whether every collider still has its owner; `moved` tells whether a
    // collider's chain of parents changed at all.
    bool OwnersStayed(bool& moved);
    void Gather();
    void FindRuns();
    // Lists the scene's owners that may touch, by kind.
    void BuildSweep(Scene& scene);
    // The owner's reach, when it has one; null otherwise.
    const Collider::Sphere* Reach(Group& g) {
        if (g.runCount == 0) return nullptr;
        const std::uint64_t key = ReachKey(g);
        if (key != g.reachKey) return MakeReach(g, key);
        return g.reachKnown ? &g.reach : nullptr;
    }
    std::uint64_t ReachKey(const Group& g) const;
    const Collider::Sphere* MakeReach(Group& g, std::uint64_t key);
    void UpdateBounds();
    // Group a's box begins before group b's along x; the colliders' places
    // break ties.
    bool AlongX(std::uint32_t a, std::uint32_t b) const;
    void SortAlongX();
    float ExactMinX(Group& g);
    // a before b: the order of a sweep over the exact shapes.
    bool Before(Group& a, Group& b);
    bool GroupsTouch(const Group& a, const Group& b) const;
    void FindTouching();
    void Candidate(std::uint32_t a, std::uint32_t b);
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
        std::uint64_t colliders = 0;
        std::uint64_t bodies = 0;
        std::uint64_t filters = 0;
        std::uint64_t hierarchy = 0;
    };
    Gathered m_Gathered;
    // A collider and its owner, while gathering.
    struct Entry {
        SceneObject* owner;
        bool hasBody;
        Proxy proxy;
    };
    std::vector<Entry> m_Entries;
    std::vector<Proxy> m_Proxies;
    std::vector<Group> m_Groups;
    // Colliders side by side under one parent (null: on the owner itself),
    // m_Proxies[first, first + count), for an owner's reach.
    struct Run {
        const Transform* parent;
        std::uint32_t first;
        std::uint32_t count;
        // With the owner's reach: a collider of the run whose own reach from
        // the parent (from the owner's origin when the parent is null) is r
        // lies within offset + factor * r of the reach's centre.
        float offset = 0;
        float factor = 0;
        // The largest such r, kept while the parent's children and every
        // shape stay as they were.
        std::uint64_t farthestKey = 0;
        float farthest = 0;
    };
    // How far a collider of a run reaches from its owner's origin, as of the
    // owner's last reach.
    static float ReachOf(const Run& run, const Collider& c) {
        return run.offset + run.factor * (run.parent ? c.ReachFromParent() : c.ReachFromOrigin());
    }
    std::vector<Run> m_Runs;
    std::uint64_t m_StepCount = 0;

    // The scene the sweep lists were made for; null: make them again.
    const Scene* m_SweepScene = nullptr;
    // The scene's groups that may meet another.
    std::vector<std::uint32_t> m_Live;
    // Those met through the sweep, sorted along x as of the last step.
    std::vector<std::uint32_t> m_Sweep;
    // The kinds of owner (body or not, layers, masks): an owner meets only
    // owners of the kinds its kind meets. Two kinds of which one has only a
    // few owners (the player) are met owner by owner, as pairs; a kind with
    // itself, or two large kinds, through the sweep.
    static constexpr std::uint32_t c_FewOwners = 4;
    struct OwnerKind {
        bool hasBody;
        std::uint32_t layers;
        std::uint32_t masks;
        std::vector<std::uint32_t> members;  // groups
        std::vector<std::uint32_t> swept;    // kinds met in the sweep
        std::vector<std::uint32_t> paired;   // kinds met as pairs, each pair listed on one side
        std::vector<std::uint32_t> active;   // groups whose box the sweep has not passed yet
    };
    std::vector<OwnerKind> m_Kinds;
    // Whether owners of the two kinds could meet at all: a body on one side
    // and each side's masks holding a layer of the other.
    static bool MayMeet(const OwnerKind& a, const OwnerKind& b);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_TouchingGroups;  // this step, in telling order
    std::vector<Pair> m_Touching;  // this step, in the order they are told
    std::vector<Key> m_Current;    // this step, sorted and unique
    std::vector<Key> m_Contacts;   // the last step, sorted and unique
    std::vector<Pair> m_Begins;
};

}  // namespace platform
