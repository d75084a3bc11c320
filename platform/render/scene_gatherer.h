// One walk over the active objects of a scene, collecting what a pass draws:
// renderers, particle emitters, lights, the lighting environment, canvas roots with the
// canvas-group alpha above them (and whether their Canvas draws them over
// the world), gaze reticles, screen overlays and camera faders.
//
// Inactive objects are skipped with everything below them. Components are
// told apart by their dynamic type, classified once per type and then looked
// up by the type's address, so a walk costs a few pointer compares per
// component. The lists keep their capacity between walks: a steady frame
// allocates nothing.
#pragma once

#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"

namespace platform {

class CameraFader;
class Component;
class GazeReticle;
class Image;
class Light;
class ParticleEmitter;
class RenderSettings;
class Renderer;
class Scene;
class SceneObject;
class SelectionRing;

class SceneGatherer {
public:
    struct CanvasRoot {
        const SceneObject* object;
        float alpha;  // of the canvas groups above the root
        bool overWorld;
    };
    struct Reticle {
        const GazeReticle* reticle;
        const SelectionRing* ring;  // on the same object, or null
    };

    void Gather(const Scene& scene);

    enum class Kind : unsigned char {
        Other,
        Renderer,
        Particles,
        Light,
        Settings,
        Canvas,
        CanvasGroup,
        Rect,
        Image,
        Text,
        Overlay,
        Reticle,
        Ring,
        Fader
    };
    // The kind of a component, by its dynamic type.
    Kind Classify(const Component& component);

    const std::vector<const Renderer*>& Renderers() const { return m_Renderers; }
    const std::vector<const ParticleEmitter*>& Emitters() const { return m_Emitters; }
    const std::vector<const Light*>& Lights() const { return m_Lights; }
    const RenderSettings* Settings() const { return m_Settings; }
    const std::vector<CanvasRoot>& Canvases() const { return m_Canvases; }
    const std::vector<Reticle>& Reticles() const { return m_Reticles; }
    const std::vector<const Image*>& Overlays() const { return m_Overlays; }
    const std::vector<const CameraFader*>& Faders() const { return m_Faders; }

private:
    void Visit(const SceneObject& object, float alpha, bool underRect);

    std::unordered_map<const std::type_info*, Kind> m_Kinds;
    std::vector<const Renderer*> m_Renderers;
    std::vector<const ParticleEmitter*> m_Emitters;
    std::vector<const Light*> m_Lights;
    const RenderSettings* m_Settings = nullptr;
    std::vector<CanvasRoot> m_Canvases;
    std::vector<Reticle> m_Reticles;
    std::vector<const Image*> m_Overlays;
    std::vector<const CameraFader*> m_Faders;
};

}  // namespace platform
