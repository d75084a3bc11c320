// A render target around colour and depth textures that someone else owns
// (an OpenXR swapchain image and its depth image): the renderer wraps them
// in a framebuffer object of its own and never deletes the textures.
#pragma once

#include <cstdint>

#include "platform/render/render_target.h"

namespace platform {

class ExternalTarget : public RenderTarget {
public:
    ExternalTarget() = default;
    ~ExternalTarget() override;

    // Wraps the GL textures (depth may be 0 for none); true when the
    // framebuffer is complete. Attaching again replaces the previous ones.
    bool Attach(unsigned colorTexture, unsigned depthTexture, int width, int height);
    void Detach();

    unsigned Framebuffer() const override { return m_Framebuffer; }
    int Width() const override { return m_Width; }
    int Height() const override { return m_Height; }
    bool IsReady() const override { return m_Framebuffer != 0; }

private:
    unsigned m_Framebuffer = 0;
    int m_Width = 0;
    int m_Height = 0;
    std::uint64_t m_Generation = 0;
};

}  // namespace platform
