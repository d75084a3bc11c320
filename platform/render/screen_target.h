// The screen: framebuffer 0 of the current context. The front end sets its
// size every frame (the window's drawable size).
#pragma once

#include "platform/render/render_target.h"

namespace platform {

class ScreenTarget : public RenderTarget {
public:
    ScreenTarget() = default;
    ScreenTarget(int width, int height) : m_Width(width), m_Height(height) {}

    void SetSize(int width, int height) {
        m_Width = width;
        m_Height = height;
    }

    unsigned Framebuffer() const override { return 0; }
    int Width() const override { return m_Width; }
    int Height() const override { return m_Height; }
    bool IsReady() const override { return m_Width > 0 && m_Height > 0; }

private:
    int m_Width = 0;
    int m_Height = 0;
};

}  // namespace platform
