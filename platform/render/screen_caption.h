// A caption over the whole view, in screen space: lines of text in the
// game's fonts, centred across the screen on a band that dims what lies
// behind them, the whole view dimmed a little too. RenderSystem::DrawCaption
// draws it over whatever a target holds, after the world, its panels and
// the overlays: a front end's pause, say.
//
// Sizes are in screen heights (a line of size 0.1 is a tenth of the screen
// tall from its ascender to its descender, give or take the font's design),
// so a caption reads the same at any window size. A line too wide for the
// screen (a narrow window) is scaled down with the rest of the caption until
// it fits within the screen's width.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"

namespace platform {

struct ScreenCaption {
    struct Line {
        std::string text;   // UTF-8; no markup
        float size = 0.1f;  // the em, in screen heights
        bool bold = false;
        Color color = Color::White();
    };
    // Top to bottom.
    std::vector<Line> lines;
    // Where the middle of the lines lies, in screen heights above the
    // screen's centre.
    float centre = 0;
    // The band: across the whole width, from above the first line to below
    // the last by `padding` screen heights.
    Color band{0, 0, 0, 0.6f};
    float padding = 0.03f;
    // Over the whole view, under the band.
    Color dim{0, 0, 0, 0.3f};
    // Space between two lines, in ems of the smaller one.
    float lineGap = 0.35f;
};

}  // namespace platform
