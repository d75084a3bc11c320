// A picture in memory: 8-bit RGB or RGBA rows, top row first. It can read a
// rectangle of the active render target (the screen when none is active) and
// encode itself as a PNG file's bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/render_texture.h"

namespace platform {

struct RectInt {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class Texture2D {
public:
    Texture2D(int width, int height, PixelFormat format);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    PixelFormat Format() const { return m_Format; }
    const std::vector<std::uint8_t>& Pixels() const { return m_Pixels; }
    // Replaces every pixel (rows top first); false, changing nothing, when
    // the size is not width x height x channels.
    bool SetPixels(std::vector<std::uint8_t> pixels);

    // Copies `source` (pixels of the active target, y from the top) to
    // (destX, destY) of this picture; the parts outside either are skipped.
    // False when there is nothing to read from.
    bool ReadPixels(const RectInt& source, int destX, int destY);

    // The PNG file's bytes (8 bits per channel, RGB or RGBA); false when the
    // encoder fails.
    bool EncodeToPNG(std::vector<std::uint8_t>& out) const;

private:
    int m_Width;
    int m_Height;
    PixelFormat m_Format;
    std::vector<std::uint8_t> m_Pixels;
    // Reused between read-backs of the same size.
    mutable std::vector<std::uint8_t> m_Scratch;
};

}  // namespace platform
