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
    m_Proxies.reserve(1024);
    m_Groups.reserve(512);
    m_Sweep.reserve(512);
    m_Kinds.reserve(64);
    // A crowd of a hundred enemies around the player touches in a few hundred
    // places; room for more than that from the start.
    m_Touching.reserve(1024);
    m_TouchingGroups.reserve(1024);
    m_ExactMinX.reserve(512);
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

// False only when the ray surely misses the collider's bounding sphere within
// maxDistance; the margin keeps rounding from rejecting a grazing hit that the
// exact test would find.
bool MayHit(const geometry::Ray& ray, const Collider::Sphere& sphere, float maxDistance) {
    const Vector3 m = sphere.center - ray.origin;
    const float r = sphere.radius * 1.01f + 1e-3f;
    const float along = glm::dot(m, ray.direction);
    if (along + r < 0 || along - r > maxDistance) return false;
    const Vector3 across = m - ray.direction * along;
    return glm::dot(across, across) <= r * r;
}

}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                           RaycastHit& hit, bool hitTriggers) const {
    const float length = glm::length(direction);
    if (!(length > 0) || !(maxDistance >= 0)) return false;
    const geometry::Ray ray{origin, direction / length};
    Collider* nearest = nullptr;
    geometry::RayHit best;
    best.distance = maxDistance;
    geometry::RayHit candidate;
    for (Collider* c : m_Colliders) {
        if (c->IsTrigger() && !hitTriggers) continue;
        if (!MayHit(ray, c->BoundingSphere(), best.distance)) continue;
        if (!geometry::RaycastShape(ray, c->CachedWorldShape().shape, best.distance, candidate)) continue;
        if (nearest && candidate.distance >= best.distance) continue;
        nearest = c;
        best = candidate;
    }
    if (!nearest) return false;
    hit.collider = nearest;
    hit.object = &nearest->GetObject();
    hit.rigidbody = nearest->AttachedRigidbody();
    hit.distance = best.distance;
    hit.normal = best.normal;
    hit.point = ray.origin + ray.direction * best.distance;
    return true;
}

void PhysicsWorld::Step(Scene& scene, float dt) {
    // Integration calls no component, so the list cannot change under it.
    for (Rigidbody* body : m_Bodies)
        if (&body->GetScene() == &scene) body->Integrate(dt, m_Gravity);
    const bool gathered = GatheringStale(scene);
    if (gathered) Gather(scene);
    m_Gathered.hierarchy = Transform::HierarchyEpoch();
    UpdateBounds();
    if (gathered) {
        std::sort(m_Sweep.begin(), m_Sweep.end(), [this](std::uint32_t a, std::uint32_t b) {
            const Group& x = m_Groups[a];
            const Group& y = m_Groups[b];
            if (x.bounds.min.x != y.bounds.min.x) return x.bounds.min.x < y.bounds.min.x;
            return x.order < y.order;
        });
    } else {
        SortAlongX();
    }
    FindTouching();
    FindBegins();
    Deliver();
}

bool PhysicsWorld::MayMeet(const Group& a, const Group& b) {
    return (a.hasBody || b.hasBody) && (a.masks & b.layers) != 0 && (b.masks & a.layers) != 0;
}

bool PhysicsWorld::GatheringStale(const Scene& scene) const {
    if (m_Gathered.scene != &scene || m_Gathered.colliders != m_ColliderEpoch ||
        m_Gathered.bodies != m_BodyEpoch || m_Gathered.filters != m_FilterEpoch)
        return true;
    return m_Gathered.hierarchy != Transform::HierarchyEpoch() && !OwnersStayed();
}

bool PhysicsWorld::OwnersStayed() const {
    // Pooled effects change parents all the time; most never carry a collider.
    for (const Proxy& p : m_Proxies) {
        const Rigidbody* body = p.collider->AttachedRigidbody();
        if ((body ? &body->GetObject() : &p.collider->GetObject()) != p.owner) return false;
    }
    return true;
}

void PhysicsWorld::Gather(Scene& scene) {
    m_Proxies.clear();
    for (std::size_t i = 0; i < m_Colliders.size(); ++i) {
        Collider* c = m_Colliders[i];
        if (c->IsTrigger() || &c->GetScene() != &scene) continue;
        Rigidbody* body = c->AttachedRigidbody();
        Proxy p{c,
                body ? &body->GetObject() : &c->GetObject(),
                body != nullptr,
                static_cast<std::uint32_t>(i),
                Collider::LayerBit(c->ContactLayer()),
                c->ContactMask(),
                {}};
        c->m_LastOwner = p.owner;
        m_Proxies.push_back(p);
    }
    // Gather each owner's colliders; the address order only groups them; the
    // order of the work comes from the colliders' places and positions.
    std::sort(m_Proxies.begin(), m_Proxies.end(), [](const Proxy& a, const Proxy& b) {
        if (a.owner != b.owner) return std::less<SceneObject*>()(a.owner, b.owner);
        return a.order < b.order;
    });
    m_Groups.clear();
    for (std::uint32_t i = 0; i < m_Proxies.size(); ++i) {
        const Proxy& p = m_Proxies[i];
        if (!m_Groups.empty() && m_Groups.back().owner == p.owner) {
            Group& g = m_Groups.back();
            ++g.count;
            g.layers |= p.layer;
            g.masks |= p.mask;
        } else {
            m_Groups.push_back({p.owner, p.hasBody, p.order, p.layer, p.mask, i, 1, {}});
        }
    }
    SetAsideIdle();
    m_Gathered = {&scene, m_ColliderEpoch, m_BodyEpoch, m_FilterEpoch, Transform::HierarchyEpoch()};
}

void PhysicsWorld::SetAsideIdle() {
    m_Kinds.clear();
    for (const Group& g : m_Groups) {
        auto same = [&g](const OwnerKind& k) {
            return k.hasBody == g.hasBody && k.layers == g.layers && k.masks == g.masks;
        };
        if (auto it = std::find_if(m_Kinds.begin(), m_Kinds.end(), same); it != m_Kinds.end()) {
            ++it->count;
        } else {
            m_Kinds.push_back({g.hasBody, g.layers, g.masks, 1});
        }
    }
    m_Sweep.clear();
    for (std::uint32_t i = 0; i < m_Groups.size(); ++i) {
        const Group& g = m_Groups[i];
        for (const OwnerKind& k : m_Kinds) {
            const Group other{nullptr, k.hasBody, 0, k.layers, k.masks, 0, 0, {}};
            const bool own = k.hasBody == g.hasBody && k.layers == g.layers && k.masks == g.masks;
            if (MayMeet(g, other) && (!own || k.count > 1)) {
                m_Sweep.push_back(i);
                break;
            }
        }
    }
}

void PhysicsWorld::UpdateBounds() {
    for (const std::uint32_t index : m_Sweep) {
        Group& g = m_Groups[index];
        for (std::uint32_t i = g.first; i < g.first + g.count; ++i) {
            Proxy& p = m_Proxies[i];
            const Collider::Sphere& sphere = p.collider->BoundingSphere();
            p.bounds = {sphere.center - Vector3(sphere.radius), sphere.center + Vector3(sphere.radius)};
            if (i == g.first) {
                g.bounds = p.bounds;
            } else {
                g.bounds.min = glm::min(g.bounds.min, p.bounds.min);
                g.bounds.max = glm::max(g.bounds.max, p.bounds.max);
            }
        }
    }
}

void PhysicsWorld::SortAlongX() {
    // Insertion sort: from last step's order only owners that passed one
    // another move, so this is close to one comparison per owner.
    for (std::size_t i = 1; i < m_Sweep.size(); ++i) {
        const std::uint32_t moving = m_Sweep[i];
        const Group& g = m_Groups[moving];
        std::size_t j = i;
        for (; j > 0; --j) {
            const Group& before = m_Groups[m_Sweep[j - 1]];
            if (before.bounds.min.x < g.bounds.min.x ||
                (before.bounds.min.x == g.bounds.min.x && before.order < g.order))
                break;
            m_Sweep[j] = m_Sweep[j - 1];
        }
        m_Sweep[j] = moving;
    }
}

bool PhysicsWorld::GroupsTouch(const Group& a, const Group& b) const {
    for (std::uint32_t i = a.first; i < a.first + a.count; ++i) {
        const Proxy& p = m_Proxies[i];
        if ((p.mask & b.layers) == 0 || (b.masks & p.layer) == 0) continue;
        if (!geometry::Overlaps(p.bounds, b.bounds)) continue;
        for (std::uint32_t j = b.first; j < b.first + b.count; ++j) {
            const Proxy& q = m_Proxies[j];
            if ((p.mask & q.layer) == 0 || (q.mask & p.layer) == 0) continue;
            if (!geometry::Overlaps(p.bounds, q.bounds)) continue;
            const Collider::Cached& x = p.collider->CachedWorldShape();
            const Collider::Cached& y = q.collider->CachedWorldShape();
            if (geometry::Overlaps(x.bounds, y.bounds) && geometry::ShapesTouch(x.shape, y.shape)) return true;
        }
    }
    return false;
}

void PhysicsWorld::FindTouching() {
    m_TouchingGroups.clear();
    const std::size_t n = m_Sweep.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Group& a = m_Groups[m_Sweep[i]];
        for (std::size_t j = i + 1; j < n; ++j) {
            const Group& b = m_Groups[m_Sweep[j]];
            if (b.bounds.min.x > a.bounds.max.x) break;
            if (!MayMeet(a, b) || !geometry::Overlaps(a.bounds, b.bounds) || !GroupsTouch(a, b)) continue;
            m_TouchingGroups.emplace_back(m_Sweep[i], m_Sweep[j]);
        }
    }
    OrderTouching();
    m_Current.clear();
    for (const Pair& p : m_Touching)
        m_Current.push_back(KeyOf(p.first, p.second));
    std::sort(m_Current.begin(), m_Current.end());
}

float PhysicsWorld::ExactMinX(const Group& g) const {
    float x = INFINITY;
    for (std::uint32_t i = g.first; i < g.first + g.count; ++i)
        x = std::min(x, m_Proxies[i].collider->CachedWorldShape().bounds.min.x);
    return x;
}

void PhysicsWorld::OrderTouching() {
    // Told in the order of a sweep over the exact shapes: by where the first
    // owner begins along x, then the second, each pair in that order; the
    // colliders' places break ties.
    m_ExactMinX.resize(m_Groups.size());
    for (const auto& [a, b] : m_TouchingGroups) {
        m_ExactMinX[a] = ExactMinX(m_Groups[a]);
        m_ExactMinX[b] = ExactMinX(m_Groups[b]);
    }
    const auto before = [this](std::uint32_t a, std::uint32_t b) {
        if (m_ExactMinX[a] != m_ExactMinX[b]) return m_ExactMinX[a] < m_ExactMinX[b];
        return m_Groups[a].order < m_Groups[b].order;
    };
    for (auto& [a, b] : m_TouchingGroups)
        if (before(b, a)) std::swap(a, b);
    std::sort(m_TouchingGroups.begin(), m_TouchingGroups.end(), [&before](const auto& x, const auto& y) {
        if (x.first != y.first) return before(x.first, y.first);
        return before(x.second, y.second);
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
