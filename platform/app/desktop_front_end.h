// The desktop front end: the game in a window, in real time, with sound,
// played with the mouse, the keyboard or a gamepad (platform/desktop holds
// the pieces; this puts them behind the frame loop).
//
// Each frame: the window's events are taken in (input to the game, focus and
// minimising to the pause, the close button to the end of the run); the
// frame's time is measured; the engine steps; the frame is drawn and shown.
// The mixer renders into the sound device's ring in the frame's Audio phase.
// While paused the window keeps showing the last view under "PAUSED". Until
// the player first clicks into the window (which takes the mouse) it says
// "Click to look around"; F8, F9 and F10 show their new value for a moment.
//
// It measures as it goes, for --stats: the time from the start of the
// process to the first frame shown, the intervals between frames, the work
// of a frame (from its start to its swap: what the machine needs, whatever
// the pacing), and the latency of sounds: from the start of the frame that
// started a sound (when its input was read) to the moment the device
// callback copies the sound's first sample out.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/app/front_end.h"
#include "platform/app/gaze_look.h"
#include "platform/audio/audio_output.h"
#include "platform/desktop/desktop_controls.h"
#include "platform/desktop/desktop_window.h"
#include "platform/desktop/frame_pacer.h"
#include "platform/desktop/pause_caption.h"
#include "platform/desktop/preference_caption.h"
#include "platform/desktop/sdl_audio_device.h"
#include "platform/desktop/sdl_graphics_context.h"
#include "platform/desktop/timing_histogram.h"
#include "platform/render/render_system.h"
#include "platform/render/screen_target.h"

namespace platform {

class AudioSource;

class DesktopFrontEnd : public FrontEnd {
public:
    using Options = WindowOptions;

    explicit DesktopFrontEnd(const Options& options);
    ~DesktopFrontEnd() override;

    std::string_view Name() const override { return "desktop"; }
    bool Open(const Context& context, std::string& error) override;
    bool Poll(std::string& reason) override;
    bool WaitsWhilePaused() const override { return true; }
    void ShowPaused() override;
    double FrameTime(const double* scripted) override;
    void Present() override;
    // Stops the input and the sound; the window stays until the front end
    // goes, after the engine and its scenes.
    void Close() override;
    std::string StatsJson() const override;

    DesktopWindow& Window() { return m_Window; }
    RenderSystem& Renderer() { return m_Render; }
    // After Open.
    DesktopControls& Controls() { return *m_Controls; }
    const SdlAudioDevice& AudioDevice() const { return m_Audio; }
    const TimingHistogram& SoundLatency() const { return m_Latency; }

private:
    void OnSoundStarted(AudioSource& source);
    void HandleWindowEvent(const SDL_WindowEvent& event);
    bool IsResumingClick(const SDL_Event& event) const;
    // The kind of input in use follows the last of mouse, keys or pad.
    void FollowDevice(const SDL_Event& event);
    // Lets go of everything when the menu opens, takes the mouse when it closes.
    void FollowMenu();
    // The free mouse's pointer over the menu, as the gaze's turn from the view's middle.
    std::optional<GazeLook::Angles> PointerAngles() const;
    void ApplyPointer();
    void HandleSoundDeviceRemoved(const SDL_AudioDeviceEvent& event);
    void ApplyAim();
    void CheckLatencyMark();
    void UpdateScreenSize();

    Options m_Options;
    std::optional<Context> m_Context;
    DesktopWindow m_Window;
    SdlGraphicsContext m_Graphics{m_Window};
    RenderSystem m_Render;
    ScreenTarget m_Screen;
    SdlAudioDevice m_Audio;
    AudioOutput m_Output;
    std::optional<DesktopControls> m_Controls;
    FramePacer m_Pacer;
    PauseCaption m_Caption;
    PreferenceCaption m_Preference;
    // "Click to look around", until the mouse is first taken.
    ScreenCaption m_LookHint;
    bool m_MouseTaken = false;
    bool m_Subscribed = false;

    // The aim last handed to the gaze, to hold it only when it changes.
    ScreenAim m_Aim;
    std::optional<GazeLook::Angles> m_AppliedPointer;
    bool m_WasPaused = false;
    bool m_RecaptureOnResume = false;
    bool m_CaptureOnResume = false;  // a click went on: take the mouse
    bool m_MenuWasOpen = false;

    // Measurements.
    std::optional<double> m_FirstFrameSeconds;
    std::uint64_t m_FrameAudioStart = 0;
    FramePacer::Clock::time_point m_FrameStart{};
    FramePacer::Clock::time_point m_PreviousFrameStart{};
    bool m_MarkPending = false;
    FramePacer::Clock::time_point m_MarkFrameStart{};
    TimingHistogram m_Latency;
    std::uint64_t m_LatencyDropped = 0;
    TimingHistogram m_Work;  // from a frame's start to its swap
};

}  // namespace platform
