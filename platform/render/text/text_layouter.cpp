#include "platform/render/text/text_layouter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "platform/render/text/utf8.h"

namespace platform {
namespace {

constexpr int c_TabSpaces = 4;

// Characters that take no room and draw nothing ('\n', '\r' and '\t' are
// handled before this).
bool IsInvisible(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || c == 0x2060 || c == 0xFEFF;
}

bool IsSpace(char32_t c) {
    return c == U' ' || c == 0x3000;
}

// Scripts written without spaces, where a line may break between any two
// characters.
bool IsCjk(char32_t c) {
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Line breaking beside CJK text: closing marks, small kana and the Latin
// punctuation that follows a word never start a line, opening brackets never
// end one.
bool NoBreakBefore(char32_t c) {
    static constexpr std::u32string_view c_Marks =
        U"、。，．・：；？！ー）」』】〕〉》〙〗｝］…‥ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々ゝゞヽヾ"
        U".,:;!?%)]}";
    return c_Marks.find(c) != std::u32string_view::npos;
}
bool NoBreakAfter(char32_t c) {
    static constexpr std::u32string_view c_Marks = U"（「『【〔〈《〘〖｛［([{";
    return c_Marks.find(c) != std::u32string_view::npos;
}

}  // namespace

// The state of one pass: lines are built with the block's top at y = 0 and
// each line starting at x = 0, then moved into place as they end.
struct TextLayouter::Pass {
    TextLayouter& layouter;
    const TextStyle& style;
    std::vector<GlyphQuad>& out;
    TextLayoutInfo& info;
    const int pixelSize;
    const bool mayStartOver;
    const float unitsPerPixel;
    const float lineAdvance;
    const std::uint64_t generation;

    std::size_t lineStart = 0;
    float penX = 0;
    float lineEnd = 0;  // the pen after the line's last character that is not a space
    float baseline = 0;
    int lines = 1;
    float left = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest();

    // Where the current line may break when it grows too long: the first
    // quad and pen position of the next line, and this line's width then.
    bool canBreak = false;
    std::size_t breakQuad = 0;
    float breakPen = 0;
    float breakWidth = 0;

    bool afterSpace = false;
    bool hasPrevious = false;
    GlyphChoice previous;
    char32_t previousChar = 0;

    Pass(TextLayouter& layouter_, const TextStyle& style_, std::vector<GlyphQuad>& out_,
         TextLayoutInfo& info_, bool mayStartOver_)
        : layouter(layouter_),
          style(style_),
          out(out_),
          info(info_),
          pixelSize(PixelSize(style_)),
          mayStartOver(mayStartOver_),
          unitsPerPixel(style_.fontSize / static_cast<float>(pixelSize)),
          lineAdvance(layouter_.m_Fonts.Metrics().lineHeight * style_.fontSize * style_.lineSpacing),
          generation(layouter_.m_Atlas.Generation()) {
        baseline = -layouter.m_Fonts.Metrics().ascender * style.fontSize;
    }

    // False when the atlas started over, which ends the pass.
    bool Character(char32_t c, bool bold) {
        if (c == U'\n') {
            NewLine();
            return true;
        }
        if (c == U'\t') {
            for (int i = 0; i < c_TabSpaces; ++i)
                if (!Character(U' ', bold)) return false;
            return true;
        }
        if (IsInvisible(c)) return true;

        const CachedGlyph glyph = layouter.Glyph(c, bold, pixelSize, mayStartOver);
        if (layouter.m_Atlas.Generation() != generation) return false;
        if (glyph.choice.face == FontFace::Box) ++info.missingGlyphs;

        float kerning = 0;
        if (hasPrevious && previous.face == glyph.choice.face)
            kerning = layouter.m_Fonts.Kerning(glyph.choice.face, previous.glyph, glyph.choice.glyph) *
                      style.fontSize;
        const float advance = glyph.entry.advance * unitsPerPixel;
        const bool space = IsSpace(c);

        if (style.wrapWidth > 0 && !space) {
            if ((IsCjk(c) || IsCjk(previousChar)) && penX > 0 && !afterSpace && !NoBreakBefore(c) &&
                !NoBreakAfter(previousChar))
                MarkBreak(out.size(), penX, penX);
            while (penX > 0 && penX + kerning + advance > style.wrapWidth) {
                if (canBreak && breakPen > 0)
                    BreakAt(breakQuad, breakPen, breakWidth);
                else
                    BreakAt(out.size(), penX, lineEnd);
                if (penX <= 0) kerning = 0;  // nothing to kern against at a line's start
            }
        }

        penX += kerning;
        if (!glyph.placed) {
            ++info.droppedGlyphs;
        } else if (glyph.entry.width > 0) {
            const GlyphAtlas::Entry& e = glyph.entry;
            GlyphQuad quad;
            quad.left = penX + static_cast<float>(e.left) * unitsPerPixel;
            quad.top = baseline + static_cast<float>(e.top) * unitsPerPixel;
            quad.right = quad.left + static_cast<float>(e.width) * unitsPerPixel;
            quad.bottom = quad.top - static_cast<float>(e.height) * unitsPerPixel;
            // Atlas pixels for now; fractions of the atlas once the pass is done.
            quad.uLeft = static_cast<float>(e.x);
            quad.uRight = static_cast<float>(e.x + e.width);
            quad.vTop = static_cast<float>(e.y);
            quad.vBottom = static_cast<float>(e.y + e.height);
            out.push_back(quad);
        }

        if (space) {
            const float before = penX;
            penX += advance;
            MarkBreak(out.size(), penX, afterSpace ? breakWidth : before);
        } else {
            penX += advance;
            lineEnd = penX;
        }
        afterSpace = space;
        hasPrevious = true;
        previous = glyph.choice;
        previousChar = c;
        return true;
    }

    void MarkBreak(std::size_t quad, float pen, float width) {
        canBreak = true;
        breakQuad = quad;
        breakPen = pen;
        breakWidth = width;
    }

    void NewLine() {
        BreakAt(out.size(), penX, lineEnd);
        hasPrevious = false;
        afterSpace = false;
        previousChar = 0;
    }

    // Ends the current line at `quad` with `width`; the quads after it move
    // to the start of the next line.
    void BreakAt(std::size_t quad, float pen, float width) {
        EndLine(quad, width);
        for (std::size_t i = quad; i < out.size(); ++i) {
            out[i].left -= pen;
            out[i].right -= pen;
            out[i].bottom -= lineAdvance;
            out[i].top -= lineAdvance;
        }
        lineStart = quad;
        penX -= pen;
        lineEnd = std::max(lineEnd - pen, 0.0f);
        baseline -= lineAdvance;
        ++lines;
        canBreak = false;
    }

    void EndLine(std::size_t end, float width) {
        const TextRect& box = style.box;
        float x = box.left;
        if (style.horizontal == HorizontalAlign::Center) x = box.left + (box.Width() - width) * 0.5f;
        if (style.horizontal == HorizontalAlign::Right) x = box.right - width;
        for (std::size_t i = lineStart; i < end; ++i) {
            out[i].left += x;
            out[i].right += x;
        }
        left = std::min(left, x);
        right = std::max(right, x + width);
    }

    void Finish() {
        EndLine(out.size(), lineEnd);
        const LineMetrics& metrics = layouter.m_Fonts.Metrics();
        const float height = (metrics.ascender - metrics.descender) * style.fontSize +
                             static_cast<float>(lines - 1) * lineAdvance;
        const TextRect& box = style.box;
        float top = box.top;
        if (style.vertical == VerticalAlign::Middle) top = (box.top + box.bottom + height) * 0.5f;
        if (style.vertical == VerticalAlign::Bottom) top = box.bottom + height;
        for (GlyphQuad& quad : out) {
            quad.top += top;
            quad.bottom += top;
        }
        info.bounds = {left, top - height, right, top};
        info.lines = lines;
    }
};

TextLayouter::TextLayouter(const FontSet& fonts, GlyphAtlas& atlas)
    : m_Fonts(fonts), m_Atlas(atlas), m_CacheGeneration(atlas.Generation()) {}

int TextLayouter::PixelSize(const TextStyle& style) {
    const float size = style.fontSize * style.pixelsPerUnit;
    if (!(size >= 1)) return 1;
    if (size >= static_cast<float>(c_MaxPixelSize)) return c_MaxPixelSize;
    return static_cast<int>(std::lround(size));
}

TextLayoutInfo TextLayouter::Layout(std::string_view text, bool bold, const TextStyle& style,
                                    std::vector<GlyphQuad>& out) {
    const RunView run{text, bold};
    return LayoutRuns({&run, 1}, style, out);
}

TextLayoutInfo TextLayouter::Layout(std::span<const Text::Run> runs, const TextStyle& style,
                                    std::vector<GlyphQuad>& out) {
    m_RunViews.clear();
    for (const Text::Run& run : runs)
        m_RunViews.push_back({run.text, run.bold});
    return LayoutRuns(m_RunViews, style, out);
}

TextLayoutInfo TextLayouter::LayoutRuns(std::span<const RunView> runs, const TextStyle& style,
                                        std::vector<GlyphQuad>& out) {
    TextLayoutInfo info;
    out.clear();
    if (!(style.fontSize > 0) || !std::isfinite(style.fontSize) || !(style.pixelsPerUnit > 0)) {
        info.atlasEpoch = m_Atlas.Epoch();
        return info;
    }
    // A start-over in the middle of the text loses the glyphs placed before
    // it, so the text is laid out again; that second pass may not start over,
    // so a text larger than the whole atlas leaves out what does not fit.
    if (!LayoutPass(runs, style, true, out, info)) LayoutPass(runs, style, false, out, info);

    const float uScale = 1.0f / static_cast<float>(m_Atlas.Width());
    const float vScale = 1.0f / static_cast<float>(m_Atlas.Height());
    for (GlyphQuad& quad : out) {
        quad.uLeft *= uScale;
        quad.uRight *= uScale;
        quad.vTop *= vScale;
        quad.vBottom *= vScale;
    }
    info.atlasEpoch = m_Atlas.Epoch();
    return info;
}

bool TextLayouter::LayoutPass(std::span<const RunView> runs, const TextStyle& style, bool mayStartOver,
                              std::vector<GlyphQuad>& out, TextLayoutInfo& info) {
    out.clear();
    info = {};
    Pass pass(*this, style, out, info, mayStartOver);
    bool afterReturn = false;
    for (const RunView& run : runs) {
        for (std::size_t offset = 0; offset < run.text.size();) {
            char32_t c = utf8::Next(run.text, offset);
            // "\r\n" is one break, and so is a lone '\r'.
            if (c == U'\r') {
                afterReturn = true;
                c = U'\n';
            } else if (c == U'\n' && afterReturn) {
                afterReturn = false;
                continue;
            } else {
                afterReturn = false;
            }
            if (!pass.Character(c, run.bold)) return false;
        }
    }
    pass.Finish();
    return true;
}

TextLayouter::CachedGlyph TextLayouter::Glyph(char32_t c, bool bold, int pixelSize, bool mayStartOver) {
    if (m_CacheGeneration != m_Atlas.Generation()) {
        m_Cache.clear();
        m_CacheGeneration = m_Atlas.Generation();
    }
    const std::uint64_t key = static_cast<std::uint64_t>(c) | static_cast<std::uint64_t>(pixelSize) << 21 |
                              std::uint64_t{bold} << 31;
    if (const auto it = m_Cache.find(key); it != m_Cache.end()) return it->second;

    CachedGlyph glyph;
    glyph.choice = m_Fonts.Find(c, bold);
    const auto place = [&](const GlyphChoice& choice, bool& rasterized) -> const GlyphAtlas::Entry* {
        const GlyphAtlas::Key atlasKey{choice.face, choice.syntheticBold,
                                       static_cast<std::uint16_t>(pixelSize), choice.glyph};
        rasterized = true;
        if (const GlyphAtlas::Entry* entry = m_Atlas.Find(atlasKey)) return entry;
        rasterized = m_Fonts.Rasterize(choice, pixelSize, m_Scratch);
        return rasterized ? m_Atlas.Add(atlasKey, m_Scratch, mayStartOver) : nullptr;
    };
    bool rasterized = false;
    const GlyphAtlas::Entry* entry = place(glyph.choice, rasterized);
    if (!rasterized) {
        // A glyph FreeType cannot load is drawn as missing.
        glyph.choice = {FontFace::Box, 0, bold};
        entry = place(glyph.choice, rasterized);
    }
    if (!entry) {
        glyph.entry.advance = m_Scratch.advance;
        return glyph;  // not kept: the next layout tries again
    }
    glyph.entry = *entry;
    glyph.placed = true;
    if (m_CacheGeneration != m_Atlas.Generation()) {
        m_Cache.clear();
        m_CacheGeneration = m_Atlas.Generation();
    }
    m_Cache.emplace(key, glyph);
    return glyph;
}

}  // namespace platform
