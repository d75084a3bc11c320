// A headset for the benchmarks and the steady-frame test: a session on the
// OpenXR test runtime (tests/xr_runtime) bound to the current EGL context,
// with the controllers' actions synced and located every frame and both eyes
// of a scene's main camera drawn through the renderer, as the headset front
// end does, without a window and without handing the input to the game.
#pragma once

#include <memory>
#include <string>

#include "platform/xr/headset_session.h"

namespace platform {
class Camera;
class HeadsetControllers;
class HeadsetRuntime;
class RenderSystem;
class Scene;
class XrGraphicsBinding;
}  // namespace platform

class HeadsetRig : private platform::HeadsetSession::EyeRenderer {
public:
    HeadsetRig();
    ~HeadsetRig() override;

    // The test runtime's manifest as the build wrote it; empty in a build
    // without the tests.
    static std::string RuntimeManifest();

    // With an EGL context current and `renderer` ready: the runtime at
    // `width` × `height` per eye (its eye images not kept), the session
    // running and focused; false with `error` set.
    bool Open(platform::RenderSystem& renderer, int width, int height, std::string& error);

    // One headset frame: xrWaitFrame, xrBeginFrame, the actions synced and
    // the grips located, both eyes of `scene`'s main camera, xrEndFrame.
    void Frame(const platform::Scene& scene);

    int DrawCalls(int eye) const { return m_DrawCalls[eye]; }
    long Triangles(int eye) const { return m_Triangles[eye]; }
    const platform::HeadsetSession& Session() const { return *m_Session; }

private:
    void DrawEye(int eye, const platform::ViewPose& pose, const platform::ViewFov& fov,
                 platform::RenderTarget& target) override;

    platform::RenderSystem* m_Renderer = nullptr;
    std::string m_Control;
    std::unique_ptr<platform::XrGraphicsBinding> m_Binding;
    std::unique_ptr<platform::HeadsetRuntime> m_Runtime;
    std::unique_ptr<platform::HeadsetSession> m_Session;
    std::unique_ptr<platform::HeadsetControllers> m_Controllers;
    const platform::Camera* m_Camera = nullptr;
    platform::ViewPose m_Origin;
    int m_DrawCalls[2] = {0, 0};
    long m_Triangles[2] = {0, 0};
};
