// The renderer: draws a scene with OpenGL 3.3 core, as a Presentation frame
// system, with whatever context is current on the calling thread.
//
// A pass of a camera draws, in order: the opaque shapes of every active
// renderer (instanced, one draw call per shape), the see-through ones back to
// front, the screen overlays (the damage tint), the world-space canvases
// (images, texts, canvas-group alpha) back to front by canvas, the gaze
// reticle and its selection ring over everything in the world, then the
// camera fader's fade over all of it. A screen caption (a front end's pause,
// say) can then be drawn over what a pass left. Lighting
// is per pixel (Lambert plus a little specular) from up to eight lights,
// with the scene's ambient term and distance fog, and the output is sRGB.
//
// Decisions:
// - Everything is read from the scene as it stands; nothing in the game
//   changes to be drawn. Meshes and textures are made once and shared.
// - A pass allocates nothing once its buffers have grown to the scene.
// - Headless runs draw nothing per frame: captures and tests render on
//   demand. When the front end sets a screen, every frame draws the scene's
//   main camera to it.
// - Without a usable GL (none, or older than 3.3) Initialise fails with the
//   reason, the system stays off, and every pass returns false.
// - A picture is the same picture at any size: effects reach a share of the
//   view, not a number of pixels (the bloom blurs a grid of a fixed number
//   of rows; particles are never drawn under two pixels, fainter instead),
//   and a picture under 360 rows is drawn at twice its size and filtered
//   down, so its thin lines and texts average as a large one's do.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/resolution_guard.h"
#include "platform/render/view.h"

namespace platform {

class Camera;
class RenderTarget;
class ScreenTarget;
struct ScreenCaption;

class RenderSystem : public FrameSystem {
public:
    struct Stats {
        // Every draw of the pass: shadow maps, the world, the bloom and the
        // composite, and what is drawn over the world.
        int drawCalls = 0;
        // Of those, the runs that drew the world's surfaces (shadows left out).
        int worldDrawCalls = 0;
        long triangles = 0;
        // Characters drawn as the box glyph because no font has them.
        int missingGlyphs = 0;
    };

    // The newest render system becomes the current one until it goes, when
    // the one before it is current again.
    RenderSystem();
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    static RenderSystem* Current();

    // With the context current: checks its version, builds shaders, meshes and
    // the text atlas. False with `error` naming what is missing.
    bool Initialise(std::string& error);
    bool IsReady() const;
    // Frees every GL object while the context is still current.
    void Shutdown();
    // Grows each time a device is shut down, so resources know whether their
    // GL objects still exist.
    static std::uint64_t DeviceGeneration();

    // The front end's window; null for none (headless).
    void SetScreen(ScreenTarget* screen) { m_Screen = screen; }
    ScreenTarget* Screen() const { return m_Screen; }

    FramePhase Phase() const override { return FramePhase::Presentation; }
    // Runs what was asked for this frame's presentation, then draws the main
    // camera to the screen when there is one.
    void RunFrame(Scene& scene) override;

    // Runs `call` once at this frame's presentation: after the frame's
    // updates, routines and animation, before the screen is drawn, so that a
    // capture shows what the frame shows. `owner` cancels what it asked for
    // (CancelPresentation) before it goes.
    void AtPresentation(const void* owner, std::function<void()> call);
    void CancelPresentation(const void* owner);
    void OnSceneUnloading(Scene& scene) override;

    // One pass of the scene's main camera from its own pose into `target`,
    // whatever the camera's own target (the screen each frame, a video's
    // picture); false when there is no camera or nothing can be drawn.
    bool RenderMainCamera(Scene& scene, RenderTarget& target);
    // One pass of `camera` from its own pose into its target (the screen when
    // it has none).
    bool Render(const Camera& camera);
    // One pass from an explicit pose through an explicit frustum into
    // `target`, with the camera's planes and background: a headset's eye.
    bool Render(const Camera& camera, const ViewPose& pose, const ViewFov& fov, RenderTarget& target);

    // Draws `caption` over what `target` holds now (after a pass, or over a
    // cleared target when there is nothing to pass), sized by the target's
    // height. False when the renderer or the target is not ready.
    bool DrawCaption(const ScreenCaption& caption, RenderTarget& target);

    // The frame-rate guard: front ends report each frame's work; every pass
    // draws the world at its scale. SetRenderScale fixes the scale for the
    // passes that follow until the next report (a benchmark, a test).
    ResolutionGuard& Guard() { return m_Guard; }
    void ReportFrame(double workSeconds, double periodSeconds, double intervalSeconds = 0);
    void SetRenderScale(float scale);
    float RenderScale() const;

    // Draw calls and triangles of the last pass, and the passes drawn so far.
    const Stats& LastPass() const { return m_LastPass; }
    // The same of the last caption drawn.
    const Stats& LastCaption() const { return m_LastCaption; }
    std::uint64_t PassCount() const { return m_PassCount; }

    // Waits until the device has carried out everything asked of it (for
    // measuring a pass whole).
    void Finish() const;

private:
    // A pass from the camera's own pose, its field of view at the target's shape.
    bool RenderFromPose(const Camera& camera, RenderTarget& target);

    class Impl;
    std::unique_ptr<Impl> m_Impl;
    ResolutionGuard m_Guard;
    ScreenTarget* m_Screen = nullptr;
    RenderSystem* m_Previous = nullptr;
    Stats m_LastPass;
    Stats m_LastCaption;
    std::uint64_t m_PassCount = 0;
    struct Deferred {
        const void* owner;
        std::function<void()> call;
    };
    std::vector<Deferred> m_Deferred;
};

}  // namespace platform
