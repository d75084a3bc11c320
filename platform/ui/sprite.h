// Sprites: named pictures held in memory as rows of RGBA8 pixels.
//
// A sprite is immutable once made and is shared by handle, so the lists that
// scenes hold and the images that show them point at the same pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct Rgba8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

class Sprite {
public:
    // `pixels` holds width × height entries, row by row from the top left.
    // A list of the wrong length is cut or padded with transparent pixels and
    // reported as a warning, so a sprite always has every pixel it claims.
    Sprite(std::string name, int width, int height, std::vector<Rgba8> pixels);

    const std::string& Name() const { return m_Name; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    const std::vector<Rgba8>& Pixels() const { return m_Pixels; }
    // The pixel at column x, row y; transparent outside the picture.
    Rgba8 Pixel(int x, int y) const;

private:
    std::string m_Name;
    int m_Width;
    int m_Height;
    std::vector<Rgba8> m_Pixels;
};

using SpriteHandle = std::shared_ptr<const Sprite>;

}  // namespace platform
