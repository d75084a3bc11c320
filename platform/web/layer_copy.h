// Puts an eye's picture into the immersive session's WebGL layer. The layer's
// framebuffer may be multisampled, which WebGL 2 cannot blit into, so each
// eye is drawn into its own texture and copied by a pass of one triangle
// into its viewport of the layer.
#pragma once

#include <string>

#include "platform/render/gl_program.h"

namespace platform {

class LayerCopy {
public:
    // The copy program; false with `error` when it does not build.
    bool Create(std::string& error);
    void Release();

    // Draws `texture` (RGBA, not premultiplied) over the viewport of
    // `framebuffer`, as it is.
    void Draw(unsigned texture, unsigned framebuffer, int x, int y, int width, int height) const;

private:
    GlProgram m_Program;
    int m_Source = -1;
    unsigned m_VertexArray = 0;
};

}  // namespace platform
