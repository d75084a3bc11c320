// The physics frame system: one physics step of the active scene per frame,
// in the Physics phase, by the frame time (see physics_world.h). The
// application adds one to the engine: `engine.AddSystem(physicsSystem)`.
#pragma once

#include "platform/core/engine.h"

namespace platform {

class PhysicsSystem : public FrameSystem {
public:
    FramePhase Phase() const override { return FramePhase::Physics; }
    void RunFrame(Scene& scene) override;
};

}  // namespace platform
