// Where a strike came from, when the player cannot see it: a red wedge on
// a ring around the reticle, turned towards the enemy that struck (to the
// right for a strike from the right, at the bottom for one from behind),
// fading over a second. A strike from in front, where the player sees the
// enemy, shows none. The cue is a canvas that the head carries in front of
// the eye, drawn over the world, its ring wide enough to leave the reticle
// clear.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {
class Image;
}

class PlayerController;

class StrikeCueController : public platform::Component {
public:
    // Strikes within this many degrees of the view's middle show no cue.
    static constexpr float c_FrontDegrees = 30.0f;
    static constexpr float c_FadeSeconds = 1.0f;
    // The ring's radius, in the canvas's units.
    static constexpr float c_Radius = 150.0f;

    // Scene wiring: the wedge, a child of this canvas.
    void SetCue(platform::Image* cue) { m_Cue = cue; }

    // Degrees from the view's middle to `from`, about the head's up: right
    // positive, behind at +-180.
    float Bearing(const platform::Vector3& from) const;

protected:
    void OnStart() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void OnStruck(PlayerController& player, const platform::Vector3& from);

    platform::Image* m_Cue = nullptr;
    PlayerController* m_Player = nullptr;
    double m_StruckAt = -1e9;
};
