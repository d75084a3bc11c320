// Saves the OpenGL state the runtime's own work in the application's context
// touches (texture bindings, pixel buffer bindings, pixel pack settings) and
// puts it back when it goes out of scope, so the application never sees a
// binding move under it. While it lives, pixel transfers use plain client
// memory with tight rows.
#pragma once

#include <epoxy/gl.h>

namespace xr_runtime {

class GlStateGuard {
public:
    GlStateGuard();
    ~GlStateGuard();
    GlStateGuard(const GlStateGuard&) = delete;
    GlStateGuard& operator=(const GlStateGuard&) = delete;

private:
    GLint m_Texture2D = 0;
    GLint m_Texture2DArray = 0;
    GLint m_PackBuffer = 0;
    GLint m_UnpackBuffer = 0;
    GLint m_PackAlignment = 4;
    GLint m_PackRowLength = 0;
    GLint m_PackSkipPixels = 0;
    GLint m_PackSkipRows = 0;
};

}  // namespace xr_runtime
