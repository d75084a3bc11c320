#include "platform/physics/physics_world.h"

#include <algorithm>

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
    // A crowd of a hundred enemies around the player touches in a few hundred
    // places; room for more than that from the start.
    m_Touching.reserve(1024);
    m_Current.reserve(1024);
    m_Contacts.reserve(1024);
    m_Begins.reserve(256);
}

void PhysicsWorld::Add(Collider& collider) {
    if (std::find(m_Colliders.begin(), m_Colliders.end(), &collider) == m_Colliders.end())
        m_Colliders.push_back(&collider);
}

void PhysicsWorld::Remove(Collider& collider) {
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
bool MayHit(const geometry::Ray& ray, const Collider::Cached& cached, float maxDistance) {
    const Vector3 m = cached.sphereCenter - ray.origin;
    const float r = cached.sphereRadius * 1.01f + 1e-3f;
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
        const Collider::Cached& cached = c->CachedWorldShape();
        if (!MayHit(ray, cached, best.distance)) continue;
        if (!geometry::RaycastShape(ray, cached.shape, best.distance, candidate)) continue;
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
    BuildProxies(scene);
    BuildGroups();
    FindTouching();
    FindBegins();
    Deliver();
}

void PhysicsWorld::BuildProxies(Scene& scene) {
    m_Proxies.clear();
    for (std::size_t i = 0; i < m_Colliders.size(); ++i) {
        Collider* c = m_Colliders[i];
        if (c->IsTrigger() || &c->GetScene() != &scene) continue;
        Rigidbody* body = c->AttachedRigidbody();
        const Collider::Cached& cached = c->CachedWorldShape();
        Proxy p{c,
                body ? &body->GetObject() : &c->GetObject(),
                body != nullptr,
                static_cast<std::uint32_t>(i),
                &cached.shape,
                cached.bounds};
        c->m_LastOwner = p.owner;
        m_Proxies.push_back(p);
    }
}

void PhysicsWorld::BuildGroups() {
    // Gather each owner's colliders; the address order only groups them; the
    // order of the work below comes from the colliders' places and positions.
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
            g.bounds.min = glm::min(g.bounds.min, p.bounds.min);
            g.bounds.max = glm::max(g.bounds.max, p.bounds.max);
        } else {
            m_Groups.push_back({p.owner, p.hasBody, p.order, i, 1, p.bounds});
        }
    }
    std::sort(m_Groups.begin(), m_Groups.end(), [](const Group& a, const Group& b) {
        if (a.bounds.min.x != b.bounds.min.x) return a.bounds.min.x < b.bounds.min.x;
        return a.order < b.order;
    });
}

bool PhysicsWorld::GroupsTouch(const Group& a, const Group& b) const {
    for (std::uint32_t i = a.first; i < a.first + a.count; ++i) {
        const Proxy& p = m_Proxies[i];
        if (!geometry::Overlaps(p.bounds, b.bounds)) continue;
        for (std::uint32_t j = b.first; j < b.first + b.count; ++j) {
            const Proxy& q = m_Proxies[j];
            if (geometry::Overlaps(p.bounds, q.bounds) && geometry::ShapesTouch(*p.shape, *q.shape))
                return true;
        }
    }
    return false;
}

void PhysicsWorld::FindTouching() {
    m_Touching.clear();
    const std::size_t n = m_Groups.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Group& a = m_Groups[i];
        for (std::size_t j = i + 1; j < n && m_Groups[j].bounds.min.x <= a.bounds.max.x; ++j) {
            const Group& b = m_Groups[j];
            if (!a.hasBody && !b.hasBody) continue;
            if (!geometry::Overlaps(a.bounds, b.bounds) || !GroupsTouch(a, b)) continue;
            m_Touching.push_back({a.owner, b.owner});
        }
    }
    m_Current.clear();
    for (const Pair& p : m_Touching)
        m_Current.push_back(KeyOf(p.first, p.second));
    std::sort(m_Current.begin(), m_Current.end());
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
