// Components: the behaviour attached to scene objects.
//
// The engine calls a component through these virtual operations, in the frame
// order documented in engine.h:
//
//   OnCreate          once, when the component first finds its object active in
//                     the scene (at the end of a scene build for objects built
//                     active, or at the first activation otherwise)
//   OnEnable          each time it becomes active and enabled
//   OnDisable         each time it stops being active and enabled
//   OnStart           once, before its first OnUpdate
//   OnUpdate          once per frame while active and enabled
//   OnCollisionBegin  a collider of the object's body began touching another object
//   OnRootMotion      the animator has moved the root; the component applies it
//   OnDestroy         once, when the component or its object is destroyed
//
// A component owns the routines it starts and the delayed calls it schedules:
// deactivating its object or destroying it ends them.
#pragma once

#include <string>
#include <type_traits>

#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace platform {

class SceneObject;
class Transform;
class Scene;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& GetObject() const { return *m_Object; }
    Transform& GetTransform() const;
    Scene& GetScene() const;

    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return m_IsLive; }
    bool IsDestroyed() const { return m_Destroyed; }

    template <class T>
    T* GetComponent() const;

    // Runs the routine at once up to its first wait; it then belongs to this
    // component. Refused, with a warning, while the object is inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopAllRoutines();

    // Calls `Method` of this component after `delaySeconds` of game time.
    template <auto Method>
    void Invoke(double delaySeconds);
    void CancelInvoke();
    bool IsInvoking() const;

    const Lifetime& GetLifetime() const { return m_Lifetime; }

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnCollisionBegin(SceneObject& /*other*/) {}
    virtual void OnRootMotion() {}
    virtual void OnDestroy() {}

    // Engine-side components that need no per-frame call switch it off in
    // their constructor; it keeps the per-frame walk short.
    void SetReceivesUpdate(bool receives) { m_ReceivesUpdate = receives; }
    // Components that work outside the game's time (a screenshot key) keep
    // their per-frame call while game time stands still.
    void SetUpdatesWhileStopped(bool updates) { m_UpdatesWhileStopped = updates; }

private:
    friend class SceneObject;
    friend class Scene;
    friend class RoutineScheduler;
    friend class ComponentCalls;

    template <class C>
    struct MemberClass;
    template <class C, class R>
    struct MemberClass<R (C::*)()> {
        using Type = C;
    };

    void ScheduleInvoke(RoutineScheduler::DelayedFn fn, double delay);

    SceneObject* m_Object = nullptr;
    Lifetime m_Lifetime;
    int m_RoutineCount = 0;
    bool m_Enabled = true;
    bool m_Created = false;
    bool m_Started = false;
    bool m_StartQueued = false;
    bool m_IsLive = false;  // OnEnable called and OnDisable not since
    bool m_Destroyed = false;
    bool m_ReceivesUpdate = true;
    bool m_UpdatesWhileStopped = false;
};

// Lets engine systems (physics, animation) deliver their calls to components.
class ComponentCalls {
public:
    static void CollisionBegin(Component& c, SceneObject& other) {
        if (c.IsActiveAndEnabled()) c.OnCollisionBegin(other);
    }
    static void RootMotion(Component& c) {
        if (c.IsActiveAndEnabled()) c.OnRootMotion();
    }
};

template <auto Method>
void Component::Invoke(double delaySeconds) {
    using T = typename MemberClass<decltype(Method)>::Type;
    static_assert(std::is_base_of_v<Component, T>, "Invoke takes an operation of a component");
    ScheduleInvoke([](Component& c) { (static_cast<T&>(c).*Method)(); }, delaySeconds);
}

}  // namespace platform

#include "platform/core/scene_object.h"

namespace platform {
template <class T>
T* Component::GetComponent() const {
    return m_Object->GetComponent<T>();
}
inline Transform& Component::GetTransform() const {
    return m_Object->GetTransform();
}
inline Scene& Component::GetScene() const {
    return m_Object->GetScene();
}
}  // namespace platform
