/*
 * Plays the game in a headset, with an optional desktop window that mirrors the first eye. Open
 * brings up runtime, graphics, session and controllers in that order, and Shutdown takes them down
 * from the controllers back. For each pass Poll reads window and session events and derives the
 * pause, FrameTime begins a headset frame and applies the tracked poses, and Present has the
 * session end that frame, which draws the eyes through DrawEye. ShowPaused begins and ends a frame
 * by itself, so the headset keeps getting pictures during a pause.
 */
#include "platform/app/xr_front_end.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/app/front_end_sound.h"
#include "platform/app/play_controls.h"
#include "platform/app/startup_checks.h"
#include "platform/app/video_output.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/desktop/desktop_controls.h"
#include "platform/device/haptics.h"
#include "platform/device/input_device.h"
#include "platform/device/input_queue.h"
#include "platform/device/system_language.h"
#include "platform/device/tracked_devices.h"
#include "platform/render/camera.h"
#include "platform/render/frame_capture.h"
#include "platform/render/headless_context.h"
#include "platform/render/render_target.h"
#include "platform/render/screen_caption.h"
#include "platform/render/text/font_set.h"
#include "platform/xr/headset_controllers.h"
#include "platform/xr/headset_runtime.h"
#include "platform/xr/tracking_origin.h"
#include "platform/xr/xr_graphics_binding.h"
#include "platform/xr/xr_pose.h"

namespace platform {
namespace {

using Hand = HeadsetControllers::Hand;

GazeLook::Angles AnglesOf(const Quaternion& rotation) {
    const Vector3 euler = math::ToEuler(rotation);
    return {euler.y, euler.x, euler.z};
}

// No active hand maps to the Touchpad controller, so callers can pass on the result of Active()
// unchecked.
ActiveController ControllerOf(std::optional<Hand> hand) {
    if (!hand) return ActiveController::Touchpad;
    return *hand == Hand::Left ? ActiveController::LeftHand : ActiveController::RightHand;
}

void ClearTarget(const RenderTarget& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.Framebuffer());
    glViewport(0, 0, target.Width(), target.Height());
    // A scissor box left on by earlier drawing would limit the clear to a part of the eye.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.02f, 0.02f, 0.03f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace

XrFrontEnd::XrFrontEnd(const Options& options) : m_Options(options), m_Output(SdlAudioDevice::c_SampleRate) {}

XrFrontEnd::~XrFrontEnd() {
    // What it owns only: the engine and its audio system may be gone already.
    Haptics::SetDevice(nullptr);
    m_Audio.Close();
    // GL objects can be deleted only with their context current: the window's if one is open, else
    // the off-screen one. If neither can be made current, the renderer's GL shutdown is skipped.
    const bool current =
        m_Window.IsOpen() ? m_WindowContext.MakeCurrent() : (m_Offscreen && m_Offscreen->MakeCurrent());
    // The runtime's swapchain textures go with the context current.
    Shutdown();
    if (current) m_Render.Shutdown();
}

// Makes a context current, in a window or off-screen, and then builds on it. The renderer and the
// session's binding both work on the current context, so neither step can move ahead of that.
bool XrFrontEnd::OpenGraphics(std::string& error) {
    if (m_Options.window) {
        if (!m_Window.Open(m_Options.width, m_Options.height, m_Options.fullscreen, error)) {
            error += "; to play in the headset without a window, run with --xr --headless";
            return false;
        }
        // The headset paces the frames; the window shows what it can.
        SDL_GL_SetSwapInterval(0);
        Log::Info(fmt::format("Headset: mirror window {}", m_Window.Description()));
    } else {
        std::string problem;
        // The reason goes into its own string, because the message puts the options that led here
        // in front of it.
        m_Offscreen = HeadlessContext::Create(problem);
        if (!m_Offscreen) {
            error = "--xr --headless needs an off-screen OpenGL context: " + problem;
            return false;
        }
        Log::Info(fmt::format("Headset: {}", m_Offscreen->Describe()));
    }
    if (!m_Render.Initialise(error)) {
        error = "--xr: " + error;
        return false;
    }
    m_Binding = XrGraphicsBinding::ForCurrentContext(error);
    if (!m_Binding) {
        error = "--xr: " + error;
        return false;
    }
    return true;
}

// Each step uses the ones before it: the session needs the runtime and the binding, and the
// controllers need the session's handle. A failure returns at once with the reason in `error`, and
// the destructor clears away what was made.
bool XrFrontEnd::Open(const Context& context, std::string& error) {
    m_Context.emplace(context);
    // The runtime first, so that without one no window flashes up.
    m_Runtime = std::make_unique<HeadsetRuntime>();
    if (!m_Runtime->Probe(error)) return false;
    if (!OpenGraphics(error)) return false;
    if (!m_Runtime->Create(*m_Binding, error)) return false;
    m_Session = std::make_unique<HeadsetSession>();
    if (!m_Session->Create(*m_Runtime, *m_Binding, error)) return false;
    m_Controllers = std::make_unique<HeadsetControllers>();
    if (!m_Controllers->Create(*m_Runtime, m_Session->Handle(), error)) return false;
    // A session that does not start within the limit is an error, while a missing focus further
    // down merely starts the game paused.
    if (!m_Session->WaitForStart(c_StartSeconds, error)) return false;

    context.engine.AddSystem(m_Render);
    StartupChecks::Add("fonts", [] { return FontSet::CheckInstalled(); });
    // Sound is opened together with the mirror window; a run without one opens none here.
    if (m_Options.window) OpenFrontEndSound("Headset", m_Options.mute, m_Audio, m_Output, context.audio);
    Haptics::SetDevice(m_Controllers.get());
    InputDevices::Set(InputDevice::Controllers);

    if (!m_Session->WaitForFocus(c_FocusSeconds))
        Log::Warning("Headset: the session has no focus yet (is the headset on?): play waits for it");
    // Seeds the comparison in Poll, so OnPauseChanged runs when the focus changes after this point
    // and not for the state found at the start.
    m_WasPaused = !m_Session->IsFocused();
    context.controls.SetPaused(PlayControls::PauseReason::Headset, m_WasPaused);
    return true;
}

// Runs from both Close and the destructor. The null checks make the second call do nothing, and
// they keep it from overwriting the figures saved by the first.
void XrFrontEnd::Shutdown() {
    if (m_Session) {
        // Copied before the session goes, because StatsJson can still be asked afterwards.
        m_SessionStats = m_Session->GetStats();
        m_EyeSize = {m_Session->EyeWidth(0), m_Session->EyeHeight(0)};
    }
    // The controllers were created on the session's handle, so they are destroyed while it is
    // still valid; the runtime, which both were made from, goes last.
    if (m_Controllers) m_Controllers->Destroy();
    if (m_Session) m_Session->Destroy();
    m_Controllers.reset();
    m_Session.reset();
    m_Runtime.reset();
}

void XrFrontEnd::Close() {
    // The haptics device is m_Controllers, which Shutdown deletes, so it is withdrawn first.
    Haptics::SetDevice(nullptr);
    PushTouchpad(false);
    CloseFrontEndSound(m_Audio, m_Output, m_Context ? &m_Context->audio : nullptr);
    Shutdown();
}

// Returns false with a reason when the window or the headset asks to end the run. Otherwise it
// leaves the pause state up to date for this pass.
bool XrFrontEnd::Poll(std::string& reason) {
    if (m_Window.IsOpen()) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (m_Window.AsksToClose(event)) {
                reason = "window";
                return false;
            }
            if (event.type == SDL_AUDIODEVICEREMOVED)
                OnSoundDeviceRemoved("Headset", event.adevice, m_Audio, m_Output);
            // Repeats sent by a key held down are skipped, so one press acts once; F11 would
            // otherwise flip the window back and forth.
            if (event.type == SDL_KEYDOWN && !event.key.repeat) {
                if (event.key.keysym.sym == SDLK_F11) {
                    m_Window.ToggleFullscreen();
                } else if (const std::optional<int> key = DesktopControls::KeyIndex(event.key.keysym.sym)) {
                    m_Context->controls.PressPlayerKey(*key, m_Context->input);
                }
            }
        }
    }
    // Comes before the questions below: ShouldEnd and IsFocused then answer for the events that
    // have just arrived.
    m_Session->PollEvents();
    if (m_Session->TakeProfileChange()) m_Controllers->LogProfiles();
    if (m_Session->ShouldEnd()) {
        reason = "headset";
        return false;
    }
    // What the menu asked for: where the player stands and looks becomes the
    // elevator's middle, facing the front door; the mirror window fills the screen.
    if (m_Context->controls.TakeRecentreRequest()) m_Session->Recentre();
    // The request is taken before the window is checked, so without a window it is used up and
    // does not linger.
    if (m_Context->controls.TakeFullscreenRequest() && m_Window.IsOpen()) m_Window.ToggleFullscreen();
    m_Context->controls.SetPaused(PlayControls::PauseReason::Headset, !m_Session->IsFocused());
    const bool paused = m_Context->controls.IsPaused();
    if (paused != m_WasPaused) OnPauseChanged(paused);
    return true;
}

// Called on both edges, entering a pause and leaving it.
void XrFrontEnd::OnPauseChanged(bool paused) {
    m_WasPaused = paused;
    // Nothing stays held through a pause, and the first frame after it
    // lasts one display period.
    PushTouchpad(false);
    m_Controllers->Reset();
    // Zero means no earlier frame, which makes FrameTime fall back on the display period instead
    // of counting the whole pause as one step.
    m_LastDisplayTime = 0;
}

// Sends an event on a change alone, so it can be called each frame with the current state and
// downs and ups stay paired. Without a context it does nothing, which lets Close call it after an
// Open that never ran.
void XrFrontEnd::PushTouchpad(bool held) {
    if (held == m_TouchpadHeld || !m_Context) return;
    m_TouchpadHeld = held;
    if (held) {
        m_Context->input.PushDown();
    } else {
        m_Context->input.PushUp();
    }
}

// The step follows the headset's predicted display times and ignores a scripted one. These are in
// nanoseconds: two frames 11,111,111 apart give about 0.0111 s, the pace of a 90 Hz display.
double XrFrontEnd::FrameTime(const double*) {
    // Without a frame there is no display time to measure from, so the longest step allowed is
    // returned and tracking, histogram and m_LastDisplayTime stay as they were.
    if (!m_Session->BeginFrame()) return Time::c_MaxFrameSeconds;
    // Taken after BeginFrame, so time spent waiting in it does not count as work in Present.
    m_WorkStart = std::chrono::steady_clock::now();
    const XrTime display = m_Session->DisplayTime();
    double seconds = m_LastDisplayTime != 0 ? static_cast<double>(display - m_LastDisplayTime) * 1e-9
                                            : static_cast<double>(m_Session->DisplayPeriod()) * 1e-9;
    m_LastDisplayTime = display;
    m_FrameTimes.Add(seconds);
    // Kept before the clamp, because Present reports the real interval and not the limited step
    // the game sees.
    m_FrameInterval = seconds;
    seconds = std::clamp(seconds, Time::c_MinFrameSeconds, Time::c_MaxFrameSeconds);
    // ApplyTracking reads the active hand, poses, swipes and buttons from the controllers, so they
    // are updated first.
    m_Controllers->Update(*m_Session);
    ApplyTracking();
    return seconds;
}

void XrFrontEnd::ApplyTracking() {
    ViewPose head;
    // Starts from the last known position: if LocateHead leaves it alone, the same value is
    // written back and the head does not jump to the origin.
    head.position = TrackedDevices::HeadPosition();
    if (m_Session->LocateHead(head)) {
        TrackedDevices::SetHeadPosition(head.position);
        const GazeLook::Angles angles = AnglesOf(head.rotation);
        // The first reading differs from the empty optional and is applied; later an unchanged one
        // is not held again.
        if (angles != m_AppliedHead) {
            GazeLook::Get().HoldHead(angles);
            m_AppliedHead = angles;
        }
    }

    const ActiveController controller = ControllerOf(m_Controllers->Active());
    TrackedDevices::SetController(controller);
    for (const Hand hand : {Hand::Right, Hand::Left}) {
        const HeadsetControllers::HandState& state = m_Controllers->State(hand);
        // An untracked hand keeps its last pose. Its swipe is still read in the second loop below.
        if (!state.tracked) continue;
        const ActiveController remote = ControllerOf(hand);
        TrackedDevices::SetHandPose(remote, state.grip.position, state.grip.rotation);
        const GazeLook::Angles angles = AnglesOf(state.grip.rotation);
        // Slot 0 is the right hand and slot 1 the left, the order of the loop.
        std::optional<GazeLook::Angles>& applied = m_AppliedHands[hand == Hand::Left ? 1 : 0];
        if (angles != applied) {
            GazeLook::Get().HoldHand(remote, angles);
            applied = angles;
        }
    }

    // Follows the poses, so this frame's aim is in place before the press is queued.
    PushTouchpad(m_Controllers->SelectHeld());
    for (const Hand hand : {Hand::Right, Hand::Left})
        if (const InputQueue::Swipe swipe = m_Controllers->State(hand).swipe;
            swipe != InputQueue::Swipe::None)
            m_Context->input.PushSwipe(swipe);
    if (m_Controllers->MenuPressed()) m_Context->controls.PressKey(m_MenuKey);
}

// Called for each eye while DrawFrame is inside EndFrame, and relies on m_FrameCamera and
// m_FrameOrigin set there. The caption goes on before the video and the mirror take the picture,
// so both show it.
void XrFrontEnd::DrawEye(int eye, const ViewPose& pose, const ViewFov& fov, RenderTarget& target) {
    const bool drawn =
        m_FrameCamera && m_Render.Render(*m_FrameCamera, Compose(m_FrameOrigin, pose), fov, target);
    // The target is handed to the headset either way, so without a camera or a successful pass it
    // is cleared and its draw calls count as 0.
    if (!drawn) ClearTarget(target);
    m_EyeDrawCalls[eye] = drawn ? m_Render.LastPass().drawCalls : 0;
    if (m_Context->controls.IsPaused()) m_Render.DrawCaption(PausedCaption(), target);
    if (m_Context->video) m_Context->video->DrawEye(eye, target);
    if (eye == 0 && MirrorShows()) MirrorToWindow(target);
}

// More than one reason can hold, so the order decides: headset, then key, and a click for the
// rest.
const ScreenCaption& XrFrontEnd::PausedCaption() {
    const PlayControls& controls = m_Context->controls;
    const PauseCaption::GoOn goOn =
        controls.IsPausedFor(PlayControls::PauseReason::Headset) ? PauseCaption::GoOn::Headset
        : controls.IsPausedFor(PlayControls::PauseReason::Key)   ? PauseCaption::GoOn::Key
                                                                 : PauseCaption::GoOn::Click;
    return m_Caption.For(goOn, SystemLanguage::IsJapanese());
}

void XrFrontEnd::MirrorToWindow(const RenderTarget& target) {
    int width = 0, height = 0;
    m_Window.DrawableSize(width, height);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // The scissor test would cut the blit as well as the clear. The clear covers the whole window,
    // which leaves the bars beside the picture black.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The whole eye, as large as the window allows at its own shape.
    const FrameCapture::Rect shown = FrameCapture::Fit(target.Width(), target.Height(), {0, 0, width, height});
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.Framebuffer());
    glBlitFramebuffer(0, 0, target.Width(), target.Height(), shown.x, shown.y, shown.x + shown.width,
                      shown.y + shown.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Tells ShowWindow that the back buffer already holds a picture, so it swaps without clearing.
    m_MirrorDrawn = true;
}

// Ends a frame that BeginFrame has begun, in FrameTime or in ShowPaused.
void XrFrontEnd::DrawFrame() {
    // The camera and the rig are looked up once for both eyes.
    const Scene* scene = m_Context->engine.ActiveScene();
    m_FrameCamera = scene ? Camera::Main(*scene) : nullptr;
    m_FrameOrigin = m_FrameCamera ? TrackingOrigin(*scene, *m_FrameCamera) : ViewPose{};
    // Reset before EndFrame, since DrawEye sets it from inside that call. It stays false if no eye
    // is drawn.
    m_MirrorDrawn = false;
    // The clip distances go along with the frame; the fixed pair stands in when the scene has no
    // camera.
    m_Session->EndFrame(this, m_FrameCamera ? m_FrameCamera->NearClipPlane() : 0.03f,
                        m_FrameCamera ? m_FrameCamera->FarClipPlane() : 60.0f);
    // The pointer belongs to the scene, which may change before the next frame, so it is not kept
    // beyond the drawing.
    m_FrameCamera = nullptr;
    if (m_Context->video) m_Context->video->EyesDrawn();
}

bool XrFrontEnd::MirrorShows() const {
    // A minimised window shows nothing, and a swap may wait until it shows;
    // the headset plays on meanwhile.
    return m_Window.IsOpen() && (SDL_GetWindowFlags(m_Window.Window()) & SDL_WINDOW_MINIMIZED) == 0;
}

void XrFrontEnd::ShowWindow() {
    if (!MirrorShows()) return;
    // Reached when the runtime wanted no eyes drawn for this frame, or when ShowPaused had no
    // frame at all.
    if (!m_MirrorDrawn) {
        // The headset shows nothing now, and the window nothing but the
        // caption. (A mirrored eye carries its own.)
        int width = 0, height = 0;
        m_Window.DrawableSize(width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glClearColor(0.02f, 0.02f, 0.03f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        m_WindowScreen.SetSize(width, height);
        if (m_Context->controls.IsPaused()) m_Render.DrawCaption(PausedCaption(), m_WindowScreen);
    }
    m_Window.Swap();
}

void XrFrontEnd::Present() {
    DrawFrame();
    // The guard weighs the frame's work, from the runtime's go to the eyes
    // handed back, against the headset's period.
    m_Render.ReportFrame(std::chrono::duration<double>(std::chrono::steady_clock::now() - m_WorkStart).count(),
                         static_cast<double>(m_Session->DisplayPeriod()) * 1e-9, m_FrameInterval);
    // Comes after the report, so a slow swap of the window is not weighed as work for the headset.
    // The mirror's blit, done inside DrawFrame, is included.
    ShowWindow();
}

void XrFrontEnd::ShowPaused() {
    // IsRunning is tested first, so BeginFrame is not called on a session that is not running. If
    // BeginFrame succeeds, DrawFrame below has to end that frame.
    if (!m_Session->IsRunning() || !m_Session->BeginFrame()) {
        // No frames to give: wait for the runtime's next event.
        m_MirrorDrawn = false;
        ShowWindow();
        // With no frame to wait on, nothing else here would slow the loop; the sleep holds it to
        // about 100 rounds a second or fewer.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
    }
    // Unlike Present this reports no frame time, so paused frames do not enter the renderer's load
    // figures.
    DrawFrame();
    ShowWindow();
}

std::string XrFrontEnd::StatsJson() const {
    // Reads the live session if there is one, else the copies Shutdown saved, so the figures stay
    // available after Close.
    const HeadsetSession::Stats stats = m_Session ? m_Session->GetStats() : m_SessionStats;
    const std::array<int, 2> eye =
        m_Session ? std::array<int, 2>{m_Session->EyeWidth(0), m_Session->EyeHeight(0)} : m_EyeSize;
    return fmt::format(
        R"({{"frontEnd":"headset","binding":"{}","eyeSize":[{},{}],"frames":{},"framesShown":{},)"
        R"("framesDiscarded":{},"drawCallsPerEye":[{},{}],"frameMs":{}}})",
        m_Binding ? m_Binding->Name() : "", eye[0], eye[1], stats.frames, stats.framesShown,
        stats.framesDiscarded, m_EyeDrawCalls[0], m_EyeDrawCalls[1], m_FrameTimes.Json(1e-3));
}

}  // namespace platform
