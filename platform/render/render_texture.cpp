/*
 * Builds, frees and reads back an off-screen framebuffer. GL names are plain integers that mean
 * nothing once their device is gone, so Create stamps them with the device generation, and the
 * other methods touch GL only while that stamp is current. The constructor just stores the
 * request; Create must succeed before ReadPixels can, and may be called again after Release or a
 * device shutdown. The GL work expects the device's context to be current on the calling thread.
 */
#include "platform/render/render_texture.h"

#include "platform/render/gl_api.h"
#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "platform/core/log.h"
#include "platform/render/render_system.h"

namespace platform {
namespace {

// Rounds the request up to the next format offered, so 20 bits gets 24, and everything above 24
// becomes 32-bit float.
GLenum DepthFormat(int bits) {
    if (bits <= 0) return GL_NONE;
    if (bits <= 16) return GL_DEPTH_COMPONENT16;
    if (bits <= 24) return GL_DEPTH_COMPONENT24;
    return GL_DEPTH_COMPONENT32F;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : m_Width(width), m_Height(height), m_DepthBits(depthBits), m_Format(format) {}

RenderTexture::~RenderTexture() {
    Release();
}

bool RenderTexture::IsCreated() const {
    return m_Framebuffer != 0 && m_Generation == RenderSystem::DeviceGeneration();
}

bool RenderTexture::Create() {
    if (IsCreated()) return true;
    // Names still held here belong to a device that was shut down; they are dropped without a
    // delete, since the current device may have given the same numbers to other objects.
    m_Framebuffer = m_Color = m_Depth = 0;
    const RenderSystem* system = RenderSystem::Current();
    if (!system || !system->IsReady()) {
        Log::Error(fmt::format("A {}x{} render texture cannot be created: there is no graphics device",
                               m_Width, m_Height));
        return false;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // Refusing sizes below 1 also lets ReadPixels take one from the height without wrapping round.
    if (m_Width <= 0 || m_Height <= 0 || m_Width > maxSize || m_Height > maxSize) {
        Log::Error(fmt::format("A {}x{} render texture cannot be created: each side must lie in 1..{}",
                               m_Width, m_Height, maxSize));
        return false;
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);

    glGenTextures(1, &m_Color);
    glBindTexture(GL_TEXTURE_2D, m_Color);
    const bool half = m_Format == RenderTextureFormat::RGBAHalf;
    glTexImage2D(GL_TEXTURE_2D, 0, half ? GL_RGBA16F : GL_RGBA8, m_Width, m_Height, 0, GL_RGBA,
                 half ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    // Only level 0 exists, and GL's default minifying filter reads mipmaps, so without this line
    // the texture would count as incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenFramebuffers(1, &m_Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Color, 0);
    if (const GLenum depth = DepthFormat(m_DepthBits); depth != GL_NONE) {
        glGenRenderbuffers(1, &m_Depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Depth);
        glRenderbufferStorage(GL_RENDERBUFFER, depth, m_Width, m_Height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Depth);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // Must be set before the Release below, which deletes only names of the current generation and
    // would otherwise leave these behind.
    m_Generation = RenderSystem::DeviceGeneration();
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error(fmt::format("A {}x{} render texture is incomplete on this device (status 0x{:x})", m_Width,
                               m_Height, status));
        Release();
        return false;
    }
    return true;
}

void RenderTexture::Release() {
    if (m_Framebuffer != 0 && m_Generation == RenderSystem::DeviceGeneration()) {
        // Read-back goes to the active target, so it must not keep pointing at one whose
        // framebuffer is about to go.
        if (RenderTarget::Active() == this) RenderTarget::SetActive(nullptr);
        glDeleteFramebuffers(1, &m_Framebuffer);
        glDeleteTextures(1, &m_Color);
        if (m_Depth) glDeleteRenderbuffers(1, &m_Depth);
    }
    m_Framebuffer = m_Color = m_Depth = 0;
}

bool RenderTexture::ReadPixels(PixelFormat format, std::vector<std::uint8_t>& out) const {
    if (!IsCreated()) return false;
    const std::size_t row =
        static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(BytesPerPixel(format));
    out.resize(row * static_cast<std::size_t>(m_Height));
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffer);
    // Rows are packed without padding: an RGB8 row of 5 pixels takes 15 bytes, where GL's default
    // alignment of 4 would step 16 and run past the end of `out`.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_Width, m_Height, format == PixelFormat::RGB8 ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE,
                 out.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    // GL's rows start at the bottom.
    for (std::size_t top = 0, bottom = static_cast<std::size_t>(m_Height) - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(out.begin() + static_cast<std::ptrdiff_t>(top * row),
                         out.begin() + static_cast<std::ptrdiff_t>((top + 1) * row),
                         out.begin() + static_cast<std::ptrdiff_t>(bottom * row));
    return true;
}

}  // namespace platform
