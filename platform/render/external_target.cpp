/*
 * Builds a framebuffer object around textures that belong to someone else, and owns only that
 * object. Attach drops whatever was wrapped before, then builds and checks the new framebuffer; a
 * failed check goes back through Detach, so the target ends up either complete or empty. The
 * device generation noted by Attach tells Detach whether the name can still be deleted.
 */
#include "platform/render/external_target.h"

#include "platform/render/gl_api.h"
#include <fmt/format.h>

#include "platform/core/log.h"
#include "platform/render/render_system.h"

namespace platform {

ExternalTarget::~ExternalTarget() {
    Detach();
}

bool ExternalTarget::Attach(unsigned colorTexture, unsigned depthTexture, int width, int height) {
    Detach();
    const RenderSystem* system = RenderSystem::Current();
    if (!system || !system->IsReady() || colorTexture == 0 || width <= 0 || height <= 0) return false;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &m_Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
    if (depthTexture != 0)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // Noted before the status is looked at, because the Detach on the failure path deletes the
    // framebuffer only when the generation matches.
    m_Generation = RenderSystem::DeviceGeneration();
    m_Width = width;
    m_Height = height;
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error(fmt::format("The textures {} and {} do not make a complete framebuffer (status 0x{:x})",
                               colorTexture, depthTexture, status));
        Detach();
        return false;
    }
    return true;
}

void ExternalTarget::Detach() {
    // A name from an earlier device generation may by now belong to another object, so it is
    // forgotten without a GL call.
    if (m_Framebuffer != 0 && m_Generation == RenderSystem::DeviceGeneration()) {
        if (RenderTarget::Active() == this) RenderTarget::SetActive(nullptr);
        glDeleteFramebuffers(1, &m_Framebuffer);
    }
    m_Framebuffer = 0;
    m_Width = m_Height = 0;
}

}  // namespace platform
