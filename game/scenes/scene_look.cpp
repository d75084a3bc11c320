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
// Not less than the largest fogEnd, 40 for c_Stage, or geometry would be cut off before the fog
// has covered it.
constexpr float c_Far = 40.0f;

// The head lamp: a narrow warm beam that reaches the corridors' ends.
constexpr Color c_LampColor{1.0f, 0.93f, 0.8f};
constexpr float c_LampIntensity = 2.6f;
// Equal to c_Building's fogEnd, so the beam gives out where the fog closes.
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
    // The fog colour doubles as background, so fully fogged walls merge into the emptiness behind
    // them.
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
    // The lambda runs on the first call only; later calls return a reference to the same handle.
    static const platform::SpriteHandle sprite = [] {
        std::vector<platform::Rgba8> pixels;
        pixels.reserve(c_ReticleSide * c_ReticleSide);
        const float centre = (c_ReticleSide - 1) * 0.5f;
        for (int y = 0; y < c_ReticleSide; ++y)
            for (int x = 0; x < c_ReticleSide; ++x) {
                // Distance as a share of the half side: about 0.02 at the middle pixels and 1.39
                // in the corners, which stay transparent.
                const float r = std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre) /
                                (c_ReticleSide * 0.5f);
                // A ring from 0.62 to 0.9 of the radius and a dot inside 0.18,
                // edges softened over a pixel, with a dark rim so it reads on
                // light walls too.
                const auto band = [r](float inner, float outer) {
                    const float soft = 1.5f / (c_ReticleSide * 0.5f);
                    // Exactly on an edge this gives 0.5, reaching 0 or 1 half of soft to either
                    // side.
                    return std::clamp(std::min(r - inner, outer - r) / soft + 0.5f, 0.0f, 1.0f);
                };
                // An inner radius of -1 lies out of reach, so that band has only an outer edge and
                // fills a disc.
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

namespace {

// A picture of `side` square made pixel by pixel from a coverage function
// of the position (-1 to 1 across, y up): white where `ink` covers, a dark
// rim where only `rim` does.
template <class Ink, class Rim>
platform::SpriteHandle Drawn(const char* name, int side, Ink ink, Rim rim, platform::Rgba8 colour) {
    std::vector<platform::Rgba8> pixels;
    pixels.reserve(static_cast<std::size_t>(side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(side) * 2.0f - 1.0f;
            const float v = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(side) * 2.0f;
            const float white = std::clamp(ink(u, v), 0.0f, 1.0f);
            const float dark = std::clamp(rim(u, v), 0.0f, 1.0f);
            const auto shade = [white](std::uint8_t c) { return static_cast<std::uint8_t>(c * white); };
            pixels.push_back({shade(colour.r), shade(colour.g), shade(colour.b),
                              static_cast<std::uint8_t>(255.0f * std::max(white, dark * 0.6f))});
        }
    return std::make_shared<const platform::Sprite>(name, side, side, std::move(pixels));
}

// How far (u, v) lies inside a stroke from `a` to `b` of half-width `w`,
// softened over `soft`.
float Stroke(float u, float v, platform::Vector2 a, platform::Vector2 b, float w, float soft) {
    const platform::Vector2 p{u, v}, d = b - a;
    const float t = std::clamp(glm::dot(p - a, d) / glm::dot(d, d), 0.0f, 1.0f);
    return (w - glm::length(p - (a + d * t))) / soft + 0.5f;
}

constexpr int c_MarkerSide = 64;
constexpr float c_MarkerSoft = 2.0f / c_MarkerSide;

}  // namespace

const platform::SpriteHandle& HitMarkerSprite() {
    static const platform::SpriteHandle sprite = [] {
        const auto strokes = [](float width) {
            return [width](float u, float v) {
                float best = 0;
                for (const float sx : {-1.0f, 1.0f})
                    for (const float sy : {-1.0f, 1.0f})
                        best = std::max(best, Stroke(u, v, {0.38f * sx, 0.38f * sy}, {0.86f * sx, 0.86f * sy},
                                                     width, c_MarkerSoft));
                return best;
            };
        };
        return Drawn("HitMarker", c_MarkerSide, strokes(0.07f), strokes(0.13f), {255, 255, 255, 255});
    }();
    return sprite;
}

const platform::SpriteHandle& StrikeCueSprite() {
    static const platform::SpriteHandle sprite = [] {
        // Within 28 degrees of straight up and between 0.62 and 0.96 of the
        // radius, fading in towards the outer edge.
        const auto wedge = [](float spread, float inner, float outer) {
            return [=](float u, float v) {
                const float r = std::hypot(u, v);
                const float angle = std::atan2(std::fabs(u), v);
                const float across = (spread - angle) * r / c_MarkerSoft + 0.5f;
                const float along = std::min(r - inner, outer - r) / c_MarkerSoft + 0.5f;
                return std::min(across, along) *
                       std::clamp((r - inner) / (outer - inner) + 0.35f, 0.0f, 1.0f);
            };
        };
        return Drawn("StrikeCue", c_MarkerSide, wedge(0.49f, 0.62f, 0.96f), wedge(0.55f, 0.57f, 1.0f),
                     {255, 255, 255, 255});
    }();
    return sprite;
}

}  // namespace scene_look
