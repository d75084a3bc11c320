// Scene objects and their transforms.
//
// A scene object has a name, a tag, its own active flag and a transform in a
// parent/child hierarchy. It is active in the scene when it and every parent
// are active. It owns its components. Objects belong to a Scene, which creates
// and destroys them; destruction is deferred to the end of the frame, so
// pointers stay valid for the rest of the frame in which Destroy was called.
#pragma once

#include <cstdint>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace platform {

class Component;
class Scene;
class SceneObject;

bool IsComponentDestroyed(const Component& c);

class Transform {
public:
    explicit Transform(SceneObject& owner) : m_Object(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& GetObject() const { return *m_Object; }

    Transform* Parent() const { return m_Parent; }
    // Keeps the world position, rotation and (as far as it can) scale unless
    // worldPositionStays is false, in which case the local values are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return m_Children; }
    std::size_t ChildCount() const { return m_Children.size(); }
    Transform* Child(std::size_t i) const { return m_Children[i]; }
    // The direct child with this name, or null.
    Transform* Find(std::string_view name) const;
    bool IsChildOf(const Transform& ancestor) const;

    // Writing the value a transform already has changes nothing (no pose
    // version moves).
    const Vector3& LocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(const Vector3& p) {
        if (p == m_LocalPosition) return;
        m_LocalPosition = p;
        Changed();
    }
    const Quaternion& LocalRotation() const { return m_LocalRotation; }
    void SetLocalRotation(const Quaternion& q) { AssignLocalRotation(glm::normalize(q)); }
    const Vector3& LocalScale() const { return m_LocalScale; }
    void SetLocalScale(const Vector3& s) {
        if (s == m_LocalScale) return;
        m_LocalScale = s;
        Changed();
    }
    Vector3 LocalEulerAngles() const { return math::ToEuler(m_LocalRotation); }
    void SetLocalEulerAngles(const Vector3& degrees) { AssignLocalRotation(math::FromEuler(degrees)); }

    Vector3 Position() const {
        FreshPlace();
        return m_World.position;
    }
    void SetPosition(const Vector3& world);
    Quaternion Rotation() const {
        FreshRotation();
        return m_World.rotation;
    }
    void SetRotation(const Quaternion& world);
    Vector3 EulerAngles() const { return math::ToEuler(Rotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(math::FromEuler(degrees)); }
    // The product of the local scales from the root down. With a parent's
    // non-uniform scale over a rotated child the child is skewed, which
    // position, rotation and scale cannot describe: IsSkewed() tells, and
    // LocalToWorld() is exact either way.
    Vector3 LossyScale() const {
        FreshPlace();
        return m_World.scale;
    }
    bool IsSkewed() const {
        FreshPlace();
        return m_World.skewed;
    }

    // Position, rotation, lossy scale and skew at once, for readers of many
    // poses a frame (shapes, drawing); valid until the transform changes.
    struct Pose {
        Vector3 position{0, 0, 0};
        Quaternion rotation{1, 0, 0, 0};
        Vector3 scale{1, 1, 1};
        bool skewed = false;
    };
    const Pose& WorldPose() const {
        FreshPlace();
        FreshRotation();
        return m_World;
    }

    Vector3 Forward() const { return Rotation() * Vector3(0, 0, 1); }
    Vector3 Up() const { return Rotation() * Vector3(0, 1, 0); }
    Vector3 Right() const { return Rotation() * Vector3(1, 0, 0); }

    // Turns the forward axis towards a world point.
    void LookAt(const Vector3& worldPoint, const Vector3& up = Vector3(0, 1, 0));

    // Grows whenever a parent changes anywhere, so a value derived from the
    // parent chains (which body carries a collider) can be kept while it stays.
    static std::uint64_t HierarchyEpoch() { return s_HierarchyEpoch; }
    // Grows whenever this transform or one above it is given another parent:
    // a value derived from the chain of parents above it can be kept while
    // it stays.
    std::uint64_t ChainVersion() const { return m_ChainVersion; }
    // Grows whenever this transform's world pose changes: its own position,
    // rotation or scale, its parent, or any of those of a transform above it.
    // A value derived from this world pose alone can be kept while it stays;
    // versions start at 1, so 0 never names a pose.
    std::uint64_t PoseVersion() const { return m_PoseVersion; }
    // Grows whenever this transform's own position, rotation, scale or parent
    // changes, but not with the transforms above it.
    std::uint64_t LocalVersion() const { return m_LocalVersion; }
    // Grows whenever a direct child's own position, rotation, scale or
    // parent changes.
    std::uint64_t ChildrenVersion() const { return m_ChildrenVersion; }

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorld() const;
    glm::mat4 WorldToLocal() const;
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }

private:
    friend class SceneObject;
    friend class Scene;

    // The world pose is kept until this transform or one above it changes:
    // the physics, the gaze and the renderer read the same poses many times
    // a frame, and most of them did not move. A change marks the transform
    // and everything below it stale; the children of a stale transform are
    // all stale too, so marking stops at one that already is. A read
    // refreshes what it reads of the transform (and first what that needs of
    // the parents), so a transform whose pose was read is not wholly stale
    // and its next change is counted.
    //
    // The pose is kept as position, rotation and scale, composed from the
    // parent's in a few operations, in two parts: the place (position, scale,
    // skew), which needs the parent's whole pose, and the rotation, which
    // needs only the parent's rotation; a body part whose turn nobody asks
    // for never composes it. The matrix is made only when asked for. Below a
    // skewed transform (see IsSkewed) positions come from the parent's matrix
    // instead, which stays exact.
    void Changed() {
        ++m_LocalVersion;
        if (m_Parent) ++m_Parent->m_ChildrenVersion;
        Invalidate();
    }
    void Invalidate() {
        if (m_PlaceStale && m_RotationStale) return;
        m_PlaceStale = true;
        m_RotationStale = true;
        m_MatrixStale = true;
        ++m_PoseVersion;
        for (Transform* child : m_Children)
            child->Invalidate();
    }
    void AssignLocalRotation(const Quaternion& q) {
        if (q == m_LocalRotation) return;
        m_LocalRotation = q;
        Changed();
    }
    void RefreshPlace() const;
    void RefreshRotation() const;
    void RefreshMatrix() const;
    void FreshPlace() const {
        if (m_PlaceStale) RefreshPlace();
    }
    void FreshRotation() const {
        if (m_RotationStale) RefreshRotation();
    }
    const glm::mat4& Matrix() const {
        if (m_MatrixStale) RefreshMatrix();
        return m_WorldMatrix;
    }
    inline static std::uint64_t s_HierarchyEpoch = 1;
    std::uint64_t m_PoseVersion = 1;
    std::uint64_t m_LocalVersion = 1;
    std::uint64_t m_ChainVersion = 1;
    std::uint64_t m_ChildrenVersion = 1;
    void ChainChanged();
    mutable bool m_PlaceStale = true;
    mutable bool m_RotationStale = true;
    mutable bool m_MatrixStale = true;
    mutable Pose m_World;
    mutable glm::mat4 m_WorldMatrix{1.0f};

    SceneObject* m_Object;
    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
    Vector3 m_LocalPosition{0, 0, 0};
    Quaternion m_LocalRotation{1, 0, 0, 0};
    Vector3 m_LocalScale{1, 1, 1};
};

class SceneObject {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_Tag == tag; }

    bool ActiveSelf() const { return m_ActiveSelf; }
    bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
    void SetActive(bool active);

    Transform& GetTransform() { return m_Transform; }
    const Transform& GetTransform() const { return m_Transform; }
    Scene& GetScene() const { return *m_Scene; }
    bool IsDestroyed() const { return m_Destroyed; }

    // "Root/Child/Grandchild": the names from the scene root down.
    std::string Path() const;

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsComponentDestroyed(*c)) return t;
        return nullptr;
    }

    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsComponentDestroyed(*c)) out.push_back(t);
    }

    // Depth first, this object included; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_ActiveInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : m_Transform.m_Children)
            if (T* t = child->GetObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !m_ActiveInHierarchy) return;
        GetComponents<T>(out);
        for (Transform* child : m_Transform.m_Children)
            child->GetObject().GetComponentsInChildren<T>(out, includeInactive);
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

    const Lifetime& GetLifetime() const { return m_Lifetime; }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;

    void Attach(std::unique_ptr<Component> component);
    void RefreshActivity();

    Scene* m_Scene;
    std::string m_Name;
    std::string m_Tag;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = false;
    bool m_Destroyed = false;
    Transform m_Transform;
    std::vector<std::unique_ptr<Component>> m_Components;
    Lifetime m_Lifetime;
};

}  // namespace platform

#include "platform/core/component.h"
