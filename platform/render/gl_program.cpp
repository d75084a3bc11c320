/*
 * Compiles a vertex and a fragment shader from one source dialect and links them into a program
 * that this class owns. Build releases the old program first, and every failure leaves the id at 0
 * with the reason in the error string. The helpers above it put the right version line in front,
 * so the same sources serve desktop GLSL and GLSL ES.
 */
#include "platform/render/gl_program.h"

#include "platform/render/gl_api.h"
#include <fmt/format.h>

namespace platform {
namespace {

std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // Holds at least one character, so the buffer is never empty even when the driver reports no
    // log.
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return log;
}

// The one difference between the two dialects the sources are written for:
// desktop GLSL 3.30 core and GLSL ES 3.00 (WebGL 2), which wants precisions.
const char* Preamble() {
    if (gl::IsDesktop()) return "#version 330 core\n";
    return "#version 300 es\n"
           "precision highp float;\n"
           "precision highp int;\n"
           "precision highp sampler2D;\n"
           "precision highp usampler2D;\n"
           "precision highp sampler2DShadow;\n";
}

GLuint Compile(GLenum type, const char* source, const char* defines, std::string& error) {
    const GLuint shader = glCreateShader(type);
    // The version line has to come before everything else in a shader, so the preamble goes first,
    // and the defines precede the source that tests them. The sources must not carry a version
    // line of their own.
    const char* parts[] = {Preamble(), defines, source};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = ShaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    Release();
}

void GlProgram::Release() {
    if (m_Program) glDeleteProgram(m_Program);
    m_Program = 0;
}

bool GlProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource,
                      std::string& error, const char* defines) {
    Release();
    std::string log;
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, defines, log);
    if (!vertex) {
        error = fmt::format("the {} vertex shader does not compile: {}", name, log);
        return false;
    }
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, defines, log);
    if (!fragment) {
        glDeleteShader(vertex);
        error = fmt::format("the {} fragment shader does not compile: {}", name, log);
        return false;
    }
    m_Program = glCreateProgram();
    glAttachShader(m_Program, vertex);
    glAttachShader(m_Program, fragment);
    glLinkProgram(m_Program);
    // Attached shaders are only marked for deletion here; GL frees them when the program goes, so
    // this holds whether or not the link succeeded.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(m_Program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(m_Program, GL_INFO_LOG_LENGTH, &length);
        std::string linkLog(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(m_Program, length, nullptr, linkLog.data());
        error = fmt::format("the {} program does not link: {}", name, linkLog);
        Release();
        return false;
    }
    return true;
}

int GlProgram::Uniform(const char* name) const {
    // GL silently ignores uniform uploads to location -1, so a uniform that the compiler dropped
    // needs no special case.
    return m_Program ? glGetUniformLocation(m_Program, name) : -1;
}

}  // namespace platform
