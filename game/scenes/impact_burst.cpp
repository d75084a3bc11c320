/*
 * Fires the stored bursts once per enabling, from the object's position along its forward axis.
 */
#include "game/scenes/impact_burst.h"

#include "platform/core/scene_object.h"

void ImpactBurst::OnUpdate() {
    if (!m_Due) return;
    // Cleared first, so a missing emitter is not looked up again every frame.
    m_Due = false;
    auto* emitter = GetComponent<platform::ParticleEmitter>();
    if (!emitter) return;
    const platform::Transform& t = GetTransform();
    for (const auto& burst : m_Bursts)
        emitter->Emit(burst, t.Position(), t.Forward());
}
