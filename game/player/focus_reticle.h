// The scene's aiming mark: the gaze reticle, tinted with a focus colour while
// the gaze rests on a gaze target outside play (floor selection, after a
// battle or a lobby visit), so the player sees what a press would select.
//
// Whether the run is in play is the run driver's state. The scene hands the
// reticle a query for it; without one the run counts as not in play.
#pragma once

#include <functional>

#include "platform/core/math.h"
#include "platform/gaze/gaze_reticle.h"

namespace platform {
class GazeRaycaster;
}

class FocusReticle : public platform::GazeReticle {
public:
    // True while the run driver's state is Playing.
    using PlayingQuery = std::function<bool()>;

    FocusReticle() { SetReceivesUpdate(true); }

    // Scene wiring.
    void SetFocusColor(const platform::Color& color) { m_FocusColor = color; }
    const platform::Color& FocusColor() const { return m_FocusColor; }
    void SetEyeRaycaster(platform::GazeRaycaster* raycaster) { m_EyeRaycaster = raycaster; }
    void SetPlayingQuery(PlayingQuery query) { m_IsPlaying = std::move(query); }

protected:
    void OnUpdate() override;

private:
    bool IsPlaying() const { return m_IsPlaying && m_IsPlaying(); }

    platform::Color m_FocusColor = platform::Color::White();
    platform::GazeRaycaster* m_EyeRaycaster = nullptr;
    PlayingQuery m_IsPlaying;
};
