// The look preference keys' answer on screen: after F8, F9 or F10 the new
// value ("Look sensitivity 110%", "Inverted look: on") shows for a moment
// in the lower part of the view, in the player's language, on a light band
// that leaves the game in sight. The renderer draws it over the frame
// (RenderSystem::DrawCaption).
#pragma once

#include <chrono>
#include <string>

#include "platform/render/screen_caption.h"

namespace platform {

class PreferenceCaption {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds c_Shown{1500};

    enum class What { Sensitivity, InvertedLook };

    PreferenceCaption();

    // Shows the preference's stored value from `now` on.
    void Show(What what, bool japanese, Clock::time_point now);
    // The caption while it shows; null once its moment has passed.
    const ScreenCaption* At(Clock::time_point now) const;

    // A one-line notice in the same place and look (the desktop's "Click to
    // look around" on its first start).
    static ScreenCaption Notice(std::string text);

private:
    ScreenCaption m_Caption;
    Clock::time_point m_Until{};
};

}  // namespace platform
