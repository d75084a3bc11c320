/*
 * Drives one OpenXR session from creation to destruction, polling the runtime's events and running
 * the frames. The begin and stop events set m_Running, and no frame begins without it.
 * m_FrameBegun marks a frame that still owes the runtime an xrEndFrame; the paths that begin a
 * frame, stop the session or destroy it close such a frame first with an empty one. Failures on
 * the per-frame path go through Fail, while those during Create return as error text. Create must
 * succeed before frames run, and WaitForStart or PollEvents must then see the session become
 * ready.
 */
#include "platform/xr/headset_session.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/xr/xr_graphics_binding.h"
#include "platform/xr/xr_pose.h"
#include "platform/xr/xr_result.h"
#include "platform/xr/xr_struct.h"

namespace platform {
namespace {

// The session begins with this view configuration and LocateViews asks for the same one, so the
// two views returned match the two eyes.
constexpr XrViewConfigurationType c_Stereo = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;

// Colour formats by preference: sRGB first (the renderer writes sRGB).
constexpr std::int64_t c_ColorFormats[] = {GL_SRGB8_ALPHA8, GL_SRGB8, GL_RGBA8};
// Tried in this order; unlike colour, finding none of them is no error.
constexpr std::int64_t c_DepthFormats[] = {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32F, GL_DEPTH24_STENCIL8,
                                           GL_DEPTH_COMPONENT16};

// A zeroed quaternion is no rotation at all, and the runtime would reject the pose; w = 1 makes it
// the identity, with the position left at zero.
XrPosef Identity() {
    XrPosef pose{};
    pose.orientation.w = 1.0f;
    return pose;
}

// A runtime that keeps failing a call every frame is reported a few times, not at the display's rate.
constexpr int c_ReportedFailures = 8;

// Tests the orientation alone. Callers that need the position check its bit themselves, because a
// headset can know its turn without knowing its place.
bool Tracked(XrSpaceLocationFlags flags) {
    return (flags & XR_SPACE_LOCATION_ORIENTATION_VALID_BIT) != 0;
}

using Clock = std::chrono::steady_clock;

}  // namespace

void HeadsetSession::Fail(std::string_view call, XrResult result) {
    // Lost for good: the run ends, cleanly, instead of going on unseen.
    if (result == XR_ERROR_SESSION_LOST || result == XR_ERROR_INSTANCE_LOST) m_ShouldEnd = true;
    // The count is shared by all calls and never reset. The loss check stands above this return so
    // that a lost session still ends the run after reporting has stopped. With the limit at 8,
    // failures 1 to 7 are logged plainly, the eighth adds the closing note and the ninth returns
    // here.
    if (m_Failures >= c_ReportedFailures) return;
    if (++m_Failures == c_ReportedFailures) {
        Log::Error("Headset: " + XrCallFailure(call, result) + " (further failures go unreported)");
    } else {
        Log::Error("Headset: " + XrCallFailure(call, result));
    }
}

HeadsetSession::~HeadsetSession() {
    Destroy();
}

// Picks the first entry of each preference list that the runtime offers. The outer loop walks the
// game's list, so the runtime's own order has no say: offered GL_RGBA8 then GL_SRGB8_ALPHA8, the
// choice is GL_SRGB8_ALPHA8.
bool HeadsetSession::ChooseFormats(std::int64_t& color, std::int64_t& depth, std::string& error) const {
    std::uint32_t count = 0;
    std::vector<std::int64_t> formats;
    // A capacity of 0 asks only for the number of formats; the second call fills a vector of that
    // size.
    XrResult result = xrEnumerateSwapchainFormats(m_Session, 0, &count, nullptr);
    if (XR_SUCCEEDED(result)) {
        formats.resize(count);
        result = xrEnumerateSwapchainFormats(m_Session, count, &count, formats.data());
    }
    if (XR_FAILED(result)) {
        error = "--xr: " + XrCallFailure("xrEnumerateSwapchainFormats", result);
        return false;
    }
    const auto offered = [&](std::int64_t format) {
        return std::find(formats.begin(), formats.end(), format) != formats.end();
    };
    // 0 stands for "none found", which works because no format in the lists is 0.
    color = 0;
    for (const std::int64_t format : c_ColorFormats)
        if (offered(format)) {
            color = format;
            break;
        }
    if (color == 0) {
        error =
            "--xr: the OpenXR runtime offers no colour format the game draws in (GL_SRGB8_ALPHA8, GL_SRGB8 "
            "or GL_RGBA8)";
        return false;
    }
    if (color == GL_RGBA8)
        Log::Warning(
            "Headset: the runtime offers no sRGB images; colours will look paler than on the desktop");
    // May stay 0 on success; Create then hands that 0 on to the eyes' swapchains.
    depth = 0;
    for (const std::int64_t format : c_DepthFormats)
        if (offered(format)) {
            depth = format;
            break;
        }
    return true;
}

// Stops at the first failure and leaves what was already made in the members, where Destroy finds
// it through m_Session.
bool HeadsetSession::Create(HeadsetRuntime& runtime, const XrGraphicsBinding& binding, std::string& error) {
    m_Runtime = &runtime;
    auto info = XrStruct<XrSessionCreateInfo>(XR_TYPE_SESSION_CREATE_INFO);
    // The graphics binding travels in the next chain; this is how the runtime learns which OpenGL
    // context the session draws with.
    info.next = binding.SessionChain();
    info.systemId = runtime.System();
    if (const XrResult result = xrCreateSession(runtime.Instance(), &info, &m_Session); XR_FAILED(result)) {
        m_Session = XR_NULL_HANDLE;
        error = fmt::format("--xr: the OpenXR runtime refused the session with the {} binding: {}",
                            binding.Name(), XrCallFailure("xrCreateSession", result));
        return false;
    }

    // One description serves three spaces: VIEW follows the head, LOCAL stays as the fixed
    // reference for recentring, and a second LOCAL becomes the play space, equal to the first
    // until a recentre replaces it. Each step runs only if the one before succeeded, so result
    // keeps the first failure.
    auto space = XrStruct<XrReferenceSpaceCreateInfo>(XR_TYPE_REFERENCE_SPACE_CREATE_INFO);
    space.poseInReferenceSpace = Identity();
    space.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_VIEW;
    XrResult result = xrCreateReferenceSpace(m_Session, &space, &m_ViewSpace);
    if (XR_SUCCEEDED(result)) {
        space.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_LOCAL;
        result = xrCreateReferenceSpace(m_Session, &space, &m_LocalSpace);
    }
    if (XR_SUCCEEDED(result)) result = xrCreateReferenceSpace(m_Session, &space, &m_PlaySpace);
    if (XR_FAILED(result)) {
        error = "--xr: " + XrCallFailure("xrCreateReferenceSpace", result);
        return false;
    }

    std::int64_t color = 0, depth = 0;
    if (!ChooseFormats(color, depth, error)) return false;
    const auto& views = runtime.Views();
    for (std::size_t eye = 0; eye < m_Eyes.size(); ++eye) {
        // The recommended size may not exceed what the runtime accepts: recommended 2000 with a
        // maximum of 1800 gives 1800.
        const int width =
            static_cast<int>(std::min(views[eye].recommendedImageRectWidth, views[eye].maxImageRectWidth));
        const int height =
            static_cast<int>(std::min(views[eye].recommendedImageRectHeight, views[eye].maxImageRectHeight));
        if (!m_Eyes[eye].Create(m_Session, width, height, color, depth, error)) return false;
    }
    Log::Info(fmt::format("Headset: {} through {}, {}x{} per eye, colour format 0x{:x}, depth format 0x{:x}",
                          runtime.Description(), binding.Name(), m_Eyes[0].Width(), m_Eyes[0].Height(), color,
                          depth));

    // Everything that stays the same from frame to frame is filled in here; EndFrame adds only
    // poses, fields of view, depth planes and the layer's space.
    for (std::size_t eye = 0; eye < m_Views.size(); ++eye) {
        m_Views[eye] = XrStruct<XrView>(XR_TYPE_VIEW);
        m_ProjectionViews[eye] =
            XrStruct<XrCompositionLayerProjectionView>(XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW);
        m_DepthInfos[eye] =
            XrStruct<XrCompositionLayerDepthInfoKHR>(XR_TYPE_COMPOSITION_LAYER_DEPTH_INFO_KHR);
        m_ProjectionViews[eye].subImage = m_Eyes[eye].ColorImage();
        // Depth is chained only when the instance has the depth layer extension and the eye has a
        // depth swapchain. The chain points into a member array, which stays put because the
        // session cannot be copied.
        if (runtime.HasDepthLayers() && m_Eyes[eye].HasDepthSwapchain()) {
            m_DepthInfos[eye].subImage = m_Eyes[eye].DepthImage();
            m_DepthInfos[eye].minDepth = 0.0f;
            m_DepthInfos[eye].maxDepth = 1.0f;
            m_ProjectionViews[eye].next = &m_DepthInfos[eye];
        }
    }
    m_Layer.viewCount = HeadsetRuntime::c_ViewCount;
    m_Layer.views = m_ProjectionViews.data();
    return true;
}

// `origin` is given in LOCAL space, not in the current play space.
bool HeadsetSession::CreatePlaySpace(const XrPosef& origin) {
    auto info = XrStruct<XrReferenceSpaceCreateInfo>(XR_TYPE_REFERENCE_SPACE_CREATE_INFO);
    info.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_LOCAL;
    info.poseInReferenceSpace = origin;
    XrSpace space = XR_NULL_HANDLE;
    if (const XrResult result = xrCreateReferenceSpace(m_Session, &info, &space); XR_FAILED(result)) {
        Log::Error("Headset: cannot recentre: " + XrCallFailure("xrCreateReferenceSpace", result));
        return false;
    }
    // The old space goes only once the new one exists, so a failed recentre keeps the previous
    // play space usable.
    xrDestroySpace(m_PlaySpace);
    m_PlaySpace = space;
    return true;
}

// A second call returns at once, since the handle is null by then. Swapchains and spaces belong to
// the session and so go before it.
void HeadsetSession::Destroy() {
    if (m_Session == XR_NULL_HANDLE) return;
    if (m_FrameBegun) EndEmpty();
    if (m_Running && !m_ShouldEnd) {
        // Asked to stop, the runtime takes the session down through STOPPING.
        if (XR_SUCCEEDED(xrRequestExitSession(m_Session))) {
            const auto deadline = Clock::now() + std::chrono::seconds(2);
            // Frames keep running because the runtime may wait for them before it moves the
            // session on to STOPPING. PollEvents then ends the session and clears m_Running, which
            // leaves the loop; a runtime that never answers costs two seconds at most.
            while (m_Running && Clock::now() < deadline) {
                PollEvents();
                if (m_Running && BeginFrame()) {
                    EndEmpty();
                } else if (m_Running) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            }
        }
    }
    // A session lost or never stopped is destroyed as it is.
    if (m_Running && m_State == XR_SESSION_STATE_STOPPING) xrEndSession(m_Session);
    m_Running = false;
    for (EyeSwapchain& eye : m_Eyes)
        eye.Destroy();
    for (XrSpace* space : {&m_PlaySpace, &m_ViewSpace, &m_LocalSpace}) {
        if (*space != XR_NULL_HANDLE) xrDestroySpace(*space);
        *space = XR_NULL_HANDLE;
    }
    xrDestroySession(m_Session);
    m_Session = XR_NULL_HANDLE;
}

void HeadsetSession::PollEvents() {
    if (!m_Runtime) return;
    for (;;) {
        // A fresh buffer for each poll, since the runtime overwrites the type and the contents
        // with those of the event it returns.
        auto event = XrStruct<XrEventDataBuffer>(XR_TYPE_EVENT_DATA_BUFFER);
        const XrResult result = xrPollEvent(m_Runtime->Instance(), &event);
        // XR_EVENT_UNAVAILABLE is a success code meaning an empty queue, so XR_FAILED would not
        // catch it and the loop would not end.
        if (result == XR_EVENT_UNAVAILABLE) return;
        if (XR_FAILED(result)) {
            Fail("xrPollEvent", result);
            // Set for every polling error, not just the losses Fail recognises: without events the
            // session's state can no longer be followed.
            m_ShouldEnd = true;
            return;
        }
        switch (event.type) {
            case XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED: {
                const auto& changed = reinterpret_cast<const XrEventDataSessionStateChanged&>(event);
                // The queue belongs to the instance, so the event's session is compared before its
                // state is taken.
                if (changed.session == m_Session) OnStateChanged(changed.state);
                break;
            }
            case XR_TYPE_EVENT_DATA_INSTANCE_LOSS_PENDING:
                Log::Warning("Headset: the OpenXR runtime is going away; the run ends");
                m_ShouldEnd = true;
                break;
            case XR_TYPE_EVENT_DATA_EVENTS_LOST:
                Log::Warning(
                    fmt::format("Headset: the runtime lost {} events",
                                reinterpret_cast<const XrEventDataEventsLost&>(event).lostEventCount));
                break;
            case XR_TYPE_EVENT_DATA_INTERACTION_PROFILE_CHANGED:
                // A flag, not a count: several changes before TakeProfileChange is called are
                // answered as one.
                m_ProfileChanged = true;
                break;
            case XR_TYPE_EVENT_DATA_REFERENCE_SPACE_CHANGE_PENDING:
                Log::Info("Headset: the runtime moves its tracking origin");
                break;
            default:
                break;
        }
    }
}

void HeadsetSession::OnStateChanged(XrSessionState state) {
    m_State = state;
    Log::Info(fmt::format("Headset: session {}", XrSessionStateName(state)));
    switch (state) {
        case XR_SESSION_STATE_READY: {
            auto info = XrStruct<XrSessionBeginInfo>(XR_TYPE_SESSION_BEGIN_INFO);
            info.primaryViewConfigurationType = c_Stereo;
            // m_Running turns true only if this succeeds. The failure text is kept so that
            // WaitForStart can report the reason.
            if (const XrResult result = xrBeginSession(m_Session, &info); XR_FAILED(result)) {
                m_Failure = XrCallFailure("xrBeginSession", result);
                Log::Error("Headset: " + m_Failure);
                m_ShouldEnd = true;
            } else {
                m_Running = true;
            }
            break;
        }
        case XR_SESSION_STATE_STOPPING:
            // A frame still open is closed while the session is running, as xrEndFrame is refused
            // after xrEndSession.
            if (m_FrameBegun) EndEmpty();
            if (const XrResult result = xrEndSession(m_Session); XR_FAILED(result))
                Fail("xrEndSession", result);
            // Cleared even when xrEndSession failed, so that no more frames are begun.
            m_Running = false;
            break;
        case XR_SESSION_STATE_EXITING:
        case XR_SESSION_STATE_LOSS_PENDING:
            m_ShouldEnd = true;
            break;
        default:
            break;
    }
}

bool HeadsetSession::TakeProfileChange() {
    const bool changed = m_ProfileChanged;
    m_ProfileChanged = false;
    return changed;
}

// Only polls, as no frame may run before the session begins.
bool HeadsetSession::WaitForStart(double seconds, std::string& error) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!m_Running && !m_ShouldEnd && Clock::now() < deadline) {
        PollEvents();
        if (!m_Running) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (m_Running) return true;
    // The order matters: a refused begin also sets m_ShouldEnd, so its more exact reason is tested
    // first. With neither set, the time ran out.
    error = !m_Failure.empty() ? "--xr: the OpenXR runtime refused to begin the session: " + m_Failure
            : m_ShouldEnd      ? "--xr: the OpenXR runtime ended the session before it began"
                               : fmt::format(
                                     "--xr: the OpenXR runtime did not make the session ready within {:.0f} s "
                                          "(it stays {})",
                                     seconds, XrSessionStateName(m_State));
    return false;
}

bool HeadsetSession::WaitForFocus(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!IsFocused() && !m_ShouldEnd && Clock::now() < deadline) {
        PollEvents();
        if (IsFocused()) break;
        // A runtime may hold back visibility and focus until it receives frames, so empty ones are
        // sent. xrWaitFrame paces this branch; the sleep keeps the other from spinning.
        if (m_Running && BeginFrame()) {
            EndEmpty();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return IsFocused();
}

bool HeadsetSession::BeginFrame() {
    if (!m_Running) return false;
    // Begun again without an end, the earlier frame would be discarded by the runtime; ending it
    // empty keeps the calls paired.
    if (m_FrameBegun) EndEmpty();
    auto waitInfo = XrStruct<XrFrameWaitInfo>(XR_TYPE_FRAME_WAIT_INFO);
    m_FrameState = XrStruct<XrFrameState>(XR_TYPE_FRAME_STATE);
    if (const XrResult result = xrWaitFrame(m_Session, &waitInfo, &m_FrameState); XR_FAILED(result)) {
        Fail("xrWaitFrame", result);
        return false;
    }
    auto beginInfo = XrStruct<XrFrameBeginInfo>(XR_TYPE_FRAME_BEGIN_INFO);
    const XrResult result = xrBeginFrame(m_Session, &beginInfo);
    if (XR_FAILED(result)) {
        Fail("xrBeginFrame", result);
        return false;
    }
    // XR_FRAME_DISCARDED is a success code: the earlier frame is dropped, but the new one has
    // begun and must be ended.
    if (result == XR_FRAME_DISCARDED) ++m_Stats.framesDiscarded;
    m_FrameBegun = true;
    // Done here because locating the head needs this frame's predicted display time, and before
    // the game reads any pose of the frame. A request gets one attempt: if the head is not fully
    // tracked, the play space stays as it is.
    if (m_RecentrePending) {
        m_RecentrePending = false;
        auto head = XrStruct<XrSpaceLocation>(XR_TYPE_SPACE_LOCATION);
        // Measured in LOCAL, not in the play space, so recentres do not add up: with the head at x
        // = 1 and later at x = 3, the second origin is 3, not the 2 it would read in the play
        // space.
        if (XR_SUCCEEDED(xrLocateSpace(m_ViewSpace, m_LocalSpace, DisplayTime(), &head)) &&
            Tracked(head.locationFlags) && (head.locationFlags & XR_SPACE_LOCATION_POSITION_VALID_BIT) != 0) {
            if (CreatePlaySpace(ToXr(Upright(FromXr(head.pose))))) Log::Info("Headset: recentred");
        }
    }
    return true;
}

bool HeadsetSession::LocateHead(ViewPose& head) const {
    if (!m_FrameBegun) return false;
    auto location = XrStruct<XrSpaceLocation>(XR_TYPE_SPACE_LOCATION);
    if (XR_FAILED(xrLocateSpace(m_ViewSpace, m_PlaySpace, DisplayTime(), &location)) ||
        !Tracked(location.locationFlags))
        return false;
    const ViewPose pose = FromXr(location.pose);
    head.rotation = pose.rotation;
    // With orientation alone, the caller's position stays, so the view still turns but does not
    // jump.
    if ((location.locationFlags & XR_SPACE_LOCATION_POSITION_VALID_BIT) != 0) head.position = pose.position;
    return true;
}

bool HeadsetSession::LocateViews() {
    auto info = XrStruct<XrViewLocateInfo>(XR_TYPE_VIEW_LOCATE_INFO);
    info.viewConfigurationType = c_Stereo;
    info.displayTime = DisplayTime();
    info.space = m_PlaySpace;
    auto state = XrStruct<XrViewState>(XR_TYPE_VIEW_STATE);
    std::uint32_t count = 0;
    // One call is enough, as the array already has the capacity for both views.
    const XrResult result = xrLocateViews(m_Session, &info, &state,
                                          static_cast<std::uint32_t>(m_Views.size()), &count, m_Views.data());
    if (XR_FAILED(result)) {
        Fail("xrLocateViews", result);
        return false;
    }
    // Stricter than LocateHead: drawing needs position as well as orientation, otherwise the frame
    // ends empty.
    const XrViewStateFlags needed = XR_VIEW_STATE_ORIENTATION_VALID_BIT | XR_VIEW_STATE_POSITION_VALID_BIT;
    return count == m_Views.size() && (state.viewStateFlags & needed) == needed;
}

// Ends the frame without a layer, so nothing of the game is shown for it. Every begun frame needs
// its end, even one with nothing to draw.
void HeadsetSession::EndEmpty() {
    auto info = XrStruct<XrFrameEndInfo>(XR_TYPE_FRAME_END_INFO);
    info.displayTime = DisplayTime();
    info.environmentBlendMode = m_Runtime->BlendMode();
    // Cleared before the call, so a failing xrEndFrame does not leave the frame to be ended twice.
    m_FrameBegun = false;
    ++m_Stats.frames;
    if (const XrResult result = xrEndFrame(m_Session, &info); XR_FAILED(result)) Fail("xrEndFrame", result);
}

void HeadsetSession::EndFrame(EyeRenderer* renderer, float nearZ, float farZ) {
    if (!m_FrameBegun) return;
    // Tested from cheapest to dearest; the views are located only when there is something to draw
    // and the runtime wants it.
    if (!renderer || !m_FrameState.shouldRender || !LocateViews()) {
        EndEmpty();
        return;
    }
    // The renderer writes sRGB values itself (see eye_swapchain.h).
    glDisable(GL_FRAMEBUFFER_SRGB);
    bool drawn = true;
    for (std::size_t eye = 0; eye < m_Eyes.size() && drawn; ++eye) {
        RenderTarget* target = m_Eyes[eye].Acquire();
        if (!target) {
            drawn = false;
            break;
        }
        renderer->DrawEye(static_cast<int>(eye), FromXr(m_Views[eye].pose), FromXr(m_Views[eye].fov),
                          *target);
        // Released before xrEndFrame, since the layer may refer only to images the application has
        // given back.
        m_Eyes[eye].Release();
        // The layer carries the very pose and field of view the eye was drawn with, because the
        // runtime corrects the picture for head movement since then.
        m_ProjectionViews[eye].pose = m_Views[eye].pose;
        m_ProjectionViews[eye].fov = m_Views[eye].fov;
        m_DepthInfos[eye].nearZ = nearZ;
        m_DepthInfos[eye].farZ = farZ;
    }
    // If the second eye gets no image after the first was drawn, the whole layer is dropped rather
    // than pairing a new picture with an old one.
    if (!drawn) {
        EndEmpty();
        return;
    }
    // Set each frame because a recentre replaces the play space's handle.
    m_Layer.space = m_PlaySpace;
    const XrCompositionLayerBaseHeader* layers[] = {
        reinterpret_cast<const XrCompositionLayerBaseHeader*>(&m_Layer)};
    auto info = XrStruct<XrFrameEndInfo>(XR_TYPE_FRAME_END_INFO);
    info.displayTime = DisplayTime();
    info.environmentBlendMode = m_Runtime->BlendMode();
    info.layerCount = 1;
    info.layers = layers;
    m_FrameBegun = false;
    ++m_Stats.frames;
    ++m_Stats.framesShown;
    if (const XrResult result = xrEndFrame(m_Session, &info); XR_FAILED(result)) Fail("xrEndFrame", result);
}

// Only notes the request; the next BeginFrame that succeeds carries it out, so a frame already
// begun keeps one origin throughout.
void HeadsetSession::Recentre() {
    m_RecentrePending = true;
}

}  // namespace platform
