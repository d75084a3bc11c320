/*
 * Fills small glyph atlases with solid rectangles and checks where they land. A synthetic glyph
 * has one flat value, so any of its pixels can be compared without a font. The tests follow an
 * atlas through growth that keeps its glyphs, the rectangle of pixels changed since the last take,
 * and starting over at the size limit. Epoch, Generation and ChangeCount are the counters that
 * tell these events apart.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/render/text/glyph_atlas.h"

using namespace platform;

namespace {

// A solid glyph image whose every pixel is `value`.
GlyphImage Solid(int width, int height, std::uint8_t value) {
    GlyphImage image;
    image.width = width;
    image.height = height;
    image.advance = static_cast<float>(width);
    image.pixels.assign(static_cast<std::size_t>(width * height), value);
    return image;
}

// Keys differ in the glyph number alone, so the same number names the same entry.
GlyphAtlas::Key KeyOf(std::uint32_t glyph) {
    return {FontFace::Sans, false, 20, glyph};
}

// Every entry lies inside the atlas, holds its own value and no other entry
// (or its padding) overlaps it.
void ExpectIntact(const GlyphAtlas& atlas, std::uint32_t count, const std::vector<GlyphImage>& images) {
    // One cell per atlas pixel, 0 for unclaimed. Glyph numbers therefore start at 1, and the image
    // of glyph g is images[g - 1].
    std::vector<std::uint32_t> owner(static_cast<std::size_t>(atlas.Width() * atlas.Height()), 0);
    for (std::uint32_t g = 1; g <= count; ++g) {
        const GlyphAtlas::Entry* e = atlas.Find(KeyOf(g));
        ASSERT_NE(e, nullptr) << g;
        ASSERT_LE(e->x + e->width, atlas.Width()) << g;
        ASSERT_LE(e->y + e->height, atlas.Height()) << g;
        // The walk takes in the padding right of and below the glyph, cut at the atlas edge.
        // Padding cells are claimed too and must read 0, so a neighbour placed in them fails as an
        // overlap.
        for (int y = e->y; y < e->y + e->height + GlyphAtlas::c_Padding && y < atlas.Height(); ++y) {
            for (int x = e->x; x < e->x + e->width + GlyphAtlas::c_Padding && x < atlas.Width(); ++x) {
                std::uint32_t& cell = owner[static_cast<std::size_t>(y * atlas.Width() + x)];
                ASSERT_EQ(cell, 0u) << "glyphs " << cell << " and " << g << " overlap at " << x << "," << y;
                cell = g;
                const bool inside = x < e->x + e->width && y < e->y + e->height;
                const std::uint8_t expected = inside ? images[g - 1].pixels[0] : 0;
                ASSERT_EQ(atlas.Pixels()[y * atlas.Width() + x], expected) << g << " at " << x << "," << y;
            }
        }
    }
}

TEST(GlyphAtlas, PacksMixedSizesWithoutOverlapAndKeepsThemWhileGrowing) {
    GlyphAtlas atlas(64, 256);
    std::vector<GlyphImage> images;
    std::uint64_t epoch = atlas.Epoch();
    int growths = 0;
    for (std::uint32_t g = 1; g <= 150; ++g) {
        // Widths run from 3 to 19, heights from 4 to 16 and values from 2 to 151: no two glyphs
        // share a value and none reads as padding. Glyph 1 is 10 x 9 of value 2.
        images.push_back(Solid(3 + static_cast<int>(g * 7 % 17), 4 + static_cast<int>(g * 5 % 13),
                               static_cast<std::uint8_t>(1 + g % 250)));
        ASSERT_NE(atlas.Add(KeyOf(g), images.back()), nullptr) << g;
        if (atlas.Epoch() != epoch) {
            ++growths;
            epoch = atlas.Epoch();
            ExpectIntact(atlas, g, images);
        }
    }
    // The glyphs average about 11 x 10, so 150 of them need some 16,500 pixels, far more than 64 x
    // 64 = 4,096.
    EXPECT_GE(growths, 1);
    EXPECT_EQ(atlas.Generation(), 0u) << "growing must keep every glyph";
    EXPECT_EQ(atlas.GlyphCount(), 150u);
    ExpectIntact(atlas, 150, images);

    // A key already present is not placed twice.
    const std::uint64_t changes = atlas.ChangeCount();
    // The second image differs in size and value from glyph 1, yet the first entry comes back and
    // no pixel changes.
    EXPECT_EQ(atlas.Add(KeyOf(1), Solid(9, 9, 7)), atlas.Find(KeyOf(1)));
    EXPECT_EQ(atlas.ChangeCount(), changes);
}

TEST(GlyphAtlas, TheDirtyRectangleCoversWhatChangedSinceItWasTaken) {
    GlyphAtlas atlas(64, 64);
    const GlyphAtlas::Rect first = atlas.TakeDirtyRect();
    EXPECT_EQ(first.width, 64) << "a new atlas uploads whole";
    EXPECT_TRUE(atlas.TakeDirtyRect().Empty());

    const std::uint64_t changes = atlas.ChangeCount();
    // Entries are copied out, so the comparison below does not depend on a pointer outliving the
    // next Add.
    const GlyphAtlas::Entry a = *atlas.Add(KeyOf(1), Solid(10, 12, 9));
    const GlyphAtlas::Entry b = *atlas.Add(KeyOf(2), Solid(20, 5, 9));
    EXPECT_EQ(atlas.ChangeCount(), changes + 2);
    const GlyphAtlas::Rect dirty = atlas.TakeDirtyRect();
    for (const GlyphAtlas::Entry& e : {a, b}) {
        EXPECT_LE(dirty.x, e.x);
        EXPECT_LE(dirty.y, e.y);
        EXPECT_GE(dirty.x + dirty.width, e.x + e.width);
        EXPECT_GE(dirty.y + dirty.height, e.y + e.height);
    }
    // Side by side the glyphs span 10 + 20 plus a gap of one, and the taller is 12 plus one.
    EXPECT_LE(dirty.width * dirty.height, 31 * 13) << "no more than the two glyphs and the gap between them";

    // A blank glyph (a space) takes no room and changes no pixels.
    ASSERT_NE(atlas.Add(KeyOf(3), Solid(0, 0, 0)), nullptr);
    EXPECT_TRUE(atlas.TakeDirtyRect().Empty());
    EXPECT_EQ(atlas.ChangeCount(), changes + 2);
}

TEST(GlyphAtlas, AFullAtlasAtItsLimitStartsOverWithTheNewGlyph) {
    GlyphAtlas atlas(32, 64);
    std::uint32_t g = 1;
    while (atlas.Generation() == 0) {
        ASSERT_NE(atlas.Add(KeyOf(g), Solid(15, 15, 200)), nullptr) << g;
        ASSERT_LT(++g, 100u) << "never started over";
    }
    EXPECT_EQ(atlas.Width(), 64);
    EXPECT_EQ(atlas.GlyphCount(), 1u);
    EXPECT_EQ(atlas.Find(KeyOf(1)), nullptr);
    // g was raised after the last Add, so g - 1 is the glyph whose arrival made the atlas start
    // over.
    const GlyphAtlas::Entry* kept = atlas.Find(KeyOf(g - 1));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(atlas.Pixels()[kept->y * atlas.Width() + kept->x], 200);
    EXPECT_EQ(atlas.DirtyRect().width, 64);

    // Without leave to start over a full atlas refuses; a glyph larger than
    // the limit never fits.
    while (atlas.Add(KeyOf(++g), Solid(15, 15, 200), false) != nullptr)
        ASSERT_LT(g, 200u);
    EXPECT_EQ(atlas.Generation(), 1u);
    // This call may start over, but doing so could not make room, so the refusal must leave the
    // generation and the stored glyphs alone.
    EXPECT_EQ(atlas.Add(KeyOf(1000), Solid(64, 10, 1)), nullptr);
    EXPECT_EQ(atlas.Generation(), 1u);
}

}  // namespace
