/*
 * Keeps the glyph quads of each text element between calls and decides whether they can be used
 * again. Get compares the element's present state with the copy in its entry, settles a raster
 * size through PixelSizeFor, and has LayOut rebuild the quads when either differs or the atlas
 * epoch has moved on. The returned quads pointer leads into the map's entry: it survives insertion
 * of other texts, but not Clear.
 */
#include "platform/render/text_cache.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/render/text/font_set.h"

namespace platform {
namespace {

constexpr std::array<int, 15> c_PixelSizes{10, 12, 16, 20, 24, 32, 40, 48, 64, 80, 96, 128, 160, 192, 256};
constexpr float c_KeepFactor = 1.5f;

}  // namespace

TextCache::TextCache() = default;
TextCache::~TextCache() = default;

int TextCache::PixelSizeFor(float wanted, int current) {
    // A current size of 32 is kept for wanted sizes from about 21.3 to 48.
    if (current > 0 && wanted <= static_cast<float>(current) * c_KeepFactor &&
        wanted >= static_cast<float>(current) / c_KeepFactor)
        return current;
    int best = c_PixelSizes.front();
    // The strict comparison gives a tie to the smaller size: 14 lies between 12 and 16 and yields
    // 12.
    for (const int size : c_PixelSizes)
        if (std::fabs(static_cast<float>(size) - wanted) < std::fabs(static_cast<float>(best) - wanted))
            best = size;
    return best;
}

TextCache::Layout TextCache::Get(const Text& text, Vector2 size, float pixelsPerUnit) {
    Entry& entry = m_Entries[&text];
    const int fontSize = std::max(text.FontSize(), 1);
    const int pixelSize = PixelSizeFor(pixelsPerUnit * static_cast<float>(fontSize), entry.pixelSize);
    // A new entry has fontSize 0, which the clamped fontSize cannot equal, so a first call counts
    // as changed even for an empty string.
    const bool changed = entry.text != text.GetText() || entry.rich != text.RichText() ||
                         entry.alignment != text.GetAlignment() || entry.fontSize != fontSize ||
                         entry.size != size;
    if (changed) {
        entry.text = text.GetText();
        entry.rich = text.RichText();
        entry.alignment = text.GetAlignment();
        entry.fontSize = fontSize;
        entry.size = size;
        text.GetRuns(entry.runs);
    }
    if (changed || entry.pixelSize != pixelSize || entry.epoch != m_Atlas.Epoch()) {
        entry.pixelSize = pixelSize;
        LayOut(text, entry);
    }
    return {&entry.quads, entry.missingGlyphs};
}

TextLayouter& TextCache::Layouter() {
    if (!m_Layouter) {
        // The layouter keeps a reference to the font set, so the fonts must exist first and
        // outlive it.
        m_Fonts = std::make_unique<FontSet>();
        m_Layouter = std::make_unique<TextLayouter>(*m_Fonts, m_Atlas);
    }
    return *m_Layouter;
}

void TextCache::LayOut(const Text&, Entry& entry) {
    TextStyle style;
    style.fontSize = static_cast<float>(entry.fontSize);
    // Chosen so that the layouter's fontSize * pixelsPerUnit comes back to pixelSize: 48 over 32
    // gives 1.5.
    style.pixelsPerUnit = static_cast<float>(entry.pixelSize) / style.fontSize;
    style.horizontal = entry.alignment == Text::Alignment::Left    ? HorizontalAlign::Left
                       : entry.alignment == Text::Alignment::Right ? HorizontalAlign::Right
                                                                   : HorizontalAlign::Center;
    style.vertical = VerticalAlign::Middle;
    style.box = {-entry.size.x * 0.5f, -entry.size.y * 0.5f, entry.size.x * 0.5f, entry.size.y * 0.5f};
    style.wrapWidth = entry.size.x;
    const TextLayoutInfo info = Layouter().Layout(entry.runs, style, entry.quads);
    entry.epoch = info.atlasEpoch;
    entry.missingGlyphs = info.missingGlyphs;
}

}  // namespace platform
