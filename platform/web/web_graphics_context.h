// The graphics context of the page: WebGL 2 on its canvas, made by the page
// so that an immersive session can draw with it too.
#pragma once

#include <string>

#include "platform/render/graphics_context.h"

namespace platform {

class WebGraphicsContext : public GraphicsContext {
public:
    // Makes the context; false with `error` when the browser has no WebGL 2.
    bool Create(std::string& error);

    std::string Describe() const override;
    bool MakeCurrent() override;

private:
    int m_Handle = 0;
};

}  // namespace platform
