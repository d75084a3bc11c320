/*
 * Draws a texture over a viewport with one triangle built in the vertex shader, so the vertex
 * array stays empty and no buffer is needed. Create must succeed before Draw, with the GL context
 * current.
 */
#include "platform/web/layer_copy.h"

#include "platform/render/gl_api.h"

namespace platform {
namespace {

// One triangle over the whole viewport, from the vertex index alone.
const char* const c_Vertex = R"(out vec2 v_Uv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_Uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Alpha is written as 1 whatever the texture holds, so the copy is opaque.
const char* const c_Fragment = R"(in vec2 v_Uv;
uniform sampler2D u_Source;
out vec4 o_Color;
void main() {
    o_Color = vec4(texture(u_Source, v_Uv).rgb, 1.0);
}
)";

}  // namespace

bool LayerCopy::Create(std::string& error) {
    if (!m_Program.Build("layer copy", c_Vertex, c_Fragment, error)) return false;
    m_Source = m_Program.Uniform("u_Source");
    glGenVertexArrays(1, &m_VertexArray);
    return true;
}

void LayerCopy::Release() {
    if (m_VertexArray != 0) glDeleteVertexArrays(1, &m_VertexArray);
    m_VertexArray = 0;
    m_Program.Release();
}

void LayerCopy::Draw(unsigned texture, unsigned framebuffer, int x, int y, int width, int height) const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(x, y, width, height);
    // State left on by earlier drawing could cut off, reject or blend the copy.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(m_Program.Id());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(m_Source, 0);
    glBindVertexArray(m_VertexArray);
    // Indices 0, 1, 2 give clip positions (-1,-1), (3,-1), (-1,3); what overhangs is clipped.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace platform
