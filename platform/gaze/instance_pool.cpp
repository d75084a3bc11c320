/*
 * Lends out copies and takes them back. One list records every copy built, the other those ready
 * to lend; Prewarm fills both, while Take hands a newly built copy straight to the caller. The
 * free list works as a stack, so the copy given back last is lent first.
 */
#include "platform/gaze/instance_pool.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace platform {

void InstancePool::SetPrefab(Prefab prefab, int prewarmCount) {
    m_Prefab = std::move(prefab);
    m_PrewarmCount = prewarmCount;
    // Before creation the pool prewarms in OnCreate.
    if (m_Created) Prewarm(m_PrewarmCount);
}

void InstancePool::OnCreate() {
    m_Created = true;
    Prewarm(m_PrewarmCount);
}

void InstancePool::Prewarm(int count) {
    if (!m_Prefab) return;
    // Counts lent copies too: with three built and two of them lent, a count of 4 builds just one
    // more.
    while (static_cast<int>(m_Copies.size()) < count) {
        SceneObject& copy = Build();
        m_Free.push_back(&copy);
    }
}

SceneObject& InstancePool::Build() {
    Scene& scene = GetScene();
    SceneObject* copy = nullptr;
    {
        Scene::BuildScope scope(scene);
        if (m_Prefab) {
            copy = &m_Prefab(scene);
        } else {
            Log::Error(
                fmt::format("The pool {} has no prefab; it hands out an empty object", GetObject().Path()));
            copy = &scene.CreateObject(GetObject().Name());
        }
        copy->SetActive(false);
        copy->GetTransform().SetParent(&GetTransform(), false);
        copy->SetName(fmt::format("{}#{}", copy->Name(), m_NextNumber++));
    }
    m_Copies.push_back(copy);
    // Every copy can be free at once, so giving back never grows the list.
    m_Free.reserve(m_Copies.size());
    return *copy;
}

SceneObject& InstancePool::Take() {
    SceneObject* copy = nullptr;
    // Copies destroyed while they lay free are dropped from the list here, and the search goes on
    // until a live one turns up or the list is empty.
    while (!m_Free.empty() && !copy) {
        SceneObject* candidate = m_Free.back();
        m_Free.pop_back();
        if (!candidate->IsDestroyed()) copy = candidate;
    }
    if (!copy) copy = &Build();
    copy->GetTransform().SetParent(nullptr);
    copy->SetActive(true);
    return *copy;
}

void InstancePool::GiveBack(SceneObject& copy) {
    if (!Owns(copy)) {
        Log::Warning(fmt::format("{} is not a copy of the pool {}", copy.Path(), GetObject().Path()));
        return;
    }
    // A copy listed twice would be lent to two takers at once.
    if (std::find(m_Free.begin(), m_Free.end(), &copy) != m_Free.end()) return;
    // The copy is not put back under the pool's object; it keeps whatever parent it has now.
    copy.SetActive(false);
    m_Free.push_back(&copy);
}

bool InstancePool::Owns(const SceneObject& object) const {
    return std::find(m_Copies.begin(), m_Copies.end(), &object) != m_Copies.end();
}

}  // namespace platform
