// Screen captions drawn over a pass: where the band and the letters land,
// that they keep their share of the screen at any size, and that a line too
// wide for a narrow screen is brought within it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/render/screen_caption.h"
#include "platform/render/view.h"
#include "tests/platform/render/render_fixture.h"

using namespace platform;
using test_render::Picture;

namespace {

// Rows and columns of the picture where the caption put its letters: pixels
// inside the band (whose left edge is dark) brighter than the band.
struct Ink {
    std::vector<int> rows;  // the rows with letters, top first
    int left = 1 << 30, right = -1;
    int Runs() const {
        int runs = 0;
        for (std::size_t i = 0; i < rows.size(); ++i)
            runs += i == 0 || rows[i] != rows[i - 1] + 1;
        return runs;
    }
    float Height(int height) const {
        return rows.empty() ? 0
                            : static_cast<float>(rows.back() - rows.front() + 1) / static_cast<float>(height);
    }
};

Ink FindInk(const Picture& picture) {
    Ink ink;
    for (int y = 0; y < picture.Height(); ++y) {
        if (picture.At(0, y).Sum() > 3 * 110) continue;  // outside the band
        bool any = false;
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.At(x, y).Sum() > 3 * 160) {
                any = true;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
        if (any) ink.rows.push_back(y);
    }
    return ink;
}

class CaptionTest : public RenderTest {
protected:
    // A white wall filling the view, drawn into a target of that size with
    // the caption over it.
    Picture DrawWithCaption(const ScreenCaption& caption, int width, int height) {
        RenderTexture texture(width, height, 24);
        EXPECT_TRUE(texture.Create());
        const Transform& eye = camera->GetTransform();
        EXPECT_TRUE(renderer->Render(*camera, {eye.Position(), eye.Rotation()},
                                     ViewFov::Symmetric(camera->FieldOfView(), float(width) / float(height)),
                                     texture));
        EXPECT_TRUE(renderer->DrawCaption(caption, texture));
        return Picture::Read(texture);
    }
};

TEST_F(CaptionTest, LinesLieOnADimmedBandAndKeepTheirShareOfTheScreenAtAnySize) {
    Start([](Scene& scene) {
        AddShape(scene, "Wall", Shape::Quad, {0, 0, 3}, {20, 20, 1}, Color::Black(), {1, 1, 1});
    });
    ScreenCaption caption;
    caption.lines = {{"PAUSED", 0.2f, true, Color::White()}, {"P キーで再開", 0.08f, false, Color::White()}};

    struct Size {
        int width, height;
    };
    std::vector<Ink> found;
    for (const Size size : {Size{320, 180}, Size{640, 360}, Size{1280, 720}}) {
        SCOPED_TRACE(size.width);
        const Picture picture = DrawWithCaption(caption, size.width, size.height);
        // The view is dimmed, and dimmed again under the band.
        const int top = picture.At(size.width / 2, 2).Sum();
        EXPECT_LT(top, 3 * 230) << "the view is not dimmed";
        EXPECT_GT(top, 3 * 140);
        EXPECT_LT(picture.At(0, size.height / 2).Sum(), top / 2) << "no band behind the lines";
        const Ink ink = FindInk(picture);
        EXPECT_EQ(ink.Runs(), 2) << "two lines, one above the other";
        EXPECT_EQ(renderer->LastCaption().missingGlyphs, 0);
        EXPECT_EQ(renderer->LastCaption().drawCalls, 1);
        found.push_back(ink);
    }
    // The letters take the same share of the screen's height at every size,
    // centred on the screen.
    const float share = found[0].Height(180);
    EXPECT_GT(share, 0.25f);
    EXPECT_LT(share, 0.45f);
    EXPECT_NEAR(found[1].Height(360), share, 0.03f);
    EXPECT_NEAR(found[2].Height(720), share, 0.03f);
    EXPECT_NEAR((found[2].rows.front() + found[2].rows.back()) * 0.5f, 360.0f, 12.0f);
    EXPECT_NEAR((found[2].left + found[2].right) * 0.5f, 640.0f, 12.0f);
}

TEST_F(CaptionTest, ALineWiderThanANarrowScreenIsBroughtWithinIt) {
    Start([](Scene& scene) {
        AddShape(scene, "Wall", Shape::Quad, {0, 0, 3}, {20, 20, 1}, Color::Black(), {1, 1, 1});
    });
    ScreenCaption caption;
    // At a fifth of the height a word of six capitals is wider than a
    // screen half as wide as it is tall.
    caption.lines = {{"PAUSED", 0.2f, true, Color::White()}};
    const Picture picture = DrawWithCaption(caption, 180, 360);
    const Ink ink = FindInk(picture);
    ASSERT_FALSE(ink.rows.empty());
    EXPECT_GT(ink.left, 2) << "cut at the left edge";
    EXPECT_LT(ink.right, 177) << "cut at the right edge";
    EXPECT_GT(ink.right - ink.left, 120) << "shrunk more than it needs";
}

}  // namespace
