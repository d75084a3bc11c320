/*
 * Simulates short-lived particles in a list bounded by m_Capacity. Emit adds the particles of a
 * burst, drawing their random variation from Next, and OnUpdate ages, moves and removes them.
 * OnUpdate does not preserve the list's order.
 */
#include "platform/ui/particle_emitter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"

namespace platform {

ParticleEmitter::ParticleEmitter(std::size_t capacity) : m_Capacity(std::max<std::size_t>(capacity, 1)) {
    m_Live.reserve(m_Capacity);
}

// Hashes a running counter, so the values depend solely on how many were drawn before. The top 24
// bits over 2^24 fit a float exactly and give a value from 0 up to but not including 1.
float ParticleEmitter::Next() {
    std::uint32_t h = ++m_Drawn * 0x9E3779B1u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

void ParticleEmitter::Emit(const Burst& burst, const Vector3& origin, const Vector3& direction) {
    const float length = glm::length(direction);
    const Vector3 forward = length > 1e-6f ? direction / length : Vector3(0, 1, 0);
    for (int i = 0; i < burst.count; ++i) {
        // Removal in OnUpdate shuffles the list, so the oldest has to be searched for; a capacity
        // of at least 1 ensures there is one.
        if (m_Live.size() >= m_Capacity) {
            // The oldest gives way.
            const auto oldest = std::max_element(m_Live.begin(), m_Live.end(),
                                                 [](const Particle& a, const Particle& b) { return a.age < b.age; });
            m_Live.erase(oldest);
        }
        // A direction within the spread: forward plus a random offset, the
        // offset taken from inside the unit ball.
        Vector3 offset;
        // Points of the cube outside the ball are drawn again, so the corners do not skew the
        // directions.
        do {
            offset = {Next() * 2 - 1, Next() * 2 - 1, Next() * 2 - 1};
        } while (glm::dot(offset, offset) > 1.0f);
        Vector3 way = forward + offset * (burst.spread * 1.5f);
        // From a spread of about 0.67 the offset can cancel forward, leaving nothing to normalise.
        const float wayLength = glm::length(way);
        way = wayLength > 1e-6f ? way / wayLength : forward;
        Particle p;
        p.position = origin;
        // Speed 10 with jitter 0.2 gives 8 to 12.
        p.velocity = way * burst.speed * (1.0f + burst.speedJitter * (Next() * 2 - 1));
        p.life = burst.life * (0.7f + 0.6f * Next());
        p.size = burst.size * (0.6f + 0.8f * Next());
        p.grow = burst.grow;
        p.gravity = burst.gravity;
        p.drag = burst.drag;
        p.color = burst.color;
        p.emission = burst.emission;
        m_Live.push_back(p);
    }
}

void ParticleEmitter::OnUpdate() {
    const float dt = Time::DeltaTime();
    for (std::size_t i = 0; i < m_Live.size();) {
        Particle& p = m_Live[i];
        p.age += dt;
        if (p.age >= p.life) {
            // The last particle fills the gap, and i stays put so that it is updated this frame
            // too.
            p = m_Live.back();
            m_Live.pop_back();
            continue;
        }
        p.velocity.y -= p.gravity * dt;
        // Clamped so that strong drag stops a particle instead of reversing it: drag 5 at dt 0.25
        // would give -0.25.
        p.velocity *= std::max(0.0f, 1.0f - p.drag * dt);
        p.position += p.velocity * dt;
        p.size += p.grow * dt;
        ++i;
    }
}

}  // namespace platform
