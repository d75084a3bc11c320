/*
 * Opens up to three font faces when a FontSet is constructed and answers from those handles until
 * it is destroyed. Find turns a character into a GlyphChoice, and callers hand that choice's face
 * and glyph index on to Kerning and Rasterize, since an index means something only within its own
 * face. A face that failed to load is a null handle, which each query checks for. The const
 * queries still change shared state: Kerning fills a cache, and Rasterize sets the size and
 * overwrites the glyph slot of the FreeType face it uses.
 */
#include "platform/render/text/font_set.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "platform/core/log.h"
#include "platform/render/text/font_locator.h"

namespace platform {
namespace {

// The synthetic bold grows outlines by this fraction of the em.
constexpr float c_EmboldenEm = 1.0f / 20.0f;

// Borrows the family name by pointer, so a request must not outlive the Families it was built
// from.
struct FaceRequest {
    FontFace face;
    const std::string* family;
    bool bold;
    const char* package;
};

// For messages only; the font lookup gets the family and the bold flag separately.
std::string Describe(const std::string& family, bool bold) {
    return bold ? family + " Bold" : family;
}

std::array<FaceRequest, 3> Requests(const FontSet::Families& families) {
    return {{{FontFace::Sans, &families.sans, false, c_LatinFontPackage},
             {FontFace::SansBold, &families.sansBold, true, c_LatinFontPackage},
             {FontFace::Japanese, &families.japanese, false, c_JapaneseFontPackage}}};
}

std::string NoFontMessage(const FontSet::Families& families) {
    return fmt::format("no font found {} (looked for {}, {} and {}); install the packages {}", c_FontLocation,
                       Describe(families.sans, false), Describe(families.sansBold, true),
                       Describe(families.japanese, false), FontSet::Packages());
}

// The missing-character box: a hollow rectangle about the size of a capital,
// its stroke heavier in bold.
void DrawBox(int pixelSize, bool bold, GlyphImage& out) {
    const float size = static_cast<float>(pixelSize);
    // At 20 pixels the regular stroke is lround(1.2) = 1 and the bold one 2; with a margin of 2
    // the box is 10 by 14 and advances 14. The minimum of 1 keeps the outline visible at tiny
    // sizes.
    const int stroke = std::max(1, static_cast<int>(std::lround(size * (bold ? 0.1f : 0.06f))));
    const int margin = std::max(1, static_cast<int>(std::lround(size * 0.08f)));
    // The lower bound leaves at least one empty pixel inside the strokes: at size 1 the box is 3
    // by 3 with a single hole.
    out.width = std::max(2 * stroke + 1, static_cast<int>(std::lround(size * 0.5f)));
    out.height = std::max(2 * stroke + 1, static_cast<int>(std::lround(size * 0.7f)));
    out.left = margin;
    // A top equal to the height stands the box on the baseline.
    out.top = out.height;
    out.advance = static_cast<float>(out.width + 2 * margin);
    // Zeroes the whole reused buffer, because the loop below writes only the edge pixels.
    out.pixels.assign(static_cast<std::size_t>(out.width * out.height), 0);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const bool edge = x < stroke || y < stroke || x >= out.width - stroke || y >= out.height - stroke;
            if (edge) out.pixels[static_cast<std::size_t>(y * out.width + x)] = 255;
        }
    }
}

// Clearing the vector keeps its capacity, so a caller that passes the same image again avoids a
// new allocation.
void ClearImage(GlyphImage& out) {
    out.width = out.height = out.left = out.top = 0;
    out.advance = 0;
    out.pixels.clear();
}

}  // namespace

// fontconfig (2.14) loses one small block while it parses its configuration
// files on first use; leak checking would report it at the exit of every
// program that draws text. libdbus (1.14) does the same with the session-bus
// connection SDL opens for its window, even after SDL_Quit. Only leaks from
// inside these two libraries are excused; the list is the program's one, and
// using it is not reported at exit (the report would be lines on standard
// error that the program never wrote).
#if defined(__SANITIZE_ADDRESS__)
#define ES_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ES_LEAK_CHECKED 1
#endif
#endif
#ifdef ES_LEAK_CHECKED
// The sanitizer runtime finds this function by its exact name, hence the C linkage.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif

// Both arrays are indexed by the FontFace value. The Box slot is never filled, so its handle stays
// null and its file name empty. The faces belong to the library and must not be used once it is
// closed.
struct FontSet::Impl {
    FT_Library library = nullptr;
    std::array<FT_Face, c_FontFaceCount> faces{};
    std::array<std::string, c_FontFaceCount> files;
    // Keeps the LineMetrics defaults when no usable face is loaded, so boxes still get sensible
    // line spacing.
    LineMetrics metrics;

    // Kerning pairs looked up before, direct-mapped: FreeType searches the
    // whole pair table for every pair, which was half the time of laying out
    // a line of Latin text.
    struct KernSlot {
        std::uint64_t key = 0;  // 0: empty
        float value = 0;
    };
    static constexpr int c_KernCacheBits = 12;
    std::array<KernSlot, std::size_t{1} << c_KernCacheBits> kerning{};

    FT_Face Face(FontFace face) const { return faces[static_cast<std::size_t>(face)]; }
};

FontSet::FontSet() : FontSet(Families{}) {}

FontSet::FontSet(const Families& families) : m_Impl(std::make_unique<Impl>()) {
    if (const FT_Error error = FT_Init_FreeType(&m_Impl->library)) {
        Log::Error(fmt::format("text: FreeType failed to start (error {}); all text draws as boxes", error));
        // Null tells the destructor that there is nothing to close.
        m_Impl->library = nullptr;
        return;
    }

    struct Missing {
        std::string what;
        const char* package;
    };
    // Collected rather than logged at once: if no face loads, a single error replaces the separate
    // warnings.
    std::vector<Missing> missing;
    for (const FaceRequest& request : Requests(families)) {
        const std::string name = Describe(*request.family, request.bold);
        const std::optional<FontFile> found = LocateFont(*request.family, request.bold);
        if (!found) {
            missing.push_back({fmt::format("font {} not found {}", name, c_FontLocation), request.package});
            continue;
        }
        FT_Face face = nullptr;
        if (const FT_Error error = FT_New_Face(m_Impl->library, found->file.c_str(), found->index, &face)) {
            missing.push_back({fmt::format("font {} ({}) could not be opened (FreeType error {})", name,
                                           found->file, error),
                               request.package});
            continue;
        }
        const auto slot = static_cast<std::size_t>(request.face);
        m_Impl->faces[slot] = face;
        m_Impl->files[slot] = found->file;
    }

    if (Empty()) {
        Log::Error("text: " + NoFontMessage(families) + "; all text draws as boxes");
        return;
    }
    for (const Missing& m : missing)
        Log::Warning(fmt::format("text: {}; its characters come from the other fonts (install {})", m.what,
                                 m.package));

    for (const FontFace candidate : {FontFace::Sans, FontFace::SansBold, FontFace::Japanese}) {
        const FT_Face face = m_Impl->Face(candidate);
        // A face without scalable outlines can report an em of 0, which would make the divisions
        // below fail.
        if (!face || face->units_per_EM == 0) continue;
        // Font units become em fractions: an ascender of 1536 in an em of 2048 gives 0.75.
        const float em = static_cast<float>(face->units_per_EM);
        m_Impl->metrics.ascender = static_cast<float>(face->ascender) / em;
        m_Impl->metrics.descender = static_cast<float>(face->descender) / em;
        // The descender is negative, so the subtraction adds its depth. With 0.9, -0.25 and a font
        // height of 1.0, the line height is raised to 1.15, which keeps neighbouring lines from
        // overlapping.
        m_Impl->metrics.lineHeight = std::max(static_cast<float>(face->height) / em,
                                              m_Impl->metrics.ascender - m_Impl->metrics.descender);
        break;
    }
}

FontSet::~FontSet() {
    if (m_Impl->library) FT_Done_FreeType(m_Impl->library);  // closes the faces too
}

std::string FontSet::Packages() {
    return fmt::format("{} {}", c_LatinFontPackage, c_JapaneseFontPackage);
}

std::string FontSet::CheckInstalled() {
    return CheckFamilies(Families{});
}

// Stops at the first family located. It only looks fonts up, without starting FreeType or opening
// a file.
std::string FontSet::CheckFamilies(const Families& families) {
    for (const FaceRequest& request : Requests(families))
        if (LocateFont(*request.family, request.bold)) return {};
    return NoFontMessage(families);
}

bool FontSet::Has(FontFace face) const {
    return face == FontFace::Box || m_Impl->Face(face) != nullptr;
}

bool FontSet::Empty() const {
    return !m_Impl->Face(FontFace::Sans) && !m_Impl->Face(FontFace::SansBold) &&
           !m_Impl->Face(FontFace::Japanese);
}

const std::string& FontSet::File(FontFace face) const {
    return m_Impl->files[static_cast<std::size_t>(face)];
}

// Tries the faces in the order of the table for the weight. A bold character found only in the
// Japanese face comes back with that face's index and syntheticBold set.
GlyphChoice FontSet::Find(char32_t c, bool bold) const {
    struct Candidate {
        FontFace face;
        bool synthetic;
    };
    static constexpr std::array<Candidate, 3> c_Regular{
        {{FontFace::Sans, false}, {FontFace::Japanese, false}, {FontFace::SansBold, false}}};
    static constexpr std::array<Candidate, 3> c_Bold{
        {{FontFace::SansBold, false}, {FontFace::Sans, true}, {FontFace::Japanese, true}}};
    for (const Candidate& candidate : bold ? c_Bold : c_Regular) {
        const FT_Face face = m_Impl->Face(candidate.face);
        if (!face) continue;
        // FreeType returns index 0 for a character the face lacks, so 0 moves on to the next
        // candidate.
        if (const FT_UInt glyph = FT_Get_Char_Index(face, c))
            return {candidate.face, glyph, candidate.synthetic};
    }
    // The box carries the requested weight in syntheticBold, which Rasterize passes to DrawBox to
    // choose the stroke.
    return {FontFace::Box, 0, bold};
}

const LineMetrics& FontSet::Metrics() const {
    return m_Impl->metrics;
}

float FontSet::Kerning(FontFace face, std::uint32_t left, std::uint32_t right) const {
    if (face == FontFace::Box) return 0;
    const FT_Face ft = m_Impl->Face(face);
    if (!ft || !FT_HAS_KERNING(ft) || ft->units_per_EM == 0) return 0;

    // Glyph indices fit in 16 bits (24 are kept); the top bit marks a used slot.
    const std::uint64_t key = std::uint64_t{1} << 63 | static_cast<std::uint64_t>(face) << 48 |
                              static_cast<std::uint64_t>(left & 0xFFFFFF) << 24 | (right & 0xFFFFFF);
    // The top 12 bits of the product pick one of 4096 slots, since the high bits of a product are
    // influenced by all the key's lower bits.
    Impl::KernSlot& slot = m_Impl->kerning[static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >>
                                                                    (64 - Impl::c_KernCacheBits))];
    // Comparing the full key keeps two pairs that share a slot apart; the later one simply
    // overwrites the earlier.
    if (slot.key == key) return slot.value;

    FT_Vector kerning{};
    // Unscaled kerning is in font units and so does not depend on the size Rasterize last set:
    // -256 in an em of 2048 gives -0.125. A failed lookup counts as 0 and is cached too.
    const float value = FT_Get_Kerning(ft, left, right, FT_KERNING_UNSCALED, &kerning)
                            ? 0.0f
                            : static_cast<float>(kerning.x) / static_cast<float>(ft->units_per_EM);
    slot = {key, value};
    return value;
}

bool FontSet::Rasterize(const GlyphChoice& choice, int pixelSize, GlyphImage& out) const {
    pixelSize = std::max(pixelSize, 1);
    if (choice.face == FontFace::Box) {
        DrawBox(pixelSize, choice.syntheticBold, out);
        return true;
    }
    // Done before the first call that can fail, so each false return leaves the image empty.
    ClearImage(out);
    const FT_Face face = m_Impl->Face(choice.face);
    if (!face) return false;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize))) return false;
    // Embedded bitmaps are skipped because emboldening needs an outline.
    if (FT_Load_Glyph(face, choice.glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT)) return false;
    FT_GlyphSlot slot = face->glyph;
    // The linear advance is the unhinted width in 16.16 fixed point: 786432 is 12 pixels.
    float advance = static_cast<float>(slot->linearHoriAdvance) / 65536.0f;
    if (choice.syntheticBold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Outline coordinates are in 1/64 pixel: at 20 pixels per em the strength is 64, one whole
        // pixel, and the advance grows by the same pixel.
        const auto strength =
            static_cast<FT_Pos>(std::lround(static_cast<float>(pixelSize) * c_EmboldenEm * 64));
        // Must come before rendering, which replaces the outline in the slot with a bitmap.
        FT_Outline_EmboldenXY(&slot->outline, strength, strength);
        advance += static_cast<float>(strength) / 64.0f;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) return false;

    // The bitmap lives in the face's glyph slot and is lost at the next load, so its rows are
    // copied out. A space has no rows and returns true with only its advance.
    const FT_Bitmap& bitmap = slot->bitmap;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.advance = advance;
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        // Outlines always render to grey levels; anything else is left blank.
        std::fill(out.pixels.begin(), out.pixels.end(), 0);
        return true;
    }
    // A negative pitch stores the rows bottom first.
    const std::ptrdiff_t stride = std::abs(bitmap.pitch);
    // Rows are copied one by one because the stride may exceed the width, while the output rows
    // are packed without gaps.
    for (int y = 0; y < out.height; ++y) {
        const int row = bitmap.pitch >= 0 ? y : out.height - 1 - y;
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(y * out.width), bitmap.buffer + row * stride,
                    static_cast<std::size_t>(out.width));
    }
    return true;
}

}  // namespace platform
