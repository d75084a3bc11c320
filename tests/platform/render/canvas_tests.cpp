// World-space canvases, the reticle and the whole-view layers, drawn into a
// 160x90 target: where their pixels land and how much they cover.
#include <gtest/gtest.h>

#include "platform/gaze/camera_fader.h"
#include "platform/gaze/gaze_reticle.h"
#include "platform/gaze/selection_ring.h"
#include "platform/render/resolution_guard.h"
#include "platform/render/screen_overlay.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "tests/platform/render/render_fixture.h"

using namespace platform;
using test_render::Picture;
using test_render::Rgb;

namespace {

// A canvas 2 m ahead in millimetre units, 1.6 m x 0.8 m: it fills most of the view.
SceneObject& Canvas(Scene& scene, Vector2 size = {1600, 800}) {
    SceneObject& root = scene.CreateObject("Canvas");
    root.GetTransform().SetPosition({0, 0, 2});
    root.GetTransform().SetLocalScale({0.001f, 0.001f, 0.001f});
    root.AddComponent<RectTransform>().SetSizeDelta(size);
    return root;
}

SceneObject& Element(Scene& scene, SceneObject& parent, const char* name, Vector3 position, Vector2 size) {
    SceneObject& object = scene.CreateObject(name, parent);
    object.GetTransform().SetLocalPosition(position);
    object.AddComponent<RectTransform>().SetSizeDelta(size);
    return object;
}

// A narrow view, so that a canvas 2 m away covers enough pixels to read.
class CanvasTest : public RenderTest {
protected:
    void StartNarrow(const std::function<void(Scene&)>& build) {
        Start(build);
        camera->SetFieldOfView(30);
    }
    // The pixel of a point in the canvas's units.
    Vector2 At(float x, float y) const { return Project({x * 0.001f, y * 0.001f, 2}); }
    Rgb Sample(const Picture& picture, float x, float y) const {
        const Vector2 p = At(x, y);
        return picture.At(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Pixels that are not background inside the canvas rectangle of `size` around `centre`.
    int Ink(const Picture& picture, Vector2 centre, Vector2 size) const {
        const Vector2 a = At(centre.x - size.x * 0.5f, centre.y + size.y * 0.5f);
        const Vector2 b = At(centre.x + size.x * 0.5f, centre.y - size.y * 0.5f);
        return picture.CountDiffering(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x) + 1,
                                      static_cast<int>(b.y) + 1, {0, 0, 0}, 20);
    }
};

TEST_F(CanvasTest, ImagesTakeTheirColourTheGroupsAlphaAndTheRootsEdges) {
    CanvasGroup* group = nullptr;
    Image* bar = nullptr;
    StartNarrow([&](Scene& scene) {
        SceneObject& root = Canvas(scene);
        group = &root.AddComponent<CanvasGroup>();
        Element(scene, root, "Red", {-400, 0, 0}, {400, 400}).AddComponent<Image>().SetColor({1, 0, 0, 1});
        // Half of it hangs out past the root's right edge, where it is cut off.
        bar = &Element(scene, root, "Bar", {800, 0, 0}, {400, 200}).AddComponent<Image>();
        bar->SetColor({0, 1, 0, 1});
    });
    Picture picture = Draw();
    EXPECT_EQ(Sample(picture, -400, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(Sample(picture, 700, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(Sample(picture, 900, 0).Sum(), 0) << "drawn past the canvas's edge";
    EXPECT_EQ(Sample(picture, -400, 300).Sum(), 0);

    // A bar filled to a quarter covers only its left quarter.
    bar->SetFillAmount(0.25f);
    picture = Draw();
    EXPECT_EQ(Sample(picture, 620, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(Sample(picture, 720, 0).Sum(), 0);

    // The group's alpha fades everything under it; at 0 nothing is drawn.
    group->SetAlpha(0.5f);
    const Rgb half = Sample(Draw(), -400, 0);
    EXPECT_NEAR(half.r, 128, 3);
    group->SetAlpha(0);
    EXPECT_EQ(Draw().CountDiffering(0, 0, c_Width, c_Height, {0, 0, 0}, 0), 0);
}

TEST_F(CanvasTest, TextsPutInkInsideTheirRectanglesOnlyAndReportMissingGlyphs) {
    Text* text = nullptr;
    const Vector2 box{1500, 600};
    StartNarrow([&](Scene& scene) {
        SceneObject& root = Canvas(scene);
        text = &Element(scene, root, "Label", {0, 0, 0}, box).AddComponent<Text>();
        text->SetFontSize(200);
    });
    struct Case {
        const char* text;
        int missing;
    };
    // Latin, Japanese with its own and shared punctuation, bold runs, and a
    // character no font has (drawn as a box, so still ink).
    for (const Case c : {Case{"LOBBY 10", 0}, Case{"エレベーター・シージ", 0}, Case{"<b>次へ</b> NEXT", 0},
                         Case{"\xEE\x80\x80", 1}}) {
        text->SetText(c.text);
        const Picture picture = Draw();
        const int inside = Ink(picture, {0, 0}, box);
        // (The missing glyph's box is thin lines, fainter than strokes in a
        // picture this small.)
        EXPECT_GT(inside, 30) << c.text;
        EXPECT_EQ(picture.CountDiffering(0, 0, c_Width, c_Height, {0, 0, 0}, 20), inside)
            << c.text << ": ink outside the text's rectangle";
        EXPECT_EQ(renderer->LastPass().missingGlyphs, c.missing) << c.text;
    }
    // A disabled text draws nothing.
    text->SetEnabled(false);
    EXPECT_EQ(Draw().CountDiffering(0, 0, c_Width, c_Height, {0, 0, 0}, 20), 0);
}

TEST_F(CanvasTest, TextsSitAcrossTheirRectanglesAsTheirAlignmentSays) {
    Text* text = nullptr;
    const Vector2 box{1500, 300};
    StartNarrow([&](Scene& scene) {
        SceneObject& root = Canvas(scene);
        text = &Element(scene, root, "Label", {0, 0, 0}, box).AddComponent<Text>();
        text->SetFontSize(200);
        text->SetText("AB");
    });
    struct Case {
        Text::Alignment alignment;
        float left, right;  // the part of the box, in fractions of its width, that holds all the ink
    };
    for (const Case c : {Case{Text::Alignment::Left, 0.0f, 0.3f}, Case{Text::Alignment::Center, 0.35f, 0.65f},
                         Case{Text::Alignment::Right, 0.7f, 1.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        text->SetAlignment(c.alignment);
        const Picture picture = Draw();
        const float from = -box.x * 0.5f + c.left * box.x, to = -box.x * 0.5f + c.right * box.x;
        const int inside = Ink(picture, {(from + to) * 0.5f, 0}, {to - from, box.y});
        EXPECT_GT(inside, 40);
        EXPECT_EQ(picture.CountDiffering(0, 0, c_Width, c_Height, {0, 0, 0}, 20), inside);
    }
}

TEST_F(CanvasTest, ACanvasOverTheWorldShowsThroughWhatStandsBeforeIt) {
    platform::Canvas* settings = nullptr;
    StartNarrow([&](Scene& scene) {
        SceneObject& root = Canvas(scene);
        settings = &root.AddComponent<platform::Canvas>();
        Element(scene, root, "Red", {0, 0, 0}, {400, 400}).AddComponent<Image>().SetColor({1, 0, 0, 1});
        AddShape(scene, "Wall", Shape::Quad, {0, 0, 1}, {0.2f, 0.2f, 1}, {0.5f, 0.5f, 0.5f});
    });
    const Rgb hidden = Sample(Draw(), 0, 0);
    EXPECT_EQ(hidden.r, hidden.g) << "the wall before the canvas does not hide it";
    settings->SetOverWorld(true);
    EXPECT_EQ(Sample(Draw(), 0, 0), (Rgb{255, 0, 0}));
}

TEST_F(CanvasTest, TheReticleKeepsItsSizeInViewAndShowsThroughWalls) {
    // A mark 60 units (60 mrad) wide, placed where a ray ends; a wall in
    // front of it does not hide it.
    GazeReticle* reticle = nullptr;
    SceneObject* mark = nullptr;
    SelectionRing* ring = nullptr;
    StartNarrow([&](Scene& scene) {
        SceneObject& holder = scene.CreateObject("Reticle");
        mark = &scene.CreateObject("Mark", holder);
        mark->AddComponent<RectTransform>().SetSizeDelta({60, 60});
        Image& image = mark->AddComponent<Image>();
        image.SetColor({1, 1, 0, 1});
        reticle = &holder.AddComponent<GazeReticle>();
        reticle->SetMark(mark);
        reticle->SetImage(&image);
        ring = &holder.AddComponent<SelectionRing>();
        ring->Hide();
        AddShape(scene, "Wall", Shape::Quad, {0, 0, 1}, {0.2f, 0.2f, 1}, {0.5f, 0.5f, 0.5f});
    });
    const auto markPixels = [&](float distance) {
        mark->GetTransform().SetPosition({0, 0, distance});
        return Draw().CountDiffering(0, 0, c_Width, c_Height, {255, 255, 0}, 30);
    };
    const int total = c_Width * c_Height;
    const int nearMark = total - markPixels(2);
    const int farMark = total - markPixels(8);
    EXPECT_GT(nearMark, 20);
    EXPECT_NEAR(nearMark, farMark, nearMark / 5) << "the mark shrinks with distance";
    // Centred where it was put: the middle of the view.
    const Picture picture = Draw();
    EXPECT_EQ(picture.At(c_Width / 2, c_Height / 2), (Rgb{255, 255, 0}));

    // The ring shows around the mark only while shown, as far as it is filled.
    ring->Show();
    ring->SetFill(1);
    const int withRing = picture.CountDiffering(0, 0, c_Width, c_Height, {0, 0, 0}, 30);
    const int ringed = Draw().CountDiffering(0, 0, c_Width, c_Height, {0, 0, 0}, 30);
    EXPECT_GT(ringed, withRing + 10);
    reticle->Hide();
    const Rgb hidden = Draw().At(c_Width / 2, c_Height / 2);
    EXPECT_FALSE(hidden.r > 200 && hidden.g > 200) << "a hidden reticle is drawn";
}

TEST_F(CanvasTest, OverlaysAndFadesCoverTheWholeView) {
    Image* overlay = nullptr;
    CameraFader* fader = nullptr;
    Start([&](Scene& scene) {
        AddShape(scene, "Wall", Shape::Quad, {0, 0, 3}, {10, 10, 1}, Color::Black(), {1, 1, 1});
        SceneObject& fade = scene.CreateObject("DamageFade");
        overlay = &fade.AddComponent<Image>();
        fade.AddComponent<ScreenOverlay>();
        fader = &camera->GetObject().AddComponent<CameraFader>();
    });
    // A red overlay of growing opacity makes the white view redder.
    int lastRedness = -1;
    for (const float alpha : {0.0f, 0.25f, 0.5f}) {
        overlay->SetColor({1, 0, 0, alpha});
        const Rgb p = Draw().At(10, 80);
        const int redness = p.r - p.g;
        EXPECT_GT(redness, lastRedness) << "alpha " << alpha;
        lastRedness = redness;
    }
    // A fade all the way out is black from corner to corner.
    overlay->SetColor({1, 0, 0, 0});
    fader->SetFadeDuration(0.1f);
    fader->StartRoutine(fader->FadeOut(false));
    for (int i = 0; i < 10; ++i)
        engine.Step(1.0 / 60);
    ASSERT_EQ(fader->Alpha(), 1.0f);
    EXPECT_EQ(Draw().CountDiffering(0, 0, c_Width, c_Height, {0, 0, 0}, 0), 0);
}

}  // namespace

namespace {

TEST_F(CanvasTest, AtAHalfRenderScaleTheWorldLosesSharpnessAndTheTextsNone) {
    // A world of thin glowing bars behind a text on the left; the scale the
    // frame-rate guard chooses draws the bars coarser, the text as it was.
    Start([&](Scene& scene) {
        for (int i = 0; i < 12; ++i)
            AddShape(scene, "Bar", Shape::Box, {0.2f + 0.07f * static_cast<float>(i), 0, 3}, {0.02f, 1.5f, 0.02f},
                     Color::Black(), {0.9f, 0.9f, 0.9f});
        SceneObject& root = Canvas(scene);
        auto& text = Element(scene, root, "Label", {-500, 0, -1}, {500, 200}).AddComponent<Text>();
        text.SetFontSize(120);
        text.SetColor({1, 0.8f, 0.2f, 1});
        text.SetText("AB");
    });
    camera->SetFieldOfView(30);
    const Picture sharp = Draw();
    renderer->SetRenderScale(0.5f);
    const Picture coarse = Draw();
    renderer->SetRenderScale(1.0f);
    EXPECT_EQ(renderer->RenderScale(), 1.0f);
    const Vector2 textA = At(-750, 100), textB = At(-250, -100);
    const Vector2 barsA = Project({0.2f, 0.5f, 3}), barsB = Project({1.0f, -0.5f, 3});
    const auto difference = [&](Vector2 a, Vector2 b) {
        int differing = 0;
        for (int y = static_cast<int>(a.y); y <= static_cast<int>(b.y); ++y)
            for (int x = static_cast<int>(a.x); x <= static_cast<int>(b.x); ++x) {
                const Rgb s = sharp.At(x, y), c = coarse.At(x, y);
                differing += std::abs(s.r - c.r) + std::abs(s.g - c.g) + std::abs(s.b - c.b) > 30 ? 1 : 0;
            }
        return differing;
    };
    EXPECT_GT(Ink(coarse, {-500, 0}, {500, 200}), 40) << "the text is gone";
    EXPECT_EQ(difference(textA, textB), 0) << "the text changed with the scale";
    EXPECT_GT(difference(barsA, barsB), 20) << "the world kept its sharpness at half the scale";
    // The world still fills the whole view: a bar at the right edge shows.
    const Vector2 last = Project({0.2f + 0.07f * 11, 0, 3});
    EXPECT_GT(coarse.At(static_cast<int>(last.x), static_cast<int>(last.y)).Sum() +
                  coarse.At(static_cast<int>(last.x) + 1, static_cast<int>(last.y)).Sum(),
              200);
}

TEST(ResolutionGuard, SlowFramesLowerTheScaleToItsFloorAndFastOnesRaiseItBackWithoutSwinging) {
    ResolutionGuard guard;
    const double period = 1.0 / 72.0;
    for (int i = 0; i < 200; ++i)
        guard.Report(period * 2.5, period);
    EXPECT_EQ(guard.Scale(), ResolutionGuard::c_MinScale);
    for (int i = 0; i < 2000; ++i)
        guard.Report(period * 0.3, period);
    EXPECT_EQ(guard.Scale(), ResolutionGuard::c_MaxScale);
    // Work that fits (between the two bounds) moves nothing; one slow frame
    // alone does not either.
    const float before = guard.Scale();
    for (int i = 0; i < 500; ++i)
        guard.Report(period * (i == 250 ? 1.5 : 0.75), period);
    EXPECT_EQ(guard.Scale(), before);
    // Work that scales with the pixels (as a fill-bound device's does) settles
    // where it fits, and stays.
    float scale = 1.0f;
    std::vector<float> last;
    for (int i = 0; i < 2000; ++i) {
        guard.Report(period * 1.6 * scale * scale, period);
        scale = guard.Scale();
        if (i >= 1900) last.push_back(scale);
    }
    EXPECT_LT(scale * scale * 1.6, ResolutionGuard::c_High + 0.05);
    EXPECT_GT(scale, ResolutionGuard::c_MinScale);
    EXPECT_LE(*std::max_element(last.begin(), last.end()) - *std::min_element(last.begin(), last.end()), 0.051f);
    // Slow frames that still come on time (work that waits for vsync) keep
    // the scale; the same frames coming late lower it.
    guard.Reset();
    for (int i = 0; i < 200; ++i)
        guard.Report(period * 1.0, period, period);
    EXPECT_EQ(guard.Scale(), 1.0f);
    for (int i = 0; i < 200; ++i)
        guard.Report(period * 2.0, period, period * 2.0);
    EXPECT_EQ(guard.Scale(), ResolutionGuard::c_MinScale);
    guard.Reset();
    EXPECT_EQ(guard.Scale(), 1.0f);
}

}  // namespace
