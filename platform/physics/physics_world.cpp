#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "platform/core/component.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace platform {

PhysicsWorld& PhysicsWorld::Get() {
    static PhysicsWorld world;
    return world;
}

PhysicsWorld::PhysicsWorld() {
    m_Colliders.reserve(1024);
    m_Bodies.reserve(256);
    m_Entries.reserve(1024);
    m_Runs.reserve(512);
    m_Proxies.reserve(1024);
    m_Groups.reserve(512);
    m_Live.reserve(512);
    m_Sweep.reserve(512);
    m_Kinds.reserve(16);
    // A crowd of a hundred enemies around the player touches in a few hundred
    // places; room for more than that from the start.
    m_Touching.reserve(1024);
    m_TouchingGroups.reserve(1024);
    m_Current.reserve(1024);
    m_Contacts.reserve(1024);
    m_Begins.reserve(256);
}

void PhysicsWorld::Add(Collider& collider) {
    ++m_ColliderEpoch;
    if (std::find(m_Colliders.begin(), m_Colliders.end(), &collider) == m_Colliders.end())
        m_Colliders.push_back(&collider);
}

void PhysicsWorld::Remove(Collider& collider) {
    ++m_ColliderEpoch;
    std::erase(m_Colliders, &collider);
    EndContactsOf(collider.m_LastOwner);
    EndContactsOf(&collider.GetObject());
    collider.m_LastOwner = nullptr;
}

void PhysicsWorld::Add(Rigidbody& body) {
    ++m_BodyEpoch;
    if (std::find(m_Bodies.begin(), m_Bodies.end(), &body) == m_Bodies.end()) m_Bodies.push_back(&body);
}

void PhysicsWorld::Remove(Rigidbody& body) {
    ++m_BodyEpoch;
    std::erase(m_Bodies, &body);
    EndContactsOf(&body.GetObject());
}

void PhysicsWorld::EndContactsOf(const SceneObject* owner) {
    if (!owner) return;
    std::erase_if(m_Contacts, [owner](const Key& k) { return k.lo == owner || k.hi == owner; });
}

PhysicsWorld::Key PhysicsWorld::KeyOf(const SceneObject* a, const SceneObject* b) {
    return std::less<const SceneObject*>()(a, b) ? Key{a, b} : Key{b, a};
}

bool PhysicsWorld::AreTouching(const SceneObject& a, const SceneObject& b) const {
    return std::binary_search(m_Contacts.begin(), m_Contacts.end(), KeyOf(&a, &b));
}

namespace {

// False only when the ray surely misses the sphere within maxDistance; the
// margin keeps rounding from rejecting a grazing hit that the exact test
// would find.
inline bool MayHit(const geometry::Ray& ray, const Collider::Sphere& sphere, float maxDistance) {
    const Vector3 m = sphere.center - ray.origin;
    const float r = sphere.radius * 1.01f + 1e-3f;
    const float along = glm::dot(m, ray.direction);
    if (along + r < 0 || along - r > maxDistance) return false;
    const Vector3 across = m - ray.direction * along;
    return glm::dot(across, across) <= r * r;
}

inline geometry::Aabb BoxOf(const Collider::Sphere& s) {
    return {s.center - Vector3(s.radius), s.center + Vector3(s.radius)};
}

inline float LargestOf(const Vector3& scale) {
    const float x = std::abs(scale.x);
    const float y = std::abs(scale.y);
    const float z = std::abs(scale.z);
    const float xy = x > y ? x : y;
    return xy > z ? xy : z;
}

}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                           RaycastHit& hit, bool hitTriggers) {
    const float length = glm::length(direction);
    if (!(length > 0) || !(maxDistance >= 0)) return false;
    EnsureGathered();
    const geometry::Ray ray{origin, direction / length};
    const Proxy* nearest = nullptr;
    geometry::RayHit best;
    best.distance = maxDistance;
    geometry::RayHit candidate;
    // The nearest entry, equal distances to the collider enabled first: the
    // owners may come in any order.
    const auto tryCollider = [&](const Proxy& p) {
        const Collider& c = *p.collider;
        if (c.IsTrigger() && !hitTriggers) return;
        if (!MayHit(ray, c.BoundingSphere(), best.distance)) return;
        if (!geometry::RaycastShape(ray, c.CachedWorldShape().shape, best.distance, candidate)) return;
        if (nearest && (candidate.distance > best.distance ||
                        (candidate.distance == best.distance && p.order > nearest->order)))
            return;
        nearest = &p;
        best = candidate;
    };
    for (Group& g : m_Groups) {
        const Collider::Sphere* reach = Reach(g);
        if (!reach) {
            for (std::uint32_t i = g.first; i < g.first + g.count; ++i)
                tryCollider(m_Proxies[i]);
            continue;
        }
        // The owner's reach, then each collider's own part of it, before the
        // collider is posed.
        if (!MayHit(ray, *reach, best.distance)) continue;
        for (std::uint32_t k = g.runFirst; k < g.runFirst + g.runCount; ++k) {
            const Run& run = m_Runs[k];
            for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
                const Proxy& p = m_Proxies[i];
                if (MayHit(ray, {reach->center, ReachOf(run, *p.collider)}, best.distance)) tryCollider(p);
            }
        }
    }
    if (!nearest) return false;
    Collider* collider = nearest->collider;
    hit.collider = collider;
    hit.object = &collider->GetObject();
    hit.rigidbody = collider->AttachedRigidbody();
    hit.distance = best.distance;
    hit.normal = best.normal;
    hit.point = ray.origin + ray.direction * best.distance;
    return true;
}

void PhysicsWorld::Step(Scene& scene, float dt) {
    ++m_StepCount;
    // Integration calls no component, so the list cannot change under it.
    for (Rigidbody* body : m_Bodies)
        if (!body->AtRest() && &body->GetScene() == &scene) body->Integrate(dt, m_Gravity);
    EnsureGathered();
    const bool listed = m_SweepScene != &scene;
    if (listed) BuildSweep(scene);
    UpdateBounds();
    if (listed) {
        std::sort(m_Sweep.begin(), m_Sweep.end(), [this](std::uint32_t a, std::uint32_t b) { return AlongX(a, b); });
    } else {
        SortAlongX();
    }
    FindTouching();
    FindBegins();
    Deliver();
}

bool PhysicsWorld::MayMeet(const OwnerKind& a, const OwnerKind& b) {
    return (a.hasBody || b.hasBody) && (a.masks & b.layers) != 0 && (b.masks & a.layers) != 0;
}

void PhysicsWorld::EnsureGathered() {
    bool stale = m_Gathered.colliders != m_ColliderEpoch || m_Gathered.bodies != m_BodyEpoch ||
                 m_Gathered.filters != m_FilterEpoch;
    if (!stale && m_Gathered.hierarchy != Transform::HierarchyEpoch()) {
        bool moved = false;
        stale = !OwnersStayed(moved);
        if (!stale && moved) FindRuns();
    }
    if (stale) Gather();
    m_Gathered.hierarchy = Transform::HierarchyEpoch();
}

bool PhysicsWorld::OwnersStayed(bool& moved) {
    // Pooled effects change parents all the time; most never carry a
    // collider, and only a collider whose chain changed can have another body.
    for (const Group& g : m_Groups) {
        for (std::uint32_t i = g.first; i < g.first + g.count; ++i) {
            Proxy& p = m_Proxies[i];
            if (p.transform->ChainVersion() == p.chain) continue;
            const Rigidbody* body = p.collider->AttachedRigidbody();
            if ((body ? &body->GetObject() : &p.collider->GetObject()) != g.owner) return false;
            p.chain = p.transform->ChainVersion();
            moved = true;
        }
    }
    return true;
}

void PhysicsWorld::Gather() {
    // By owner: the address order only groups them; the order of the work
    // comes from the colliders' places and positions.
    std::vector<Entry>& entries = m_Entries;
    entries.clear();
    for (std::size_t i = 0; i < m_Colliders.size(); ++i) {
        Collider* c = m_Colliders[i];
        Rigidbody* body = c->AttachedRigidbody();
        const bool contacts = !c->IsTrigger();
        entries.push_back({body ? &body->GetObject() : &c->GetObject(),
                           body != nullptr,
                           {c, &c->GetTransform(), c->GetTransform().ChainVersion(), static_cast<std::uint32_t>(i),
                            contacts ? Collider::LayerBit(c->ContactLayer()) : 0u, contacts ? c->ContactMask() : 0u}});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.owner != b.owner) return std::less<SceneObject*>()(a.owner, b.owner);
        return a.proxy.order < b.proxy.order;
    });
    m_Proxies.clear();
    m_Groups.clear();
    for (const Entry& e : entries) {
        const auto index = static_cast<std::uint32_t>(m_Proxies.size());
        m_Proxies.push_back(e.proxy);
        if (!m_Groups.empty() && m_Groups.back().owner == e.owner) {
            Group& g = m_Groups.back();
            ++g.count;
            g.layers |= e.proxy.layer;
            g.masks |= e.proxy.mask;
        } else {
            Group g{e.owner, &e.owner->GetScene(), e.hasBody, e.proxy.order, e.proxy.layer, e.proxy.mask, index, 1};
            m_Groups.push_back(g);
        }
    }
    FindRuns();
    m_SweepScene = nullptr;
    m_Gathered = {m_ColliderEpoch, m_BodyEpoch, m_FilterEpoch, Transform::HierarchyEpoch()};
}

void PhysicsWorld::FindRuns() {
    m_Runs.clear();
    for (Group& g : m_Groups) {
        g.runFirst = static_cast<std::uint32_t>(m_Runs.size());
        g.reachKey = 0;
        // Worth it for a moving owner of several colliders; one collider's
        // own sphere is tighter and costs the same.
        if (g.hasBody && g.count >= 2) {
            const Transform* top = &g.owner->GetTransform();
            for (std::uint32_t i = g.first; i < g.first + g.count; ++i) {
                const Transform* t = m_Proxies[i].transform;
                const Transform* parent = t == top ? nullptr : t->Parent();
                if (m_Runs.size() > g.runFirst && m_Runs.back().parent == parent) {
                    ++m_Runs.back().count;
                } else {
                    m_Runs.push_back({parent, i, 1});
                }
            }
        }
        g.runCount = static_cast<std::uint32_t>(m_Runs.size()) - g.runFirst;
    }
}

void PhysicsWorld::BuildSweep(Scene& scene) {
    std::size_t kinds = 0;
    for (std::uint32_t index = 0; index < m_Groups.size(); ++index) {
        Group& g = m_Groups[index];
        if (g.scene != &scene) continue;
        for (std::uint32_t i = g.first; i < g.first + g.count; ++i) {
            Collider& c = *m_Proxies[i].collider;
            c.m_LastOwner = c.IsTrigger() ? nullptr : g.owner;
        }
        std::size_t k = 0;
        while (k < kinds && !(m_Kinds[k].hasBody == g.hasBody && m_Kinds[k].layers == g.layers &&
                              m_Kinds[k].masks == g.masks))
            ++k;
        if (k == kinds) {
            if (kinds == m_Kinds.size()) m_Kinds.emplace_back();
            m_Kinds[k].hasBody = g.hasBody;
            m_Kinds[k].layers = g.layers;
            m_Kinds[k].masks = g.masks;
            m_Kinds[k].members.clear();
            ++kinds;
        }
        m_Kinds[k].members.push_back(index);
        g.kind = static_cast<std::uint32_t>(k);
    }
    m_Kinds.resize(kinds);
    for (OwnerKind& kind : m_Kinds) {
        kind.swept.clear();
        kind.paired.clear();
        kind.active.clear();
    }
    const auto meet = [this](std::size_t a, std::size_t b) {
        // An owner never meets itself: its own kind counts with a second one.
        return MayMeet(m_Kinds[a], m_Kinds[b]) && (a != b || m_Kinds[a].members.size() > 1);
    };
    for (std::size_t a = 0; a < kinds; ++a) {
        for (std::size_t b = a; b < kinds; ++b) {
            if (!meet(a, b)) continue;
            if (a != b && std::min(m_Kinds[a].members.size(), m_Kinds[b].members.size()) <= c_FewOwners) {
                m_Kinds[a].paired.push_back(static_cast<std::uint32_t>(b));
            } else {
                m_Kinds[a].swept.push_back(static_cast<std::uint32_t>(b));
                if (a != b) m_Kinds[b].swept.push_back(static_cast<std::uint32_t>(a));
            }
        }
    }
    m_Live.clear();
    m_Sweep.clear();
    for (std::size_t k = 0; k < kinds; ++k) {
        const OwnerKind& kind = m_Kinds[k];
        bool paired = !kind.paired.empty();
        for (std::size_t other = 0; other < k && !paired; ++other)
            paired = std::find(m_Kinds[other].paired.begin(), m_Kinds[other].paired.end(), k) !=
                     m_Kinds[other].paired.end();
        for (const std::uint32_t index : kind.members) {
            if (paired || !kind.swept.empty()) m_Live.push_back(index);
            if (!kind.swept.empty()) m_Sweep.push_back(index);
        }
    }
    m_SweepScene = &scene;
}

std::uint64_t PhysicsWorld::ReachKey(const Group& g) const {
    // A run's parent moves with everything on its way up; what lies below it
    // shows in its children's count.
    std::uint64_t key = g.owner->GetTransform().PoseVersion() + Collider::s_ShapeEpoch;
    for (std::uint32_t k = g.runFirst; k < g.runFirst + g.runCount; ++k)
        if (const Transform* parent = m_Runs[k].parent) key += parent->PoseVersion() + parent->ChildrenVersion();
    return key;
}

const Collider::Sphere* PhysicsWorld::MakeReach(Group& g, std::uint64_t key) {
    const Transform& top = g.owner->GetTransform();
    g.reachKey = key;
    g.reachKnown = !top.IsSkewed();
    if (!g.reachKnown) return nullptr;
    // A transform takes a point no further from its parent's origin than its
    // offset plus the point's distance times its largest scale, however it
    // is turned; colliders side by side under one parent share the way up,
    // which keeps the form offset + factor * (reach from the parent). Only
    // that way up is worked out every time; what lies below the parents
    // changes seldom. The margin is room for the rounding of the shapes' own
    // arithmetic.
    const float scale = LargestOf(top.LossyScale()) * 1.0001f;
    float reach = 0;
    for (std::uint32_t k = g.runFirst; k < g.runFirst + g.runCount; ++k) {
        Run& run = m_Runs[k];
        const std::uint64_t below = (run.parent ? run.parent->ChildrenVersion() : 0) + Collider::s_ShapeEpoch;
        if (run.farthestKey != below) {
            run.farthest = 0;
            for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
                const Collider& c = *m_Proxies[i].collider;
                run.farthest = std::max(run.farthest, run.parent ? c.ReachFromParent() : c.ReachFromOrigin());
            }
            run.farthestKey = below;
        }
        float offset = 0;
        float factor = 1;
        for (const Transform* t = run.parent; t && t != &top; t = t->Parent()) {
            const float s = LargestOf(t->LocalScale());
            offset = glm::length(t->LocalPosition()) + s * offset;
            factor *= s;
        }
        run.offset = offset * scale + 1e-5f;
        run.factor = factor * scale;
        reach = std::max(reach, run.offset + run.factor * run.farthest);
    }
    g.reach.center = top.Position();
    g.reach.radius = reach;
    return &g.reach;
}

void PhysicsWorld::UpdateBounds() {
    for (const std::uint32_t index : m_Live) {
        Group& g = m_Groups[index];
        if (const Collider::Sphere* reach = Reach(g)) {
            g.bounds = BoxOf(*reach);
            continue;
        }
        bool first = true;
        for (std::uint32_t i = g.first; i < g.first + g.count; ++i) {
            const Proxy& p = m_Proxies[i];
            if (p.mask == 0) continue;  // a trigger
            const geometry::Aabb box = BoxOf(p.collider->BoundingSphere());
            if (first) {
                g.bounds = box;
                first = false;
            } else {
                g.bounds.min = glm::min(g.bounds.min, box.min);
                g.bounds.max = glm::max(g.bounds.max, box.max);
            }
        }
    }
}

bool PhysicsWorld::AlongX(std::uint32_t a, std::uint32_t b) const {
    const Group& x = m_Groups[a];
    const Group& y = m_Groups[b];
    if (x.bounds.min.x != y.bounds.min.x) return x.bounds.min.x < y.bounds.min.x;
    return x.order < y.order;
}

void PhysicsWorld::SortAlongX() {
    // Insertion sort: from last step's order only owners that passed one
    // another move, so this is close to one comparison per owner.
    for (std::size_t i = 1; i < m_Sweep.size(); ++i) {
        const std::uint32_t moving = m_Sweep[i];
        std::size_t j = i;
        for (; j > 0 && !AlongX(m_Sweep[j - 1], moving); --j)
            m_Sweep[j] = m_Sweep[j - 1];
        m_Sweep[j] = moving;
    }
}

float PhysicsWorld::ExactMinX(Group& g) {
    if (g.exactStep != m_StepCount) {
        float x = INFINITY;
        for (std::uint32_t i = g.first; i < g.first + g.count; ++i)
            if (m_Proxies[i].mask != 0) x = std::min(x, m_Proxies[i].collider->CachedWorldShape().bounds.min.x);
        g.exactMinX = x;
        g.exactStep = m_StepCount;
    }
    return g.exactMinX;
}

bool PhysicsWorld::Before(Group& a, Group& b) {
    const float x = ExactMinX(a);
    const float y = ExactMinX(b);
    if (x != y) return x < y;
    return a.order < b.order;
}

bool PhysicsWorld::GroupsTouch(const Group& a, const Group& b) const {
    for (std::uint32_t i = a.first; i < a.first + a.count; ++i) {
        const Proxy& p = m_Proxies[i];
        if ((p.mask & b.layers) == 0 || (b.masks & p.layer) == 0) continue;
        const geometry::Aabb box = BoxOf(p.collider->BoundingSphere());
        if (!geometry::Overlaps(box, b.bounds)) continue;
        for (std::uint32_t j = b.first; j < b.first + b.count; ++j) {
            const Proxy& q = m_Proxies[j];
            if ((p.mask & q.layer) == 0 || (q.mask & p.layer) == 0) continue;
            if (!geometry::Overlaps(box, BoxOf(q.collider->BoundingSphere()))) continue;
            const Collider::Cached& x = p.collider->CachedWorldShape();
            const Collider::Cached& y = q.collider->CachedWorldShape();
            if (geometry::Overlaps(x.bounds, y.bounds) && geometry::ShapesTouch(x.shape, y.shape)) return true;
        }
    }
    return false;
}

void PhysicsWorld::Candidate(std::uint32_t a, std::uint32_t b) {
    // Tested the way round a sweep over the exact shapes meets them, so the
    // exact test sees its two shapes in the same order every time.
    if (Before(m_Groups[b], m_Groups[a])) std::swap(a, b);
    if (GroupsTouch(m_Groups[a], m_Groups[b])) m_TouchingGroups.emplace_back(a, b);
}

void PhysicsWorld::FindTouching() {
    m_TouchingGroups.clear();
    // Kinds met as pairs: every owner of one with every owner of the other.
    for (const OwnerKind& kind : m_Kinds)
        for (const std::uint32_t other : kind.paired)
            for (const std::uint32_t a : kind.members)
                for (const std::uint32_t b : m_Kinds[other].members)
                    if (geometry::Overlaps(m_Groups[a].bounds, m_Groups[b].bounds)) Candidate(a, b);
    // The sweep along x: each owner meets the owners of the kinds it sweeps
    // with whose boxes the sweep has not yet left behind.
    for (OwnerKind& k : m_Kinds)
        k.active.clear();
    for (const std::uint32_t index : m_Sweep) {
        const Group& g = m_Groups[index];
        const OwnerKind& kind = m_Kinds[g.kind];
        for (const std::uint32_t other : kind.swept) {
            std::vector<std::uint32_t>& active = m_Kinds[other].active;
            for (std::size_t i = 0; i < active.size();) {
                const Group& h = m_Groups[active[i]];
                if (h.bounds.max.x < g.bounds.min.x) {
                    active[i] = active.back();
                    active.pop_back();
                    continue;
                }
                // Their kinds meet, so the two owners may.
                if (geometry::Overlaps(g.bounds, h.bounds)) Candidate(active[i], index);
                ++i;
            }
        }
        m_Kinds[g.kind].active.push_back(index);
    }
    OrderTouching();
    m_Current.clear();
    for (const Pair& p : m_Touching)
        m_Current.push_back(KeyOf(p.first, p.second));
    std::sort(m_Current.begin(), m_Current.end());
}

void PhysicsWorld::OrderTouching() {
    // Told in the order of a sweep over the exact shapes: by where the first
    // owner begins along x, then the second; the colliders' places break ties.
    std::sort(m_TouchingGroups.begin(), m_TouchingGroups.end(), [this](const auto& x, const auto& y) {
        if (x.first != y.first) return Before(m_Groups[x.first], m_Groups[y.first]);
        return Before(m_Groups[x.second], m_Groups[y.second]);
    });
    m_Touching.clear();
    for (const auto& [a, b] : m_TouchingGroups)
        m_Touching.push_back({m_Groups[a].owner, m_Groups[b].owner});
}

void PhysicsWorld::FindBegins() {
    m_Begins.clear();
    for (const Pair& p : m_Touching)
        if (!std::binary_search(m_Contacts.begin(), m_Contacts.end(), KeyOf(p.first, p.second)))
            m_Begins.push_back(p);
    m_Contacts.swap(m_Current);
}

void PhysicsWorld::Deliver() {
    // Calls may switch objects off (their contacts end at once) or on; the
    // begins of this step were settled before the first call.
    for (std::size_t i = 0; i < m_Begins.size(); ++i) {
        const Pair p = m_Begins[i];
        Notify(*p.first, *p.second);
        Notify(*p.second, *p.first);
    }
}

void PhysicsWorld::Notify(SceneObject& self, SceneObject& other) {
    if (!self.ActiveInHierarchy() || !other.ActiveInHierarchy()) return;
    const auto& components = self.Components();
    for (std::size_t i = 0; i < components.size(); ++i)
        ComponentCalls::CollisionBegin(*components[i], other);
}

}  // namespace platform
