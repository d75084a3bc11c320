/*
 * Reads the GL state into members, then sets up tight transfers to client memory; the destructor
 * writes the saved values back. Both act on whatever context is current, so the same one must stay
 * current for the guard's whole life.
 */
#include "gl_state_guard.h"

namespace xr_runtime {

GlStateGuard::GlStateGuard() {
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_Texture2D);
    glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &m_Texture2DArray);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &m_PackBuffer);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &m_UnpackBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &m_PackAlignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &m_PackRowLength);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &m_PackSkipPixels);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &m_PackSkipRows);
    // With a buffer bound here, GL would take a data pointer as an offset into that buffer.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
}

GlStateGuard::~GlStateGuard() {
    // Texture bindings belong to the active texture unit, so it must be the one that was active at
    // construction.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_Texture2D));
    glBindTexture(GL_TEXTURE_2D_ARRAY, static_cast<GLuint>(m_Texture2DArray));
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(m_PackBuffer));
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(m_UnpackBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, m_PackAlignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, m_PackRowLength);
    glPixelStorei(GL_PACK_SKIP_PIXELS, m_PackSkipPixels);
    glPixelStorei(GL_PACK_SKIP_ROWS, m_PackSkipRows);
}

}  // namespace xr_runtime
