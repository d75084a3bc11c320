/*
 * Supplies tests with a shared headless renderer and with pictures held as tightly packed RGB
 * bytes, three per pixel, top row first. The reading and loading functions set the size only once
 * the pixels have arrived, so a failure gives a picture of size 0 x 0. The measuring functions
 * then work on that buffer, with rectangles clamped to the picture first.
 */
#include "tests/support/render_picture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>

#include <png.h>

#include "platform/render/headless_rendering.h"
#include "platform/render/texture2d.h"

namespace test_render {

// The static's initialiser starts the renderer once, on the first call; later calls reuse that
// result, even a failed one. The caller gets a borrowed pointer and must not delete it.
platform::RenderSystem* Renderer(std::string* problem) {
    // Kept to the end of the process: render textures of scenes that tests
    // leave behind may still release their objects on it.
    static std::unique_ptr<platform::HeadlessRendering> rendering = [] {
        auto made = std::make_unique<platform::HeadlessRendering>();
        made->Start();
        return made;
    }();
    if (problem) *problem = rendering->Problem();
    return rendering->Available() ? &rendering->System() : nullptr;
}

// Grey gives 0 at any brightness; (200, 50, 120) gives 200 - 50 = 150.
int Rgb::Chroma() const {
    return std::max({r, g, b}) - std::min({r, g, b});
}

Picture Picture::Read(const platform::RenderTexture& target) {
    Picture picture;
    if (!target.ReadPixels(platform::PixelFormat::RGB8, picture.m_Pixels)) return picture;
    picture.m_Width = target.Width();
    picture.m_Height = target.Height();
    return picture;
}

Picture Picture::Load(const std::string& path, int* colorType) {
    Picture picture;
    png_image image{};
    // libpng's simplified API needs a zeroed struct with the version set before reading begins.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    if (colorType) {
        // The colour type as stored: RGB without alpha is 2, with alpha 6.
        *colorType =
            (image.format & PNG_FORMAT_FLAG_COLOR ? 2 : 0) | (image.format & PNG_FORMAT_FLAG_ALPHA ? 4 : 0);
    }
    // Asks libpng to convert to RGB. This must follow the colour type check, which needs the
    // stored format, and precede PNG_IMAGE_SIZE, which is computed from the new one.
    image.format = PNG_FORMAT_RGB;
    picture.m_Pixels.resize(PNG_IMAGE_SIZE(image));
    // Without a background colour libpng blends transparent pixels onto what the buffer holds,
    // here the zeros from resize, so onto black. Stride 0 means rows without padding.
    if (!png_image_finish_read(&image, nullptr, picture.m_Pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        // A fresh picture, because the sized buffer in `picture` would make Empty() false.
        return {};
    }
    picture.m_Width = static_cast<int>(image.width);
    picture.m_Height = static_cast<int>(image.height);
    return picture;
}

Picture Picture::FromRgb(int width, int height, std::vector<std::uint8_t> rgb) {
    Picture picture;
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
        return picture;
    picture.m_Width = width;
    picture.m_Height = height;
    picture.m_Pixels = std::move(rgb);
    return picture;
}

int Picture::DistinctColours(int limit, int bits) const {
    // With 5 bits the shift is 3, so 200 and 207 both become 25 and count as one value. The scan
    // stops at `limit`, so a result equal to it means "at least that many".
    const int shift = 8 - std::clamp(bits, 1, 8);
    std::set<int> seen;
    for (std::size_t i = 0; i + 2 < m_Pixels.size() && static_cast<int>(seen.size()) < limit; i += 3)
        seen.insert((m_Pixels[i] >> shift) << 16 | (m_Pixels[i + 1] >> shift) << 8 |
                    (m_Pixels[i + 2] >> shift));
    return static_cast<int>(seen.size());
}

Picture Picture::Crop(int x0, int y0, int x1, int y1) const {
    // Bounding x1 below by the clamped x0 keeps the size from going negative: at width 100, 90 to
    // 130 gives 10 columns and 120 to 130 gives none.
    x0 = std::clamp(x0, 0, m_Width), x1 = std::clamp(x1, x0, m_Width);
    y0 = std::clamp(y0, 0, m_Height), y1 = std::clamp(y1, y0, m_Height);
    Picture part;
    part.m_Width = x1 - x0;
    part.m_Height = y1 - y0;
    part.m_Pixels.reserve(static_cast<std::size_t>(part.m_Width) * static_cast<std::size_t>(part.m_Height) *
                          3);
    for (int y = y0; y < y1; ++y) {
        const auto row = m_Pixels.begin() + (static_cast<std::ptrdiff_t>(y) * m_Width + x0) * 3;
        part.m_Pixels.insert(part.m_Pixels.end(), row, row + static_cast<std::ptrdiff_t>(part.m_Width) * 3);
    }
    return part;
}

double Picture::MeanDifference(const Picture& other) const {
    // 255 is the largest possible mean, so a size mismatch cannot pass for a close match.
    if (Empty() || other.m_Width != m_Width || other.m_Height != m_Height) return 255.0;
    double sum = 0;
    for (std::size_t i = 0; i < m_Pixels.size(); ++i)
        sum += std::abs(static_cast<int>(m_Pixels[i]) - static_cast<int>(other.m_Pixels[i]));
    return sum / static_cast<double>(m_Pixels.size());
}

Rgb Picture::At(int x, int y) const {
    // Coordinates outside read the nearest edge pixel: at width 4, x = 9 reads column 3.
    x = std::clamp(x, 0, m_Width - 1);
    y = std::clamp(y, 0, m_Height - 1);
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_Width) + static_cast<std::size_t>(x)) * 3;
    return {m_Pixels[i], m_Pixels[i + 1], m_Pixels[i + 2]};
}

Rgb Picture::Mean(int x0, int y0, int x1, int y1) const {
    x0 = std::clamp(x0, 0, m_Width), x1 = std::clamp(x1, 0, m_Width);
    y0 = std::clamp(y0, 0, m_Height), y1 = std::clamp(y1, 0, m_Height);
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb p = At(x, y);
            r += p.r, g += p.g, b += p.b, ++n;
        }
    // Reversed or fully outside rectangles visit no pixel and give black, which also avoids
    // dividing by zero.
    if (n == 0) return {};
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

int Picture::CountDiffering(int x0, int y0, int x1, int y1, Rgb colour, int tolerance) const {
    x0 = std::clamp(x0, 0, m_Width), x1 = std::clamp(x1, 0, m_Width);
    y0 = std::clamp(y0, 0, m_Height), y1 = std::clamp(y1, 0, m_Height);
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb p = At(x, y);
            // A difference equal to the tolerance still matches: with 10, a channel off by 10
            // passes and one off by 11 counts the pixel, once however many channels differ.
            if (std::abs(p.r - colour.r) > tolerance || std::abs(p.g - colour.g) > tolerance ||
                std::abs(p.b - colour.b) > tolerance)
                ++count;
        }
    return count;
}

void Picture::Dump(const std::string& name) const {
    const char* folder = std::getenv("ES_RENDER_DUMP");
    if (!folder || !*folder || Empty()) return;
    platform::Texture2D texture(m_Width, m_Height, platform::PixelFormat::RGB8);
    std::vector<std::uint8_t> png;
    // A picture that cannot be encoded is skipped silently, and the folder must already exist,
    // since ofstream creates none.
    if (texture.SetPixels(m_Pixels) && texture.EncodeToPNG(png))
        std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

}  // namespace test_render
