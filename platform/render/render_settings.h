// The scene's lighting environment: the ambient light every surface gets, the
// distance fog that fades far surfaces into the fog colour (linear from the
// start to the end distance), and how the camera takes the light: the
// exposure that scales it before the filmic curve, and the bloom, the glow
// that light brighter than the threshold (after exposure, where the curve
// nears white) spreads around itself. A scene without one gets these defaults.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class Scene;

class RenderSettings : public Component {
public:
    RenderSettings() { SetReceivesUpdate(false); }

    const Color& AmbientLight() const { return m_Ambient; }
    void SetAmbientLight(const Color& color) { m_Ambient = color; }
    bool Fog() const { return m_Fog; }
    void SetFog(bool on) { m_Fog = on; }
    const Color& FogColor() const { return m_FogColor; }
    void SetFogColor(const Color& color) { m_FogColor = color; }
    float FogStart() const { return m_FogStart; }
    float FogEnd() const { return m_FogEnd; }
    void SetFogDistances(float start, float end) {
        m_FogStart = start;
        m_FogEnd = end;
    }

    float Exposure() const { return m_Exposure; }
    void SetExposure(float exposure) { m_Exposure = exposure; }
    float BloomStrength() const { return m_BloomStrength; }
    float BloomThreshold() const { return m_BloomThreshold; }
    void SetBloom(float strength, float threshold) {
        m_BloomStrength = strength;
        m_BloomThreshold = threshold;
    }

    // The scene's active settings, or null.
    static const RenderSettings* Find(const Scene& scene);

private:
    Color m_Ambient{0.12f, 0.12f, 0.14f, 1.0f};
    bool m_Fog = false;
    Color m_FogColor{0.02f, 0.02f, 0.03f, 1.0f};
    float m_FogStart = 8.0f;
    float m_FogEnd = 30.0f;
    float m_Exposure = 1.0f;
    float m_BloomStrength = 0.5f;
    float m_BloomThreshold = 1.2f;
};

}  // namespace platform
