/*
 * Keeps one caption and decides when it is on screen. The constructor lays it out through Notice;
 * Show then replaces only its text and moves the deadline, and At compares that deadline with the
 * caller's time. No timer runs: the caption is simply no longer returned once the deadline is
 * reached.
 */
#include "platform/desktop/preference_caption.h"

#include <fmt/format.h>

#include "platform/desktop/look_preferences.h"

namespace platform {
namespace {

// A line of a twentieth of the screen, a third of the way down from the middle.
constexpr float c_Size = 0.05f;
constexpr float c_Centre = -0.33f;

}  // namespace

// Notice gives the caption its one line, which Show writes to without checking that it exists.
PreferenceCaption::PreferenceCaption() : m_Caption(Notice("")) {}

ScreenCaption PreferenceCaption::Notice(std::string text) {
    ScreenCaption caption;
    caption.lines.resize(1);
    caption.lines[0].text = std::move(text);
    caption.lines[0].size = c_Size;
    caption.centre = c_Centre;
    caption.band = {0, 0, 0, 0.45f};
    caption.dim = {0, 0, 0, 0};
    caption.padding = 0.02f;
    return caption;
}

void PreferenceCaption::Show(What what, bool japanese, Clock::time_point now) {
    std::string& text = m_Caption.lines[0].text;
    if (what == What::InvertedLook) {
        const bool on = LookPreferences::InvertY();
        text = japanese ? fmt::format("上下の反転: {}", on ? "オン" : "オフ")
                        : fmt::format("Inverted look: {}", on ? "on" : "off");
    } else {
        // The string is picked at run time, so fmt::runtime is needed to skip the compile-time
        // format check.
        text = fmt::format(fmt::runtime(japanese ? "視点の感度 {}%" : "Look sensitivity {}%"),
                           LookPreferences::Sensitivity());
    }
    m_Until = now + c_Shown;
}

const ScreenCaption* PreferenceCaption::At(Clock::time_point now) const {
    return now < m_Until ? &m_Caption : nullptr;
}

}  // namespace platform
