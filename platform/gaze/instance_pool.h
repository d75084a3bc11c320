// A pool of copies of one prefab.
//
// The prefab is a factory that builds a fresh copy in a scene and returns its
// root. The pool calls it inside a build scope and deactivates the root before
// the scope ends, so the factory can wire fields freely and nothing of the copy
// runs until it is taken. New copies are kept under the pool's object and are
// named "<root name>#<n>" (n counts from 1 per pool), so that every copy has a
// path of its own; pools whose prefabs share a root name should sit under
// different parents.
//
// Take() hands out a free copy (or builds one when none is left), detaches it
// from its parent and activates it; GiveBack() deactivates it and keeps it for
// the next Take. Copies are never destroyed by the pool. Taking a free copy
// allocates nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/core/component.h"

namespace platform {

class InstancePool : public Component {
public:
    using Prefab = std::function<SceneObject&(Scene&)>;

    InstancePool() { SetReceivesUpdate(false); }

    // Sets the prefab and how many copies to build when the pool is created
    // (or at once, when it already is).
    void SetPrefab(Prefab prefab, int prewarmCount = 0);
    bool HasPrefab() const { return static_cast<bool>(m_Prefab); }

    SceneObject& Take();
    // Deactivates a copy of this pool and keeps it. Objects of other pools and
    // copies already given back are left alone (with a warning for the former).
    void GiveBack(SceneObject& copy);

    // Builds copies until at least `count` exist.
    void Prewarm(int count);

    std::size_t CopyCount() const { return m_Copies.size(); }
    std::size_t FreeCount() const { return m_Free.size(); }
    bool Owns(const SceneObject& object) const;

protected:
    void OnCreate() override;

private:
    SceneObject& Build();

    Prefab m_Prefab;
    int m_PrewarmCount = 0;
    int m_NextNumber = 1;
    bool m_Created = false;
    std::vector<SceneObject*> m_Copies;
    std::vector<SceneObject*> m_Free;
};

}  // namespace platform
