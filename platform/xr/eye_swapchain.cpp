/*
 * Gets one eye's images from the OpenXR runtime and pairs colour with depth in targets to draw
 * into. Create makes the swapchains, reads the GL texture names behind them and attaches one
 * target to each colour image. Acquire takes the images the runtime picks and returns the target
 * at that colour index, and the acquired flags tell Release what to hand back. When Create fails,
 * what it has made so far stays in the members, where Destroy or the destructor frees it.
 */
#include "platform/xr/eye_swapchain.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr_platform.h>

#include "platform/core/log.h"
#include "platform/xr/xr_result.h"
#include "platform/xr/xr_struct.h"

namespace platform {

EyeSwapchain::~EyeSwapchain() {
    Destroy();
}

// Reads m_Width and m_Height, so Create sets them first. The handle goes straight into the
// caller's member: if listing the images fails afterwards, the swapchain still exists and Destroy
// finds it there.
bool EyeSwapchain::CreateSwapchain(XrSession session, std::int64_t format, XrSwapchainUsageFlags usage,
                                   XrSwapchain& swapchain, std::vector<unsigned>& textures,
                                   std::string& error) {
    auto info = XrStruct<XrSwapchainCreateInfo>(XR_TYPE_SWAPCHAIN_CREATE_INFO);
    info.usageFlags = usage;
    info.format = format;
    info.sampleCount = 1;
    info.width = static_cast<std::uint32_t>(m_Width);
    info.height = static_cast<std::uint32_t>(m_Height);
    info.faceCount = 1;
    info.arraySize = 1;
    info.mipCount = 1;
    if (const XrResult result = xrCreateSwapchain(session, &info, &swapchain); XR_FAILED(result)) {
        swapchain = XR_NULL_HANDLE;
        error = "--xr: the OpenXR runtime refused the eyes' images: " +
                XrCallFailure("xrCreateSwapchain", result);
        return false;
    }
    std::uint32_t count = 0;
    // The first call, with a capacity of 0, only asks how many images there are; the second fills
    // the array.
    XrResult result = xrEnumerateSwapchainImages(swapchain, 0, &count, nullptr);
    std::vector<XrSwapchainImageOpenGLKHR> images;
    if (XR_SUCCEEDED(result)) {
        // The runtime checks the type field of every element, so each one is set up before the
        // call that fills it.
        images.assign(count, XrStruct<XrSwapchainImageOpenGLKHR>(XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR));
        result = xrEnumerateSwapchainImages(swapchain, count, &count,
                                            reinterpret_cast<XrSwapchainImageBaseHeader*>(images.data()));
    }
    if (XR_FAILED(result) || count == 0) {
        error = XR_FAILED(result) ? "--xr: " + XrCallFailure("xrEnumerateSwapchainImages", result)
                                  : "--xr: the OpenXR runtime gave a swapchain without images";
        return false;
    }
    textures.clear();
    for (std::uint32_t i = 0; i < count; ++i)
        textures.push_back(images[i].image);
    return true;
}

bool EyeSwapchain::Create(XrSession session, int width, int height, std::int64_t colorFormat,
                          std::int64_t depthFormat, std::string& error) {
    m_Width = width;
    m_Height = height;
    if (!CreateSwapchain(session, colorFormat,
                         XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_SAMPLED_BIT |
                             XR_SWAPCHAIN_USAGE_TRANSFER_SRC_BIT,
                         m_Color, m_ColorTextures, error))
        return false;
    if (depthFormat != 0) {
        if (!CreateSwapchain(session, depthFormat, XR_SWAPCHAIN_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT, m_Depth,
                             m_DepthTextures, error))
            return false;
    } else {
        // With no depth swapchain, one texture serves every colour image. It has a single level,
        // and GL's default minifying filter expects mipmaps, hence the explicit GL_NEAREST.
        glGenTextures(1, &m_OwnDepth);
        glBindTexture(GL_TEXTURE_2D, m_OwnDepth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        m_DepthTextures.assign(1, m_OwnDepth);
    }
    m_Targets.clear();
    m_AttachedDepth.clear();
    for (std::size_t i = 0; i < m_ColorTextures.size(); ++i) {
        auto target = std::make_unique<ExternalTarget>();
        // A first pairing only, as the runtime chooses both indices later. With 3 colour and 2
        // depth images the targets get depth 0, 1, 0; with the eye's own texture the index is 0
        // throughout. Acquire corrects a pair that turns out otherwise.
        const unsigned depth = m_DepthTextures[i % m_DepthTextures.size()];
        if (!target->Attach(m_ColorTextures[i], depth, width, height)) {
            error = fmt::format(
                "--xr: the headset's images (colour format 0x{:x}, depth format 0x{:x}) make no "
                "framebuffer to draw into",
                colorFormat, depthFormat);
            return false;
        }
        m_Targets.push_back(std::move(target));
        m_AttachedDepth.push_back(depth);
    }
    return true;
}

void EyeSwapchain::Destroy() {
    // The images go back while the swapchain handles still exist, and the targets go before the
    // textures they have attached. The swapchains own their textures, so only m_OwnDepth is
    // deleted by name. Handles and names are reset, which makes a second call harmless.
    Release();
    m_Targets.clear();
    m_AttachedDepth.clear();
    if (m_Color != XR_NULL_HANDLE) xrDestroySwapchain(m_Color);
    if (m_Depth != XR_NULL_HANDLE) xrDestroySwapchain(m_Depth);
    m_Color = m_Depth = XR_NULL_HANDLE;
    if (m_OwnDepth != 0) glDeleteTextures(1, &m_OwnDepth);
    m_OwnDepth = 0;
    m_ColorTextures.clear();
    m_DepthTextures.clear();
}

RenderTarget* EyeSwapchain::Acquire() {
    // OpenXR lets an image be drawn into only after a wait has succeeded, since the compositor may
    // still be reading it. The infinite timeout means that the wait does not end early with a
    // timeout.
    const auto acquire = [](XrSwapchain swapchain, std::uint32_t& index) {
        auto acquireInfo = XrStruct<XrSwapchainImageAcquireInfo>(XR_TYPE_SWAPCHAIN_IMAGE_ACQUIRE_INFO);
        if (const XrResult result = xrAcquireSwapchainImage(swapchain, &acquireInfo, &index);
            XR_FAILED(result)) {
            Log::Error("Headset: " + XrCallFailure("xrAcquireSwapchainImage", result));
            return false;
        }
        auto waitInfo = XrStruct<XrSwapchainImageWaitInfo>(XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO);
        waitInfo.timeout = XR_INFINITE_DURATION;
        if (const XrResult result = xrWaitSwapchainImage(swapchain, &waitInfo); XR_FAILED(result)) {
            Log::Error("Headset: " + XrCallFailure("xrWaitSwapchainImage", result));
            return false;
        }
        return true;
    };
    std::uint32_t color = 0;
    if (m_Color == XR_NULL_HANDLE || !acquire(m_Color, color)) return nullptr;
    m_ColorAcquired = true;
    // Stays 0 without a depth swapchain, which selects the eye's own texture, the one entry of
    // m_DepthTextures.
    std::uint32_t depth = 0;
    if (m_Depth != XR_NULL_HANDLE) {
        if (!acquire(m_Depth, depth)) {
            // The colour image is already held at this point and must go back, as the caller gets
            // null and has nothing to draw.
            Release();
            return nullptr;
        }
        m_DepthAcquired = true;
    }
    // The indices come from the runtime and are checked before they index the vectors: with 3
    // targets, 0 to 2 pass and 3 is refused.
    if (color >= m_Targets.size() || depth >= m_DepthTextures.size()) {
        Log::Error(fmt::format("Headset: the runtime gave image {} of {} (depth {} of {})", color,
                               m_Targets.size(), depth, m_DepthTextures.size()));
        Release();
        return nullptr;
    }
    ExternalTarget& target = *m_Targets[color];
    // Compares texture names, so an unchanged pair costs no GL call. If colour image 2 has depth
    // texture 0 attached and the runtime now gives depth 1, the target is attached again with that
    // one.
    if (m_AttachedDepth[color] != m_DepthTextures[depth]) {
        m_AttachedDepth[color] = m_DepthTextures[depth];
        if (!target.Attach(m_ColorTextures[color], m_DepthTextures[depth], m_Width, m_Height)) {
            Release();
            return nullptr;
        }
    }
    return &target;
}

// Does nothing for a swapchain whose flag is clear, so it can follow a failed Acquire or run
// twice. A flag is cleared even when the runtime refuses the release, and the failure is only
// logged.
void EyeSwapchain::Release() {
    auto info = XrStruct<XrSwapchainImageReleaseInfo>(XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO);
    if (m_ColorAcquired) {
        if (const XrResult result = xrReleaseSwapchainImage(m_Color, &info); XR_FAILED(result))
            Log::Error("Headset: " + XrCallFailure("xrReleaseSwapchainImage", result));
        m_ColorAcquired = false;
    }
    if (m_DepthAcquired) {
        if (const XrResult result = xrReleaseSwapchainImage(m_Depth, &info); XR_FAILED(result))
            Log::Error("Headset: " + XrCallFailure("xrReleaseSwapchainImage", result));
        m_DepthAcquired = false;
    }
}

XrSwapchainSubImage EyeSwapchain::ColorImage() const {
    XrSwapchainSubImage image{};
    image.swapchain = m_Color;
    image.imageRect = {{0, 0}, {m_Width, m_Height}};
    image.imageArrayIndex = 0;
    return image;
}

XrSwapchainSubImage EyeSwapchain::DepthImage() const {
    // The rectangle and array index carry over because both swapchains are created with the same
    // size and a single layer.
    XrSwapchainSubImage image = ColorImage();
    image.swapchain = m_Depth;
    return image;
}

}  // namespace platform
