/*
 * Validates swapchain requests, allocates the OpenGL textures behind them and enforces the
 * acquire, wait and release order. CreateTextures does not test its input, so Check should have
 * accepted the same create info first. The number of textures then sets the ring size for Acquire.
 * Held images sit in a queue: Acquire appends, Wait marks the oldest unmarked entry and Release
 * removes the front.
 */
#include "swapchain.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <bit>

#include "gl_state_guard.h"

namespace xr_runtime {
namespace {

constexpr uint32_t kImageCount = 3;
constexpr uint32_t kMaxArraySize = 64;

struct Upload {
    GLenum format;
    GLenum type;
};

// No pixels are uploaded, but OpenGL still checks that format and type suit the internal format; a
// depth texture described as GL_RGBA would be rejected.
Upload UploadOf(int64_t internalFormat) {
    switch (internalFormat) {
        case GL_DEPTH_COMPONENT24:
            return {GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
        case GL_DEPTH_COMPONENT32F:
            return {GL_DEPTH_COMPONENT, GL_FLOAT};
        default:
            return {GL_RGBA, GL_UNSIGNED_BYTE};
    }
}

}  // namespace

// Check accepts exactly this list. A new depth format also needs its case in UploadOf and in
// IsDepthFormat.
const std::vector<int64_t>& Swapchain::Formats() {
    static const std::vector<int64_t> formats = {GL_SRGB8_ALPHA8, GL_RGBA8, GL_DEPTH_COMPONENT32F,
                                                 GL_DEPTH_COMPONENT24};
    return formats;
}

bool Swapchain::IsDepthFormat(int64_t format) {
    return format == GL_DEPTH_COMPONENT24 || format == GL_DEPTH_COMPONENT32F;
}

// The first failing test decides the error, so the order matters: an unknown flag combined with an
// unlisted format reports the validation failure.
XrResult Swapchain::Check(const XrSwapchainCreateInfo& info, uint32_t maxWidth, uint32_t maxHeight) {
    constexpr XrSwapchainCreateFlags knownFlags =
        XR_SWAPCHAIN_CREATE_PROTECTED_CONTENT_BIT | XR_SWAPCHAIN_CREATE_STATIC_IMAGE_BIT;
    constexpr XrSwapchainUsageFlags knownUsage =
        XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT |
        XR_SWAPCHAIN_USAGE_UNORDERED_ACCESS_BIT | XR_SWAPCHAIN_USAGE_TRANSFER_SRC_BIT |
        XR_SWAPCHAIN_USAGE_TRANSFER_DST_BIT | XR_SWAPCHAIN_USAGE_SAMPLED_BIT |
        XR_SWAPCHAIN_USAGE_MUTABLE_FORMAT_BIT;
    if ((info.createFlags & ~knownFlags) != 0 || (info.usageFlags & ~knownUsage) != 0)
        return XR_ERROR_VALIDATION_FAILURE;
    // Protected content is a valid flag and passes the mask above, so it gets the error for an
    // unsupported feature rather than for a malformed request.
    if ((info.createFlags & XR_SWAPCHAIN_CREATE_PROTECTED_CONTENT_BIT) != 0)
        return XR_ERROR_FEATURE_UNSUPPORTED;
    const auto& formats = Formats();
    if (std::find(formats.begin(), formats.end(), info.format) == formats.end())
        return XR_ERROR_SWAPCHAIN_FORMAT_UNSUPPORTED;
    const bool depth = IsDepthFormat(info.format);
    if ((depth && (info.usageFlags & XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT) != 0) ||
        (!depth && (info.usageFlags & XR_SWAPCHAIN_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT) != 0))
        return XR_ERROR_FEATURE_UNSUPPORTED;
    if (info.sampleCount == 0 || info.width == 0 || info.height == 0 || info.arraySize == 0 ||
        info.mipCount == 0)
        return XR_ERROR_VALIDATION_FAILURE;
    if (info.width > maxWidth || info.height > maxHeight) return XR_ERROR_VALIDATION_FAILURE;
    // Six faces describe a cube map, which the API allows but is not offered here. Other counts
    // except 1 are invalid and fail the next test.
    if (info.sampleCount != 1 || info.faceCount == 6 || info.arraySize > kMaxArraySize)
        return XR_ERROR_FEATURE_UNSUPPORTED;
    if (info.faceCount != 1) return XR_ERROR_VALIDATION_FAILURE;
    // The bit width equals the length of a full mip chain: a largest side of 1024 gives 11 levels,
    // and 1000 gives 10.
    const uint32_t levels = std::bit_width(std::max(info.width, info.height));
    if (info.mipCount > levels) return XR_ERROR_VALIDATION_FAILURE;
    return XR_SUCCESS;
}

void Swapchain::CreateTextures(const XrSwapchainCreateInfo& createInfo) {
    info = createInfo;
    // The extension chain belongs to the caller and may not outlive this call, so the stored copy
    // drops it.
    info.next = nullptr;
    const uint32_t count = (info.createFlags & XR_SWAPCHAIN_CREATE_STATIC_IMAGE_BIT) != 0 ? 1 : kImageCount;
    const bool isArray = info.arraySize > 1;
    const GLenum target = isArray ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
    const Upload upload = UploadOf(info.format);
    // Constructed before the first bind and alive until the method returns, so it spans all the
    // binding changes made in the loop.
    const GlStateGuard guard;
    textures.assign(count, 0);
    glGenTextures(static_cast<GLsizei>(count), textures.data());
    for (const uint32_t texture : textures) {
        glBindTexture(target, texture);
        for (uint32_t level = 0; level < info.mipCount; ++level) {
            // The shorter side reaches zero first and is held at 1: a 1024 by 256 texture has
            // level 9 of size 2 by 1.
            const auto width = static_cast<GLsizei>(std::max(1u, info.width >> level));
            const auto height = static_cast<GLsizei>(std::max(1u, info.height >> level));
            if (isArray)
                glTexImage3D(target, static_cast<GLint>(level), static_cast<GLint>(info.format), width,
                             height, static_cast<GLsizei>(info.arraySize), 0, upload.format, upload.type,
                             nullptr);
            else
                glTexImage2D(target, static_cast<GLint>(level), static_cast<GLint>(info.format), width,
                             height, 0, upload.format, upload.type, nullptr);
        }
        // OpenGL's default maximum level is far above the levels allocated here, which would leave
        // a mipmapped texture incomplete when sampled.
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(info.mipCount - 1));
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                        info.mipCount > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

// Clearing the list makes a second call harmless and causes Acquire to refuse from then on.
void Swapchain::DeleteTextures() {
    if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    textures.clear();
}

XrResult Swapchain::Acquire(uint32_t& index) {
    // Refuses when all images are held. It also catches an empty texture list, which would
    // otherwise lead to a modulo by zero below.
    if (m_Acquired.size() >= textures.size()) return XR_ERROR_CALL_ORDER_INVALID;
    if ((info.createFlags & XR_SWAPCHAIN_CREATE_STATIC_IMAGE_BIT) != 0) {
        // Release does not reset this flag, so a static image stays unavailable after its first
        // use.
        if (m_StaticAcquired) return XR_ERROR_CALL_ORDER_INVALID;
        m_StaticAcquired = true;
    }
    // Releases follow the order of acquiring, so the next index in the ring is free whenever the
    // queue is not full. Three images give 0, 1, 2 and, after a release, 0 again.
    index = m_Next;
    m_Next = (m_Next + 1) % static_cast<uint32_t>(textures.size());
    m_Acquired.push_back({index, false});
    return XR_SUCCESS;
}

// Does not block; it only marks the oldest image not yet waited for. Waited images therefore form
// the front part of the queue, and two acquired images need two calls.
XrResult Swapchain::Wait() {
    for (Held& held : m_Acquired) {
        if (!held.waited) {
            held.waited = true;
            return XR_SUCCESS;
        }
    }
    return XR_ERROR_CALL_ORDER_INVALID;
}

XrResult Swapchain::Release() {
    if (m_Acquired.empty() || !m_Acquired.front().waited) return XR_ERROR_CALL_ORDER_INVALID;
    // The index has to be read before the entry is popped.
    lastReleased = m_Acquired.front().index;
    m_Acquired.pop_front();
    return XR_SUCCESS;
}

}  // namespace xr_runtime
