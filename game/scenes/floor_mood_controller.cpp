#include "game/scenes/floor_mood_controller.h"

#include <cstdint>

#include "game/flow/main_game_manager.h"
#include "game/scenes/floor_moods.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"

namespace {

platform::Color ColourOf(const std::vector<float>& c) {
    return {c[0], c[1], c[2], 1};
}

// A value from 0 to 1 that changes at every step of `step`, the same for the
// same inputs everywhere.
float Noise(std::uint32_t step, std::uint32_t lamp) {
    std::uint32_t h = step * 0x9E3779B1u ^ (lamp + 1) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

}  // namespace

void FloorMoodController::OnStart() {
    m_Driver = GetObject().GetScene().FindObjectOfType<MainGameManager>();
    Apply(0);
}

void FloorMoodController::Apply(int floor) {
    m_Floor = floor;
    const FloorMood& mood = FloorMoods::Of(floor);
    if (m_Settings) {
        m_Settings->SetAmbientLight(ColourOf(mood.ambient));
        m_Settings->SetFogColor(ColourOf(mood.fog));
        m_Settings->SetFogDistances(mood.fog_start, mood.fog_end);
        m_Settings->SetExposure(mood.exposure);
    }
    if (m_Camera) m_Camera->SetBackgroundColor(ColourOf(mood.fog));
    for (platform::Light* lamp : m_Lamps) {
        lamp->SetColor(ColourOf(mood.light));
        lamp->SetIntensity(mood.light_intensity);
    }
}

void FloorMoodController::OnUpdate() {
    int floor = m_Driver ? m_Driver->CurrentLevel() : 0;
    if (floor < 0 || floor >= FloorMoods::c_Floors) floor = 0;  // the lobby, 99
    if (floor != m_Floor) Apply(floor);
    const FloorMood& mood = FloorMoods::Of(m_Floor);
    if (mood.flicker <= 0) return;
    m_Time += platform::Time::DeltaTime();
    // Each lamp holds a level for a tenth of a second; now and then (one step
    // in eight) it dips by up to the flicker, else it wavers a little.
    const auto step = static_cast<std::uint32_t>(m_Time * 10.0f);
    for (std::size_t i = 0; i < m_Lamps.size(); ++i) {
        const float n = Noise(step, static_cast<std::uint32_t>(i));
        const float dip = n < 0.125f ? mood.flicker * (1.0f - n * 4.0f) : mood.flicker * 0.1f * n;
        m_Lamps[i]->SetIntensity(mood.light_intensity * (1.0f - dip));
    }
}
