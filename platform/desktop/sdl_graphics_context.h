// The desktop's context backend for the renderer: the OpenGL 3.3 core
// context of the game's SDL window. Drawing to the screen goes to the
// window's default framebuffer.
#pragma once

#include "platform/desktop/desktop_window.h"
#include "platform/render/graphics_context.h"

namespace platform {

class SdlGraphicsContext : public GraphicsContext {
public:
    explicit SdlGraphicsContext(DesktopWindow& window) : m_Window(window) {}

    std::string Describe() const override { return "SDL window (" + m_Window.Description() + ")"; }
    bool MakeCurrent() override { return m_Window.MakeCurrent(); }

private:
    DesktopWindow& m_Window;
};

}  // namespace platform
