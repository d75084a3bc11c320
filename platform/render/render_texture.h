// An off-screen render target: a framebuffer object of any size with a colour
// texture (8-bit RGBA or half-float RGBA) and a depth buffer of the asked
// precision (0 for none, 16, 24 or 32 bits). Created on the graphics device
// by Create(); without one, Create() fails with an error log line and the
// texture stays uncreated, so a caller can tell and skip its drawing.
//
// Read-back gives 8-bit rows, the top row first (as image files store them).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/render_target.h"

namespace platform {

enum class RenderTextureFormat { RGBA8, RGBAHalf };

enum class PixelFormat { RGB8, RGBA8 };

constexpr int BytesPerPixel(PixelFormat format) {
    return format == PixelFormat::RGB8 ? 3 : 4;
}

class RenderTexture : public RenderTarget {
public:
    RenderTexture(int width, int height, int depthBits,
                  RenderTextureFormat format = RenderTextureFormat::RGBA8);
    ~RenderTexture() override;

    // Allocates the framebuffer on the graphics device; true when it is (or
    // already was) created.
    bool Create();
    void Release();
    bool IsCreated() const;

    int DepthBits() const { return m_DepthBits; }
    RenderTextureFormat Format() const { return m_Format; }
    // The colour texture, for drawing this target's picture elsewhere.
    unsigned ColorTexture() const { return m_Color; }

    unsigned Framebuffer() const override { return m_Framebuffer; }
    int Width() const override { return m_Width; }
    int Height() const override { return m_Height; }
    bool IsReady() const override { return IsCreated(); }

    // The whole picture as 8-bit rows, top row first; false when not created.
    bool ReadPixels(PixelFormat format, std::vector<std::uint8_t>& out) const;

private:
    int m_Width;
    int m_Height;
    int m_DepthBits;
    RenderTextureFormat m_Format;
    unsigned m_Framebuffer = 0;
    unsigned m_Color = 0;
    unsigned m_Depth = 0;
    // The device generation the objects were made in; objects of a device that
    // has been shut down are not deleted again.
    std::uint64_t m_Generation = 0;
};

}  // namespace platform
