// Text layout: a string (or the bold and regular runs of Text::Runs()) turned
// into glyph quads, textured from the glyph atlas.
//
// Units and axes: quads, bounds and the alignment box are in the text's own
// units (a canvas's units; the font size is the em in those units), with x to
// the right and y UP. Glyphs are rasterised at fontSize * pixelsPerUnit
// pixels per em (rounded, 1 to c_MaxPixelSize) and scaled back to units, so a
// renderer picks the sharpness by pixelsPerUnit and positions do not change
// with it beyond the rounding of the glyph bitmaps.
//
// Lines break at '\n' ("\r\n" counts once), and also between words when
// wrapWidth is set (also before and after CJK characters, except before
// closing marks and after opening ones, which Japanese keeps with their
// neighbour; and inside a word wider than a line by itself). Each line is aligned in the box horizontally
// by its advance width, trailing spaces left out; the block of lines
// vertically: top puts the first line's ascender on the box's top, bottom the
// last line's descender on its bottom, middle centres the block. Line spacing
// comes from the font's metrics (FontSet::Metrics) times lineSpacing. Kerning
// is applied between neighbours drawn by the same face at the same size.
//
// The text is decoded as UTF-8; malformed bytes become U+FFFD. Control
// characters other than '\n' and '\t' (four spaces wide) draw nothing, and so
// do zero-width marks (U+200B to U+200F, U+2060, U+FEFF). Any other character
// no font has is drawn as the box glyph and counted in missingGlyphs.
//
// Output goes into a caller-owned vector (cleared first). Once the text's
// glyphs are in the atlas, laying out into a vector with enough capacity
// allocates nothing, so an unchanged string can be laid out every frame; a
// renderer may instead keep the quads and redo them only when the string,
// the style or the atlas's epoch changed (see GlyphAtlas: growth and
// start-over move texture coordinates, so compare info.atlasEpoch with
// atlas.Epoch() before drawing kept quads, after all of the frame's layouts,
// and lay the stale ones out again once; should the epoch move again then,
// the frame's texts need more than the whole atlas: draw them as they are
// and let the next frame catch up). Text::Runs() itself allocates: keep the
// runs with the quads (Text::GetRuns refills them in place). If one text alone needs more glyphs than the
// largest atlas holds, the glyphs that found no room are left out and counted in droppedGlyphs. A font size
// that is not a positive number lays out nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/text/font_set.h"
#include "platform/render/text/glyph_atlas.h"
#include "platform/ui/text.h"

namespace platform {

// A rectangle in the text's units, y up.
struct TextRect {
    float left = 0, bottom = 0, right = 0, top = 0;
    float Width() const { return right - left; }
    float Height() const { return top - bottom; }
};

// One glyph to draw: its rectangle in the text's units (y up) and the
// matching atlas texture coordinates, u with x, v with the atlas rows (so the
// quad's top edge has the smaller v: vTop < vBottom).
struct GlyphQuad {
    float left = 0, bottom = 0, right = 0, top = 0;
    float uLeft = 0, vTop = 0, uRight = 0, vBottom = 0;
};

enum class HorizontalAlign : std::uint8_t { Left, Center, Right };
enum class VerticalAlign : std::uint8_t { Top, Middle, Bottom };

struct TextStyle {
    float fontSize = 32;  // the em, in the text's units
    float pixelsPerUnit = 1;
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;
    // The rectangle lines are aligned in; a zero-size box aligns about a point.
    TextRect box;
    // Lines longer than this break between words; 0 breaks only at '\n'.
    float wrapWidth = 0;
    float lineSpacing = 1;
};

struct TextLayoutInfo {
    // From the leftmost line start to the rightmost line end, and from the
    // first line's ascender to the last line's descender.
    TextRect bounds;
    int lines = 0;
    int missingGlyphs = 0;  // characters drawn as the box
    int droppedGlyphs = 0;  // glyphs left out for want of atlas room
    std::uint64_t atlasEpoch = 0;
};

class TextLayouter {
public:
    static constexpr int c_MaxPixelSize = 256;

    TextLayouter(const FontSet& fonts, GlyphAtlas& atlas);

    TextLayoutInfo Layout(std::string_view text, bool bold, const TextStyle& style,
                          std::vector<GlyphQuad>& out);
    // The runs of Text::Runs(), each in its weight, as one text.
    TextLayoutInfo Layout(std::span<const Text::Run> runs, const TextStyle& style,
                          std::vector<GlyphQuad>& out);

    // The pixel size glyphs of `style` are rasterised at.
    static int PixelSize(const TextStyle& style);

    const FontSet& Fonts() const { return m_Fonts; }
    GlyphAtlas& Atlas() const { return m_Atlas; }

private:
    struct RunView {
        std::string_view text;
        bool bold = false;
    };
    // A character at one pixel size and weight: the face that draws it and
    // its place in the atlas (in pixels, valid for one atlas generation).
    struct CachedGlyph {
        GlyphChoice choice;
        GlyphAtlas::Entry entry;
        bool placed = false;  // false when the atlas had no room for it
    };
    struct Pass;

    TextLayoutInfo LayoutRuns(std::span<const RunView> runs, const TextStyle& style,
                              std::vector<GlyphQuad>& out);
    // One pass over the runs; false when the atlas started over during it
    // (the quads made before then point at glyphs that are gone).
    bool LayoutPass(std::span<const RunView> runs, const TextStyle& style, bool mayStartOver,
                    std::vector<GlyphQuad>& out, TextLayoutInfo& info);
    CachedGlyph Glyph(char32_t c, bool bold, int pixelSize, bool mayStartOver);

    const FontSet& m_Fonts;
    GlyphAtlas& m_Atlas;
    std::unordered_map<std::uint64_t, CachedGlyph> m_Cache;
    std::uint64_t m_CacheGeneration = 0;
    std::vector<RunView> m_RunViews;
    GlyphImage m_Scratch;
};

}  // namespace platform
