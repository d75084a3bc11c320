// Session entry points: the session's life, the frame loop and the views.
#include <fmt/format.h>

#include <iterator>

#include "api.h"
#include "api_checks.h"
#include "entry_points.h"
#include "headset.h"
#include "instance.h"
#include "object_lifetime.h"
#include "result_names.h"
#include "runtime_log.h"
#include "session.h"
#include "space.h"
#include "swapchain.h"
#include "two_call.h"

namespace xr_runtime {
namespace {

using headset::kViewConfiguration;
using headset::kViewCount;

// Yields null for a handle that names no live session; the entry points turn that into
// XR_ERROR_HANDLE_INVALID before they look at any other argument.
Session* FindSession(XrSession handle) {
    return HandleTable::Get().Find<Session>(handle);
}

// Adds one JSON object to the session stream, or does nothing while the recorder is closed. The
// event text goes between quotes unescaped, so callers must pass plain words such as "begin"; at
// frame 12 that gives {"frame":12,"event":"begin"}.
void RecordSessionEvent(Session& session, std::string_view event) {
    Recorder& out = session.GetInstance().Output();
    if (!out.IsOpen()) return;
    // Doubled braces are fmt's escape for a literal brace; single ones would be read as
    // placeholders.
    fmt::format_to(std::back_inserter(out.Begin()), "{{\"frame\":{},\"event\":\"{}\"}}",
                   session.CurrentFrame(), event);
    out.Write(Stream::Session);
}

// Only the three reference types are matched. xrCreateActionSpace leaves referenceType as Space
// initialises it, so "ACTION" depends on that initial value differing from the three cases.
const char* SpaceName(const Space& space) {
    switch (space.referenceType) {
        case XR_REFERENCE_SPACE_TYPE_VIEW:
            return "VIEW";
        case XR_REFERENCE_SPACE_TYPE_LOCAL:
            return "LOCAL";
        case XR_REFERENCE_SPACE_TYPE_STAGE:
            return "STAGE";
        default:
            return "ACTION";
    }
}

// Checks a layer's image: a live swapchain of the session with a released
// image, an array index inside it and a rectangle inside its images.
XrResult CheckSubImage(const Session& session, const XrSwapchainSubImage& subImage) {
    const Swapchain* swapchain = HandleTable::Get().Find<Swapchain>(subImage.swapchain);
    // A swapchain of another session is refused with the same code as a dead handle. The
    // comparison is by address, which works because the swapchain points back to its Session.
    if (swapchain == nullptr || swapchain->session != &session) return XR_ERROR_HANDLE_INVALID;
    // A negative lastReleased means that no image has been released yet. CaptureEyes later uses
    // the value as an array index, so this check has to come first.
    if (swapchain->lastReleased < 0) return XR_ERROR_LAYER_INVALID;
    // The index counts from zero: an arraySize of 2 allows 0 and 1.
    if (subImage.imageArrayIndex >= swapchain->info.arraySize) return XR_ERROR_VALIDATION_FAILURE;
    const XrRect2Di& rect = subImage.imageRect;
    // The sums are widened to 64 bits because offset plus extent could overflow 32. A rectangle
    // may touch the image's edge: in an image 1024 wide, offset 1000 with width 24 ends at 1024
    // and passes, while width 25 gives 1025 and fails.
    if (rect.offset.x < 0 || rect.offset.y < 0 || rect.extent.width <= 0 || rect.extent.height <= 0 ||
        static_cast<int64_t>(rect.offset.x) + rect.extent.width > swapchain->info.width ||
        static_cast<int64_t>(rect.offset.y) + rect.extent.height > swapchain->info.height)
        return XR_ERROR_SWAPCHAIN_RECT_INVALID;
    return XR_SUCCESS;
}

// A null result and a space of another session are reported alike, as an invalid handle.
XrResult CheckLayerSpace(const Session& session, XrSpace handle) {
    const Space* space = HandleTable::Get().Find<Space>(handle);
    return space != nullptr && space->session == &session ? XR_SUCCESS : XR_ERROR_HANDLE_INVALID;
}

// Picks the checks by the layer's type and returns the first failure; only projection and quad
// layers are accepted. RecordFrame and CaptureEyes dereference the layers, spaces and swapchains
// without checks of their own, so whatever is loosened here must be guarded there.
XrResult CheckLayer(const Session& session, const XrCompositionLayerBaseHeader* layer) {
    if (layer == nullptr) return XR_ERROR_LAYER_INVALID;
    // A flag bit outside this mask fails the layer instead of being ignored.
    constexpr XrCompositionLayerFlags knownFlags = XR_COMPOSITION_LAYER_CORRECT_CHROMATIC_ABERRATION_BIT |
                                                   XR_COMPOSITION_LAYER_BLEND_TEXTURE_SOURCE_ALPHA_BIT |
                                                   XR_COMPOSITION_LAYER_UNPREMULTIPLIED_ALPHA_BIT;
    if (layer->type == XR_TYPE_COMPOSITION_LAYER_PROJECTION) {
        // The type field decides the cast. The layer structures begin with the same members as the
        // base header, so the type can be read before the full structure is known.
        const auto* projection = reinterpret_cast<const XrCompositionLayerProjection*>(layer);
        if ((projection->layerFlags & ~knownFlags) != 0) return XR_ERROR_VALIDATION_FAILURE;
        if (const XrResult r = CheckLayerSpace(session, projection->space); r != XR_SUCCESS) return r;
        // The count must match exactly, since CaptureEyes takes the index of a view as the number
        // of its eye.
        if (projection->viewCount != kViewCount || projection->views == nullptr)
            return XR_ERROR_VALIDATION_FAILURE;
        for (uint32_t i = 0; i < projection->viewCount; ++i) {
            const XrCompositionLayerProjectionView& view = projection->views[i];
            if (view.type != XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW) return XR_ERROR_VALIDATION_FAILURE;
            // The orientation is checked before the image, so a view with both faults reports
            // XR_ERROR_POSE_INVALID.
            if (!IsUnitQuaternion(view.pose.orientation)) return XR_ERROR_POSE_INVALID;
            if (const XrResult r = CheckSubImage(session, view.subImage); r != XR_SUCCESS) return r;
        }
        return XR_SUCCESS;
    }
    if (layer->type == XR_TYPE_COMPOSITION_LAYER_QUAD) {
        const auto* quad = reinterpret_cast<const XrCompositionLayerQuad*>(layer);
        if ((quad->layerFlags & ~knownFlags) != 0) return XR_ERROR_VALIDATION_FAILURE;
        if (const XrResult r = CheckLayerSpace(session, quad->space); r != XR_SUCCESS) return r;
        // Writing !(x > 0) instead of x <= 0 also refuses NaN, for which every ordered comparison
        // is false. The visibility values run from both (0) through left (1) to right (2), so
        // anything above right is unknown.
        if (quad->eyeVisibility > XR_EYE_VISIBILITY_RIGHT || !(quad->size.width > 0.0f) ||
            !(quad->size.height > 0.0f))
            return XR_ERROR_VALIDATION_FAILURE;
        if (!IsUnitQuaternion(quad->pose.orientation)) return XR_ERROR_POSE_INVALID;
        return CheckSubImage(session, quad->subImage);
    }
    return XR_ERROR_LAYER_INVALID;
}

// Writes members without enclosing braces, so the caller must have an object open and close it
// afterwards. The swapchain is dereferenced unchecked: the sub-image must have passed
// CheckSubImage.
void AppendSubImage(fmt::memory_buffer& line, const XrSwapchainSubImage& subImage) {
    const Swapchain* swapchain = HandleTable::Get().Find<Swapchain>(subImage.swapchain);
    fmt::format_to(std::back_inserter(line),
                   "\"swapchain\":{},\"image\":{},\"rect\":", FromHandle(subImage.swapchain),
                   swapchain->lastReleased);
    AppendRect(line, subImage.imageRect);
    fmt::format_to(std::back_inserter(line), ",\"array_index\":{}", subImage.imageArrayIndex);
}

// Builds one JSON line per ended frame out of the session's state, the scripted head and eyes, and
// the submitted layers. The layers must have passed CheckLayer. The frame number comes from
// BegunFrame, which is why xrEndFrame calls this ahead of EndFrame.
void RecordFrame(Session& session, const XrFrameEndInfo& info) {
    Recorder& out = session.GetInstance().Output();
    if (!out.IsOpen()) return;
    const int64_t frame = session.BegunFrame();
    // Head, eyes and spaces are all evaluated at the predicted time, not at the time the
    // application submitted. Both times are written, so a difference between them shows in the
    // record.
    const XrTime predicted = session.DisplayTime(frame);
    fmt::memory_buffer& line = out.Begin();
    // Taking fmt::format_string instead of a plain string keeps fmt's compile-time check of each
    // format against its arguments.
    const auto put = [&line]<class... T>(fmt::format_string<T...> format, T&&... args) {
        fmt::format_to(std::back_inserter(line), format, std::forward<T>(args)...);
    };
    put("{{\"frame\":{},\"display_time\":{},\"predicted_display_time\":{},\"period\":{},\"state\":\"{}\","
        "\"views_located\":{},\"head\":",
        frame, info.displayTime, predicted, session.Period(), SessionStateName(session.State()),
        session.locatesThisFrame);
    AppendPose(line, session.TrackedAt(predicted).head);
    put(",\"eyes\":[");
    const std::array<Pose, 2> eyes = session.EyesAt(predicted);
    const ScriptConfig& config = session.GetInstance().Config();
    for (size_t eye = 0; eye < 2; ++eye) {
        // The comma goes before every element but the first, which keeps the array valid JSON; the
        // loops over layers and views do the same.
        put("{}{{\"pose\":", eye > 0 ? "," : "");
        AppendPose(line, eyes[eye]);
        put(",\"fov\":");
        AppendFov(line, config.fov[eye]);
        put("}}");
    }
    put("],\"layers\":[");
    for (uint32_t i = 0; i < info.layerCount; ++i) {
        const XrCompositionLayerBaseHeader* layer = info.layers[i];
        // No null check is needed: CheckLayer has already found this space. The handle is read
        // through the base header, which holds it for both layer types.
        const Space& space = *HandleTable::Get().Find<Space>(layer->space);
        // Empty when the space has no pose at that time; the views' stage_pose then becomes null.
        const std::optional<Pose> spacePose = session.PoseInStage(space, predicted);
        put("{}{{\"type\":\"{}\",\"space\":\"{}\",\"flags\":{},", i > 0 ? "," : "",
            layer->type == XR_TYPE_COMPOSITION_LAYER_PROJECTION ? "projection" : "quad", SpaceName(space),
            layer->layerFlags);
        if (layer->type == XR_TYPE_COMPOSITION_LAYER_PROJECTION) {
            const auto* projection = reinterpret_cast<const XrCompositionLayerProjection*>(layer);
            put("\"views\":[");
            for (uint32_t v = 0; v < projection->viewCount; ++v) {
                const XrCompositionLayerProjectionView& view = projection->views[v];
                put("{}{{\"pose\":", v > 0 ? "," : "");
                AppendPose(line, FromXr(view.pose));
                put(",\"stage_pose\":");
                // The view's pose is relative to the layer's space, so it is composed with that
                // space's stage pose. Without rotation, a space at x = 1 and a view at x = 0.5
                // give a stage x of 1.5.
                if (spacePose)
                    AppendPose(line, Compose(*spacePose, FromXr(view.pose)));
                else
                    put("null");
                put(",\"fov\":");
                AppendFov(line, view.fov);
                put(",");
                AppendSubImage(line, view.subImage);
                put("}}");
            }
            put("]}}");
        } else {
            // Whatever is not a projection must be a quad here, because CheckLayer lets no third
            // type through. A new layer type needs a branch in both places.
            const auto* quad = reinterpret_cast<const XrCompositionLayerQuad*>(layer);
            put("\"eye_visibility\":{},\"pose\":", static_cast<int>(quad->eyeVisibility));
            AppendPose(line, FromXr(quad->pose));
            put(",\"size\":[{},{}],", quad->size.width, quad->size.height);
            AppendSubImage(line, quad->subImage);
            put("}}");
        }
    }
    put("]}}");
    out.Write(Stream::Frames);
}

// Keeps each eye's image of the first projection layer.
void CaptureEyes(Session& session, const XrFrameEndInfo& info) {
    Instance& instance = session.GetInstance();
    // Nothing is copied unless capture is configured, the recorder is open and the session is
    // meant to render.
    if (!instance.Config().captureImages || !instance.Output().IsOpen() || !session.ShouldRender()) return;
    for (uint32_t i = 0; i < info.layerCount; ++i) {
        // Layers of other types are passed over. With a quad followed by two projections, only the
        // layer at index 1 is captured.
        if (info.layers[i]->type != XR_TYPE_COMPOSITION_LAYER_PROJECTION) continue;
        // OpenGL calls act on the calling thread's current context, so copying the textures needs
        // the session's own one. The frame itself still succeeds without it.
        if (!session.Binding().IsCurrent()) {
            // The flag limits the warning to one per session; otherwise it would be repeated each
            // frame.
            if (!session.contextWarningGiven)
                Log(LogLevel::Warning, "xrEndFrame",
                    fmt::format("the session's {} context is not current: the eyes' images are not kept",
                                session.Binding().Name()));
            session.contextWarningGiven = true;
            return;
        }
        const auto* projection = reinterpret_cast<const XrCompositionLayerProjection*>(info.layers[i]);
        for (uint32_t eye = 0; eye < projection->viewCount; ++eye) {
            const XrSwapchainSubImage& sub = projection->views[eye].subImage;
            const Swapchain& swapchain = *HandleTable::Get().Find<Swapchain>(sub.swapchain);
            // A view that points at a depth swapchain is skipped, and the other eye is still
            // copied.
            if (Swapchain::IsDepthFormat(swapchain.info.format)) continue;
            // The cast to an unsigned index is sound because CheckSubImage refused a negative
            // lastReleased.
            session.capture.Copy(eye, swapchain.textures[static_cast<size_t>(swapchain.lastReleased)],
                                 swapchain.info.arraySize > 1, swapchain.info.format, sub.imageRect,
                                 sub.imageArrayIndex);
        }
        // Stops after the first projection layer, so a later one cannot overwrite its images.
        return;
    }
}

}  // namespace

// Checks run from the instance through the create info to the graphics binding, and nothing is
// created until all have passed. The output handle is written only on success.
XrResult api::xrCreateSession(XrInstance instance, const XrSessionCreateInfo* createInfo,
                              XrSession* session) {
    Instance* live = HandleTable::Get().Find<Instance>(instance);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!Is(createInfo, XR_TYPE_SESSION_CREATE_INFO) || session == nullptr || createInfo->createFlags != 0)
        return XR_ERROR_VALIDATION_FAILURE;
    if (createInfo->systemId != headset::kSystemId) return XR_ERROR_SYSTEM_INVALID;
    // The application must have queried the graphics requirements on this instance first, as
    // OpenXR demands.
    if (!live->graphicsRequirementsQueried) return XR_ERROR_GRAPHICS_REQUIREMENTS_CALL_MISSING;
    GlBinding binding;
    std::string why;
    // Looks for the graphics binding in the next chain, given which of the two binding extensions
    // the instance enabled. On failure the reason lands in why and goes to the log, since the
    // result code alone says little.
    if (const XrResult r =
            GlBinding::FromChain(createInfo->next, live->HasExtension(XR_KHR_OPENGL_ENABLE_EXTENSION_NAME),
                                 live->HasExtension(kEglEnableExtensionName), binding, why);
        r != XR_SUCCESS) {
        Log(LogLevel::Error, "xrCreateSession", why);
        return r;
    }
    // An instance has one session at a time. The stored handle is looked up rather than compared
    // with zero, so a handle whose session is gone does not block a new one.
    if (HandleTable::Get().Find<Session>(live->session) != nullptr) return XR_ERROR_LIMIT_REACHED;
    auto created = std::make_shared<Session>(*live, binding);
    // The reference is taken before the move below, which leaves created empty; the object itself
    // stays where it is and is held by the handle table from then on.
    Session& made = *created;
    live->session = HandleTable::Get().Add(std::move(created));
    // The session is started only once its handle is stored in the instance.
    made.Start();
    Recorder& out = live->Output();
    // Written out here instead of through RecordSessionEvent because this event also carries the
    // binding's name.
    if (out.IsOpen()) {
        fmt::format_to(std::back_inserter(out.Begin()),
                       "{{\"frame\":0,\"event\":\"create\",\"binding\":\"{}\"}}", binding.Name());
        out.Write(Stream::Session);
    }
    *session = ToHandle<XrSession>(live->session);
    return XR_SUCCESS;
}

XrResult api::xrDestroySession(XrSession session) {
    Session* live = FindSession(session);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    // Nothing reads live after this call, and no session event is recorded here.
    DestroySession(*live);
    return XR_SUCCESS;
}

XrResult api::xrBeginSession(XrSession session, const XrSessionBeginInfo* beginInfo) {
    Session* live = FindSession(session);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!Is(beginInfo, XR_TYPE_SESSION_BEGIN_INFO)) return XR_ERROR_VALIDATION_FAILURE;
    if (beginInfo->primaryViewConfigurationType != kViewConfiguration)
        return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
    // Tested before the state, so a second begin reports XR_ERROR_SESSION_RUNNING and not
    // XR_ERROR_SESSION_NOT_READY.
    if (live->IsRunning()) return XR_ERROR_SESSION_RUNNING;
    if (live->State() != XR_SESSION_STATE_READY) return XR_ERROR_SESSION_NOT_READY;
    live->Begin(beginInfo->primaryViewConfigurationType);
    RecordSessionEvent(*live, "begin");
    // The session supplies the result code, so it may differ from a fixed XR_SUCCESS.
    return live->Success();
}

XrResult api::xrEndSession(XrSession session) {
    Session* live = FindSession(session);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!live->IsRunning()) return XR_ERROR_SESSION_NOT_RUNNING;
    // Running is not enough: the session must have reached STOPPING, which an application can ask
    // for with xrRequestExitSession.
    if (live->State() != XR_SESSION_STATE_STOPPING) return XR_ERROR_SESSION_NOT_STOPPING;
    // The eye images are written while the session is still running, ahead of End.
    WriteEyeImages(*live, "xrEndSession");
    live->End();
    RecordSessionEvent(*live, "end");
    return live->Success();
}

XrResult api::xrRequestExitSession(XrSession session) {
    Session* live = FindSession(session);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!live->IsRunning()) return XR_ERROR_SESSION_NOT_RUNNING;
    live->RequestExit();
    RecordSessionEvent(*live, "request_exit");
    return live->Success();
}

XrResult api::xrWaitFrame(XrSession session, const XrFrameWaitInfo* frameWaitInfo, XrFrameState* frameState) {
    Session* live = FindSession(session);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    // The wait info is optional, so null passes and only a wrong type fails; the frame state is
    // required because the results go there.
    if ((frameWaitInfo != nullptr && frameWaitInfo->type != XR_TYPE_FRAME_WAIT_INFO) ||
        !Is(frameState, XR_TYPE_FRAME_STATE))
        return XR_ERROR_VALIDATION_FAILURE;
    if (!live->IsRunning()) return XR_ERROR_SESSION_NOT_RUNNING;
    const XrTime displayTime = live->WaitFrame();
    frameState->predictedDisplayTime = displayTime;
    frameState->predictedDisplayPeriod = live->Period();
    frameState->shouldRender = live->ShouldRender() ? XR_TRUE : XR_FALSE;
    // Taken before the sleep, so it describes the session at the moment the frame was handed out;
    // live is not read again afterwards.
    const XrResult result = live->Success();
    // Pacing: the frame is handed out one period before it is displayed.
    if (live->GetInstance().Config().realtime) SleepUnlocked(displayTime - live->Period() - Now());
    return result;
}

XrResult api::xrBeginFrame(XrSession session, const XrFrameBeginInfo* frameBeginInfo) {
    Session* live = FindSession(session);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (frameBeginInfo != nullptr && frameBeginInfo->type != XR_TYPE_FRAME_BEGIN_INFO)
        return XR_ERROR_VALIDATION_FAILURE;
    if (!live->IsRunning()) return XR_ERROR_SESSION_NOT_RUNNING;
    // A negative value means that no waited frame is ready to begin, so xrWaitFrame must come
    // first.
    if (live->WaitedFrame() < 0) return XR_ERROR_CALL_ORDER_INVALID;
    // True means that an earlier begun frame was dropped. XR_FRAME_DISCARDED is a success code:
    // the new frame has begun and must still be ended.
    if (live->BeginFrame()) return XR_FRAME_DISCARDED;
    return live->Success();
}

// Everything is validated before anything is copied or recorded. A refused call returns ahead of
// EndFrame, so the frame stays begun and can be ended again with corrected layers.
XrResult api::xrEndFrame(XrSession session, const XrFrameEndInfo* frameEndInfo) {
    Session* live = FindSession(session);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!Is(frameEndInfo, XR_TYPE_FRAME_END_INFO)) return XR_ERROR_VALIDATION_FAILURE;
    if (!live->IsRunning()) return XR_ERROR_SESSION_NOT_RUNNING;
    if (live->BegunFrame() < 0) return XR_ERROR_CALL_ORDER_INVALID;
    if (frameEndInfo->displayTime <= 0) return XR_ERROR_TIME_INVALID;
    if (frameEndInfo->environmentBlendMode != XR_ENVIRONMENT_BLEND_MODE_OPAQUE)
        return XR_ERROR_ENVIRONMENT_BLEND_MODE_UNSUPPORTED;
    if (frameEndInfo->layerCount > XR_MIN_COMPOSITION_LAYERS_SUPPORTED) return XR_ERROR_LAYER_LIMIT_EXCEEDED;
    // A null array is fine with zero layers, which ends the frame with nothing to show.
    if (frameEndInfo->layerCount > 0 && frameEndInfo->layers == nullptr) return XR_ERROR_VALIDATION_FAILURE;
    for (uint32_t i = 0; i < frameEndInfo->layerCount; ++i)
        if (const XrResult r = CheckLayer(*live, frameEndInfo->layers[i]); r != XR_SUCCESS) return r;
    // A different display time is only worth a warning; the frame is accepted and recorded all the
    // same.
    if (frameEndInfo->displayTime != live->DisplayTime(live->BegunFrame()))
        Log(LogLevel::Warning, "xrEndFrame",
            fmt::format("frame {} ends with display time {}, not its predicted {}", live->BegunFrame(),
                        frameEndInfo->displayTime, live->DisplayTime(live->BegunFrame())));
    // Capture and record both rely on the layer checks above and on the frame still being begun,
    // so EndFrame comes last.
    CaptureEyes(*live, *frameEndInfo);
    RecordFrame(*live, *frameEndInfo);
    live->EndFrame();
    return live->Success();
}

XrResult api::xrLocateViews(XrSession session, const XrViewLocateInfo* viewLocateInfo, XrViewState* viewState,
                            uint32_t viewCapacityInput, uint32_t* viewCountOutput, XrView* views) {
    Session* live = FindSession(session);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!Is(viewLocateInfo, XR_TYPE_VIEW_LOCATE_INFO) || !Is(viewState, XR_TYPE_VIEW_STATE))
        return XR_ERROR_VALIDATION_FAILURE;
    if (viewLocateInfo->viewConfigurationType != kViewConfiguration)
        return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
    if (viewLocateInfo->displayTime <= 0) return XR_ERROR_TIME_INVALID;
    const Space* space = HandleTable::Get().Find<Space>(viewLocateInfo->space);
    // The base space must belong to this very session; one from another session counts as an
    // invalid handle.
    if (space == nullptr || space->session != live) return XR_ERROR_HANDLE_INVALID;

    const XrTime time = viewLocateInfo->displayTime;
    const std::optional<Pose> base = live->PoseInStage(*space, time);
    const std::array<Pose, 2> eyes = live->EyesAt(time);
    const ScriptConfig& config = live->GetInstance().Config();
    // FillArray handles the two-call pattern, and the callback fills one view at a time. A view
    // with the wrong type makes the whole call fail.
    const XrResult result =
        FillArray(viewCapacityInput, viewCountOutput, views, kViewCount, [&](XrView& view, uint32_t i) {
            if (view.type != XR_TYPE_VIEW) return XR_ERROR_VALIDATION_FAILURE;
            // The eyes are in stage coordinates, so the inverse of the base pose brings them into
            // the requested space. Without rotation, a base at x = 1 and an eye at x = 1.03 give
            // 0.03. With no base pose the view gets the default pose.
            view.pose = ToXr(base ? Compose(Inverse(*base), eyes[i]) : Pose{});
            view.fov = config.fov[i];
            return XR_SUCCESS;
        });
    if (result != XR_SUCCESS) return result;
    // All four flags are set or none: without a base pose the call still succeeds, and zero flags
    // tell the application not to use the poses.
    viewState->viewStateFlags =
        base ? XR_VIEW_STATE_ORIENTATION_VALID_BIT | XR_VIEW_STATE_POSITION_VALID_BIT |
                   XR_VIEW_STATE_ORIENTATION_TRACKED_BIT | XR_VIEW_STATE_POSITION_TRACKED_BIT
             : 0;
    // The begun frame takes precedence; the waited one serves for views located between
    // xrWaitFrame and xrBeginFrame.
    const int64_t frame = live->BegunFrame() >= 0 ? live->BegunFrame() : live->WaitedFrame();
    // Counts only calls that ask for views at exactly the frame's display time. A size query with
    // capacity 0 is left out, so a query followed by a fill counts once. RecordFrame writes the
    // total as views_located.
    if (viewCapacityInput > 0 && frame >= 0 && time == live->DisplayTime(frame)) ++live->locatesThisFrame;
    return live->Success();
}

}  // namespace xr_runtime
