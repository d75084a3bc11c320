// The browser's front end: the game on the page's canvas with WebGL 2, in
// real time with Web Audio, played with the mouse (pointer lock), the keys
// and gamepads, or in an immersive WebXR session that the page's "Enter VR"
// button starts (platform/web holds the pieces; this puts them behind the
// frame loop).
//
// The browser calls the game for each frame (es_web_frame): the window's
// animation frames, or the session's while one runs. A run from the page's
// test interface (a script, autoplay or a frame count: the page passes
// --headless) has the fixed frame time of a headless run and plays as many
// frames as fit in 50 ms of each callback, drawing once a second; it has no
// sound and nothing pauses it, so its trace is the native headless run's.
//
// Otherwise, as the desktop: a hidden tab pauses ("PAUSED", silence) and
// showing it goes on; the first click after that both resumes and takes the
// mouse. In a session the viewer pose is the tracked head, each view is drawn
// from its pose and frustum into its own texture and copied into the
// session's layer, the input sources' pointing poses are the remotes, select
// is the touchpad (held, it fires), thumbstick or touchpad flicks are swipes,
// and the controllers pulse where they can. A session without controllers
// is a phone in a viewer: its one button, aimed with the head (the input
// device Viewer, for which the game has gaze forms of the swipes).
// A session that is hidden or blurred pauses play as a headset taken off
// does, and going back to visible goes on. When the session ends, the page
// plays on flat, paused until the next click, as after a lost focus.
//
// Stored settings live in the data folder, which the page keeps in
// IndexedDB: written there after every flush (and, at once, into a journal in
// localStorage that the next load takes when IndexedDB's write did not
// finish), and flushed when the page goes (pagehide). A screenshot is
// offered as a download as soon as it is written.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/front_end.h"
#include "platform/app/gaze_look.h"
#include "platform/audio/audio_output.h"
#include "platform/data/stored_settings.h"
#include "platform/desktop/pause_caption.h"
#include "platform/desktop/timing_histogram.h"
#include "platform/render/render_system.h"
#include "platform/render/render_texture.h"
#include "platform/render/screen_target.h"
#include "platform/web/layer_copy.h"
#include "platform/web/web_audio_device.h"
#include "platform/web/web_controls.h"
#include "platform/web/web_graphics_context.h"
#include "platform/xr/swipe_detector.h"

namespace platform {

class Camera;

class WebFrontEnd : public FrontEnd, private SettingsObserver {
public:
    struct Options {
        // The page's test interface: fixed frame times, no sound, no pause.
        bool fixed = false;
        double frameSeconds = 1.0 / 60.0;
        bool mute = false;
    };
    // A scripted run plays this long in each of the browser's callbacks and
    // draws at most this often.
    static constexpr double c_BatchSeconds = 0.05;
    static constexpr double c_DrawIntervalMs = 1000;

    explicit WebFrontEnd(const Options& options);
    ~WebFrontEnd() override;

    std::string_view Name() const override { return "browser"; }
    bool Open(const Context& context, std::string& error) override;
    bool Poll(std::string& reason) override;
    bool WaitsWhilePaused() const override { return !m_Options.fixed; }
    void ShowPaused() override;
    double FrameTime(const double* scripted) override;
    void Present() override;
    void Close() override;
    bool CallsPasses() const override { return true; }
    void HandOver(std::unique_ptr<Loop> run) override;
    std::string StatsJson() const override;

    // The browser's frame callback, at `milliseconds` of its clock: the
    // passes of `run` due now; false once its last pass has run.
    bool Frame(double milliseconds, Loop& run);
    // The page is going away: the settings are flushed now.
    void PageHide();
    // A click on the canvas after a pause by a lost focus.
    void Resume();

private:
    class Pulses;

    void OnSettingWritten(std::string_view, int) override {}
    void OnSettingsFlushed() override;
    void OnFileWritten(const std::filesystem::path& path);
    void ApplyXr();
    void Draw();
    void DrawFlat();
    void DrawEyes();
    const ScreenCaption& PausedCaption();

    Options m_Options;
    std::optional<Context> m_Context;
    WebGraphicsContext m_Graphics;
    RenderSystem m_Render;
    ScreenTarget m_Screen;
    std::array<std::unique_ptr<RenderTexture>, 2> m_Eyes;
    LayerCopy m_LayerCopy;
    WebAudioDevice m_Audio;
    AudioOutput m_Output;
    std::optional<WebControls> m_Controls;
    std::unique_ptr<Pulses> m_Pulses;
    PauseCaption m_Caption;
    bool m_Subscribed = false;

    bool m_Shown = false;  // the last pass showed a frame or the paused view
    double m_Now = 0;      // the browser's clock at this callback, in ms
    double m_LastFrame = -1;
    double m_LastDrawn = -1e9;

    ScreenAim m_Aim;
    bool m_WasPaused = false;
    bool m_WasInXr = false;
    std::optional<GazeLook::Angles> m_AppliedXrHead;
    std::array<std::optional<GazeLook::Angles>, 2> m_AppliedXrHands;
    std::array<SwipeDetector, 2> m_Sticks;
    std::array<bool, 2> m_SelectWas{};
    bool m_TouchpadHeld = false;

    std::optional<double> m_FirstFrameSeconds;
    TimingHistogram m_FrameTimes;
};

}  // namespace platform
