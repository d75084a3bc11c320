// Swapchain entry points.
#include <fmt/format.h>

#include <iterator>

#include "api.h"
#include "api_checks.h"
#include "headset.h"
#include "instance.h"
#include "object_lifetime.h"
#include "runtime_log.h"
#include "session.h"
#include "swapchain.h"
#include "two_call.h"

namespace xr_runtime {

// Turns application handles and structs into calls on Swapchain objects. Each function looks its
// handle up first and returns XR_ERROR_HANDLE_INVALID before it checks another argument; struct
// checks come next, then the work. Creation hands the new object to the handle table, which owns
// it, and lists its handle in the session. Acquire, wait and release pass a failure from the
// Swapchain straight back, and otherwise end in the session's Success() and not in a plain
// XR_SUCCESS.
XrResult api::xrEnumerateSwapchainFormats(XrSession session, uint32_t capacity, uint32_t* countOutput,
                                          int64_t* formats) {
    if (HandleTable::Get().Find<Session>(session) == nullptr) return XR_ERROR_HANDLE_INVALID;
    const std::vector<int64_t>& offered = Swapchain::Formats();
    return FillArray(capacity, countOutput, formats, static_cast<uint32_t>(offered.size()),
                     [&](int64_t& format, uint32_t i) {
                         format = offered[i];
                         return XR_SUCCESS;
                     });
}

XrResult api::xrCreateSwapchain(XrSession session, const XrSwapchainCreateInfo* createInfo,
                                XrSwapchain* swapchain) {
    Session* live = HandleTable::Get().Find<Session>(session);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!Is(createInfo, XR_TYPE_SWAPCHAIN_CREATE_INFO) || swapchain == nullptr)
        return XR_ERROR_VALIDATION_FAILURE;
    // The same limit, 4096, serves for width and height. A refused create info returns before an
    // object or a texture exists, so there is nothing to undo.
    if (const XrResult r = Swapchain::Check(*createInfo, headset::kMaxImageSize, headset::kMaxImageSize);
        r != XR_SUCCESS)
        return r;
    // The textures are made in whatever context is current on this thread, so the session's own
    // must be current before CreateTextures runs. The argument checks come first, so a bad create
    // info is reported as such even when the context is not current.
    if (!live->Binding().IsCurrent()) {
        Log(LogLevel::Error, "xrCreateSwapchain",
            fmt::format("the session's {} context is not current on the calling thread",
                        live->Binding().Name()));
        return XR_ERROR_RUNTIME_FAILURE;
    }
    auto created = std::make_shared<Swapchain>();
    // A plain back pointer that owns nothing. The acquire, wait and release calls below follow it
    // unchecked, so a swapchain must be gone from the handle table before its session is
    // destroyed.
    created->session = live;
    created->CreateTextures(*createInfo);
    // The move on the next line empties `created`, so the reference is taken first. It stays valid
    // because the table's shared pointer keeps the same object alive.
    const Swapchain& made = *created;
    const uint64_t handle = HandleTable::Get().Add(std::move(created));
    // The session notes the handle value and not a pointer, so this list does not keep the
    // swapchain alive.
    live->swapchains.push_back(handle);
    Recorder& out = live->GetInstance().Output();
    if (out.IsOpen()) {
        // The text is appended straight to the buffer that Begin() returns. Doubled braces come
        // out as single ones, which makes the record one JSON object. "images" is the number of
        // textures made, while "array_size" counts the layers asked for.
        fmt::format_to(std::back_inserter(out.Begin()),
                       "{{\"frame\":{},\"event\":\"swapchain\",\"swapchain\":{},\"format\":{},\"width\":{},"
                       "\"height\":{},\"array_size\":{},\"mip_count\":{},\"images\":{}}}",
                       live->CurrentFrame(), handle, made.info.format, made.info.width, made.info.height,
                       made.info.arraySize, made.info.mipCount, made.textures.size());
        out.Write(Stream::Session);
    }
    *swapchain = ToHandle<XrSwapchain>(handle);
    return live->Success();
}

XrResult api::xrDestroySwapchain(XrSwapchain swapchain) {
    Swapchain* live = HandleTable::Get().Find<Swapchain>(swapchain);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    // The reference is to an object the handle table owns, so `live` must not be used after this
    // call.
    DestroySwapchain(*live);
    return XR_SUCCESS;
}

XrResult api::xrEnumerateSwapchainImages(XrSwapchain swapchain, uint32_t capacity, uint32_t* countOutput,
                                         XrSwapchainImageBaseHeader* images) {
    const Swapchain* live = HandleTable::Get().Find<Swapchain>(swapchain);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    // Both bindings are OpenGL: the images are XrSwapchainImageOpenGLKHR.
    auto* gl = reinterpret_cast<XrSwapchainImageOpenGLKHR*>(images);
    return FillArray(capacity, countOutput, gl, static_cast<uint32_t>(live->textures.size()),
                     [&](XrSwapchainImageOpenGLKHR& image, uint32_t i) {
                         // The type is an input here: the application sets it in each element
                         // before the call. An element of another type fails the call, and its
                         // `image` field is left as it was.
                         if (image.type != XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR)
                             return XR_ERROR_VALIDATION_FAILURE;
                         image.image = live->textures[i];
                         return XR_SUCCESS;
                     });
}

XrResult api::xrAcquireSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageAcquireInfo* acquireInfo,
                                      uint32_t* index) {
    Swapchain* live = HandleTable::Get().Find<Swapchain>(swapchain);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    // The acquire info is optional, so null passes and only a struct that is given has its type
    // checked. The index pointer is required, because Acquire gets it as a reference.
    if ((acquireInfo != nullptr && acquireInfo->type != XR_TYPE_SWAPCHAIN_IMAGE_ACQUIRE_INFO) ||
        index == nullptr)
        return XR_ERROR_VALIDATION_FAILURE;
    if (const XrResult r = live->Acquire(*index); r != XR_SUCCESS) return r;
    return live->session->Success();
}

XrResult api::xrWaitSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageWaitInfo* waitInfo) {
    Swapchain* live = HandleTable::Get().Find<Swapchain>(swapchain);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    // Unlike the acquire and release infos, this one is checked with Is, as the create info is.
    // The timeout in it is not passed on to Wait.
    if (!Is(waitInfo, XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO)) return XR_ERROR_VALIDATION_FAILURE;
    // The images are always ready: the runtime reads them only inside xrEndFrame.
    if (const XrResult r = live->Wait(); r != XR_SUCCESS) return r;
    return live->session->Success();
}

XrResult api::xrReleaseSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageReleaseInfo* releaseInfo) {
    Swapchain* live = HandleTable::Get().Find<Swapchain>(swapchain);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    // Null is accepted, as in xrAcquireSwapchainImage.
    if (releaseInfo != nullptr && releaseInfo->type != XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO)
        return XR_ERROR_VALIDATION_FAILURE;
    if (const XrResult r = live->Release(); r != XR_SUCCESS) return r;
    return live->session->Success();
}

}  // namespace xr_runtime
