/*
 * Turns the weapon's magazine and reload state into a Look, and the Look into text, colours and
 * the bar's fill. Refresh is the one path to the screen: the weapon's events call it at once and
 * OnUpdate calls it each frame. It goes through Show only when the Look or the count differs from
 * what was last shown, while the bar's fill and the status colour are set on every pass.
 */
#include "game/ui/ammo_display_controller.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include <glm/mat3x3.hpp>

#include "game/weapons/weapon_controller.h"
#include "platform/core/math.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/device/system_language.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

using platform::Color;

namespace {

constexpr Color c_Normal{0.92f, 0.95f, 1.0f, 1};
constexpr Color c_Low{1.0f, 0.68f, 0.12f, 1};
constexpr Color c_Empty{1.0f, 0.22f, 0.16f, 1};
constexpr Color c_Reloading{0.45f, 0.85f, 1.0f, 1};
// The warning words blink this many times a second.
constexpr float c_BlinkPerSecond = 2.5f;

struct Words {
    const char* english;
    const char* japanese;
};
// By AmmoDisplayController::Look.
constexpr Words c_Status[] = {
    {"", ""}, {"LOW", "残りわずか"}, {"RELOAD", "リロード"}, {"RELOADING", "装填中"}, {"", ""}};
// Indexed by Look as c_Status is, so both must keep the enum's order; Endless shares the normal
// colour.
constexpr Color c_Colours[] = {c_Normal, c_Low, c_Empty, c_Reloading, c_Normal};

}  // namespace

// The order of the tests decides: an endless magazine wins over everything, and a running reload
// over a low or empty count. A negative ReloadProgress means no reload is running.
AmmoDisplayController::Look AmmoDisplayController::LookOf(const WeaponController& weapon) {
    if (weapon.HasEndlessMagazine()) return Look::Endless;
    if (weapon.ReloadProgress() >= 0.0f) return Look::Reloading;
    const int remain = weapon.RemainShootCount();
    if (remain <= 0) return Look::Empty;
    // Rounded up and at least one: a magazine of 10 is low from 3 rounds (2.5 rounded up), one of
    // 2 from its last round.
    const int low = std::max(1, static_cast<int>(std::ceil(weapon.MagazineShootCount() * c_LowShare)));
    return remain <= low ? Look::Low : Look::Normal;
}

void AmmoDisplayController::OnEnable() {
    // Shown again when the weapon is drawn.
    m_Drawn = false;
    WeaponController::ShotFired.Subscribe<&AmmoDisplayController::OnWeaponEvent>(this);
    WeaponController::ReloadStarted.Subscribe<&AmmoDisplayController::OnWeaponEvent>(this);
}

void AmmoDisplayController::OnDisable() {
    WeaponController::ShotFired.Unsubscribe<&AmmoDisplayController::OnWeaponEvent>(this);
    WeaponController::ReloadStarted.Unsubscribe<&AmmoDisplayController::OnWeaponEvent>(this);
}

void AmmoDisplayController::OnWeaponEvent(WeaponController& weapon) {
    // The events are shared by all weapons, so other weapons' shots and reloads are dropped here.
    if (&weapon == m_References.weapon) Refresh();
}

void AmmoDisplayController::Show(Look look, int remain) {
    const References& r = m_References;
    const std::size_t index = static_cast<std::size_t>(look);
    if (r.count) {
        if (look == Look::Endless) {
            r.count->SetText("\u221e");
        } else {
            char buffer[16];
            // format_to_n writes no terminator, so the string ends at end.out.
            const auto end = fmt::format_to_n(buffer, sizeof(buffer), "{}", remain);
            r.count->SetText(std::string(buffer, end.out));
        }
        r.count->SetColor(c_Colours[index]);
    }
    if (r.status) {
        const Words& words = c_Status[index];
        r.status->SetText(platform::SystemLanguage::IsJapanese() ? words.japanese : words.english);
    }
    if (r.bar) r.bar->SetColor(c_Colours[index]);
    m_Look = look;
    m_ShownRemain = remain;
}

void AmmoDisplayController::OnUpdate() {
    Refresh();

    // The left hand's rig is mirrored; the screen turns itself back to read.
    platform::Transform& transform = GetTransform();
    const glm::mat4 world = transform.LocalToWorld();
    // A negative determinant means the axes are mirrored. Flipping x makes it positive, so later
    // frames leave the scale alone until the mirroring above changes again.
    const bool mirrored = glm::determinant(glm::mat3(world)) < 0.0f;
    if (mirrored) {
        platform::Vector3 scale = transform.LocalScale();
        scale.x = -scale.x;
        transform.SetLocalScale(scale);
    }
}

void AmmoDisplayController::Refresh() {
    const References& r = m_References;
    if (!r.weapon) return;
    const Look look = LookOf(*r.weapon);
    const int remain = r.weapon->RemainShootCount();
    if (!m_Drawn || look != m_Look || (look != Look::Endless && remain != m_ShownRemain)) Show(look, remain);
    m_Drawn = true;

    if (r.bar) {
        const int magazine = r.weapon->MagazineShootCount();
        // A magazine of zero or less shows a full bar, which also avoids dividing by zero.
        r.bar->SetFillAmount(look == Look::Reloading ? r.weapon->ReloadProgress()
                             : look == Look::Endless || magazine <= 0
                                 ? 1.0f
                                 : static_cast<float>(remain) / static_cast<float>(magazine));
    }
    if (r.status && (look == Look::Low || look == Look::Empty)) {
        const float phase =
            static_cast<float>(platform::Time::Now()) * c_BlinkPerSecond * 2.0f * platform::math::c_Pi;
        // The cosine keeps wave within 0 to 1, so alpha swings between 1 and 0.35 every 0.4
        // seconds and the word never quite vanishes.
        const float wave = 0.5f + 0.5f * std::cos(phase);
        Color colour = c_Colours[static_cast<std::size_t>(look)];
        colour.a = 0.35f + 0.65f * wave;
        r.status->SetColor(colour);
    } else if (r.status) {
        r.status->SetColor(c_Colours[static_cast<std::size_t>(look)]);
    }
}
