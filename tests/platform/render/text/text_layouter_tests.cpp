/*
 * Lays out real text with the shared fonts and checks the quads, the reported bounds and line
 * counts, and the atlas pixels the quads point at. A layout looks up or adds its glyphs in the
 * atlas and writes one quad per visible character, so quads index characters with spaces and line
 * breaks left out. Quads are good only for the atlas epoch they were made in, so coverage is read
 * before another layout can move glyphs. Positions have y pointing up, texture coordinates have v
 * pointing down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/render/text/text_layouter.h"
#include "tests/platform/render/text/text_test_support.h"
#include "tests/support/alloc_counter.h"

using namespace platform;
using platform::test::Coverage;
using platform::test::SharedFonts;

namespace {

// The layouter is built from atlas, so atlas has to be declared before it. A test changes style
// between runs, and what it sets stays in force for later calls.
struct Layout : ::testing::Test {
    GlyphAtlas atlas;
    TextLayouter layouter{SharedFonts(), atlas};
    std::vector<GlyphQuad> quads;
    TextStyle style;

    // Replaces the contents of quads; a test that compares two runs must copy or measure the first
    // before the second.
    TextLayoutInfo Run(std::string_view text, bool bold = false) {
        return layouter.Layout(text, bold, style, quads);
    }
    // Uses its own quad list, so the result of the last Run stays in place. It measures under the
    // current style, including a wrapWidth set earlier, so a sample meant as one line must fit
    // that width.
    float Width(std::string_view text, bool bold = false) {
        std::vector<GlyphQuad> scratch;
        return layouter.Layout(text, bold, style, scratch).bounds.Width();
    }
    // Adds up ink for the last Run, which makes heavier strokes show as a larger number.
    long TotalCoverage() const {
        long sum = 0;
        for (const GlyphQuad& q : quads)
            sum += Coverage(atlas, q);
        return sum;
    }
};

// Latin, Japanese and bold text draw every visible character from a font,
// each quad over real coverage in the atlas.
TEST_F(Layout, LatinAndJapaneseTextDrawEveryCharacterFromAFont) {
    struct Case {
        const char* text;
        bool bold;
        std::size_t visible;
    };
    // The visible counts leave out spaces: "DropFloor 3F" has 12 characters and 11 quads.
    for (const Case& c :
         {Case{"Elevator Siege: AK-47 x 30", false, 22}, Case{"DropFloor 3F", true, 11},
          Case{"武器を作成しますか？", false, 10}, Case{"「ゲームオーバー」、ロビーへ。", true, 15},
          Case{"Lv.10 強化 ×2 …", false, 10}}) {
        const TextLayoutInfo info = Run(c.text, c.bold);
        EXPECT_EQ(info.missingGlyphs, 0) << c.text;
        EXPECT_EQ(info.droppedGlyphs, 0) << c.text;
        ASSERT_EQ(quads.size(), c.visible) << c.text;
        for (const GlyphQuad& q : quads) {
            EXPECT_GT(q.right, q.left) << c.text;
            EXPECT_GT(q.top, q.bottom) << c.text;
            EXPECT_GE(q.uLeft, 0.0f);
            EXPECT_LE(q.uRight, 1.0f);
            EXPECT_LT(q.vTop, q.vBottom);
            EXPECT_GT(Coverage(atlas, q), 0) << c.text;
        }
        EXPECT_EQ(info.atlasEpoch, atlas.Epoch());
    }
}

TEST_F(Layout, ACharacterNoFontHasDrawsAsTheBoxAndBrokenBytesAsTheReplacement) {
    struct Case {
        const char* what;
        std::string text;
        bool bold;
        int missing;
        std::size_t quads;
    };
    const Case cases[] = {
        {"private use character", "a\xF4\x8F\xBF\xBDz", false, 1, 3},
        {"bold private use character", "\xF3\xB0\x80\x80", true, 1, 1},
        {"malformed bytes (a font has U+FFFD)", "a\xFF\xC3z", false, 0, 4},
        {"controls and zero-width marks draw nothing", "a\x01\x7F\xE2\x80\x8B\xEF\xBB\xBFz", false, 0, 2},
    };
    // A missing character still yields a quad, the box, so "a", box, "z" makes three with one
    // counted missing. The two malformed bytes give a replacement each, making four quads and none
    // missing, since a font supplies that glyph.
    for (const Case& c : cases) {
        const TextLayoutInfo info = Run(c.text, c.bold);
        EXPECT_EQ(info.missingGlyphs, c.missing) << c.what;
        ASSERT_EQ(quads.size(), c.quads) << c.what;
        for (const GlyphQuad& q : quads)
            EXPECT_GT(Coverage(atlas, q), 0) << c.what;
    }
}

TEST_F(Layout, BoldRunsUseTheBoldFaceAndJapaneseBoldIsEmboldened) {
    for (const char* text : {"Weapon", "武器強化"}) {
        Run(text, false);
        // Taken before the bold run overwrites quads. The bold text must then hold over a fifth
        // more ink: 1000 has to become more than 1200.
        const long regular = TotalCoverage();
        const float regularWidth = Width(text, false);
        Run(text, true);
        EXPECT_GT(TotalCoverage(), regular * 6 / 5) << text;
        EXPECT_GT(Width(text, true), regularWidth) << text;
    }
    // Runs keep their own weight inside one text.
    Text label;
    label.SetText("Drop <b>3F</b>");
    const TextLayoutInfo info = layouter.Layout(label.Runs(), style, quads);
    // With only "3F" bold, the width must fall strictly between all regular and all bold, by at
    // least one unit on either side. One weight applied to the whole text would fail one of the
    // two checks.
    EXPECT_GT(info.bounds.Width(), Width("Drop 3F") + 1);
    EXPECT_LT(info.bounds.Width(), Width("Drop 3F", true) - 1);
}

TEST_F(Layout, KerningTightensPairsTheFontKerns) {
    EXPECT_LT(Width("AV"), Width("A") + Width("V") - 1.0f);
    EXPECT_LT(Width("To"), Width("T") + Width("o") - 1.0f);
    // An unkerned pair is exactly two advances wide, which shows that the shortfalls above come
    // from kerning and not from how bounds are measured.
    EXPECT_NEAR(Width("HH"), 2 * Width("H"), 0.01f);
}

// Two lines of different widths in a 400 x 200 box: where each alignment
// puts the block, and how the lines sit against each other.
TEST_F(Layout, AlignmentPlacesTheLinesInTheBox) {
    style.box = {0, 0, 400, 200};
    const float wide = Width("HHH");
    const float narrow = Width("H");
    const LineMetrics& m = SharedFonts().Metrics();
    // From the first line's ascender to the second line's descender, with one line step between.
    // The metrics are per unit of font size, and descender is subtracted because it lies below the
    // baseline.
    const float blockHeight = (m.ascender - m.descender + m.lineHeight) * style.fontSize;
    struct Case {
        HorizontalAlign h;
        VerticalAlign v;
        float left;   // of the wider line
        float top;    // of the block
        float shift;  // how far the narrow line starts right of the wide one, per unit of difference
    };
    const Case cases[] = {
        {HorizontalAlign::Left, VerticalAlign::Top, 0, 200, 0},
        {HorizontalAlign::Center, VerticalAlign::Middle, 200 - wide / 2, 100 + blockHeight / 2, 0.5f},
        {HorizontalAlign::Right, VerticalAlign::Bottom, 400 - wide, blockHeight, 1},
    };
    for (const Case& c : cases) {
        style.horizontal = c.h;
        style.vertical = c.v;
        const TextLayoutInfo info = Run("HHH\nH");
        ASSERT_EQ(quads.size(), 4u);
        EXPECT_EQ(info.lines, 2);
        EXPECT_NEAR(info.bounds.left, c.left, 0.01f);
        EXPECT_NEAR(info.bounds.top, c.top, 0.01f);
        EXPECT_NEAR(info.bounds.Height(), blockHeight, 0.01f);
        // The line break has no quad, so quads[3] is the lone H of the second line. Comparing H
        // with H cancels the space at the glyph's left side.
        EXPECT_NEAR(quads[3].left - quads[0].left, c.shift * (wide - narrow), 0.01f);
        EXPECT_NEAR(quads[0].top - quads[3].top, m.lineHeight * style.fontSize, 0.01f) << "one line apart";
        EXPECT_NEAR(quads[0].bottom, info.bounds.top - m.ascender * style.fontSize, 1.0f)
            << "H on the baseline";
    }
}

TEST_F(Layout, LineBreaksCountEveryLineAndSpacesAtTheEndDoNotMoveAlignment) {
    struct Case {
        const char* text;
        int lines;
    };
    // Empty text is still one line, a trailing break opens an empty one, and "\r\n" is a single
    // break. "A\rB\n\nC" has three breaks, hence four lines.
    for (const Case& c : {Case{"", 1}, Case{"A", 1}, Case{"A\n", 2}, Case{"A\r\nB", 2}, Case{"A\rB\n\nC", 4}})
        EXPECT_EQ(Run(c.text).lines, c.lines) << c.text;

    style.horizontal = HorizontalAlign::Right;
    style.box = {0, 0, 300, 100};
    Run("End");
    const float right = quads.back().right;
    Run("End   ");
    EXPECT_FLOAT_EQ(quads.back().right, right);
    Run("\tEnd");
    EXPECT_FLOAT_EQ(quads.back().right, right);
}

TEST_F(Layout, WrappingBreaksBetweenWordsAndBetweenJapaneseCharacters) {
    // One unit of slack keeps rounding from pushing the last fitting word down.
    style.wrapWidth = Width("Select the") + 1;
    EXPECT_EQ(Run("Select the floor").lines, 2);
    // "Select" and "the" give nine quads, so index 9 is the "f". The tolerance allows for the
    // different left edges of "S" and "f".
    EXPECT_NEAR(quads[9].left, quads[0].left, 2.0f) << "'floor' starts the second line";
    EXPECT_LT(quads[9].top, quads[0].top - style.fontSize);
    const TextLayoutInfo word = Run("Supercalifragilistic");
    EXPECT_GE(word.lines, 2) << "a word wider than the line breaks inside";
    EXPECT_LE(word.bounds.Width(), style.wrapWidth);

    // Four characters a line, but the full stop may not start one: え moves
    // down with it.
    style.wrapWidth = Width("あいうえ") + 1;
    const TextLayoutInfo info = Run("あいうえ。かきくけこさしすせそ");
    ASSERT_EQ(quads.size(), 15u);
    // The lines are あいう, え。かき, くけこさ and しすせそ. Plain filling by four would also make four lines, so
    // the quad positions below are what prove the rule.
    EXPECT_EQ(info.lines, 4);
    EXPECT_LE(info.bounds.Width(), style.wrapWidth);
    EXPECT_LT(quads[3].left, 4.0f) << "え starts the second line";
    EXPECT_GT(quads[4].left, 10.0f) << "。 follows it";

    // Latin after Japanese may start a line; its full stop stays with it.
    style.wrapWidth = Width("武器") + 1;
    EXPECT_EQ(Run("武器AK.").lines, 2);
    EXPECT_LT(quads[2].left, 4.0f) << "A starts the second line";
}

TEST_F(Layout, PixelsPerUnitSharpensGlyphsWithoutMovingThem) {
    style.fontSize = 20;
    const TextLayoutInfo low = Run("Floor 7 階");
    // Copied because the next Run reuses quads.
    const std::vector<GlyphQuad> lowQuads = quads;
    style.pixelsPerUnit = 4;
    const TextLayoutInfo high = Run("Floor 7 階");
    EXPECT_FLOAT_EQ(high.bounds.Width(), low.bounds.Width());
    ASSERT_EQ(quads.size(), lowQuads.size());
    for (std::size_t i = 0; i < quads.size(); ++i) {
        EXPECT_NEAR(quads[i].left, lowQuads[i].left, 1.0f);
        EXPECT_NEAR(quads[i].top, lowQuads[i].top, 1.0f);
        const float texels = (quads[i].uRight - quads[i].uLeft) * static_cast<float>(atlas.Width());
        // Three is asked for instead of four to leave room for rounding and glyph edges.
        EXPECT_GT(texels, 3 * (quads[i].right - quads[i].left)) << "rasterised at four pixels a unit";
    }
    style.fontSize = 0;
    // A font size of 0 yields no lines at all, unlike empty text at a normal size, and clears the
    // quads of the previous run.
    EXPECT_EQ(Run("nothing").lines, 0);
    EXPECT_TRUE(quads.empty());
}

// A small atlas that fills up: every layout still points at its own glyphs,
// and stale layouts are told apart by the epoch.
TEST(LayoutAtlas, AnAtlasThatFillsUpRecoversAndEachLayoutStaysValid) {
    GlyphAtlas atlas(64, 128);
    TextLayouter layouter(SharedFonts(), atlas);
    std::vector<GlyphQuad> quads;
    TextStyle style;
    style.fontSize = 24;
    // 45 characters of three bytes each.
    const std::string kanji =
        "一二三四五六七八九十百千万円時日月火水木金土曜年上下左右中大小山川田人子女男目耳口手足力石";
    const std::size_t count = kanji.size() / 3;
    ASSERT_EQ(count, 45u);
    std::uint64_t epoch = atlas.Epoch();
    int stale = 0;
    // Nine bytes are three characters, so this makes 15 layouts. Each is checked at once, since
    // the next one may start the atlas over and leave these quads stale.
    for (std::size_t i = 0; i < kanji.size(); i += 9) {
        const TextLayoutInfo info =
            layouter.Layout(std::string_view(kanji).substr(i, 9), false, style, quads);
        EXPECT_EQ(info.droppedGlyphs, 0) << i;
        ASSERT_EQ(quads.size(), 3u) << i << " missing " << info.missingGlyphs;
        EXPECT_EQ(info.atlasEpoch, atlas.Epoch());
        for (const GlyphQuad& q : quads)
            EXPECT_GT(Coverage(atlas, q), 0) << "glyph " << i << " is not where its quad points";
        if (info.atlasEpoch != epoch) ++stale;
        epoch = info.atlasEpoch;
    }
    EXPECT_GE(atlas.Generation(), 1u) << "the atlas should have started over";
    EXPECT_GE(stale, 2) << "growth and start-over both change the epoch";

    // One text with more glyphs than the whole atlas: what fits is drawn,
    // the rest is counted, nothing points at a glyph that is gone.
    style.fontSize = 40;
    // At one pixel a unit, 45 squares of 40 x 40 need 72,000 pixels, while 128 x 128 holds 16,384.
    // Drawn and dropped glyphs must still add up to 45.
    const TextLayoutInfo info = layouter.Layout(kanji, false, style, quads);
    EXPECT_GT(info.droppedGlyphs, 0);
    EXPECT_EQ(quads.size() + static_cast<std::size_t>(info.droppedGlyphs), count);
    for (const GlyphQuad& q : quads)
        EXPECT_GT(Coverage(atlas, q), 0);
}

TEST_F(Layout, LayingOutTextWhoseGlyphsAreInTheAtlasAllocatesNothing) {
    ES_SKIP_UNLESS_ALLOCATIONS_COUNTED();
    Text label;
    label.SetText("Floor <b>7</b> 階へ移動\nAmmo 30/30");
    // Runs returns a vector, so it is called once, outside the counted part.
    const std::vector<Text::Run> runs = label.Runs();
    style.box = {0, 0, 500, 200};
    style.horizontal = HorizontalAlign::Center;
    style.vertical = VerticalAlign::Middle;
    style.wrapWidth = 300;
    // These first layouts put the glyphs in the atlas and let the working buffers reach their
    // size; the counted rounds repeat the same texts and should find it all in place.
    layouter.Layout(runs, style, quads);
    Run("The quick brown fox, 日本語");
    quads.reserve(64);

    const long before = AllocationCount();
    for (int i = 0; i < 10; ++i) {
        layouter.Layout(runs, style, quads);
        Run("The quick brown fox, 日本語");
    }
    EXPECT_EQ(AllocationCount() - before, 0);
}

}  // namespace
