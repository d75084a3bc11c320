/*
 * Walks the active objects of a scene once, depth first and parents before children, and sorts
 * what a pass needs into lists by kind. Gather empties the lists and starts Visit at each root;
 * Visit classifies an object's components, then recurses with the canvas-group alpha gathered so
 * far and whether a rect lies above. The lists hold plain pointers into the scene, so they are
 * good only while those objects live and until the next Gather.
 */
#include "platform/render/scene_gatherer.h"

#include "platform/core/scene.h"
#include "platform/gaze/camera_fader.h"
#include "platform/gaze/gaze_reticle.h"
#include "platform/gaze/selection_ring.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "platform/render/screen_overlay.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/particle_emitter.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/renderer.h"
#include "platform/ui/text.h"

namespace platform {

// Remembers the answer per concrete type, so the chain of casts runs once for a type and not for
// each component on every pass. A derived class gets the kind of the first base that matches, so
// the order of the tests matters for a type that fits two.
SceneGatherer::Kind SceneGatherer::Classify(const Component& component) {
    const std::type_info* type = &typeid(component);
    if (auto it = m_Kinds.find(type); it != m_Kinds.end()) return it->second;
    Kind kind = Kind::Other;
    if (dynamic_cast<const Renderer*>(&component))
        kind = Kind::Renderer;
    else if (dynamic_cast<const ParticleEmitter*>(&component))
        kind = Kind::Particles;
    else if (dynamic_cast<const Light*>(&component))
        kind = Kind::Light;
    else if (dynamic_cast<const RenderSettings*>(&component))
        kind = Kind::Settings;
    else if (dynamic_cast<const Canvas*>(&component))
        kind = Kind::Canvas;
    else if (dynamic_cast<const CanvasGroup*>(&component))
        kind = Kind::CanvasGroup;
    else if (dynamic_cast<const RectTransform*>(&component))
        kind = Kind::Rect;
    else if (dynamic_cast<const Image*>(&component))
        kind = Kind::Image;
    else if (dynamic_cast<const Text*>(&component))
        kind = Kind::Text;
    else if (dynamic_cast<const ScreenOverlay*>(&component))
        kind = Kind::Overlay;
    else if (dynamic_cast<const GazeReticle*>(&component))
        kind = Kind::Reticle;
    else if (dynamic_cast<const SelectionRing*>(&component))
        kind = Kind::Ring;
    else if (dynamic_cast<const CameraFader*>(&component))
        kind = Kind::Fader;
    m_Kinds.emplace(type, kind);
    return kind;
}

void SceneGatherer::Gather(const Scene& scene) {
    m_Renderers.clear();
    m_Emitters.clear();
    m_Lights.clear();
    m_Settings = nullptr;
    m_Canvases.clear();
    m_Reticles.clear();
    m_Overlays.clear();
    m_Faders.clear();
    for (const SceneObject* root : scene.Roots())
        if (!root->IsDestroyed() && root->ActiveInHierarchy()) Visit(*root, 1.0f, false);
}

void SceneGatherer::Visit(const SceneObject& object, float alpha, bool underRect) {
    // These are collected over the whole component loop and judged after it, because components
    // may come in any order.
    bool hasRect = false;
    float ownAlpha = 1.0f;
    const SelectionRing* ring = nullptr;
    const GazeReticle* reticle = nullptr;
    bool overlay = false;
    bool overWorld = false;
    const Image* image = nullptr;
    for (const auto& owned : object.Components()) {
        const Component& c = *owned;
        if (c.IsDestroyed()) continue;
        switch (Classify(c)) {
            case Kind::Renderer:
                if (c.IsActiveAndEnabled()) m_Renderers.push_back(static_cast<const Renderer*>(&c));
                break;
            case Kind::Particles:
                if (c.IsActiveAndEnabled() && !static_cast<const ParticleEmitter&>(c).Particles().empty())
                    m_Emitters.push_back(static_cast<const ParticleEmitter*>(&c));
                break;
            case Kind::Light:
                if (c.IsActiveAndEnabled()) m_Lights.push_back(static_cast<const Light*>(&c));
                break;
            case Kind::Settings:
                // The first active settings in walk order win; later ones are ignored.
                if (!m_Settings && c.IsActiveAndEnabled())
                    m_Settings = static_cast<const RenderSettings*>(&c);
                break;
            case Kind::Canvas:
                overWorld = c.Enabled() && static_cast<const Canvas&>(c).OverWorld();
                break;
            case Kind::CanvasGroup:
                if (c.Enabled()) ownAlpha *= static_cast<const CanvasGroup&>(c).Alpha();
                break;
            case Kind::Rect:
                hasRect = true;
                break;
            case Kind::Image:
                // The first image counts, even a disabled one: a second, enabled image is not
                // tried for the overlay.
                if (!image) image = static_cast<const Image*>(&c);
                break;
            case Kind::Overlay:
                overlay = c.Enabled();
                break;
            case Kind::Reticle:
                reticle = static_cast<const GazeReticle*>(&c);
                break;
            case Kind::Ring:
                ring = static_cast<const SelectionRing*>(&c);
                break;
            case Kind::Fader:
                if (c.IsActiveAndEnabled()) m_Faders.push_back(static_cast<const CameraFader*>(&c));
                break;
            case Kind::Text:
            case Kind::Other:
                break;
        }
    }
    if (overlay && image && image->Enabled()) m_Overlays.push_back(image);
    // The ring may be null. It counts only beside a reticle on the same object, and its own
    // enabled state is not tested here.
    if (reticle && reticle->IsActiveAndEnabled()) m_Reticles.push_back({reticle, ring});
    // The root of a canvas draws its groups itself.
    if (hasRect && !underRect) m_Canvases.push_back({&object, alpha, overWorld});
    // The object's own group applies to its children but is left out of the alpha stored with a
    // canvas. Groups of 0.5 on two nested objects above a canvas give it 0.25.
    const float below = alpha * ownAlpha;
    for (const Transform* child : object.GetTransform().Children()) {
        const SceneObject& next = child->GetObject();
        // ActiveSelf is enough, since the walk gets here only through active parents. Once a rect
        // is met the flag stays true all the way down, so nested rects add no canvas entry of
        // their own.
        if (!next.IsDestroyed() && next.ActiveSelf()) Visit(next, below, underRect || hasRect);
    }
}

}  // namespace platform
