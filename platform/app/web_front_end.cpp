/*
 * Runs the game from the browser's callbacks instead of a loop of its own. Open sets up graphics,
 * sound and input, then publishes the pointer through which the exported C functions at the end
 * reach the front end. HandOver parks the run in g_Run and starts the callbacks. Each callback
 * enters Frame, which stores the browser's clock and has the run make its passes; Poll settles
 * pausing, FrameTime measures the step and feeds controls or session poses to the game, and
 * Present draws. When a pass reports the end, es_web_frame finishes and destroys the run.
 */
#include "platform/app/web_front_end.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "platform/app/play_controls.h"
#include "platform/app/startup_checks.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/desktop/look_preferences.h"
#include "platform/device/byte_file.h"
#include "platform/device/haptics.h"
#include "platform/device/input_device.h"
#include "platform/device/input_queue.h"
#include "platform/device/keyboard.h"
#include "platform/device/system_language.h"
#include "platform/device/tracked_devices.h"
#include "platform/render/camera.h"
#include "platform/render/gl_api.h"
#include "platform/render/text/font_set.h"
#include "platform/web/web_page.h"
#include "platform/web/web_xr.h"
#include "platform/xr/tracking_origin.h"

namespace platform {
namespace {

// Not owned. Set as the last step of a successful Open and cleared by the destructor, so the
// exported functions test it before each use.
WebFrontEnd* g_FrontEnd = nullptr;
// The run the page's frames play, from its hand-over to its end.
std::unique_ptr<FrontEnd::Loop> g_Run;

// The order changes here: Euler angles come as x, y, z, but Angles takes the turn about y first,
// then x, then z.
GazeLook::Angles AnglesOf(const Quaternion& rotation) {
    const Vector3 euler = math::ToEuler(rotation);
    return {euler.y, euler.x, euler.z};
}

// `child` given in the space of `parent`, in the space `parent` is in.
ViewPose Compose(const ViewPose& parent, const ViewPose& child) {
    // The child's offset is turned into the parent's axes before it is added. With the parent at
    // (0, 1, 0) and unrotated, a child at (0, 0.5, 0) lands at (0, 1.5, 0). Normalising keeps
    // rounding in the product from leaving a rotation that also scales.
    return {parent.position + parent.rotation * child.position, glm::normalize(parent.rotation * child.rotation)};
}

void Clear(unsigned framebuffer, int x, int y, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(x, y, width, height);
    // glClear ignores the viewport, so the scissor box is what confines it to this rectangle. The
    // test is switched off again below, or later drawing would be cut to the same box.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    glClearColor(0.02f, 0.02f, 0.03f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace

// The controllers of the session, for the game's haptics.
class WebFrontEnd::Pulses : public Haptics::Device {
public:
    void Pulse(float strength, float seconds) override { web_page::Pulse(strength, seconds); }
};

WebFrontEnd::WebFrontEnd(const Options& options)
    : m_Options(options), m_Output(WebAudioDevice::c_SampleRate), m_Pulses(std::make_unique<Pulses>()) {}

// Also runs after an Open that failed part way, hence the checks. The eye textures and the layer
// copy go before the renderer, while m_Graphics, a member, still exists.
WebFrontEnd::~WebFrontEnd() {
    if (g_FrontEnd == this) g_FrontEnd = nullptr;
    if (m_Subscribed) {
        ByteFile::FileWritten.Unsubscribe<&WebFrontEnd::OnFileWritten>(this);
        StoredSettings::Get().RemoveObserver(this);
    }
    Haptics::SetDevice(nullptr);
    m_Eyes = {};
    m_LayerCopy.Release();
    m_Render.Shutdown();
}

// Graphics come first because the renderer and the layer copy need a GL context. A failing step
// returns before anything is subscribed and before g_FrontEnd is set, so the page's callbacks find
// no half-opened front end.
bool WebFrontEnd::Open(const Context& context, std::string& error) {
    m_Context.emplace(context);
    if (!m_Graphics.Create(error)) return false;
    // A scripted run's trace is a headless run's: the page says nothing of itself there.
    if (!m_Options.fixed) Log::Info(fmt::format("Browser: {}", m_Graphics.Describe()));
    if (!m_Render.Initialise(error)) return false;
    if (!m_LayerCopy.Create(error)) return false;
    // No screen for the renderer's own pass of every frame: the page draws
    // when the browser shows a frame (Draw), on the canvas or in the session.
    context.engine.AddSystem(m_Render);
    StartupChecks::Add("fonts", [] { return FontSet::CheckInstalled(); });

    // A scripted run is silent without a warning. In each silent case m_Output is still installed
    // below, just without a sink.
    if (m_Options.fixed || m_Options.mute) {
        if (!m_Options.fixed) Log::Warning("Browser: --mute: playing without sound");
    } else if (m_Audio.Open()) {
        m_Output.AddSink(m_Audio);
    } else {
        Log::Warning("Browser: the page has no Web Audio: playing without sound");
    }
    context.audio.SetOutput(&m_Output);

    // The callbacks go through m_Context, the stored copy, because they run long after the
    // `context` argument is gone. The pause key must be one that KeyIndex knows, as its result is
    // dereferenced directly.
    m_Controls.emplace(
        context.input, [this](int key) { m_Context->controls.PressPlayerKey(key, m_Context->input); },
        [this] { m_Context->controls.PressKey(*Keyboard::KeyIndex(PlayControls::c_PauseKey)); });
    Haptics::SetDevice(m_Pulses.get());
    StoredSettings::Get().AddObserver(this);
    ByteFile::FileWritten.Subscribe<&WebFrontEnd::OnFileWritten>(this);
    // Tells the destructor that both registrations above were made and have to be undone.
    m_Subscribed = true;
    if (!m_Options.fixed)
        emscripten_set_visibilitychange_callback(this, false, [](int, const EmscriptenVisibilityChangeEvent* event,
                                                                 void* self) -> EM_BOOL {
            // At once: a hidden tab gets no more frames to see it in.
            static_cast<WebFrontEnd*>(self)->m_Context->controls.SetPaused(PlayControls::PauseReason::Minimised,
                                                                          event->hidden != 0);
            return false;
        });
    // The page starts at the mouse and the keys; a pad or a session takes over as it is used.
    if (!m_Options.fixed) InputDevices::Set(InputDevice::Desktop);
    g_FrontEnd = this;
    return true;
}

// Lets go of held input while the game can still receive it, then detaches what this object lent
// out: m_Output is a member, so the audio system must not keep pointing at it. An output that
// someone else has installed since is left alone.
void WebFrontEnd::Close() {
    if (m_Controls) m_Controls->ReleaseAll();
    if (m_Context && m_Context->audio.Output() == &m_Output) m_Context->audio.SetOutput(nullptr);
    if (m_Output.HasSink(m_Audio)) m_Output.RemoveSink(m_Audio);
    Haptics::SetDevice(nullptr);
}

void WebFrontEnd::OnSettingsFlushed() {
    web_page::SyncStorage();
}

void WebFrontEnd::OnFileWritten(const std::filesystem::path& path) {
    // Other written files pass through here too, settings among them, so the extension decides.
    // The comparison is case-sensitive: a.png is offered, a.PNG is not.
    if (path.extension() == ".png") web_page::Download(path.string(), path.filename().string());
}

void WebFrontEnd::PageHide() {
    // The observer added in Open then syncs the page's storage through OnSettingsFlushed.
    StoredSettings::Get().Flush();
}

void WebFrontEnd::Resume() {
    // Lifts the Focus reason alone; a pause by key, hidden tab or hidden session is held under its
    // own reason and stays.
    if (m_Context) m_Context->controls.SetPaused(PlayControls::PauseReason::Focus, false);
}

// Turns session state and pause reasons into one-time actions by comparing them with the previous
// call (m_WasInXr, m_WasPaused). It returns true throughout, so the page's run does not end from
// here.
bool WebFrontEnd::Poll(std::string&) {
    PlayControls& controls = m_Context->controls;
    const WebXrState& xr = WebXrState::Get();
    if (!m_Options.fixed) {
        // Also clears the Headset reason once the session is over, since an inactive session makes
        // the condition false. The Focus pause just below takes its place.
        controls.SetPaused(PlayControls::PauseReason::Headset, xr.active && !xr.visible);
        if (m_WasInXr && !xr.active) {
            controls.SetPaused(PlayControls::PauseReason::Focus, true);
            // Flat again: the head aims, as before the session.
            TrackedDevices::SetController(ActiveController::Touchpad);
            InputDevices::Set(InputDevice::Desktop);
        }
    }
    m_WasInXr = xr.active;
    m_Controls->SetPreferences(LookPreferences::Sensitivity(), LookPreferences::InvertY());
    // Handed on after all reasons have been updated, so the controls see this pass's pause state
    // and not the last one's.
    m_Controls->SetPaused(controls.IsPaused());
    if (controls.IsPaused() && !m_WasPaused) {
        // Nothing stays held through a pause, as with a headset.
        m_Controls->ReleaseAll();
        if (m_TouchpadHeld) {
            // ApplyXr sends an event on a change of this flag, so it has to be cleared together
            // with the PushUp; otherwise the next press would go unnoticed.
            m_TouchpadHeld = false;
            m_Context->input.PushUp();
        }
        for (SwipeDetector& stick : m_Sticks)
            stick.Reset();
        m_WasPaused = true;
    } else if (!controls.IsPaused() && m_WasPaused) {
        m_WasPaused = false;
        // Marks the clock as unset. Without this, the first step after a ten-second pause would be
        // measured as ten seconds; now FrameTime takes it as 1/60 s.
        m_LastFrame = -1;
    }
    return true;
}


// Feeds one frame of the session to the game: head pose first, then each hand's pose and swipes,
// and last the touchpad, which merges the select buttons into one held state.
void WebFrontEnd::ApplyXr() {
    const WebXrState& xr = WebXrState::Get();
    if (xr.headTracked) {
        TrackedDevices::SetHeadPosition(xr.head.position);
        const GazeLook::Angles angles = AnglesOf(xr.head.rotation);
        // An empty optional differs from any angles, so the first reading is applied. After that
        // an unchanged reading is not held again.
        if (angles != m_AppliedXrHead) {
            GazeLook::Get().HoldHead(angles);
            m_AppliedXrHead = angles;
        }
    }
    // A session without hands is a phone in a viewer: its one button, aimed
    // with the head, and the gaze forms of the swipes.
    InputDevices::Set(xr.AnyHand() ? InputDevice::Controllers : InputDevice::Viewer);
    // One touchpad stands for all selects: it counts as held while the gaze select or either
    // hand's select is, and goes up when the last of them is released.
    bool held = xr.gazeSelectHeld;
    for (std::size_t i = 0; i < xr.hands.size(); ++i) {
        const WebXrState::Hand& hand = xr.hands[i];
        const ActiveController remote = i == WebXrState::c_Left ? ActiveController::LeftHand : ActiveController::RightHand;
        if (!hand.present) {
            // A hand that vanishes drops out of `held`, which releases its press below. Forgetting
            // its state also makes a select already held on its return count as a new press.
            m_SelectWas[i] = false;
            m_Sticks[i].Reset();
            continue;
        }
        held = held || hand.selectHeld;
        InputQueue::Swipe swipe = InputQueue::Swipe::None;
        if (hand.hasStick) swipe = m_Sticks[i].Update(Vector2(hand.stickX, hand.stickY));
        // The hand last pressed or flicked with holds the weapon.
        if (hand.gripTracked && ((hand.selectHeld && !m_SelectWas[i]) || swipe != InputQueue::Swipe::None))
            TrackedDevices::SetController(remote);
        // Stored after the test above, which needs the previous frame's value to tell a new press
        // from one that goes on.
        m_SelectWas[i] = hand.selectHeld;
        if (swipe != InputQueue::Swipe::None) m_Context->input.PushSwipe(swipe);
        // Select and swipes work without a tracked grip; just the pose below needs one, and the
        // hand otherwise keeps its last pose.
        if (!hand.gripTracked) continue;
        TrackedDevices::SetHandPose(remote, hand.grip.position, hand.grip.rotation);
        const GazeLook::Angles angles = AnglesOf(hand.grip.rotation);
        if (angles != m_AppliedXrHands[i]) {
            GazeLook::Get().HoldHand(remote, angles);
            m_AppliedXrHands[i] = angles;
        }
    }
    // A tap that began and ended since the last frame still presses: down
    // now, up in the next frame.
    if (xr.gazeSelectPressed && !m_TouchpadHeld) {
        m_TouchpadHeld = true;
        m_Context->input.PushDown();
        // Going on would compare `held`, false for a finished tap, with the flag just set and push
        // the release in the same frame. In the next frame that comparison sends the PushUp.
        return;
    }
    if (held != m_TouchpadHeld) {
        m_TouchpadHeld = held;
        if (held) {
            m_Context->input.PushDown();
        } else {
            m_Context->input.PushUp();
        }
    }
}

// Returns the step the game advances by. A scripted run takes the script's value or the fixed one
// and touches neither controls nor clock. Otherwise it is the gap between callbacks: 1000 ms and
// then 1016 ms give 0.016 s, and the first frame counts as 1/60 s.
double WebFrontEnd::FrameTime(const double* scripted) {
    if (m_Options.fixed) return scripted ? *scripted : m_Options.frameSeconds;
    const double seconds = m_LastFrame < 0 ? 1.0 / 60.0 : (m_Now - m_LastFrame) * 1e-3;
    m_LastFrame = m_Now;
    m_FrameTimes.Add(seconds);
    m_Controls->Update(seconds);
    if (WebXrState::Get().active) {
        ApplyXr();
    } else {
        m_Aim.Apply(m_Controls->Look());
    }
    // The histogram and the controls got the measured time; the game alone gets it clamped, so one
    // long stall cannot make it leap.
    return std::clamp(seconds, Time::c_MinFrameSeconds, Time::c_MaxFrameSeconds);
}

void WebFrontEnd::Present() {
    m_Shown = true;
    // A scripted run draws from Frame instead, at its own slower interval.
    if (!m_Options.fixed) Draw();
}

void WebFrontEnd::ShowPaused() {
    m_Shown = true;
    Draw();
}

// Several reasons can hold at once, so the order matters: headset before key, and a click for
// whatever remains. A connected gamepad adds Start to the key's hint.
const ScreenCaption& WebFrontEnd::PausedCaption() {
    const PlayControls& controls = m_Context->controls;
    const PauseCaption::GoOn goOn = controls.IsPausedFor(PlayControls::PauseReason::Headset) ? PauseCaption::GoOn::Headset
                                    : controls.IsPausedFor(PlayControls::PauseReason::Key)
                                        ? (m_Controls->GamepadCount() > 0 ? PauseCaption::GoOn::KeyOrStart
                                                                          : PauseCaption::GoOn::Key)
                                        : PauseCaption::GoOn::Click;
    return m_Caption.For(goOn, SystemLanguage::IsJapanese());
}

void WebFrontEnd::Draw() {
    if (WebXrState::Get().active) {
        DrawEyes();
    } else {
        DrawFlat();
    }
    // Measured once, from the start of the program to the first drawing of any kind, paused view
    // included. Scripted runs record it for StatsJson without logging it.
    if (!m_FirstFrameSeconds) {
        m_FirstFrameSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Context->started).count();
        if (!m_Options.fixed)
            Log::Info(fmt::format("Browser: first frame shown {:.0f} ms after the start", *m_FirstFrameSeconds * 1e3));
    }
}

void WebFrontEnd::DrawFlat() {
    int width = 0, height = 0;
    web_page::CanvasSize(width, height);
    // Asked for anew on each draw, so a resized page takes effect with the next frame.
    m_Screen.SetSize(width, height);
    const Scene* scene = m_Context->engine.ActiveScene();
    const Camera* camera = scene ? Camera::Main(*scene) : nullptr;
    bool drawn = false;
    if (camera) {
        const Transform& t = camera->GetTransform();
        // The casts matter: 1280 by 720 gives about 1.78, where integer division would give 1.
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        drawn = m_Render.Render(*camera, {t.Position(), t.Rotation()},
                                ViewFov::Symmetric(camera->FieldOfView(), aspect), m_Screen);
    }
    // Without a scene, a camera or a successful pass the canvas is still cleared, so the caption
    // does not land on an old picture.
    if (!drawn) Clear(0, 0, 0, width, height);
    if (m_Context->controls.IsPaused()) m_Render.DrawCaption(PausedCaption(), m_Screen);
}

void WebFrontEnd::DrawEyes() {
    const WebXrState& xr = WebXrState::Get();
    const Scene* scene = m_Context->engine.ActiveScene();
    const Camera* camera = scene ? Camera::Main(*scene) : nullptr;
    // The view poses are relative to the tracking space; composing them with this origin places
    // them in the scene.
    const ViewPose origin = camera ? TrackingOrigin(*scene, *camera) : ViewPose{};
    for (int i = 0; i < xr.viewCount; ++i) {
        const WebXrState::View& view = xr.views[static_cast<std::size_t>(i)];
        if (view.width <= 0 || view.height <= 0) continue;
        std::unique_ptr<RenderTexture>& eye = m_Eyes[static_cast<std::size_t>(i)];
        // The texture is kept from frame to frame and made anew when the session changes the size
        // of its view.
        if (!eye || eye->Width() != view.width || eye->Height() != view.height) {
            eye = std::make_unique<RenderTexture>(view.width, view.height, 24);
            if (!eye->Create()) continue;
        }
        // The copy below happens either way, so a failed pass must leave a cleared texture and not
        // the previous frame.
        if (!camera || !m_Render.Render(*camera, Compose(origin, view.pose), view.fov, *eye))
            Clear(eye->Framebuffer(), 0, 0, view.width, view.height);
        if (m_Context->controls.IsPaused()) m_Render.DrawCaption(PausedCaption(), *eye);
        // Into the session's layer, at the view's place in it.
        m_LayerCopy.Draw(eye->ColorTexture(), xr.framebuffer, view.x, view.y, view.width, view.height);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void WebFrontEnd::HandOver(std::unique_ptr<Loop> run) {
    // Stored before the frames start, because es_web_frame does nothing without a run.
    g_Run = std::move(run);
    web_page::StartFrames();
}

// In real time this makes one pass for each callback. A scripted run repeats passes until the
// batch time is used up: at 2 ms a pass, about 25 of them.
bool WebFrontEnd::Frame(double milliseconds, Loop& run) {
    m_Now = milliseconds;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        m_Shown = false;
        if (!run.Pass()) return false;
        if (!m_Options.fixed) return true;
        // Checked after the pass, so even a slow one makes progress, and a batch may overrun by
        // the length of its last pass.
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= c_BatchSeconds) break;
    }
    // Drawing costs more than many frames where the GPU is software.
    if (m_Now - m_LastDrawn >= c_DrawIntervalMs) {
        m_LastDrawn = m_Now;
        Draw();
    }
    return true;
}

std::string WebFrontEnd::StatsJson() const {
    return fmt::format(
        R"({{"frontEnd":"browser","canvas":[{},{}],"firstFrameMs":{:.1f},"frameMs":{},)"
        R"("sound":{{"open":{},"latencyMs":{},"framesMissing":{},"framesDropped":{}}}}})",
        m_Screen.Width(), m_Screen.Height(), m_FirstFrameSeconds.value_or(0) * 1e3, m_FrameTimes.Json(1e-3),
        m_Audio.IsOpen() ? "true" : "false", m_Audio.Latency().Json(1e-3), m_Audio.FramesMissing(),
        m_Audio.FramesDropped());
}

}  // namespace platform

extern "C" {

// The browser's frame callback (window or immersive session).
EMSCRIPTEN_KEEPALIVE void es_web_frame(double milliseconds) {
    using platform::g_Run;
    if (!g_Run || !platform::g_FrontEnd || platform::g_FrontEnd->Frame(milliseconds, *g_Run)) return;
    // The run is over: its end, then the run itself (this front end with it).
    std::unique_ptr<platform::FrontEnd::Loop> run = std::move(g_Run);
    const int status = run->Finish();
    run.reset();
    // The front end is gone by now; this uses nothing but the saved status.
    platform::web_page::RunEnded(status);
}

EMSCRIPTEN_KEEPALIVE void es_web_pagehide() {
    if (platform::g_FrontEnd) platform::g_FrontEnd->PageHide();
}

EMSCRIPTEN_KEEPALIVE void es_web_resume() {
    if (platform::g_FrontEnd) platform::g_FrontEnd->Resume();
}

// The front end's measurements so far (what --stats writes natively), as
// JSON text, for the page's console: frame times, the sound's latency.
EMSCRIPTEN_KEEPALIVE const char* es_web_stats() {
    // Static so that the returned pointer outlives the call. It holds until the next call, which
    // overwrites the text.
    static std::string text;
    text = platform::g_FrontEnd ? platform::g_FrontEnd->StatsJson() : std::string("{}");
    return text.c_str();
}
}
