// Turns a ScreenCaption into quads in clip space for the canvas program: the
// whole-view dim, the band, then the lines' glyphs, one batch in all.
//
// Each line is laid out in target pixels, its glyphs rasterised at one of
// the text cache's pixel sizes near its size on the target, and kept until
// its text, weight, size or the atlas's epoch changes; so a caption drawn
// frame after frame at one size lays nothing out and allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/canvas_painter.h"
#include "platform/render/screen_caption.h"
#include "platform/render/text/text_layouter.h"

namespace platform {

class TextCache;

class CaptionPainter {
public:
    explicit CaptionPainter(TextCache& texts);

    // The caption over a target of `width` × `height` pixels.
    void Paint(const ScreenCaption& caption, int width, int height);

    const std::vector<CanvasPainter::Vertex>& Vertices() const { return m_Vertices; }
    const std::vector<CanvasPainter::Batch>& Batches() const { return m_Batches; }
    // Characters drawn as the box glyph in the last Paint.
    int MissingGlyphs() const { return m_MissingGlyphs; }

private:
    struct Line {
        std::string text;
        bool bold = false;
        float fontSize = 0;  // pixels per em on the target
        int pixelSize = 0;   // what its glyphs are rasterised at
        std::uint64_t epoch = ~std::uint64_t{0};
        std::vector<GlyphQuad> quads;  // the line's top at y 0, centred on x 0
        TextRect bounds;
        int missingGlyphs = 0;
    };
    // Lays out the lines whose layout is out of date; false when the atlas
    // moved its glyphs meanwhile (the lines laid out before then are stale).
    bool LayOut(const ScreenCaption& caption, float height);
    void Rect(float left, float bottom, float right, float top, const Color& color);
    void Push(float x, float y, float u, float v, const Color& color, float mode);

    TextCache& m_Texts;
    std::vector<Line> m_Lines;
    std::vector<CanvasPainter::Vertex> m_Vertices;
    std::vector<CanvasPainter::Batch> m_Batches;
    float m_Width = 1, m_Height = 1;  // of the target, in pixels
    int m_MissingGlyphs = 0;
};

}  // namespace platform
