#include "game/scenes/scene_look.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "game/tools/hmd_screenshot_capture.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"

using platform::Color;

namespace scene_look {
namespace {

// The head's view: a headset-like vertical field, near enough for the
// buttons at arm's length, far enough for the corridors' ends.
constexpr float c_FieldOfView = 60.0f;
constexpr float c_Near = 0.03f;
constexpr float c_Far = 40.0f;

// The head lamp: a narrow warm beam that reaches the corridors' ends.
constexpr Color c_LampColor{1.0f, 0.93f, 0.8f};
constexpr float c_LampIntensity = 2.6f;
constexpr float c_LampRange = 16.0f;
constexpr float c_LampAngle = 40.0f;

constexpr int c_ReticleSide = 64;

}  // namespace

void AddCamera(platform::SceneObject& head, const Environment& environment) {
    head.SetTag(platform::Camera::c_MainCameraTag);
    auto& camera = head.AddComponent<platform::Camera>();
    camera.SetFieldOfView(c_FieldOfView);
    camera.SetNearClipPlane(c_Near);
    camera.SetFarClipPlane(c_Far);
    camera.SetBackgroundColor(environment.fog);
}

platform::RenderSettings& AddEnvironment(platform::Scene& scene, const Environment& environment) {
    auto& settings = scene.CreateObject("Environment").AddComponent<platform::RenderSettings>();
    settings.SetAmbientLight(environment.ambient);
    settings.SetFog(true);
    settings.SetFogColor(environment.fog);
    settings.SetFogDistances(environment.fogStart, environment.fogEnd);
    return settings;
}

void AddScreenshotCapture(platform::Scene& scene) {
    scene.CreateObject("ScreenshotCapture").AddComponent<Omklo::HmdUtils::HmdScreenshotCapture>();
}

void AddHeadLamp(platform::SceneObject& spot) {
    auto& lamp = spot.AddComponent<platform::Light>(platform::Light::Type::Spot);
    lamp.SetColor(c_LampColor);
    lamp.SetIntensity(c_LampIntensity);
    lamp.SetRange(c_LampRange);
    lamp.SetSpotAngle(c_LampAngle);
    lamp.SetShadows(true);
}

const platform::SpriteHandle& ReticleSprite() {
    static const platform::SpriteHandle sprite = [] {
        std::vector<platform::Rgba8> pixels;
        pixels.reserve(c_ReticleSide * c_ReticleSide);
        const float centre = (c_ReticleSide - 1) * 0.5f;
        for (int y = 0; y < c_ReticleSide; ++y)
            for (int x = 0; x < c_ReticleSide; ++x) {
                const float r = std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre) /
                                (c_ReticleSide * 0.5f);
                // A ring from 0.62 to 0.9 of the radius and a dot inside 0.18,
                // edges softened over a pixel, with a dark rim so it reads on
                // light walls too.
                const auto band = [r](float inner, float outer) {
                    const float soft = 1.5f / (c_ReticleSide * 0.5f);
                    return std::clamp(std::min(r - inner, outer - r) / soft + 0.5f, 0.0f, 1.0f);
                };
                const float white = std::max(band(0.62f, 0.86f), band(-1.0f, 0.18f));
                const float rim = std::max(band(0.55f, 0.95f), band(-1.0f, 0.26f));
                const auto shade = static_cast<std::uint8_t>(255.0f * white);
                pixels.push_back(
                    {shade, shade, shade, static_cast<std::uint8_t>(255.0f * std::max(white, rim * 0.6f))});
            }
        return std::make_shared<const platform::Sprite>("Reticle", c_ReticleSide, c_ReticleSide,
                                                        std::move(pixels));
    }();
    return sprite;
}

}  // namespace scene_look
