#include "platform/app/desktop_front_end.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include "platform/app/front_end_sound.h"
#include "platform/app/gaze_look.h"
#include "platform/app/play_controls.h"
#include "platform/app/startup_checks.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/desktop/look_preferences.h"
#include "platform/device/haptics.h"
#include "platform/device/input_queue.h"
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

DesktopFrontEnd::DesktopFrontEnd(const Options& options)
    : m_Options(options), m_Output(SdlAudioDevice::c_SampleRate) {}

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
        m_Graphics.MakeCurrent();
        m_Render.Shutdown();
    }
    m_Window.Close();
    // The last of SDL in the process: what SDL set up for itself (its
    // connection to the session's message bus, say) goes too.
    SDL_Quit();
}

bool DesktopFrontEnd::Open(const Context& context, std::string& error) {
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

    m_Controls.emplace(context.input,
                       [this](int key) { m_Context->controls.PressPlayerKey(key, m_Context->input); });
    m_Controls->OpenGamepads();
    Haptics::SetDevice(&m_Controls->Pads());
    return true;
}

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

void DesktopFrontEnd::OnSoundStarted(AudioSource&) {
    if (m_MarkPending || !m_Audio.IsOpen()) return;
    // A sound started in this game frame begins at the first sample the
    // frame rendered into the ring.
    m_Audio.Mark(m_FrameAudioStart);
    m_MarkPending = true;
    m_MarkFrameStart = m_FrameStart;
}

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
        } else {
            m_Controls->Handle(event, controls.IsPaused());
        }
        // Let go of everything the moment play pauses, so nothing stays held.
        if (controls.IsPaused() && !m_WasPaused) {
            m_RecaptureOnResume =
                m_Controls->IsMouseCaptured() && !controls.IsPausedFor(PlayControls::PauseReason::Focus);
            m_Controls->ReleaseAll();
            m_WasPaused = true;
        } else if (!controls.IsPaused() && m_WasPaused) {
            m_WasPaused = false;
            m_Pacer.Restart();
            if (m_RecaptureOnResume) m_Controls->CaptureMouse(true);
            m_RecaptureOnResume = false;
        }
    }
    if (m_Controls->TakeFullscreenRequest()) m_Window.ToggleFullscreen();
    CheckLatencyMark();
    if (!controls.IsPaused()) ApplyAim();
    return true;
}

void DesktopFrontEnd::ApplyAim() {
    // Held only when the player moved it, so that a scripted or built-in
    // player's aim stands until then.
    const DesktopControls::Angles head = m_Controls->Head();
    const std::optional<DesktopControls::Angles> hand = m_Controls->Hand();
    const ActiveController controller = TrackedDevices::Controller();
    if (m_AppliedHead != head) {
        if (m_AppliedHead || head.yaw != 0 || head.pitch != 0)
            GazeLook::Get().HoldHead({head.yaw, head.pitch, 0});
        m_AppliedHead = head;
    }
    if (hand && (m_AppliedHand != hand || controller != m_AppliedController))
        GazeLook::Get().HoldHand(controller, {hand->yaw, hand->pitch, 0});
    m_AppliedHand = hand;
    m_AppliedController = controller;
}

void DesktopFrontEnd::UpdateScreenSize() {
    int width = 0, height = 0;
    m_Window.DrawableSize(width, height);
    m_Screen.SetSize(width, height);
}

double DesktopFrontEnd::FrameTime(const double*) {
    UpdateScreenSize();
    const double seconds = m_Pacer.NextFrame();
    m_FrameStart = m_Pacer.FrameStart();
    m_FrameAudioStart = m_Audio.FramesWritten();
    m_Controls->Update(seconds);
    ApplyAim();
    return seconds;
}

void DesktopFrontEnd::Present() {
    m_Audio.EndFrame();
    m_Window.Swap();
    const double work = Seconds(FramePacer::Clock::now() - m_FrameStart);
    m_Work.Add(work);
    // The frames' own spacing tells a late frame from one that waited for vsync.
    const double interval =
        m_PreviousFrameStart.time_since_epoch().count() != 0 ? Seconds(m_FrameStart - m_PreviousFrameStart) : 0.0;
    m_PreviousFrameStart = m_FrameStart;
    m_Render.ReportFrame(work, m_Pacer.Period(), interval);
    if (!m_FirstFrameSeconds) {
        m_FirstFrameSeconds = Seconds(FramePacer::Clock::now() - m_Context->started);
        Log::Info(
            fmt::format("Desktop: first frame shown {:.0f} ms after the start", *m_FirstFrameSeconds * 1e3));
    }
    m_Pacer.Pace();
}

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
    if (!camera || !m_Render.Render(*camera)) {
        glViewport(0, 0, m_Screen.Width(), m_Screen.Height());
        glClearColor(0.02f, 0.02f, 0.03f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    const PauseCaption::GoOn goOn = !m_Context->controls.IsPausedFor(PlayControls::PauseReason::Key)
                                        ? PauseCaption::GoOn::Click
                                    : m_Controls->Pads().Count() > 0 ? PauseCaption::GoOn::KeyOrStart
                                                                     : PauseCaption::GoOn::Key;
    m_Render.DrawCaption(m_Caption.For(goOn, SystemLanguage::IsJapanese()), m_Screen);
    m_Window.Swap();
    m_Pacer.Idle();
    CheckLatencyMark();
}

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
