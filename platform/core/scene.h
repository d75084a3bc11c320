// A scene: the objects of one level of the game, their components, routines
// and delayed calls.
//
// Scenes are made by builders registered with the Engine by name. While a
// builder runs (and inside any BuildScope) components are attached without
// being called; when the outermost build ends, every component on an active
// object gets OnCreate, then every one of them OnEnable, in creation order.
// Afterwards, attaching a component to an active object calls it at once.
//
// Structural changes are safe at any time: objects created, activated,
// deactivated or reparented from inside a call take effect at once and the
// walk in progress sees them consistently (each component is called for a
// change at most once); destruction is deferred to the end of the frame.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/routine.h"
#include "platform/core/scene_object.h"

namespace platform {

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return m_Name; }

    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    SceneObject& CreateObject(std::string name, SceneObject& parent) {
        return CreateObject(std::move(name), &parent.GetTransform());
    }
    // Deferred to the end of the frame.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);

    const std::vector<SceneObject*>& Roots() const { return m_Roots; }
    const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return m_Objects; }

    // The first component of type T in creation order; the scene's single one
    // where the game keeps exactly one.
    template <class T>
    T* FindObjectOfType(bool includeInactive = true) const {
        for (const auto& o : m_Objects) {
            if (o->IsDestroyed() || (!includeInactive && !o->ActiveInHierarchy())) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = true) const {
        for (const auto& o : m_Objects) {
            if (o->IsDestroyed() || (!includeInactive && !o->ActiveInHierarchy())) continue;
            o->GetComponents<T>(out);
        }
    }
    // An object by its names from a root, "Root/Child"; null when none.
    SceneObject* Find(std::string_view path) const;

    RoutineScheduler& Routines() { return m_Routines; }

    class BuildScope {
    public:
        explicit BuildScope(Scene& scene) : m_Scene(scene) { m_Scene.BeginBuild(); }
        ~BuildScope() { m_Scene.EndBuild(); }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Scene& m_Scene;
    };
    void BeginBuild() { ++m_BuildDepth; }
    void EndBuild();
    bool IsBuilding() const { return m_BuildDepth > 0; }

    // Frame steps, called by the Engine in its documented order.
    void RunStarts();
    // Every live component's OnUpdate; with `stopped`, only those that keep
    // it while game time stands still.
    void RunUpdates(bool stopped = false);
    void RunRoutines() { m_Routines.RunFrame(); }
    void FlushDestroyed();
    // Ends every routine, disables and destroys every component, frees all.
    void Unload();

private:
    friend class SceneObject;
    friend class Transform;
    friend class Component;

    void OnAttached(Component& c);
    void SyncActivity(SceneObject& root);
    void ComputeActivity(SceneObject& object, bool parentActive);
    void DispatchCreate(SceneObject& object);
    void DispatchEnableState(SceneObject& object);
    void ApplyComponentState(Component& c);
    void QueueStart(Component& c);
    void DestroyNow(SceneObject& object);
    void StopRoutinesBelow(SceneObject& object);
    void DestroyComponentNow(Component& c);
    void RemoveRoot(SceneObject& object);

    std::string m_Name;
    std::vector<std::unique_ptr<SceneObject>> m_Objects;
    std::vector<SceneObject*> m_Roots;
    std::vector<Component*> m_UpdateList;
    std::vector<Component*> m_StartQueue;
    std::vector<Component*> m_BuildPending;
    std::vector<SceneObject*> m_DestroyQueue;
    std::vector<Component*> m_DestroyComponentQueue;
    RoutineScheduler m_Routines;
    int m_BuildDepth = 0;
    bool m_Unloading = false;
};

}  // namespace platform
