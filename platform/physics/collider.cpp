#include "platform/physics/collider.h"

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

Rigidbody* Collider::AttachedRigidbody() const {
    for (Transform* t = &GetTransform(); t; t = t->Parent()) {
        if (Rigidbody* body = t->GetObject().GetComponent<Rigidbody>(); body && body->IsActiveAndEnabled())
            return body;
    }
    return nullptr;
}

Collider::Frame Collider::WorldFrame() const {
    const Transform& t = GetTransform();
    const glm::mat4 m = t.LocalToWorld();
    Frame f;
    f.center = Vector3(m * glm::vec4(m_Center, 1.0f));
    f.rotation = t.Rotation();
    f.scale = {glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))};
    return f;
}

}  // namespace platform
