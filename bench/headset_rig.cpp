/*
 * Plays stereo frames of a scene through an OpenXR test runtime. Open writes the runtime's control
 * file, sets the environment, then builds runtime, graphics binding, session and controllers in
 * that order and waits for focus. After it succeeds, each Frame call hands the rig itself to the
 * session, and DrawEye renders an eye and keeps its counts.
 */
#include "bench/headset_rig.h"

#include <fmt/format.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/xr/headset_controllers.h"
#include "platform/xr/headset_runtime.h"
#include "platform/xr/tracking_origin.h"
#include "platform/xr/xr_graphics_binding.h"
#include "platform/xr/xr_pose.h"

HeadsetRig::HeadsetRig() = default;

// Torn down in reverse order of creation, since controllers were made from the session and the
// session from the runtime. The path is empty if Open stopped before choosing it.
HeadsetRig::~HeadsetRig() {
    m_Controllers.reset();
    m_Session.reset();
    m_Runtime.reset();
    if (!m_Control.empty()) std::filesystem::remove(m_Control);
}

std::string HeadsetRig::RuntimeManifest() {
#ifdef ES_XR_RUNTIME_MANIFEST
    return ES_XR_RUNTIME_MANIFEST;
#else
    return {};
#endif
}

// The renderer is kept by pointer and must outlive the rig's frames. After a failure, whatever was
// already created stays until the destructor.
bool HeadsetRig::Open(platform::RenderSystem& renderer, int width, int height, std::string& error) {
    m_Renderer = &renderer;
    const std::string manifest = RuntimeManifest();
    if (manifest.empty() || !std::filesystem::exists(manifest)) {
        error = "no OpenXR test runtime in this build (it comes with the tests)";
        return false;
    }
    // Frames as fast as they are asked for, nothing written.
    m_Control =
        (std::filesystem::temp_directory_path() / fmt::format("headset_rig_{}.json", ::getpid())).string();
    // Doubled braces are fmt escapes for single ones. The temporary stream closes at the end of
    // the statement, so the file is complete before the runtime starts.
    std::ofstream(m_Control) << fmt::format(
        R"({{"config": {{"recommended_size": [{}, {}], "capture_images": false}}}})", width, height);
    ::setenv("XR_RUNTIME_JSON", manifest.c_str(), 1);
    ::setenv("ES_XR_RUNTIME_SCRIPT", m_Control.c_str(), 1);
    ::unsetenv("ES_XR_RUNTIME_OUT");

    // Comes after the setenv calls because the OpenXR loader finds its runtime through
    // XR_RUNTIME_JSON.
    m_Runtime = std::make_unique<platform::HeadsetRuntime>();
    if (!m_Runtime->Probe(error)) return false;
    m_Binding = platform::XrGraphicsBinding::ForCurrentContext(error);
    if (!m_Binding || !m_Runtime->Create(*m_Binding, error)) return false;
    m_Session = std::make_unique<platform::HeadsetSession>();
    if (!m_Session->Create(*m_Runtime, *m_Binding, error)) return false;
    m_Controllers = std::make_unique<platform::HeadsetControllers>();
    if (!m_Controllers->Create(*m_Runtime, m_Session->Handle(), error) ||
        !m_Session->WaitForStart(5.0, error))
        return false;
    // OpenXR delivers controller input only to a focused session, so a merely running one is not
    // enough.
    if (!m_Session->WaitForFocus(5.0)) {
        error = "the test runtime gave the session no focus";
        return false;
    }
    return true;
}

void HeadsetRig::Frame(const platform::Scene& scene) {
    m_Session->PollEvents();
    // A frame that doesn't begin must not be ended either; the draw counts then keep their earlier
    // values.
    if (!m_Session->BeginFrame()) return;
    m_Controllers->Update(*m_Session);
    m_Camera = platform::Camera::Main(scene);
    m_Origin = m_Camera ? platform::TrackingOrigin(scene, *m_Camera) : platform::ViewPose{};
    // A begun frame has to be ended even without a camera, so it goes out with no drawer and
    // fallback clip planes.
    m_Session->EndFrame(m_Camera ? this : nullptr, m_Camera ? m_Camera->NearClipPlane() : 0.03f,
                        m_Camera ? m_Camera->FarClipPlane() : 60.0f);
}

void HeadsetRig::DrawEye(int eye, const platform::ViewPose& pose, const platform::ViewFov& fov,
                         platform::RenderTarget& target) {
    // The eye pose is relative to the tracking origin, so Compose places it in the scene.
    m_Renderer->Render(*m_Camera, platform::Compose(m_Origin, pose), fov, target);
    // Read straight after Render, because the next pass replaces these figures.
    m_DrawCalls[eye] = m_Renderer->LastPass().drawCalls;
    m_Triangles[eye] = m_Renderer->LastPass().triangles;
}
