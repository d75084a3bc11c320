// A hit effect's spray: each time its object is shown (taken from its pool
// and placed where a shot struck, turned to face the shooter) its emitter
// sends the bursts it was given, back towards the shooter and round it. The
// spray leaves in the frame after it is shown, once whoever took it from the
// pool has placed it.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/ui/particle_emitter.h"

class ImpactBurst : public platform::Component {
public:
    void SetBursts(std::vector<platform::ParticleEmitter::Burst> bursts) { m_Bursts = std::move(bursts); }

protected:
    void OnEnable() override { m_Due = true; }
    void OnUpdate() override;

private:
    std::vector<platform::ParticleEmitter::Burst> m_Bursts;
    bool m_Due = false;
};
