/*
 * Draws pictures into an offscreen target and reads them back through a ring of pixel buffers,
 * without stalling the frame that drew them. Read queues a copy into the slot after the newest and
 * sets a fence behind it; Oldest checks that fence and maps the slot at m_First; Done unmaps it
 * and moves the ring on. Only one picture is mapped at a time, so each successful Oldest needs its
 * Done before the next. Create must succeed before any of this.
 */
#include "platform/render/frame_capture.h"

#include "platform/render/gl_api.h"
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

#include "platform/render/render_system.h"

namespace platform {

// The smaller of the two ratios wins, so the whole picture fits and the spare room is split
// evenly. A 200x100 picture in a 400x400 area at (0, 0) has ratios 2 and 4, so it becomes 400x200
// at (0, 100). An empty picture gives an empty rectangle at the area's corner.
FrameCapture::Rect FrameCapture::Fit(int width, int height, const Rect& area) {
    if (width <= 0 || height <= 0) return {area.x, area.y, 0, 0};
    const double scale = std::min(static_cast<double>(area.width) / width, static_cast<double>(area.height) / height);
    const int w = static_cast<int>(width * scale);
    const int h = static_cast<int>(height * scale);
    return {area.x + (area.width - w) / 2, area.y + (area.height - h) / 2, w, h};
}

FrameCapture::FrameCapture(int width, int height) : m_Target(width, height, 24) {}

FrameCapture::~FrameCapture() {
    Release();
}

bool FrameCapture::Create(std::string& error) {
    if (!m_Target.Create()) {
        error = fmt::format("a {}x{} picture cannot be drawn on this graphics device", m_Target.Width(),
                            m_Target.Height());
        return false;
    }
    const auto bytes = static_cast<GLsizeiptr>(m_Target.Width()) * m_Target.Height() * 4;
    for (Buffer& buffer : m_Buffers) {
        glGenBuffers(1, &buffer.pbo);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer.pbo);
        glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    m_Generation = RenderSystem::DeviceGeneration();
    m_First = m_Count = 0;
    return true;
}

void FrameCapture::Release() {
    // Buffers and fences are deleted only on the device generation that made them; otherwise their
    // names are just dropped below.
    const bool live = m_Buffers[0].pbo != 0 && m_Generation == RenderSystem::DeviceGeneration();
    if (live) {
        if (m_Mapped) Done();
        for (Buffer& buffer : m_Buffers) {
            if (buffer.fence) glDeleteSync(static_cast<GLsync>(buffer.fence));
            glDeleteBuffers(1, &buffer.pbo);
        }
    }
    m_Buffers = {};
    m_First = m_Count = 0;
    m_Mapped = false;
    m_Target.Release();
}

void FrameCapture::Clear() {
    glBindFramebuffer(GL_FRAMEBUFFER, m_Target.Framebuffer());
    glViewport(0, 0, m_Target.Width(), m_Target.Height());
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FrameCapture::Blit(const RenderTarget& source, const Rect& area) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source.Framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_Target.Framebuffer());
    // The scissor test also cuts what a blit writes, so one left on by an earlier pass would crop
    // the picture.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, source.Width(), source.Height(), area.x, area.y, area.x + area.width,
                      area.y + area.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FrameCapture::Read(std::int64_t tag) {
    // A full ring gives up its oldest picture here, even if nobody has taken it. If that picture
    // is already mapped, Oldest returns nothing and Done simply lets it go.
    if (m_Count == c_InFlight) {
        // Every buffer is taken: the oldest is needed again.
        Oldest(true);
        Done();
    }
    // The first free slot follows the ones in flight, wrapping round: with m_First 2 and m_Count 2
    // it is (2 + 2) % 3 = 1.
    Buffer& buffer = m_Buffers[static_cast<std::size_t>((m_First + m_Count) % c_InFlight)];
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Target.Framebuffer());
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer.pbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // With a pixel pack buffer bound, the null pointer means offset 0 in that buffer, so the call
    // can return before the copy is done.
    glReadPixels(0, 0, m_Target.Width(), m_Target.Height(), GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    buffer.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    buffer.tag = tag;
    ++m_Count;
}

std::optional<FrameCapture::Picture> FrameCapture::Oldest(bool wait) {
    if (m_Count == 0 || m_Mapped) return std::nullopt;
    Buffer& buffer = m_Buffers[static_cast<std::size_t>(m_First)];
    const auto fence = static_cast<GLsync>(buffer.fence);
    // The flush bit makes sure the fence reaches the device; without it, repeated polls with a
    // zero timeout might never see it signalled.
    const GLenum status =
        glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, wait ? GL_TIMEOUT_IGNORED : 0);
    if (status == GL_TIMEOUT_EXPIRED) return std::nullopt;
    glDeleteSync(fence);
    buffer.fence = nullptr;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer.pbo);
    const auto bytes = static_cast<GLsizeiptr>(m_Target.Width()) * m_Target.Height() * 4;
    void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, bytes, GL_MAP_READ_BIT);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    m_Mapped = true;
    return Picture{static_cast<const std::uint8_t*>(mapped), buffer.tag};
}

void FrameCapture::Done() {
    if (!m_Mapped) return;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, m_Buffers[static_cast<std::size_t>(m_First)].pbo);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    m_Mapped = false;
    m_First = (m_First + 1) % c_InFlight;
    --m_Count;
}

}  // namespace platform
