/*
 * Keeps the object tree of a scene and drives the components on it from creation to destruction.
 * Transforms cache their world place, rotation and matrix separately and refresh each from the
 * parent on demand. Changes of parent or of active state go through SyncActivity, which recomputes
 * the flags of a subtree and then calls OnCreate and OnEnable or OnDisable where the state calls
 * for it. Components made live are queued for RunStarts, and RunUpdates passes over those not yet
 * started. Destroy only marks and queues; FlushDestroyed runs the last callbacks and frees the
 * memory.
 */
#include "platform/core/scene.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/log.h"

namespace platform {

// ---- Transform -------------------------------------------------------------

glm::mat4 Transform::LocalMatrix() const {
    // Scaling the columns of the rotation matrix equals rotation times scale, so a point is scaled
    // first, then turned, then moved.
    glm::mat4 m = glm::mat4_cast(m_LocalRotation);
    m[0] *= m_LocalScale.x;
    m[1] *= m_LocalScale.y;
    m[2] *= m_LocalScale.z;
    m[3] = glm::vec4(m_LocalPosition, 1.0f);
    return m;
}

// Works out position and scale without building a matrix where it can. Under an unevenly scaled
// parent a turned child is sheared, which no position, rotation and scale can express;
// m_World.skewed marks that case for RefreshMatrix.
void Transform::RefreshPlace() const {
    if (const Transform* parent = m_Parent) {
        parent->FreshPlace();
        m_World.scale = parent->m_World.scale * m_LocalScale;
        if (parent->m_World.skewed) {
            m_World.position = Vector3(parent->Matrix() * glm::vec4(m_LocalPosition, 1.0f));
            // Skew is inherited: once an ancestor is sheared, everything below it has to go
            // through full matrices.
            m_World.skewed = true;
        } else {
            // The rotation has a stale flag of its own, so a fresh place does not mean that the
            // parent's rotation is fresh too.
            parent->FreshRotation();
            const Vector3& s = parent->m_World.scale;
            // For example, a parent at (10, 0, 0) with scale 2, turned 90 degrees about z, takes
            // the local point (1, 0, 0) to (2, 0, 0), then to (0, 2, 0), and finally to (10, 2,
            // 0).
            m_World.position = parent->m_World.position + parent->m_World.rotation * (s * m_LocalPosition);
            // A uniform scale turns with the child; any other skews a turned one.
            m_World.skewed = !(s.x == s.y && s.y == s.z) && m_LocalRotation != Quaternion(1, 0, 0, 0);
        }
    } else {
        m_World.position = m_LocalPosition;
        m_World.scale = m_LocalScale;
        m_World.skewed = false;
    }
    m_PlaceStale = false;
}

void Transform::RefreshRotation() const {
    if (const Transform* parent = m_Parent) {
        parent->FreshRotation();
        // Normalized at every level so that rounding errors do not build up down a deep chain.
        m_World.rotation = glm::normalize(parent->m_World.rotation * m_LocalRotation);
    } else {
        m_World.rotation = m_LocalRotation;
    }
    m_RotationStale = false;
}

void Transform::RefreshMatrix() const {
    FreshPlace();
    if (m_World.skewed) {
        // m_Parent is not null here, because RefreshPlace clears the skewed flag for a transform
        // without a parent.
        m_WorldMatrix = m_Parent->Matrix() * LocalMatrix();
    } else {
        FreshRotation();
        m_WorldMatrix = glm::mat4_cast(m_World.rotation);
        m_WorldMatrix[0] *= m_World.scale.x;
        m_WorldMatrix[1] *= m_World.scale.y;
        m_WorldMatrix[2] *= m_World.scale.z;
        m_WorldMatrix[3] = glm::vec4(m_World.position, 1.0f);
    }
    m_MatrixStale = false;
}

glm::mat4 Transform::LocalToWorld() const {
    return Matrix();
}

glm::mat4 Transform::WorldToLocal() const {
    return glm::inverse(Matrix());
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Vector3(Matrix() * glm::vec4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(WorldToLocal() * glm::vec4(world, 1.0f));
}

void Transform::SetPosition(const Vector3& world) {
    SetLocalPosition(m_Parent ? Vector3(glm::inverse(m_Parent->Matrix()) * glm::vec4(world, 1.0f)) : world);
}

void Transform::SetRotation(const Quaternion& world) {
    // The parent's rotation is undone on the left, since the world rotation is parent times local.
    AssignLocalRotation(m_Parent ? glm::normalize(glm::inverse(m_Parent->Rotation()) * world)
                                 : glm::normalize(world));
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& up) {
    const Vector3 direction = worldPoint - Position();
    // A point practically at the transform's own position gives no direction, so the rotation is
    // left as it is.
    if (glm::length(direction) < 1e-6f) return;
    SetRotation(math::LookRotation(direction, up));
}

// Looks at direct children only and returns the first of that name in child order, or null.
Transform* Transform::Find(std::string_view name) const {
    for (Transform* c : m_Children)
        if (c->GetObject().Name() == name) return c;
    return nullptr;
}

// A transform counts as a child of itself here, which is how SetParent also refuses to make an
// object its own parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->m_Parent)
        if (t == &ancestor) return true;
    return false;
}

void Transform::ChainChanged() {
    ++m_ChainVersion;
    for (Transform* child : m_Children)
        child->ChainChanged();
}

// A null parent turns the object into a root. When worldPositionStays is false the local values
// are kept, so the object moves to wherever they lie under the new parent.
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_Parent) return;
    if (parent && parent->IsChildOf(*this)) {
        Log::Error(fmt::format("Cannot parent {} under its own child {}", m_Object->Path(),
                               parent->GetObject().Path()));
        return;
    }
    // The world pose is read before any link changes; afterwards these calls would answer relative
    // to the new parent.
    const Vector3 worldPosition = Position();
    const Quaternion worldRotation = Rotation();
    const Vector3 worldScale = LossyScale();

    Scene& scene = m_Object->GetScene();
    if (m_Parent) {
        auto& siblings = m_Parent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else {
        scene.RemoveRoot(*m_Object);
    }
    m_Parent = parent;
    ++s_HierarchyEpoch;
    ChainChanged();
    Changed();
    if (m_Parent) {
        m_Parent->m_Children.push_back(this);
    } else {
        scene.m_Roots.push_back(m_Object);
    }

    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        const Vector3 parentScale = m_Parent ? m_Parent->LossyScale() : Vector3(1, 1, 1);
        // Divides the old world scale by the new parent's, axis by axis: 6 under a parent scale of
        // 3 becomes a local 2. Where the parent's scale is practically zero, the world value is
        // kept instead of dividing.
        auto safeDiv = [](float a, float b) { return std::abs(b) > 1e-8f ? a / b : a; };
        m_LocalScale = Vector3(safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                               safeDiv(worldScale.z, parentScale.z));
        // m_LocalScale was written directly, so the change has to be announced here.
        Changed();
    }
    // The new parent may be active where the old one was not, or the reverse, so callbacks may run
    // before this returns.
    scene.SyncActivity(*m_Object);
}

// ---- SceneObject -----------------------------------------------------------

bool IsComponentDestroyed(const Component& c) {
    return c.IsDestroyed();
}

SceneObject::SceneObject(Scene& scene, std::string name)
    : m_Scene(&scene), m_Name(std::move(name)), m_Transform(*this) {}

SceneObject::~SceneObject() = default;

// Changes only the object's own flag. Under an inactive parent, switching it on enables nothing
// until the parent becomes active.
void SceneObject::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    m_ActiveSelf = active;
    m_Scene->SyncActivity(*this);
}

// Measures the chain first, then fills a string of slashes from the back. For BC under A, the size
// is 2 + 3 - 1 = 4; BC goes in at index 2, the slash at 1 stays, and A goes in at 0, giving A/BC.
std::string SceneObject::Path() const {
    std::size_t length = 0;
    for (const Transform* t = &m_Transform; t; t = t->Parent())
        length += t->GetObject().Name().size() + 1;
    std::string path(length > 0 ? length - 1 : 0, '/');
    std::size_t end = path.size();
    for (const Transform* t = &m_Transform; t; t = t->Parent()) {
        const std::string& name = t->GetObject().Name();
        end -= name.size();
        path.replace(end, name.size(), name);
        if (end > 0) --end;
    }
    return path;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    // The owner must be set before OnAttached, which reads it and may call OnCreate at once.
    c.m_Object = this;
    m_Components.push_back(std::move(component));
    m_Scene->OnAttached(c);
}

// ---- Component -------------------------------------------------------------


void Component::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    // Before OnCreate only the flag is remembered; ApplyComponentState reads it once the component
    // has been created.
    if (m_Created) m_Object->GetScene().ApplyComponentState(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    Scene& scene = GetScene();
    // A disabled component on an active object may still start routines; only the object's
    // activity, destruction and unloading count. A refused start returns a handle whose IsValid is
    // false.
    if (!m_Object->ActiveInHierarchy() || m_Destroyed || m_Object->IsDestroyed() || scene.m_Unloading) {
        Log::Warning(fmt::format("A routine cannot start on {}: the object is inactive", m_Object->Path()));
        return {};
    }
    return scene.Routines().Start(*this, std::move(routine));
}

void Component::StopAllRoutines() {
    // The false keeps the component's delayed calls pending; CancelInvoke drops those.
    GetScene().Routines().StopOwnedBy(*this, false);
}

void Component::ScheduleInvoke(RoutineScheduler::DelayedFn fn, double delay) {
    // Unlike StartRoutine, this drops the request without a warning.
    if (m_Destroyed || !m_Object->ActiveInHierarchy()) return;
    GetScene().Routines().Invoke(*this, fn, delay);
}

void Component::CancelInvoke() {
    GetScene().Routines().CancelInvokesOf(*this);
}
bool Component::IsInvoking() const {
    return m_Object->GetScene().Routines().IsInvoking(*this);
}

// ---- Scene -----------------------------------------------------------------

Scene::Scene(std::string name) : m_Name(std::move(name)) {
    m_UpdateList.reserve(1024);
    m_StartQueue.reserve(256);
}

Scene::~Scene() {
    Unload();
}

// Each object has its own allocation, so the returned reference stays valid as m_Objects grows,
// until the object is destroyed. No callbacks are due here, because the object has no components
// yet.
SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
    m_Objects.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject& o = *m_Objects.back();
    if (parent) {
        o.m_Transform.m_Parent = parent;
        parent->m_Children.push_back(&o.m_Transform);
        o.m_ActiveInHierarchy = parent->GetObject().m_ActiveInHierarchy;
    } else {
        m_Roots.push_back(&o);
        o.m_ActiveInHierarchy = true;
    }
    return o;
}

void Scene::RemoveRoot(SceneObject& object) {
    m_Roots.erase(std::remove(m_Roots.begin(), m_Roots.end(), &object), m_Roots.end());
}

// Walks a path such as a/b/c from the root a through b to c. Among children of the same name only
// the first is followed, but when the walk fails, another root with the same first name is still
// tried.
SceneObject* Scene::Find(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (SceneObject* root : m_Roots) {
        if (root->IsDestroyed() || root->Name() != first) continue;
        Transform* t = &root->GetTransform();
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        while (t && !rest.empty()) {
            const std::size_t next = rest.find('/');
            t = t->Find(rest.substr(0, next));
            rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
        }
        if (t) return &t->GetObject();
    }
    return nullptr;
}

void Scene::OnAttached(Component& c) {
    // Listed even while inactive or not yet created; RunUpdates checks the state each time.
    if (c.m_ReceivesUpdate) m_UpdateList.push_back(&c);
    if (IsBuilding()) {
        m_BuildPending.push_back(&c);
        return;
    }
    if (c.m_Object->ActiveInHierarchy()) {
        // Set before the call, so that an activity change made inside OnCreate does not create the
        // component a second time. On an inactive object this step is left to DispatchCreate.
        c.m_Created = true;
        c.OnCreate();
        ApplyComponentState(c);
    }
}

void Scene::EndBuild() {
    // Builds nest, and only the end of the outermost one lets the components run.
    if (--m_BuildDepth > 0) return;
    // Everything built so far is wired; now it may run. All OnCreate calls
    // come before any OnEnable, so OnEnable sees a fully created scene.
    std::vector<Component*> pending;
    // Swapped into a local list, so a build opened by one of the callbacks fills m_BuildPending
    // without disturbing the loops below.
    pending.swap(m_BuildPending);
    for (Component* c : pending) {
        if (c->m_Destroyed || c->m_Created || !c->m_Object->ActiveInHierarchy()) continue;
        c->m_Created = true;
        c->OnCreate();
    }
    for (Component* c : pending)
        if (!c->m_Destroyed && c->m_Created) ApplyComponentState(*c);
}

// Sets the flags of the whole subtree without calling anything, so the callbacks that follow
// already see the final state everywhere below the root.
void Scene::ComputeActivity(SceneObject& object, bool parentActive) {
    object.m_ActiveInHierarchy = parentActive && object.m_ActiveSelf;
    for (Transform* child : object.m_Transform.m_Children)
        ComputeActivity(child->GetObject(), object.m_ActiveInHierarchy);
}

void Scene::SyncActivity(SceneObject& root) {
    const Transform* parent = root.m_Transform.m_Parent;
    ComputeActivity(root, parent ? parent->GetObject().m_ActiveInHierarchy : true);
    if (m_Unloading) return;
    // During a build creation is left to EndBuild, while components created earlier still follow
    // the change through the next call.
    if (!IsBuilding()) DispatchCreate(root);
    DispatchEnableState(root);
}

void Scene::DispatchCreate(SceneObject& object) {
    if (!object.m_ActiveInHierarchy) return;
    // Index loops: a call may attach components or children.
    for (std::size_t i = 0; i < object.m_Components.size(); ++i) {
        Component& c = *object.m_Components[i];
        // The object's flag is read again for each component, since an OnCreate before it may have
        // deactivated the object.
        if (c.m_Created || c.m_Destroyed || !object.m_ActiveInHierarchy) continue;
        c.m_Created = true;
        c.OnCreate();
    }
    for (std::size_t i = 0; i < object.m_Transform.m_Children.size(); ++i)
        DispatchCreate(object.m_Transform.m_Children[i]->GetObject());
}

// Goes into inactive objects as well, because their components are the ones that need OnDisable.
void Scene::DispatchEnableState(SceneObject& object) {
    for (std::size_t i = 0; i < object.m_Components.size(); ++i)
        ApplyComponentState(*object.m_Components[i]);
    for (std::size_t i = 0; i < object.m_Transform.m_Children.size(); ++i)
        DispatchEnableState(object.m_Transform.m_Children[i]->GetObject());
}

// Compares the state a component should have with m_IsLive and calls back only on a change, so
// repeated calls are harmless and OnEnable and OnDisable alternate. The flag changes before the
// callback, so a nested call sees the new state.
void Scene::ApplyComponentState(Component& c) {
    const bool objectActive = c.m_Object->m_ActiveInHierarchy;
    const bool live = objectActive && c.m_Enabled && c.m_Created && !c.m_Destroyed && !m_Unloading;
    if (live && !c.m_IsLive) {
        c.m_IsLive = true;
        c.OnEnable();
        QueueStart(c);
    } else if (!live && c.m_IsLive) {
        c.m_IsLive = false;
        c.OnDisable();
    }
    // Disabling only the component leaves its routines running; they end when its object becomes
    // inactive.
    if (!objectActive && c.m_Created) m_Routines.StopOwnedBy(c);
}

void Scene::QueueStart(Component& c) {
    if (c.m_Started || c.m_StartQueued) return;
    c.m_StartQueued = true;
    m_StartQueue.push_back(&c);
}

void Scene::RunStarts() {
    // The size is read on each turn, so components enabled by an OnStart are started in this same
    // pass.
    for (std::size_t i = 0; i < m_StartQueue.size(); ++i) {
        Component& c = *m_StartQueue[i];
        // Cleared even when the component is skipped, so that its next OnEnable can queue it
        // again.
        c.m_StartQueued = false;
        if (c.m_Destroyed || c.m_Started || !c.m_IsLive) continue;
        c.m_Started = true;
        c.OnStart();
    }
    m_StartQueue.clear();
}

void Scene::RunUpdates(bool stopped) {
    // Components attached during the pass wait for the next one. The fixed count needs a list that
    // does not shrink meanwhile, so FlushDestroyed must not run from within OnUpdate.
    const std::size_t count = m_UpdateList.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component& c = *m_UpdateList[i];
        if (c.m_IsLive && c.m_Started && !c.m_Destroyed && (!stopped || c.m_UpdatesWhileStopped))
            c.OnUpdate();
    }
}

void Scene::StopRoutinesBelow(SceneObject& object) {
    for (auto& c : object.m_Components)
        m_Routines.StopOwnedBy(*c);
    for (Transform* child : object.m_Transform.m_Children)
        StopRoutinesBelow(child->GetObject());
}

void Scene::Destroy(SceneObject& object) {
    if (object.m_Destroyed) return;
    object.m_Destroyed = true;
    // Routines and delayed calls end now; the objects themselves go at the end of the frame.
    StopRoutinesBelow(object);
    m_DestroyQueue.push_back(&object);
}

void Scene::Destroy(Component& component) {
    if (component.m_Destroyed) return;
    // Marked first, so that ApplyComponentState finds the component no longer live and calls
    // OnDisable immediately. For a whole object, OnDisable waits until FlushDestroyed.
    component.m_Destroyed = true;
    ApplyComponentState(component);
    m_Routines.StopOwnedBy(component);
    m_DestroyComponentQueue.push_back(&component);
}

void Scene::DestroyComponentNow(Component& c) {
    c.m_Destroyed = true;
    if (c.m_IsLive) {
        c.m_IsLive = false;
        c.OnDisable();
    }
    m_Routines.StopOwnedBy(c);
    // A component that never had its OnCreate gets no OnDestroy either.
    if (c.m_Created) c.OnDestroy();
    // A second sweep, so that nothing OnDestroy put on the scheduler keeps pointing at a component
    // about to be freed.
    m_Routines.StopOwnedBy(c);
    // Ended after the callbacks, so a Ref to this component still resolves during its own
    // OnDisable and OnDestroy.
    c.m_Lifetime.End();
    // These lists hold plain pointers and do not own the component, so it must leave them before
    // its memory goes.
    std::erase(m_UpdateList, &c);
    std::erase(m_StartQueue, &c);
    std::erase(m_BuildPending, &c);
}

void Scene::DestroyNow(SceneObject& object) {
    // Children go first, so a parent's OnDestroy still finds nothing half-gone above it.
    while (!object.m_Transform.m_Children.empty())
        DestroyNow(object.m_Transform.m_Children.back()->GetObject());
    object.m_Destroyed = true;
    for (auto& c : object.m_Components)
        DestroyComponentNow(*c);
    object.m_Lifetime.End();
    if (Transform* parent = object.m_Transform.m_Parent) {
        // The loop over the children at the top relies on this: each child removes itself from its
        // parent's list, which is what ends the loop.
        std::erase(parent->m_Children, &object.m_Transform);
    } else {
        RemoveRoot(object);
    }
    // Also covers a child that was queued on its own and now goes with its parent. FlushDestroyed
    // does not pop its object queue and depends on this line to empty it.
    std::erase(m_DestroyQueue, &object);
    auto it =
        std::find_if(m_Objects.begin(), m_Objects.end(), [&](const auto& p) { return p.get() == &object; });
    // This frees the object, so it has to be the last step; the reference passed in is dead
    // afterwards.
    if (it != m_Objects.end()) m_Objects.erase(it);
}

void Scene::FlushDestroyed() {
    // Components go before objects, because the second loop frees objects together with the
    // components they own. Both loops run until their queue is empty, so objects destroyed by a
    // callback on the way are handled as well.
    while (!m_DestroyComponentQueue.empty()) {
        Component* c = m_DestroyComponentQueue.back();
        m_DestroyComponentQueue.pop_back();
        SceneObject& owner = *c->m_Object;
        DestroyComponentNow(*c);
        auto& list = owner.m_Components;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; }),
                   list.end());
    }
    while (!m_DestroyQueue.empty()) {
        SceneObject* o = m_DestroyQueue.back();
        // First deactivate the whole subtree (OnDisable, routines end), then destroy it.
        if (o->m_ActiveSelf) {
            o->m_ActiveSelf = false;
            SyncActivity(*o);
        }
        DestroyNow(*o);
    }
}

void Scene::Unload() {
    if (m_Unloading) return;
    // Set before any callback: from here on StartRoutine refuses and ApplyComponentState enables
    // nothing. It stays set, so the destructor's call after an explicit Unload does nothing.
    m_Unloading = true;
    m_Routines.StopAll();
    for (auto& o : m_Objects)
        for (auto& c : o->m_Components)
            if (c->m_IsLive) {
                c->m_IsLive = false;
                c->OnDisable();
            }
    // A separate pass, so every OnDisable has run before the first OnDestroy. Components lose
    // their lifetime one by one, but objects keep theirs until the pass is over, so a Ref to an
    // object still resolves in any OnDestroy.
    for (auto& o : m_Objects)
        for (auto& c : o->m_Components) {
            c->m_Destroyed = true;
            if (c->m_Created) c->OnDestroy();
            c->m_Lifetime.End();
        }
    m_Routines.StopAll();
    for (auto& o : m_Objects)
        o->m_Lifetime.End();
    // The lists of plain pointers are emptied before m_Objects, which owns what they point to.
    m_UpdateList.clear();
    m_StartQueue.clear();
    m_BuildPending.clear();
    m_DestroyQueue.clear();
    m_DestroyComponentQueue.clear();
    m_Roots.clear();
    m_Objects.clear();
}

}  // namespace platform
