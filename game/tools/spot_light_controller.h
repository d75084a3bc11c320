// A light worn like a head lamp: every frame it moves to the origin of the
// gaze ray and turns after the ray's orientation with a smoothing lag, so the
// beam sweeps where the player looks.
//
// Each Euler angle closes the factor m_LerpSpeed * frame time (clamped to
// 0..1) of its remaining difference, taken the short way round; once the
// light's angles equal the ray's it stops writing them.
#pragma once

#include "platform/core/component.h"

namespace platform {
class GazeRaycaster;
}

class SpotLightController : public platform::Component {
public:
    // Angles closer than this (squared length of the difference) count as equal.
    static constexpr float c_EqualSqrDegrees = 1e-10f;

    // Scene wiring and tuning.
    void SetGazeRaycaster(platform::GazeRaycaster* raycaster) { m_GazeRaycaster = raycaster; }
    float LerpSpeed() const { return m_LerpSpeed; }
    void SetLerpSpeed(float perSecond) { m_LerpSpeed = perSecond; }

protected:
    void OnUpdate() override;

private:
    platform::GazeRaycaster* m_GazeRaycaster = nullptr;
    float m_LerpSpeed = 10.0f;
};
