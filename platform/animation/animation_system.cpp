/*
 * Keeps its own copies of the live component lists and walks those, so the live lists may change
 * while components advance. RunFrame recopies both when the scene or either version counter
 * differs from the last snapshot.
 */
#include "platform/animation/animation_system.h"

#include "platform/animation/animator.h"
#include "platform/animation/clip_animation.h"
#include "platform/core/time.h"

namespace platform {
namespace {

template <class T>
void Snapshot(const std::vector<T*>& live, const Scene& scene, std::vector<T*>& out) {
    out.clear();
    for (T* item : live)
        if (&item->GetScene() == &scene) out.push_back(item);
}

}  // namespace

AnimationSystem::AnimationSystem() {
    m_Animators.reserve(256);
    m_Clips.reserve(64);
}

void AnimationSystem::RunFrame(Scene& scene) {
    const float dt = Time::DeltaTime();
    // A version also shows a change that leaves the list's size the same.
    if (m_Scene != &scene || m_AnimatorsVersion != Animator::ActiveAnimatorsVersion() ||
        m_ClipsVersion != ClipAnimation::ActiveClipAnimationsVersion()) {
        Snapshot(Animator::ActiveAnimators(), scene, m_Animators);
        Snapshot(ClipAnimation::ActiveClipAnimations(), scene, m_Clips);
        m_Scene = &scene;
        m_AnimatorsVersion = Animator::ActiveAnimatorsVersion();
        m_ClipsVersion = ClipAnimation::ActiveClipAnimationsVersion();
    }
    // Objects destroyed during the frame are freed only at its end, so the
    // pointers stay valid through this pass.
    for (Animator* a : m_Animators)
        if (a->IsActiveAndEnabled()) a->Advance(dt);
    // This list was copied before the animators ran, so a component that an animation event has
    // just disabled is still in it.
    for (ClipAnimation* c : m_Clips)
        if (c->IsActiveAndEnabled()) c->Advance(dt);
}

}  // namespace platform
