// The headset front end: the game in a headset through the active OpenXR
// runtime (platform/xr holds the pieces; this puts them behind the frame
// loop), the left eye's view mirrored in a desktop window with sound, or with
// --headless no window and no sound device, drawing with an off-screen EGL
// context.
//
// Each frame, in OpenXR's order:
//     Poll       the window's events (its close ends the run, keys go to the
//                run's controls and the game) and the runtime's (session
//                states: not focused pauses, exiting ends the run)
//     FrameTime  xrWaitFrame and xrBeginFrame; the frame's time is the step
//                between predicted display times, clamped as the desktop's;
//                the head, the remotes and the controllers' actions at the
//                display time become the game's tracked devices, touchpad
//                presses and swipes
//     (the engine steps)
//     Present    xrLocateViews, each eye drawn through the renderer from its
//                view's pose and asymmetric frustum into its swapchain
//                images, the left one also into the window; xrEndFrame with
//                the projection layer
// While paused (headset off, the pause key) the runtime still gets its
// frames: the still scene from the head as it moves, under "PAUSED".
//
// Decisions:
// - The eyes are drawn from the views the runtime located, placed in the
//   world by the scene's rig (its TrackingSpace), so the view follows the
//   real head even where a script aims the gaze elsewhere.
// - The headset's turns reach the game as the desktop's mouse does: held
//   through GazeLook when they change, so a script may still aim between
//   movements and a recording writes the angles the game saw. Positions (of
//   the head and the remotes), which scripts cannot express, go to the
//   tracked devices directly; a replay of a recording puts the remotes at
//   rest.
// - The window does not wait for its own vsync: the headset paces the loop.
// - The menu button opens and closes the game's menu, as Esc does at the
//   desktop; the menu's recentre makes the head's place and turn the rig's.
#pragma once

#include <chrono>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/front_end.h"
#include "platform/app/gaze_look.h"
#include "platform/app/play_controls.h"
#include "platform/audio/audio_output.h"
#include "platform/desktop/desktop_window.h"
#include "platform/desktop/pause_caption.h"
#include "platform/desktop/sdl_audio_device.h"
#include "platform/desktop/sdl_graphics_context.h"
#include "platform/desktop/timing_histogram.h"
#include "platform/device/keyboard.h"
#include "platform/render/render_system.h"
#include "platform/render/screen_target.h"
#include "platform/xr/headset_session.h"

namespace platform {

class Camera;
class HeadlessContext;
class HeadsetControllers;
class HeadsetRuntime;
class XrGraphicsBinding;

class XrFrontEnd : public FrontEnd, private HeadsetSession::EyeRenderer {
public:
    // The mirror window's and the sound's; with `window` false (--xr
    // --headless) there is neither.
    struct Options : WindowOptions {
        bool window = true;
    };

    // How long Open waits for the runtime to start the session and give it
    // the focus; a session not focused by then starts paused.
    static constexpr double c_StartSeconds = 10.0;
    static constexpr double c_FocusSeconds = 3.0;

    explicit XrFrontEnd(const Options& options);
    ~XrFrontEnd() override;

    std::string_view Name() const override { return "headset"; }
    bool Open(const Context& context, std::string& error) override;
    bool Poll(std::string& reason) override;
    bool WaitsWhilePaused() const override { return true; }
    void ShowPaused() override;
    double FrameTime(const double* scripted) override;
    void Present() override;
    // Ends the session and the instance; the context and the window stay
    // until the front end goes, after the engine and its scenes.
    void Close() override;
    std::string StatsJson() const override;

    RenderSystem& Renderer() { return m_Render; }
    // Draw calls of each eye's last pass.
    int EyeDrawCalls(int eye) const { return m_EyeDrawCalls[eye]; }

private:
    bool OpenGraphics(std::string& error);
    void ApplyTracking();
    void PushTouchpad(bool held);
    void OnPauseChanged(bool paused);
    void DrawEye(int eye, const ViewPose& pose, const ViewFov& fov, RenderTarget& target) override;
    void MirrorToWindow(const RenderTarget& target);
    // "PAUSED" with how to go on from what paused play.
    const ScreenCaption& PausedCaption();
    void DrawFrame();
    bool MirrorShows() const;
    void ShowWindow();
    void Shutdown();

    Options m_Options;
    std::optional<Context> m_Context;
    DesktopWindow m_Window;
    SdlGraphicsContext m_WindowContext{m_Window};
    std::unique_ptr<HeadlessContext> m_Offscreen;
    RenderSystem m_Render;
    PauseCaption m_Caption;
    // The window, for the caption when no eye is mirrored in it.
    ScreenTarget m_WindowScreen;
    SdlAudioDevice m_Audio;
    AudioOutput m_Output;

    std::unique_ptr<XrGraphicsBinding> m_Binding;
    std::unique_ptr<HeadsetRuntime> m_Runtime;
    std::unique_ptr<HeadsetSession> m_Session;
    std::unique_ptr<HeadsetControllers> m_Controllers;

    XrTime m_LastDisplayTime = 0;
    bool m_WasPaused = false;
    bool m_TouchpadHeld = false;
    bool m_MirrorDrawn = false;
    // While a frame's eyes are drawn.
    const Camera* m_FrameCamera = nullptr;
    ViewPose m_FrameOrigin;
    std::optional<GazeLook::Angles> m_AppliedHead;
    std::array<std::optional<GazeLook::Angles>, 2> m_AppliedHands;  // right, left
    int m_EyeDrawCalls[2] = {0, 0};
    const int m_MenuKey = *Keyboard::KeyIndex(PlayControls::c_MenuKey);
    TimingHistogram m_FrameTimes;
    std::chrono::steady_clock::time_point m_WorkStart{};
    double m_FrameInterval = 0;  // between the last two predicted display times
    // Kept for the measurements once the session is gone.
    HeadsetSession::Stats m_SessionStats;
    std::array<int, 2> m_EyeSize{0, 0};
};

}  // namespace platform
