/*
 * Lays out a caption's lines in target pixels, stacks them into a block around the caption's
 * centre and writes the dim, the band and the glyphs as one batch. Paint first has LayOut refresh
 * the cached lines, then measures the block and finally places it; both walks must skip the same
 * lines and use the same gaps, or the text would not fill the band evenly. Rect and Push rely on
 * the target size that Paint stores.
 */
#include "platform/render/caption_painter.h"

#include <algorithm>

#include "platform/render/text_cache.h"

namespace platform {
namespace {

constexpr float c_ModeColor = 0, c_ModeGlyph = 2;
// The widest line takes at most this much of the screen's width.
constexpr float c_MaxWidth = 0.92f;
// Attempts at laying out before glyphs added meanwhile stop moving the atlas.
constexpr int c_MaxLayouts = 3;

}  // namespace

CaptionPainter::CaptionPainter(TextCache& texts) : m_Texts(texts) {}

bool CaptionPainter::LayOut(const ScreenCaption& caption, float height) {
    TextLayouter& layouter = m_Texts.Layouter();
    for (std::size_t i = 0; i < caption.lines.size(); ++i) {
        const ScreenCaption::Line& wanted = caption.lines[i];
        Line& line = m_Lines[i];
        // Sizes are fractions of the target's height: 0.05 on 1080 pixels gives 54. Negative sizes
        // count as zero.
        const float fontSize = std::max(wanted.size, 0.0f) * height;
        const int pixelSize = TextCache::PixelSizeFor(fontSize, line.pixelSize);
        // The epoch is read afresh for each line, since laying out the line before may have moved
        // the atlas.
        if (line.text == wanted.text && line.bold == wanted.bold && line.fontSize == fontSize &&
            line.pixelSize == pixelSize && line.epoch == m_Texts.AtlasEpoch())
            continue;
        line.text = wanted.text;
        line.bold = wanted.bold;
        line.fontSize = fontSize;
        line.pixelSize = pixelSize;
        TextStyle style;
        style.fontSize = fontSize;
        // Relates the rasterised size to the drawn one, with a guard against dividing by a zero
        // font size.
        style.pixelsPerUnit = fontSize > 0 ? static_cast<float>(pixelSize) / fontSize : 1;
        style.horizontal = HorizontalAlign::Center;
        style.vertical = VerticalAlign::Top;
        const TextLayoutInfo info = layouter.Layout(line.text, line.bold, style, line.quads);
        line.epoch = info.atlasEpoch;
        // A line without quads gets empty bounds, which Paint takes as the sign to skip it.
        line.bounds = info.lines > 0 && !line.quads.empty() ? info.bounds : TextRect{};
        line.missingGlyphs = info.missingGlyphs;
    }
    // Needs its own loop: a later line can move the atlas after an earlier one has already been
    // stored.
    for (std::size_t i = 0; i < caption.lines.size(); ++i)
        if (m_Lines[i].epoch != m_Texts.AtlasEpoch()) return false;
    return true;
}

void CaptionPainter::Paint(const ScreenCaption& caption, int width, int height) {
    m_Vertices.clear();
    m_Batches.clear();
    m_MissingGlyphs = 0;
    if (width <= 0 || height <= 0) return;
    m_Width = static_cast<float>(width);
    m_Height = static_cast<float>(height);
    // The cache only grows, so m_Lines may hold more entries than the caption; the loops therefore
    // run to the caption's count.
    if (m_Lines.size() < caption.lines.size()) m_Lines.resize(caption.lines.size());
    // The condition does the work. A retry lays out only the lines that are stale, and after the
    // last attempt painting goes on with what there is.
    for (int attempt = 0; attempt < c_MaxLayouts && !LayOut(caption, m_Height); ++attempt) {
    }

    // The block of lines, then scaled down to fit the width if need be.
    float blockHeight = 0, widest = 0;
    const Line* previous = nullptr;
    for (std::size_t i = 0; i < caption.lines.size(); ++i) {
        const Line& line = m_Lines[i];
        m_MissingGlyphs += line.missingGlyphs;
        if (line.bounds.Height() <= 0) continue;
        // The gap follows the smaller neighbour: 0.5 between lines of 60 and 40 pixels adds 20.
        // Empty lines add neither height nor gap.
        if (previous) blockHeight += caption.lineGap * std::min(previous->fontSize, line.fontSize);
        blockHeight += line.bounds.Height();
        widest = std::max(widest, line.bounds.Width());
        previous = &line;
    }
    // Only the quads shrink, with no new layout: on a target 1000 wide, a widest line of 1150
    // gives 920 / 1150 = 0.8.
    const float scale = widest > c_MaxWidth * m_Width ? c_MaxWidth * m_Width / widest : 1.0f;
    // Measured from the middle of the target with y up, so -0.25 on a height of 1000 lies 250
    // pixels below it.
    const float middle = caption.centre * m_Height;
    const float top = middle + blockHeight * scale * 0.5f;
    const float bottom = middle - blockHeight * scale * 0.5f;
    const float pad = caption.padding * m_Height;
    const float halfWidth = m_Width * 0.5f, halfHeight = m_Height * 0.5f;

    // The count stays zero until all vertices are written, and is set at the end.
    m_Batches.push_back({0, 0, 0, CanvasPainter::Layer::Screen});
    Rect(-halfWidth, -halfHeight, halfWidth, halfHeight, caption.dim);
    if (blockHeight > 0) Rect(-halfWidth, bottom - pad, halfWidth, top + pad, caption.band);

    float y = top;
    previous = nullptr;
    for (std::size_t i = 0; i < caption.lines.size(); ++i) {
        const Line& line = m_Lines[i];
        if (line.bounds.Height() <= 0) continue;
        if (previous) y -= caption.lineGap * std::min(previous->fontSize, line.fontSize) * scale;
        // Moves the top of the line's bounds to y, wherever the layout had put it.
        const float shift = y - line.bounds.top * scale;
        const Color& color = caption.lines[i].color;
        for (const GlyphQuad& q : line.quads) {
            const float l = q.left * scale, r = q.right * scale;
            const float b = shift + q.bottom * scale, t = shift + q.top * scale;
            Push(l, b, q.uLeft, q.vBottom, color, c_ModeGlyph);
            Push(r, b, q.uRight, q.vBottom, color, c_ModeGlyph);
            Push(r, t, q.uRight, q.vTop, color, c_ModeGlyph);
            Push(l, b, q.uLeft, q.vBottom, color, c_ModeGlyph);
            Push(r, t, q.uRight, q.vTop, color, c_ModeGlyph);
            Push(l, t, q.uLeft, q.vTop, color, c_ModeGlyph);
        }
        y -= line.bounds.Height() * scale;
        previous = &line;
    }
    m_Batches.back().count = static_cast<int>(m_Vertices.size());
}

void CaptionPainter::Rect(float left, float bottom, float right, float top, const Color& color) {
    if (color.a <= 0.0f) return;
    Push(left, bottom, 0, 0, color, c_ModeColor);
    Push(right, bottom, 0, 0, color, c_ModeColor);
    Push(right, top, 0, 0, color, c_ModeColor);
    Push(left, bottom, 0, 0, color, c_ModeColor);
    Push(right, top, 0, 0, color, c_ModeColor);
    Push(left, top, 0, 0, color, c_ModeColor);
}

// On a target 1920 wide, x 960 becomes 1. Paint returns early on an empty target, so neither
// divisor is zero.
void CaptionPainter::Push(float x, float y, float u, float v, const Color& color, float mode) {
    // Pixels from the target's centre to clip space.
    m_Vertices.push_back({{x * 2.0f / m_Width, y * 2.0f / m_Height, 0},
                          {u, v},
                          {color.r, color.g, color.b, std::clamp(color.a, 0.0f, 1.0f)},
                          mode});
}

}  // namespace platform
