/*
 * Keeps a GPU copy of the latest image given for each eye and turns the copies into PNG files on
 * request. Copy fills the eye's texture and marks it unwritten; Write reads the marked ones back,
 * flips them and clears the mark; Release deletes the textures. These three make GL calls, so they
 * need the application's context to be current.
 */
#include "image_capture.h"

#include <epoxy/gl.h>
#include <fmt/format.h>
#include <stb_image_write.h>

#include <vector>

#include "gl_state_guard.h"
#include "runtime_log.h"

namespace xr_runtime {
namespace {

// Indexed by eye, so it needs a name for every element of m_Eyes.
constexpr const char* kEyeFiles[] = {"left.png", "right.png"};

}  // namespace

void ImageCapture::Copy(size_t eye, uint32_t texture, bool isArray, int64_t internalFormat,
                        const XrRect2Di& rect, uint32_t arrayIndex) {
    if (eye >= m_Eyes.size()) return;
    // Asked at the first copy, when a context is current, and then remembered, so the warning is
    // logged once. epoxy reports version 4.3 as 43.
    if (!m_CanCopy) {
        m_CanCopy = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
        if (!*m_CanCopy)
            Log(LogLevel::Warning, "xrEndFrame",
                "the context has neither OpenGL 4.3 nor GL_ARB_copy_image: the eyes' images are not kept");
    }
    if (!*m_CanCopy) return;
    Eye& e = m_Eyes[eye];
    // The texture is reused from copy to copy and gets new storage only when the format or size
    // changes; a moved offset alone does not matter.
    if (e.texture == 0 || e.format != internalFormat || e.width != rect.extent.width ||
        e.height != rect.extent.height) {
        // Only this branch binds a texture; the copy below works on texture names. The guard also
        // unbinds the unpack buffer, without which the null data pointer would mean offset 0 in
        // it.
        const GlStateGuard guard;
        if (e.texture == 0) glGenTextures(1, &e.texture);
        glBindTexture(GL_TEXTURE_2D, e.texture);
        // Storage only; the copy fills it. The format and type are those of
        // an upload and do not matter without data.
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), rect.extent.width,
                     rect.extent.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Only level 0 exists. With the default maximum level the texture would count as
        // incomplete, and glCopyImageSubData refuses that.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        e.format = internalFormat;
        e.width = rect.extent.width;
        e.height = rect.extent.height;
    }
    glCopyImageSubData(texture, isArray ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D, 0, rect.offset.x,
                       rect.offset.y, static_cast<GLint>(arrayIndex), e.texture, GL_TEXTURE_2D, 0, 0, 0, 0,
                       rect.extent.width, rect.extent.height, 1);
    e.unwritten = true;
}

bool ImageCapture::HasUnwritten() const {
    for (const Eye& e : m_Eyes)
        if (e.unwritten) return true;
    return false;
}

void ImageCapture::Write(const std::filesystem::path& folder) {
    const GlStateGuard guard;
    std::vector<unsigned char> rgba;
    std::vector<unsigned char> rgb;
    for (size_t i = 0; i < m_Eyes.size(); ++i) {
        Eye& e = m_Eyes[i];
        if (!e.unwritten) continue;
        // Cleared before the file is written, so a failed write is logged but not tried again.
        e.unwritten = false;
        const size_t width = static_cast<size_t>(e.width);
        const size_t height = static_cast<size_t>(e.height);
        rgba.assign(width * height * 4, 0);
        glBindTexture(GL_TEXTURE_2D, e.texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // The image is opaque (the only blend mode offered); OpenGL's rows go
        // bottom up, the file's top down.
        rgb.resize(width * height * 3);
        for (size_t y = 0; y < height; ++y) {
            // With a height of 4, y = 0 reads row 3 and y = 3 reads row 0.
            const unsigned char* from = &rgba[(height - 1 - y) * width * 4];
            unsigned char* to = &rgb[y * width * 3];
            for (size_t x = 0; x < width; ++x) {
                to[x * 3 + 0] = from[x * 4 + 0];
                to[x * 3 + 1] = from[x * 4 + 1];
                to[x * 3 + 2] = from[x * 4 + 2];
            }
        }
        const std::string file = (folder / kEyeFiles[i]).string();
        if (stbi_write_png(file.c_str(), e.width, e.height, 3, rgb.data(), e.width * 3) == 0)
            Log(LogLevel::Error, "xrEndSession", fmt::format("cannot write {}", file));
    }
}

void ImageCapture::Release() {
    for (Eye& e : m_Eyes) {
        if (e.texture != 0) glDeleteTextures(1, &e.texture);
        // Sets the name back to 0, so a later Copy makes a new texture. An image not yet written
        // is lost, so Write has to come first.
        e = Eye{};
    }
}

}  // namespace xr_runtime
