// Shared pieces of the text tests: one font set for the process and the
// coverage the atlas holds under a quad.
#pragma once

#include <cmath>

#include "platform/render/text/font_set.h"
#include "platform/render/text/glyph_atlas.h"
#include "platform/render/text/text_layouter.h"

namespace platform::test {

// Opening the fonts costs a few milliseconds; the tests that do not provoke
// a missing font share one set.
inline const FontSet& SharedFonts() {
    static const FontSet fonts;
    return fonts;
}

// The sum of the atlas's coverage under a quad's texture rectangle.
inline long Coverage(const GlyphAtlas& atlas, const GlyphQuad& quad) {
    const auto px = [](float f, int size) {
        return static_cast<int>(std::lround(f * static_cast<float>(size)));
    };
    long sum = 0;
    for (int y = px(quad.vTop, atlas.Height()); y < px(quad.vBottom, atlas.Height()); ++y)
        for (int x = px(quad.uLeft, atlas.Width()); x < px(quad.uRight, atlas.Width()); ++x)
            sum += atlas.Pixels()[y * atlas.Width() + x];
    return sum;
}

inline long Coverage(const GlyphImage& image) {
    long sum = 0;
    for (const std::uint8_t p : image.pixels)
        sum += p;
    return sum;
}

}  // namespace platform::test
