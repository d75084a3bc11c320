// The animation system: once per frame, in the Animation phase, advances
// every active, enabled Animator (state machines, events, root motion) and
// then every active, enabled ClipAnimation, of the active scene, by the
// frame time. Add one to the engine: `engine.AddSystem(animationSystem)`.
//
// It works from a snapshot of the live components taken at the start of its
// pass, so animation events may activate, deactivate or create objects:
// components that stop being active are skipped, ones that become active are
// first advanced in the next frame. The snapshot is taken again only when
// components came or went or the scene changed, and its buffers are reused,
// so a frame allocates nothing once they have grown.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/engine.h"

namespace platform {

class Animator;
class ClipAnimation;

class AnimationSystem : public FrameSystem {
public:
    AnimationSystem();
    FramePhase Phase() const override { return FramePhase::Animation; }
    void RunFrame(Scene& scene) override;

private:
    std::vector<Animator*> m_Animators;
    std::vector<ClipAnimation*> m_Clips;
    // What the snapshots were taken from.
    const Scene* m_Scene = nullptr;
    std::uint64_t m_AnimatorsVersion = 0;
    std::uint64_t m_ClipsVersion = 0;
};

}  // namespace platform
