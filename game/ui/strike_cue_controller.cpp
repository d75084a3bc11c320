/*
 * Listens for the player's StruckFrom event, places the wedge by the strike's bearing and lets the
 * per-frame update fade it from the time of the last cue. OnStart subscribes and OnDisable
 * unsubscribes, so the event does not call a disabled component.
 */
#include "game/ui/strike_cue_controller.h"

#include <algorithm>
#include <cmath>

#include "game/player/player_controller.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/ui/image.h"

namespace {
constexpr platform::Color c_Cue{1.0f, 0.15f, 0.1f, 1};
}

void StrikeCueController::OnStart() {
    m_Player = GetScene().FindObjectOfType<PlayerController>();
    if (m_Player) m_Player->StruckFrom.Subscribe<&StrikeCueController::OnStruck>(this);
    if (m_Cue) m_Cue->SetColor(platform::Color::Clear());
}

void StrikeCueController::OnDisable() {
    if (m_Player) m_Player->StruckFrom.Unsubscribe<&StrikeCueController::OnStruck>(this);
    m_Player = nullptr;
}

// Turning the offset into the head's own axes makes x right and z ahead; height is ignored. An
// offset of (1, 0, 1) gives 45 degrees, (-1, 0, 0) gives -90.
float StrikeCueController::Bearing(const platform::Vector3& from) const {
    const platform::Transform& head = GetTransform().Parent() ? *GetTransform().Parent() : GetTransform();
    const platform::Vector3 local = glm::inverse(head.Rotation()) * (from - head.Position());
    return glm::degrees(std::atan2(local.x, local.z));
}

void StrikeCueController::OnStruck(PlayerController&, const platform::Vector3& from) {
    const float bearing = Bearing(from);
    // Exactly 30 degrees still counts as in front. Such a strike leaves an earlier cue fading as
    // it was.
    if (std::fabs(bearing) <= c_FrontDegrees || !m_Cue) return;
    // On the ring: ahead at the top, right at the right, behind at the bottom,
    // the wedge pointing out.
    const float radians = glm::radians(bearing);
    platform::Transform& cue = m_Cue->GetTransform();
    // A bearing of 90 gives (150, 0), the ring's right side.
    cue.SetLocalPosition({std::sin(radians) * c_Radius, std::cos(radians) * c_Radius, 0});
    cue.SetLocalEulerAngles({0, 0, -bearing});
    m_StruckAt = platform::Time::Now();
}

void StrikeCueController::OnUpdate() {
    if (!m_Cue) return;
    platform::Color colour = c_Cue;
    // A quarter of a second after the strike alpha is 0.75; from one second on the clamp holds it
    // at 0. The far-past initial m_StruckAt keeps the wedge invisible until a first strike.
    colour.a =
        std::clamp(1.0f - static_cast<float>(platform::Time::Now() - m_StruckAt) / c_FadeSeconds, 0.0f, 1.0f);
    m_Cue->SetColor(colour);
}
