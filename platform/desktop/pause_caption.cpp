#include "platform/desktop/pause_caption.h"

#include <epoxy/gl.h>

#include <array>
#include <string_view>

#include "platform/core/log.h"

namespace platform {
namespace {

constexpr const char* c_VertexShader = R"(#version 330 core
uniform vec4 u_Rect;  // x0, y0, x1, y1 in clip space
out vec2 v_Uv;
void main() {
    vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
    v_Uv = vec2(corner.x, 1.0 - corner.y);
    gl_Position = vec4(mix(u_Rect.xy, u_Rect.zw, corner), 0.0, 1.0);
}
)";

constexpr const char* c_FragmentShader = R"(#version 330 core
uniform vec4 u_Color;
uniform bool u_UseMask;
uniform sampler2D u_Mask;
in vec2 v_Uv;
out vec4 o_Color;
void main() {
    float a = u_UseMask ? texture(u_Mask, v_Uv).r : 1.0;
    o_Color = vec4(u_Color.rgb, u_Color.a * a);
}
)";

// Rows of 5 pixels, top first ('#' lit).
constexpr int c_GlyphWidth = 5, c_GlyphHeight = 7, c_Gap = 1;
constexpr std::string_view c_Word = "PAUSED";
constexpr std::array<std::array<std::string_view, c_GlyphHeight>, 6> c_Glyphs = {{
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."},  // P
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // A
    {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},  // U
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."},  // S
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},  // E
    {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."},  // D
}};
constexpr int c_TextWidth = static_cast<int>(c_Word.size()) * (c_GlyphWidth + c_Gap) - c_Gap;

unsigned Compile(GLenum type, const char* source) {
    const unsigned shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

bool PauseCaption::Create() {
    const unsigned vs = Compile(GL_VERTEX_SHADER, c_VertexShader);
    const unsigned fs = Compile(GL_FRAGMENT_SHADER, c_FragmentShader);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        Log::Warning("Desktop: the pause caption's shader does not compile; it is left out");
        return false;
    }
    m_Program = glCreateProgram();
    glAttachShader(m_Program, vs);
    glAttachShader(m_Program, fs);
    glLinkProgram(m_Program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(m_Program, GL_LINK_STATUS, &ok);
    if (!ok) {
        Log::Warning("Desktop: the pause caption's shader does not link; it is left out");
        Destroy();
        return false;
    }
    m_RectLocation = glGetUniformLocation(m_Program, "u_Rect");
    m_ColorLocation = glGetUniformLocation(m_Program, "u_Color");
    m_UseMaskLocation = glGetUniformLocation(m_Program, "u_UseMask");
    glGenVertexArrays(1, &m_VertexArray);

    std::array<unsigned char, c_TextWidth * c_GlyphHeight> pixels{};
    for (std::size_t g = 0; g < c_Glyphs.size(); ++g)
        for (int row = 0; row < c_GlyphHeight; ++row)
            for (int col = 0; col < c_GlyphWidth; ++col)
                if (c_Glyphs[g][static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] == '#')
                    pixels[static_cast<std::size_t>(
                        row * c_TextWidth + static_cast<int>(g) * (c_GlyphWidth + c_Gap) + col)] = 255;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGenTextures(1, &m_Texture);
    glBindTexture(GL_TEXTURE_2D, m_Texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, c_TextWidth, c_GlyphHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                 pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return true;
}

void PauseCaption::Destroy() {
    if (m_Texture) glDeleteTextures(1, &m_Texture);
    if (m_VertexArray) glDeleteVertexArrays(1, &m_VertexArray);
    if (m_Program) glDeleteProgram(m_Program);
    m_Texture = m_VertexArray = m_Program = 0;
}

void PauseCaption::Draw(int width, int height, unsigned target) const {
    if (!m_Program || width <= 0 || height <= 0) return;
    GLint program = 0, vertexArray = 0, texture = 0, activeTexture = 0, framebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint blendSrc = 0, blendDst = 0, blendSrcAlpha = 0, blendDstAlpha = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrc);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDst);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
    const GLboolean blend = glIsEnabled(GL_BLEND), depth = glIsEnabled(GL_DEPTH_TEST),
                    cull = glIsEnabled(GL_CULL_FACE), scissor = glIsEnabled(GL_SCISSOR_TEST),
                    srgb = glIsEnabled(GL_FRAMEBUFFER_SRGB);

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_Program);
    glBindVertexArray(m_VertexArray);
    glBindTexture(GL_TEXTURE_2D, m_Texture);

    // Letters a third of the screen wide, on a band half again as tall.
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float textHalfWidth = 1.0f / 3.0f;
    const float textHalfHeight =
        textHalfWidth * aspect * static_cast<float>(c_GlyphHeight) / static_cast<float>(c_TextWidth);
    glUniform1i(m_UseMaskLocation, 0);
    glUniform4f(m_ColorLocation, 0.0f, 0.0f, 0.0f, 0.6f);
    glUniform4f(m_RectLocation, -1.0f, -textHalfHeight * 2.0f, 1.0f, textHalfHeight * 2.0f);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glUniform1i(m_UseMaskLocation, 1);
    glUniform4f(m_ColorLocation, 1.0f, 1.0f, 1.0f, 1.0f);
    glUniform4f(m_RectLocation, -textHalfWidth, -textHalfHeight, textHalfWidth, textHalfHeight);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glActiveTexture(static_cast<GLenum>(activeTexture));
    glBindVertexArray(static_cast<GLuint>(vertexArray));
    glUseProgram(static_cast<GLuint>(program));
    glBlendFuncSeparate(static_cast<GLenum>(blendSrc), static_cast<GLenum>(blendDst),
                        static_cast<GLenum>(blendSrcAlpha), static_cast<GLenum>(blendDstAlpha));
    const auto restore = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
    restore(GL_BLEND, blend);
    restore(GL_DEPTH_TEST, depth);
    restore(GL_CULL_FACE, cull);
    restore(GL_SCISSOR_TEST, scissor);
    restore(GL_FRAMEBUFFER_SRGB, srgb);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
}

}  // namespace platform
