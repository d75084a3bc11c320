// A particle emitter: bursts of small round particles (droplets, dust,
// sparks) that fly from a point, fall, slow, grow and fade, drawn by the
// renderer as instances of the sphere shape, see-through, one run for all of
// an emitter's particles and those of every other emitter next to them.
//
// The particles live in a fixed number of slots, made when the emitter is
// made: a burst that finds no free slot takes the oldest ones, and a frame
// allocates nothing. The spray is drawn from a generator of the emitter's
// own (a hash of how many it has emitted), not from the game's random
// sequence, so effects never change how a seeded game plays.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class ParticleEmitter : public Component {
public:
    struct Burst {
        int count = 8;
        float speed = 2.0f;   // metres per second, along the direction
        float spread = 0.5f;  // 0: all along the direction, 1: a half sphere round it
        float speedJitter = 0.5f;  // each particle's speed varies by up to this share
        float life = 0.5f;    // seconds
        float size = 0.02f;   // diameter, metres
        float grow = 0.0f;    // diameter gained per second
        float gravity = 9.8f;
        float drag = 2.0f;    // share of the speed lost per second
        Color color{1, 1, 1, 1};
        Color emission{0, 0, 0, 0};
    };
    struct Particle {
        Vector3 position{0, 0, 0};
        Vector3 velocity{0, 0, 0};
        float age = 0;
        float life = 0;
        float size = 0;
        float grow = 0;
        float gravity = 0;
        float drag = 0;
        Color color;
        Color emission;
    };

    explicit ParticleEmitter(std::size_t capacity = 64);

    // Sends a burst from `origin` round `direction` (world space).
    void Emit(const Burst& burst, const Vector3& origin, const Vector3& direction);
    void Clear() { m_Live.clear(); }

    // The live particles, for the renderer; their opacity falls with age.
    const std::vector<Particle>& Particles() const { return m_Live; }
    std::size_t Capacity() const { return m_Capacity; }

protected:
    void OnUpdate() override;
    void OnDisable() override { Clear(); }

private:
    float Next();  // 0 to 1

    std::vector<Particle> m_Live;
    std::size_t m_Capacity;
    std::uint32_t m_Drawn = 0;
};

}  // namespace platform
