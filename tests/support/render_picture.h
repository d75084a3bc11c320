// Off-screen rendering for tests: one headless GL context per test process,
// and pictures (read back from render textures, loaded from PNG files or
// captured from a window) with pixel helpers.
//
// Set ES_RENDER_DUMP to a folder to have Dump() write the pictures there as
// PNG files, for looking at what a test saw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/render_system.h"
#include "platform/render/render_texture.h"

namespace test_render {

// The process's headless renderer (made on first use); null with the reason
// in `problem` when no GL can be had.
platform::RenderSystem* Renderer(std::string* problem = nullptr);

struct Rgb {
    int r = 0, g = 0, b = 0;
    int Sum() const { return r + g + b; }
    // Brightest channel minus the darkest: how coloured, not how bright.
    int Chroma() const;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

class Picture {
public:
    // Reads the whole target, top row first; empty when it is not created.
    static Picture Read(const platform::RenderTexture& target);
    // Decodes a PNG file as 8-bit RGB; empty when it cannot. `colorType`
    // receives the file's own PNG colour type (2 for RGB, 6 for RGBA).
    static Picture Load(const std::string& path, int* colorType = nullptr);
    // A picture of `width` x `height` RGB pixels, top row first; empty when
    // the pixels do not fill it exactly.
    static Picture FromRgb(int width, int height, std::vector<std::uint8_t> rgb);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    bool Empty() const { return m_Pixels.empty(); }
    // RGB, row by row from the top.
    const std::vector<std::uint8_t>& Pixels() const { return m_Pixels; }
    Rgb At(int x, int y) const;
    // The mean colour of the rectangle [x0, x1) x [y0, y1), clamped to the picture.
    Rgb Mean(int x0, int y0, int x1, int y1) const;
    // Pixels of the rectangle that differ from `colour` by more than `tolerance`
    // in some channel.
    int CountDiffering(int x0, int y0, int x1, int y1, Rgb colour, int tolerance) const;
    // The number of different colours in the picture, up to `limit`; with
    // `bits` below 8 they are told apart on a coarser grid of that many bits
    // a channel.
    int DistinctColours(int limit, int bits = 8) const;
    // The rectangle [x0, x1) x [y0, y1), clamped to the picture.
    Picture Crop(int x0, int y0, int x1, int y1) const;
    // The mean absolute difference per channel from a picture of the same
    // size; 255 from an empty one or one of another size.
    double MeanDifference(const Picture& other) const;
    // Writes `name`.png into $ES_RENDER_DUMP when it is set.
    void Dump(const std::string& name) const;

private:
    int m_Width = 0;
    int m_Height = 0;
    std::vector<std::uint8_t> m_Pixels;  // RGB
};

}  // namespace test_render
