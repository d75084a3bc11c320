// What the scenes hold only to be seen: the camera on the player's head, the
// lighting environment (ambient light and the fog that fades the building's
// far side), the lamps, the reticle's picture and the screenshot key.
#pragma once

#include "platform/core/math.h"
#include "platform/ui/sprite.h"

namespace platform {
class RenderSettings;
class Scene;
class SceneObject;
}  // namespace platform

namespace scene_look {

struct Environment {
    platform::Color ambient;
    platform::Color fog;  // also the background beyond everything
    float fogStart;
    float fogEnd;
};
// Inside the building: dim, the far ends of the corridors lost in the dark.
inline constexpr Environment c_Building{{0.16f, 0.16f, 0.19f}, {0.015f, 0.015f, 0.02f}, 6.0f, 16.0f};
// The title's stage: darker still, nothing far to fade.
inline constexpr Environment c_Stage{{0.08f, 0.08f, 0.1f}, {0.01f, 0.01f, 0.015f}, 20.0f, 40.0f};

// The main camera on the head object: tagged, with the view's planes and
// the environment's background.
void AddCamera(platform::SceneObject& head, const Environment& environment);
// A root "Environment" with the scene's render settings.
platform::RenderSettings& AddEnvironment(platform::Scene& scene, const Environment& environment);
// A root "ScreenshotCapture" that saves the view on the capture key.
void AddScreenshotCapture(platform::Scene& scene);

// The spot light worn on the head (its object follows the gaze ray); it
// throws shadows.
void AddHeadLamp(platform::SceneObject& spot);

// The reticle's mark: a ring with a dot in the middle, white, tinted by the
// image's colour.
const platform::SpriteHandle& ReticleSprite();
// A hit's mark around the reticle: four short strokes on the diagonals,
// clear of the middle, white with a dark rim.
const platform::SpriteHandle& HitMarkerSprite();
// The cue of a strike from the side: a curved wedge at the top of its
// picture, pointing out, brightest at its outer edge.
const platform::SpriteHandle& StrikeCueSprite();

}  // namespace scene_look
