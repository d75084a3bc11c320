/*
 * Checks which face a font set picks for a character, what it logs when a family is absent, and
 * what it rasterizes. Find turns a character and a bold flag into a GlyphChoice, and Rasterize
 * turns that choice and a size into a GlyphImage, whose summed pixels measure the ink. Tests that
 * need the installed fonts share one set. Those that provoke a missing family build their own,
 * with a LogCapture already in place to catch what construction logs.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/render/text/font_set.h"
#include "tests/platform/data/data_test_support.h"
#include "tests/platform/render/text/text_test_support.h"

using namespace platform;
using platform::test::Coverage;
using platform::test::LogCapture;
using platform::test::SharedFonts;

namespace {

constexpr const char* c_NoSuchFamily = "Elevator Siege No Such Family";
constexpr char32_t c_NoFontHasThis = 0x10FFFD;  // private use, plane 16

TEST(FontSet, FindsTheThreeFamiliesAndPicksAFacePerCharacter) {
    const FontSet& fonts = SharedFonts();
    ASSERT_TRUE(fonts.Has(FontFace::Sans) && fonts.Has(FontFace::SansBold) && fonts.Has(FontFace::Japanese))
        << "install " << FontSet::Packages();
    EXPECT_NE(fonts.File(FontFace::Sans), fonts.File(FontFace::SansBold));
    EXPECT_EQ(FontSet::CheckInstalled(), "");

    struct Case {
        char32_t c;
        bool bold;
        FontFace face;
        bool synthetic;
    };
    // Bold 'A' has a real bold face, so nothing is synthesized; bold '武' has only the one Japanese
    // face and must carry the synthetic flag.
    for (const Case& c :
         {Case{U'A', false, FontFace::Sans, false}, Case{U'A', true, FontFace::SansBold, false},
          Case{U'あ', false, FontFace::Japanese, false}, Case{U'武', true, FontFace::Japanese, true},
          Case{c_NoFontHasThis, false, FontFace::Box, false},
          Case{c_NoFontHasThis, true, FontFace::Box, true}}) {
        const GlyphChoice choice = fonts.Find(c.c, c.bold);
        EXPECT_EQ(choice.face, c.face) << static_cast<unsigned>(c.c) << (c.bold ? " bold" : "");
        EXPECT_EQ(choice.syntheticBold, c.synthetic) << static_cast<unsigned>(c.c);
        EXPECT_EQ(choice.glyph != 0, c.face != FontFace::Box) << static_cast<unsigned>(c.c);
    }
    EXPECT_GT(fonts.Metrics().ascender, 0.5f);
    EXPECT_LT(fonts.Metrics().descender, 0.0f);
    // The descender is negative, so subtracting it adds its depth: 0.9 and -0.2 would need a line
    // height of at least 1.1.
    EXPECT_GE(fonts.Metrics().lineHeight, fonts.Metrics().ascender - fonts.Metrics().descender);
}

TEST(FontSet, AMissingFontIsOneWarningAndItsCharactersComeFromTheOthers) {
    struct Case {
        const char* what;
        FontSet::Families families;
        const char* package;
        char32_t c;
        bool bold;
        FontFace face;
    };
    // Taking a pointer to member lets one lambda spoil a single family and leave the other two at
    // their defaults.
    const auto with = [](auto member) {
        FontSet::Families families;
        families.*member = c_NoSuchFamily;
        return families;
    };
    const Case cases[] = {
        {"no DejaVu Sans", with(&FontSet::Families::sans), "fonts-dejavu-core", U'A', false,
         FontFace::Japanese},
        {"no bold", with(&FontSet::Families::sansBold), "fonts-dejavu-core", U'A', true, FontFace::Sans},
        {"no IPA Gothic", with(&FontSet::Families::japanese), "fonts-ipafont-gothic", U'あ', false,
         FontFace::Box},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const FontSet fonts(c.families);
        EXPECT_FALSE(fonts.Empty()) << c.what;
        // Stops the test on any other count, since the next check's message reads lines[0].
        ASSERT_EQ(log.lines.size(), 1u) << c.what;
        EXPECT_NE(log.Find({c_NoSuchFamily, c.package}), "") << log.lines[0];
        EXPECT_EQ(fonts.Find(c.c, c.bold).face, c.face) << c.what;
    }
}

TEST(FontSet, NoFontAtAllFailsTheStartupCheckNamingThePackagesAndDrawsBoxes) {
    const FontSet::Families none{c_NoSuchFamily, c_NoSuchFamily, c_NoSuchFamily};
    const std::string error = FontSet::CheckFamilies(none);
    EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;
    EXPECT_NE(error.find("fonts-ipafont-gothic"), std::string::npos) << error;

    LogCapture log;
    const FontSet fonts(none);
    EXPECT_TRUE(fonts.Empty());
    // Three missing families still make one line, which names both packages.
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.Find({"fonts-dejavu-core", "fonts-ipafont-gothic"}), "");
    EXPECT_EQ(fonts.Find(U'A', false).face, FontFace::Box);
    GlyphImage box;
    ASSERT_TRUE(fonts.Rasterize(fonts.Find(U'A', false), 24, box));
    EXPECT_GT(Coverage(box), 0);
}

TEST(FontSet, SyntheticBoldThickensJapaneseGlyphsAndWidensTheirAdvance) {
    const FontSet& fonts = SharedFonts();
    GlyphImage regular, bold;
    for (const char32_t c : {U'永', U'あ', U'ア'}) {
        // Only the flag changes between the two images, so the same glyph of the same face is
        // compared.
        GlyphChoice choice = fonts.Find(c, false);
        ASSERT_TRUE(fonts.Rasterize(choice, 32, regular));
        choice.syntheticBold = true;
        ASSERT_TRUE(fonts.Rasterize(choice, 32, bold));
        // Multiplying before dividing keeps the quarter in integer arithmetic: a regular coverage
        // of 1000 demands more than 1250.
        EXPECT_GT(Coverage(bold), Coverage(regular) * 5 / 4) << static_cast<unsigned>(c);
        EXPECT_GT(bold.advance, regular.advance) << static_cast<unsigned>(c);
    }
}

TEST(FontSet, TheBoxGlyphIsAHollowRectangleAtEverySize) {
    const FontSet& fonts = SharedFonts();
    GlyphImage box;
    for (const int size : {1, 8, 32, 200}) {
        ASSERT_TRUE(fonts.Rasterize({FontFace::Box, 0, false}, size, box));
        // More than two pixels each way, even at size 1, leaves room for a hole inside the border.
        ASSERT_GT(box.width, 2) << size;
        ASSERT_GT(box.height, 2) << size;
        EXPECT_EQ(box.pixels[0], 255) << size;
        // The centre pixel in row order: a 5 by 7 box gives 3 * 5 + 2 = 17.
        EXPECT_EQ(box.pixels[static_cast<std::size_t>((box.height / 2) * box.width + box.width / 2)], 0)
            << size;
        // The surplus advance keeps a gap between neighbouring boxes.
        EXPECT_GT(box.advance, static_cast<float>(box.width)) << size;
    }
}

}  // namespace
