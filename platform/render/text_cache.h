// Laid-out texts, kept per text element and laid out again only when its
// string, size, rectangle or glyph sharpness changed, or when the glyph
// atlas moved its glyphs (a new epoch).
//
// Texts are set in the middle of their rectangle's height, across it as
// the text's alignment says (centred unless set), and wrap at its width. The fonts are loaded the first time
// a text is drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/text/glyph_atlas.h"
#include "platform/render/text/text_layouter.h"
#include "platform/ui/text.h"

namespace platform {

class FontSet;

class TextCache {
public:
    TextCache();
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Layout {
        const std::vector<GlyphQuad>* quads;
        int missingGlyphs;
    };
    // The glyphs of `text` in a rectangle of `size` units, rasterised near
    // `pixelsPerUnit` (a size already in use is kept while it stays within a
    // factor 1.5 of the asked one, so a moving view does not lay out again).
    Layout Get(const Text& text, Vector2 size, float pixelsPerUnit);

    GlyphAtlas& Atlas() { return m_Atlas; }
    std::uint64_t AtlasEpoch() const { return m_Atlas.Epoch(); }
    // The layouter over the fonts and the atlas, for texts that are not
    // elements of a scene (the fonts are loaded on first use).
    TextLayouter& Layouter();

    // Forgets every text (when a scene goes); the glyphs stay in the atlas.
    void Clear() { m_Entries.clear(); }

    // The glyph sizes texts are rasterised at.
    static int PixelSizeFor(float wanted, int current);

private:
    struct Entry {
        std::string text;
        bool rich = false;
        Text::Alignment alignment = Text::Alignment::Center;
        int fontSize = 0;
        Vector2 size{0, 0};
        int pixelSize = 0;
        std::uint64_t epoch = ~std::uint64_t{0};
        std::vector<Text::Run> runs;
        std::vector<GlyphQuad> quads;
        int missingGlyphs = 0;
    };
    void LayOut(const Text& text, Entry& entry);

    std::unique_ptr<FontSet> m_Fonts;
    GlyphAtlas m_Atlas;
    std::unique_ptr<TextLayouter> m_Layouter;
    std::unordered_map<const Text*, Entry> m_Entries;
};

}  // namespace platform
