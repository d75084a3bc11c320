/*
 * Drives the game from SDL's events and a real clock. Open has to succeed first, since it fills
 * m_Context and m_Controls, which the per-frame methods dereference unchecked. On each pass Poll
 * settles whether play is paused; then either ShowPaused redraws the view without stepping the
 * engine, or FrameTime stamps the frame's start and its place in the sound ring, which
 * OnSoundStarted and Present measure from. Close ends input and sound, while the window and its GL
 * context last until the destructor.
 */
#include "platform/app/desktop_front_end.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <cmath>

#include "platform/app/front_end_sound.h"
#include "platform/app/gaze_look.h"
#include "platform/app/play_controls.h"
#include "platform/app/startup_checks.h"
#include "platform/app/video_output.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/desktop/look_preferences.h"
#include "platform/device/haptics.h"
#include "platform/device/input_device.h"
#include "platform/device/input_queue.h"
#include "platform/device/keyboard.h"
#include "platform/device/system_language.h"
#include "platform/device/tracked_devices.h"
#include "platform/render/camera.h"
#include "platform/render/text/font_set.h"

namespace platform {
namespace {

double Seconds(FramePacer::Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

// Nothing is opened yet: window, renderer, sound and controls wait for Open, which can report a
// failure.
DesktopFrontEnd::DesktopFrontEnd(const Options& options)
    : m_Options(options), m_Output(SdlAudioDevice::c_SampleRate) {}

// Has to work after Close, after an Open that failed halfway, or without a Close, so each step
// tests what was set up. Close leaves m_Controls in place, so the haptics and gamepad steps may
// run a second time.
DesktopFrontEnd::~DesktopFrontEnd() {
    // What it owns only: the engine and its audio system may be gone already.
    if (m_Subscribed) AudioSource::Started.Unsubscribe<&DesktopFrontEnd::OnSoundStarted>(this);
    if (m_Controls) {
        Haptics::SetDevice(nullptr);
        m_Controls->CloseGamepads();
    }
    m_Audio.Close();
    // Scenes and their render textures are gone by now; the context is not.
    if (m_Window.IsOpen()) {
        // GL calls act on the current context, so it is made current first, and the renderer goes
        // before the window that carries it.
        m_Graphics.MakeCurrent();
        m_Render.Shutdown();
    }
    m_Window.Close();
    // The last of SDL in the process: what SDL set up for itself (its
    // connection to the session's message bus, say) goes too.
    SDL_Quit();
}

// The window comes first because the renderer needs its GL context. A failure in either returns
// before anything is subscribed or m_Controls exists, so the destructor has only those two to
// undo. Missing sound is no failure: it is logged and play goes on.
bool DesktopFrontEnd::Open(const Context& context, std::string& error) {
    // Context holds references, so this copy keeps nothing alive: the engine, input, audio and
    // controls must outlive their use here.
    m_Context.emplace(context);
    if (!m_Window.Open(m_Options.width, m_Options.height, m_Options.fullscreen, error)) return false;
    Log::Info(fmt::format("Desktop: {}", m_Window.Description()));
    if (!m_Render.Initialise(error)) {
        error += "; run with --headless";
        return false;
    }
    m_Render.SetScreen(&m_Screen);
    UpdateScreenSize();
    context.engine.AddSystem(m_Render);
    StartupChecks::Add("fonts", [] { return FontSet::CheckInstalled(); });
    m_Pacer.SetRefreshRate(m_Window.RefreshRate());

    OpenFrontEndSound("Desktop", m_Options.mute, m_Audio, m_Output, context.audio);
    AudioSource::Started.Subscribe<&DesktopFrontEnd::OnSoundStarted>(this);
    m_Subscribed = true;

    // The callback outlives this call, so it goes through m_Context rather than the caller's
    // `context`.
    m_Controls.emplace(context.input,
                       [this](int key) { m_Context->controls.PressPlayerKey(key, m_Context->input); });
    m_Controls->OpenGamepads();
    // Haptics now points into m_Controls, so it must be set back to null before m_Controls is
    // destroyed.
    Haptics::SetDevice(&m_Controls->Pads());
    InputDevices::Set(InputDevice::Desktop);
    m_LookHint = PreferenceCaption::Notice(SystemLanguage::IsJapanese() ? "クリックして見回す"
                                                                        : "Click to look around");
    return true;
}

// Leaves the renderer alone, because scenes still living at this point may hold render textures.
// Clearing m_Subscribed keeps the destructor from unsubscribing twice.
void DesktopFrontEnd::Close() {
    if (m_Subscribed) {
        AudioSource::Started.Unsubscribe<&DesktopFrontEnd::OnSoundStarted>(this);
        m_Subscribed = false;
    }
    if (m_Controls) {
        Haptics::SetDevice(nullptr);
        m_Controls->ReleaseAll();
        m_Controls->CloseGamepads();
    }
    CloseFrontEndSound(m_Audio, m_Output, m_Context ? &m_Context->audio : nullptr);
}

// One mark is in flight at a time: sounds that start while it is pending go unmeasured, so the
// latencies are samples and not a record of each sound.
void DesktopFrontEnd::OnSoundStarted(AudioSource&) {
    // A sound started before the first frame (a scene's ambience) has no
    // frame to be measured from.
    if (m_MarkPending || !m_Audio.IsOpen() || m_FrameStart == FramePacer::Clock::time_point()) return;
    // A sound started in this game frame begins at the first sample the
    // frame rendered into the ring.
    m_Audio.Mark(m_FrameAudioStart);
    m_MarkPending = true;
    // Kept apart from m_FrameStart, which FrameTime moves on while the mark may still be waiting
    // to be copied.
    m_MarkFrameStart = m_FrameStart;
}

// Settles the pending mark, if its outcome is known. The device notes the time of the copy itself,
// so polling late does not lengthen the result: a frame begun at 10.000 s whose sample was copied
// at 10.035 s adds 0.035, whenever this runs.
void DesktopFrontEnd::CheckLatencyMark() {
    if (!m_MarkPending) return;
    if (const auto copied = m_Audio.MarkCopied()) {
        m_Latency.Add(Seconds(*copied - m_MarkFrameStart));
        m_MarkPending = false;
    } else if (m_Audio.MarkDropped()) {
        ++m_LatencyDropped;
        m_MarkPending = false;
    }
}

// Focus and Minimised are separate reasons, so regaining the focus does not lift a pause that
// minimising also asked for.
void DesktopFrontEnd::HandleWindowEvent(const SDL_WindowEvent& event) {
    if (event.windowID != m_Window.WindowId()) return;
    PlayControls& controls = m_Context->controls;
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            controls.SetPaused(PlayControls::PauseReason::Focus, true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            controls.SetPaused(PlayControls::PauseReason::Focus, false);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            controls.SetPaused(PlayControls::PauseReason::Minimised, true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            controls.SetPaused(PlayControls::PauseReason::Minimised, false);
            break;
        default:
            break;
    }
}

void DesktopFrontEnd::HandleSoundDeviceRemoved(const SDL_AudioDeviceEvent& event) {
    OnSoundDeviceRemoved("Desktop", event, m_Audio, m_Output);
}

// The pause state is compared after each event, not once after the queue: a focus lost and
// regained within one batch must still release what was held.
bool DesktopFrontEnd::Poll(std::string& reason) {
    PlayControls& controls = m_Context->controls;
    m_Controls->SetPreferences(LookPreferences::Sensitivity(), LookPreferences::InvertY());
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (m_Window.AsksToClose(event)) {
            reason = "window";
            return false;
        }
        if (event.type == SDL_WINDOWEVENT) {
            HandleWindowEvent(event.window);
        } else if (event.type == SDL_AUDIODEVICEREMOVED) {
            HandleSoundDeviceRemoved(event.adevice);
        } else if (IsResumingClick(event)) {
            // The first click after a pause both goes on and takes the mouse,
            // whichever came first, the click or the focus; it presses nothing.
            controls.SetPaused(PlayControls::PauseReason::Key, false);
            controls.SetPaused(PlayControls::PauseReason::Focus, false);
            m_CaptureOnResume = true;
        } else {
            FollowDevice(event);
            m_Controls->Handle(event, controls.IsPaused());
        }
        // Let go of everything the moment play pauses, so nothing stays held.
        if (controls.IsPaused() && !m_WasPaused) {
            // Read before ReleaseAll, which may free the mouse. After a pause that began with lost
            // focus the mouse is not retaken by itself; it takes a resuming click.
            m_RecaptureOnResume =
                m_Controls->IsMouseCaptured() && !controls.IsPausedFor(PlayControls::PauseReason::Focus);
            m_Controls->ReleaseAll();
            m_WasPaused = true;
        } else if (!controls.IsPaused() && m_WasPaused) {
            m_WasPaused = false;
            // NextFrame is not called while paused, so without a restart the gap between frames
            // would span the whole pause.
            m_Pacer.Restart();
            if (m_RecaptureOnResume || m_CaptureOnResume) m_Controls->CaptureMouse(true);
            m_RecaptureOnResume = false;
        }
        // Holds for the one event that set it; the check above has already used it.
        m_CaptureOnResume = false;
    }
    FollowMenu();
    // A preference key other than c_InvertKey is shown as sensitivity, so a further preference
    // needs its own case here.
    if (const std::optional<int> key = controls.TakePreferenceKey())
        m_Preference.Show(*key == *Keyboard::KeyIndex(PlayControls::c_InvertKey)
                              ? PreferenceCaption::What::InvertedLook
                              : PreferenceCaption::What::Sensitivity,
                          SystemLanguage::IsJapanese(), PreferenceCaption::Clock::now());
    if (controls.TakeRecentreRequest()) m_Controls->Recentre();
    // Taken into a variable first: inside the || below, a request from m_Controls would skip this
    // call, and the one left behind would toggle the window again on the next pass.
    const bool fullscreen = controls.TakeFullscreenRequest();
    if (m_Controls->TakeFullscreenRequest() || fullscreen) m_Window.ToggleFullscreen();
    CheckLatencyMark();
    // Applied here so that script commands, which run before FrameTime, already see this pass's
    // mouse movement.
    if (!controls.IsPaused()) ApplyAim();
    m_MouseTaken = m_MouseTaken || m_Controls->IsMouseCaptured();
    return true;
}

// Runs before the event reaches m_Controls. Motion of a free mouse does not count. The stick
// threshold is about 37% of the full 32767: a value of 8000, or 12000 exactly, changes nothing.
void DesktopFrontEnd::FollowDevice(const SDL_Event& event) {
    // A stick resting near its middle is not the player turning to the pad.
    constexpr Sint16 c_StickUse = 12000;
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEWHEEL:
            InputDevices::Set(InputDevice::Desktop);
            break;
        case SDL_MOUSEMOTION:
            if (m_Controls->IsMouseCaptured()) InputDevices::Set(InputDevice::Desktop);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            InputDevices::Set(InputDevice::Gamepad);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.value > c_StickUse || event.caxis.value < -c_StickUse)
                InputDevices::Set(InputDevice::Gamepad);
            break;
        default:
            break;
    }
}

// Minimised is left out because Poll clears only the Key and Focus reasons for such a click: play
// would stay paused and the click would be lost.
bool DesktopFrontEnd::IsResumingClick(const SDL_Event& event) const {
    const PlayControls& controls = m_Context->controls;
    return event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT &&
           event.button.windowID == m_Window.WindowId() && controls.IsPaused() &&
           !controls.IsPausedFor(PlayControls::PauseReason::Minimised);
}

void DesktopFrontEnd::FollowMenu() {
    const bool open = m_Context->controls.IsMenuOpen();
    // Only a change acts; otherwise an open menu would release everything on each pass, and a
    // closed one would keep seizing the mouse.
    if (open == m_MenuWasOpen) return;
    m_MenuWasOpen = open;
    if (open) {
        // Nothing stays held under the menu, and the mouse is free to leave
        // or to point at the menu.
        m_Controls->ReleaseAll();
        m_Controls->SetPointing(true);
    } else {
        m_Controls->SetPointing(false);
        // Back in the game: the mouse turns the head again. (The menu closes
        // only in a frame or by its key, so the window has the focus.)
        m_Controls->CaptureMouse(true);
    }
}

// Turns the pixel into a direction at depth 1 and that into angles. With a 90 degree field in a
// 1280x720 window, tanHalf is 1 and the rightmost column gives x = 0.999, widened by 1280/720 to
// 1.776, so about 60.6 degrees. Empty without a free pointer, a main camera or a window size.
std::optional<GazeLook::Angles> DesktopFrontEnd::PointerAngles() const {
    const std::optional<DesktopControls::Pixel>& pixel = m_Controls->Pointer();
    const Scene* scene = m_Context->engine.ActiveScene();
    const Camera* camera = scene ? Camera::Main(*scene) : nullptr;
    // SDL gives mouse positions in window coordinates, which on a high-density display differ from
    // the drawable's pixels, so the window size is the right divisor.
    int width = 0, height = 0;
    SDL_GetWindowSize(m_Window.Window(), &width, &height);
    if (!pixel || !camera || width <= 0 || height <= 0) return std::nullopt;
    // Through the middle of the pixel, on the camera's view of the window.
    const float x = 2.0f * (static_cast<float>(pixel->x) + 0.5f) / static_cast<float>(width) - 1.0f;
    // Window rows count downwards while the view's y points up, hence the flip.
    const float y = 1.0f - 2.0f * (static_cast<float>(pixel->y) + 0.5f) / static_cast<float>(height);
    const float tanHalf = std::tan(glm::radians(camera->FieldOfView()) * 0.5f);
    const Vector3 direction(x * tanHalf * static_cast<float>(width) / static_cast<float>(height), y * tanHalf,
                            1.0f);
    // The height is measured against the horizontal length, so it stays a true elevation away from
    // the middle. Upwards comes out negative.
    return GazeLook::Angles{glm::degrees(std::atan2(direction.x, direction.z)),
                            -glm::degrees(std::atan2(direction.y, std::hypot(direction.x, direction.z))), 0};
}

// An empty value is handed on as well, once, when the pointer goes away; otherwise the gaze would
// keep the last one.
void DesktopFrontEnd::ApplyPointer() {
    const std::optional<GazeLook::Angles> angles = PointerAngles();
    if (angles != m_AppliedPointer) {
        GazeLook::Get().HoldPointer(angles);
        m_AppliedPointer = angles;
    }
}

void DesktopFrontEnd::ApplyAim() {
    m_Aim.Apply(m_Controls->Look());
    ApplyPointer();
}

// Asked anew for each view, so resizing and fullscreen need no event of their own.
void DesktopFrontEnd::UpdateScreenSize() {
    int width = 0, height = 0;
    m_Window.DrawableSize(width, height);
    m_Screen.SetSize(width, height);
}

// Ignores a script's `dt`: time here is measured. NextFrame comes before FrameStart so that the
// start read is this frame's.
double DesktopFrontEnd::FrameTime(const double*) {
    UpdateScreenSize();
    const double seconds = m_Pacer.NextFrame();
    m_FrameStart = m_Pacer.FrameStart();
    // Must be read before the engine steps, since the mixer then writes this frame's sound from
    // this position on.
    m_FrameAudioStart = m_Audio.FramesWritten();
    m_Controls->Update(seconds);
    // Applied again because Update has just advanced the controls by `seconds`.
    ApplyAim();
    return seconds;
}

void DesktopFrontEnd::Present() {
    m_Audio.EndFrame();
    if (m_Context->video) m_Context->video->DrawMainCamera(m_Render, m_Context->engine.ActiveScene());
    // One caption at a time: a preference notice hides the look hint, which returns when the
    // notice runs out.
    if (const ScreenCaption* notice = m_Preference.At(PreferenceCaption::Clock::now())) {
        m_Render.DrawCaption(*notice, m_Screen);
    } else if (!m_MouseTaken && !m_Context->controls.IsMenuOpen()) {
        // Until the player has clicked into the window for the first time.
        m_Render.DrawCaption(m_LookHint, m_Screen);
    }
    m_Window.Swap();
    // Taken after the swap but before Pace, so the pacer's wait does not count as work.
    const double work = Seconds(FramePacer::Clock::now() - m_FrameStart);
    m_Work.Add(work);
    // The frames' own spacing tells a late frame from one that waited for vsync.
    const double interval =
        m_PreviousFrameStart.time_since_epoch().count() != 0 ? Seconds(m_FrameStart - m_PreviousFrameStart) : 0.0;
    // Moved on only once the interval is taken. A zero time point means no earlier frame, so the
    // first interval is 0; starts at 2.000 and 2.017 s give 0.017.
    m_PreviousFrameStart = m_FrameStart;
    m_Render.ReportFrame(work, m_Pacer.Period(), interval);
    if (!m_FirstFrameSeconds) {
        m_FirstFrameSeconds = Seconds(FramePacer::Clock::now() - m_Context->started);
        Log::Info(
            fmt::format("Desktop: first frame shown {:.0f} ms after the start", *m_FirstFrameSeconds * 1e3));
    }
    m_Pacer.Pace();
}

// Each path idles, so the loop does not spin, and checks the mark, since the device may copy its
// sample while play is paused.
void DesktopFrontEnd::ShowPaused() {
    // A minimised window shows nothing, and a swap may wait until it shows.
    if (m_Context->controls.IsPausedFor(PlayControls::PauseReason::Minimised)) {
        m_Pacer.Idle();
        CheckLatencyMark();
        return;
    }
    UpdateScreenSize();
    // The back buffer holds nothing certain after a swap: draw the view anew.
    const Scene* scene = m_Context->engine.ActiveScene();
    const Camera* camera = scene ? Camera::Main(*scene) : nullptr;
    // With no scene, no camera or a failed render, a dark clear gives the caption a defined
    // background. The viewport is set here because no render may have set it.
    if (!camera || !m_Render.Render(*camera)) {
        glViewport(0, 0, m_Screen.Width(), m_Screen.Height());
        glClearColor(0.02f, 0.02f, 0.03f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Without the Key reason only a click is offered. Paused by key, the caption also names the
    // key, and Start if at least one pad is attached.
    const PauseCaption::GoOn goOn = !m_Context->controls.IsPausedFor(PlayControls::PauseReason::Key)
                                        ? PauseCaption::GoOn::Click
                                    : m_Controls->Pads().Count() > 0 ? PauseCaption::GoOn::KeyStartOrClick
                                                                     : PauseCaption::GoOn::KeyOrClick;
    m_Render.DrawCaption(m_Caption.For(goOn, SystemLanguage::IsJapanese()), m_Screen);
    m_Window.Swap();
    m_Pacer.Idle();
    CheckLatencyMark();
}

// Doubled braces are literal ones to fmt, and the arguments must keep the order of the
// placeholders. A run that ends before its first frame reports firstFrameMs as 0.0.
std::string DesktopFrontEnd::StatsJson() const {
    return fmt::format(
        R"({{"frontEnd":"desktop","drawable":[{},{}],"vsync":{},"firstFrameMs":{:.1f},"frameMs":{},"workMs":{},)"
        R"("sound":{{"driver":"{}","blockMs":{:.2f},"latencyMs":{},"latencyMarksDropped":{},)"
        R"("framesMissing":{},"framesDropped":{},"framesRefused":{}}}}})",
        m_Screen.Width(), m_Screen.Height(), m_Window.HasVsync() ? "true" : "false",
        m_FirstFrameSeconds.value_or(0) * 1e3, m_Pacer.Intervals().Json(1e-3), m_Work.Json(1e-3),
        m_Audio.DriverName(), m_Audio.BlockSeconds() * 1e3, m_Latency.Json(1e-3), m_LatencyDropped,
        m_Audio.FramesMissing(), m_Audio.FramesDropped(), m_Audio.FramesRefused());
}

}  // namespace platform
