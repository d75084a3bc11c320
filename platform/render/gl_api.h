// The GL functions the renderer calls: desktop OpenGL through libepoxy, or,
// in the browser, WebGL 2 through emscripten's OpenGL ES 3.0 headers. The
// renderer keeps to what both have.
#pragma once

#include <cstring>

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

// OpenGL ES has only the float form.
inline void glClearDepth(double depth) {
    glClearDepthf(static_cast<GLfloat>(depth));
}
#else
#include <epoxy/gl.h>
#endif

namespace platform::gl {

// Whether the current context is desktop OpenGL (not OpenGL ES, not WebGL).
inline bool IsDesktop() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}

// Whether the current context offers the extension `name`
// ("GL_EXT_color_buffer_float").
inline bool HasExtension(const char* name) {
#ifdef __EMSCRIPTEN__
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* each = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (each && std::strcmp(each, name) == 0) return true;
    }
    return false;
#else
    return epoxy_has_gl_extension(name);
#endif
}

}  // namespace platform::gl
