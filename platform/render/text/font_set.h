// The fonts text is drawn with: found through fontconfig (in the browser, in
// the page's data: see font_locator.h), loaded with FreeType.
//
// Three faces: DejaVu Sans for Latin text, DejaVu Sans Bold for its bold runs
// and IPA Gothic for Japanese (in the browser Noto Sans CJK JP, cut down to
// the game's characters). Fonts are looked up by family name (and weight)
// through fontconfig, never by path; a match counts only when fontconfig
// returns that family (and, for the bold face, a bold weight), since
// fontconfig otherwise answers any request with some default font.
//
// Characters fall back one by one: a character the first face lacks comes
// from the next one that has it. Regular text asks DejaVu Sans, then IPA
// Gothic, then DejaVu Sans Bold. Bold text asks DejaVu Sans Bold, then DejaVu
// Sans and IPA Gothic emboldened synthetically (the outline grown by a
// twentieth of the em before rendering), so Japanese bold runs read as bold
// too. A character no face has is drawn as the box glyph (FontFace::Box), a
// hollow rectangle drawn here rather than taken from a font, so it is visible
// whatever the fonts hold.
//
// A font fontconfig cannot find (or FreeType cannot open) is left out with one
// warning through the engine log naming the package to install, and its
// characters fall back as above. Without any font every character is a box;
// CheckInstalled() is the startup check for that case (the game stops with
// exit status 2 on its message), registered by the application.
//
// Glyph indices and metrics are FreeType's; sizes are in pixels per em.
// Rasterised glyphs are 8-bit coverage, lightly hinted (vertically only, so
// advances keep their design widths and kerning stays exact).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/text/font_locator.h"

namespace platform {

enum class FontFace : std::uint8_t { Sans, SansBold, Japanese, Box };
inline constexpr int c_FontFaceCount = 4;

// A rasterised glyph: coverage rows top to bottom, `width` bytes each, with
// its placement relative to the pen on the baseline in pixels, y up.
struct GlyphImage {
    int width = 0;
    int height = 0;
    int left = 0;  // pen to the bitmap's left edge
    int top = 0;   // baseline to the bitmap's top edge
    float advance = 0;
    std::vector<std::uint8_t> pixels;
};

// Which face draws a character, and how.
struct GlyphChoice {
    FontFace face = FontFace::Box;
    std::uint32_t glyph = 0;  // the face's glyph index (0 for the box)
    bool syntheticBold = false;
};

// Vertical metrics of the text in em units (multiply by the font size).
struct LineMetrics {
    float ascender = 0.8f;    // baseline to the top of a line
    float descender = -0.2f;  // baseline to the bottom of a line (negative)
    float lineHeight = 1.0f;  // baseline to baseline
};

class FontSet {
public:
    // The families asked of fontconfig; tests name missing ones.
    struct Families {
        std::string sans = "DejaVu Sans";
        std::string sansBold = "DejaVu Sans";  // asked for in a bold weight
        std::string japanese = c_JapaneseFamily;
    };

    // The packages that hold the default families.
    static std::string Packages();

    FontSet();
    explicit FontSet(const Families& families);
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // The startup check: empty when fontconfig finds at least one of the
    // default families; otherwise the error, naming the packages to install.
    static std::string CheckInstalled();
    // The same for other families.
    static std::string CheckFamilies(const Families& families);

    bool Has(FontFace face) const;
    // True when no font was found at all: everything draws as boxes.
    bool Empty() const;
    // The file a face was loaded from (empty for the box and missing faces).
    const std::string& File(FontFace face) const;

    // The face and glyph that draw `c` in the given weight; the box when no
    // face has it.
    GlyphChoice Find(char32_t c, bool bold) const;

    // Line metrics of the first face found (DejaVu Sans normally), so that
    // lines are spaced alike whichever faces their characters come from.
    const LineMetrics& Metrics() const;

    // Horizontal kerning between two glyphs of one face, in em units; 0 when
    // the face has no kerning table. Pairs are remembered once looked up (a
    // font set belongs to one thread, like everything that draws).
    float Kerning(FontFace face, std::uint32_t left, std::uint32_t right) const;

    // Rasterises a glyph at `pixelSize` pixels per em into `out`, reusing its
    // buffer. False (and `out` empty) when FreeType cannot load the glyph.
    bool Rasterize(const GlyphChoice& choice, int pixelSize, GlyphImage& out) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace platform
