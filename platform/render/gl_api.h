// The GL functions the renderer calls: desktop OpenGL through libepoxy, or,
// in the browser, WebGL 2 through emscripten's OpenGL ES 3.0 headers. The
// renderer keeps to what both have.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

// OpenGL ES has only the float form.
inline void glClearDepth(double depth) {
    glClearDepthf(static_cast<GLfloat>(depth));
}
#else
#include <epoxy/gl.h>
#endif
