// The real main scene drawn off screen (320x180) as the player's head sees
// it: the reticle, a looked-at floor button, the damage overlay, the end-of-
// run fade, the monitor's text and a Japanese tutorial; and square on, the
// monitor's ticker and gazed buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "game/lobby/elevator_switch_controller.h"
#include "game/player/player_controller.h"
#include "game/save/save_data.h"
#include "game/ui/ui_auto_scroll_text.h"
#include "platform/core/scene.h"
#include "platform/data/stored_settings.h"
#include "platform/device/system_language.h"
#include "platform/gaze/camera_fader.h"
#include "platform/gaze/gaze_reticle.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "platform/render/view.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/renderer.h"
#include "platform/ui/text.h"
#include "tests/game/flow/flow_fixture.h"
#include "tests/support/render_picture.h"

using platform::Vector2;
using platform::Vector3;
using test_render::Picture;
using test_render::Rgb;

namespace {

class SceneRenderTest : public FlowTest {
protected:
    static constexpr int c_Width = 320;
    static constexpr int c_Height = 180;

    void SetUp() override {
        FlowTest::SetUp();
        std::string problem;
        renderer = test_render::Renderer(&problem);
        ASSERT_NE(renderer, nullptr) << "no off-screen GL: " << problem;
        ASSERT_TRUE(target.Create());
    }
    void TearDown() override {
        platform::SystemLanguage::Set(platform::SystemLanguage::Language::English);
        FlowTest::TearDown();
    }

    platform::Camera& MainCamera() const {
        platform::Camera* camera = platform::Camera::Main(ActiveScene());
        if (!camera) throw std::runtime_error("the main scene has no main camera");
        return *camera;
    }
    // The head's view, as the window would show it.
    Picture Draw() {
        const platform::Camera& camera = MainCamera();
        const platform::Transform& head = camera.GetTransform();
        EXPECT_TRUE(renderer->Render(
            camera, {head.Position(), head.Rotation()},
            platform::ViewFov::Symmetric(camera.FieldOfView(), float(c_Width) / c_Height), target));
        return Picture::Read(target);
    }
    // The pixel a world point lands on.
    Vector2 Project(const Vector3& world) const {
        const platform::Transform& head = MainCamera().GetTransform();
        const Vector3 local = glm::inverse(head.Rotation()) * (world - head.Position());
        const float up = std::tan(glm::radians(MainCamera().FieldOfView()) * 0.5f);
        const float right = up * c_Width / c_Height;
        return {(local.x / local.z / right + 1) * 0.5f * c_Width,
                (1 - local.y / local.z / up) * 0.5f * c_Height};
    }
    static int Brightness(const Picture& picture, Vector2 at, int radius) {
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        return picture.Mean(x - radius, y - radius, x + radius + 1, y + radius + 1).Sum();
    }
    // Where the object's rectangle (its RectTransform, facing the eye) lands
    // in the picture: left, top, right, bottom, all inside it.
    std::array<int, 4> Bounds(const platform::SceneObject& object, float inset = 0) const {
        const platform::Vector2 size = object.GetComponent<platform::RectTransform>()->SizeDelta();
        const platform::Transform& t = object.GetTransform();
        const Vector2 a = Project(t.TransformPoint({-size.x * 0.5f, size.y * 0.5f, 0}));
        const Vector2 b = Project(t.TransformPoint({size.x * 0.5f, -size.y * 0.5f, 0}));
        return {static_cast<int>(std::min(a.x, b.x) + inset), static_cast<int>(std::min(a.y, b.y) + inset),
                static_cast<int>(std::max(a.x, b.x) - inset) + 1,
                static_cast<int>(std::max(a.y, b.y) - inset) + 1};
    }
    // An eye `distance` metres before the middle of a canvas element's face,
    // looking square on at it, c_SquareOnFov degrees high; and the pixels one
    // unit of the element's rectangle takes in that view.
    static constexpr float c_SquareOnFov = 40.0f;
    struct SquareOn {
        Vector3 eye;
        platform::Quaternion rotation;
        float pixelsPerUnit;
    };
    static SquareOn SquareOnView(const platform::Transform& element, float distance) {
        const float metresPerUnit =
            glm::distance(element.TransformPoint({1, 0, 0}), element.TransformPoint({0, 0, 0}));
        return {element.Position() - element.Forward() * distance, element.Rotation(),
                metresPerUnit * c_Height / (2 * distance * std::tan(glm::radians(c_SquareOnFov) * 0.5f))};
    }
    Picture Draw(const SquareOn& view) {
        EXPECT_TRUE(renderer->Render(MainCamera(), {view.eye, view.rotation},
                                     platform::ViewFov::Symmetric(c_SquareOnFov, float(c_Width) / c_Height),
                                     target));
        return Picture::Read(target);
    }
    // Pixels of the object's rectangle whose colour differs from
    // `background` by more than `tolerance`.
    int InkInRect(const Picture& picture, const platform::SceneObject& object, Rgb background,
                  int tolerance) const {
        const auto [left, top, right, bottom] = Bounds(object);
        return picture.CountDiffering(left, top, right, bottom, background, tolerance);
    }
    // Pixels of [left, right) x [top, bottom) where the two pictures differ:
    // something standing there changes them outright; the glow of a lit
    // thing nearby moves them by a level or two.
    static int Changed(const Picture& a, const Picture& b, int left, int top, int right, int bottom) {
        int changed = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, c_Height); ++y)
            for (int x = std::max(left, 0); x < std::min(right, c_Width); ++x) {
                const Rgb p = a.At(x, y), q = b.At(x, y);
                changed += std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > 8;
            }
        return changed;
    }
    // What differs between the two pictures stands before none of the
    // lobby's name plates.
    void ExpectNamePlatesUnchanged(const Picture& with, const Picture& without, const char* what) const {
        for (int plate = 1; plate <= 6; ++plate) {
            const platform::SceneObject* name = FindObject("**/NamePlate0" + std::to_string(plate));
            ASSERT_NE(name, nullptr);
            const auto [left, top, right, bottom] = Bounds(*name);
            EXPECT_EQ(Changed(with, without, left, top, right, bottom), 0) << what << " stands before name plate "
                                                                           << plate;
        }
    }
    void HideReticle() {
        ActiveScene().FindObjectOfType<platform::GazeReticle>()->ReticleTransform()->SetActive(false);
    }

    platform::RenderSystem* renderer = nullptr;
    platform::RenderTexture target{c_Width, c_Height, 24};
};

TEST_F(SceneRenderTest, TheReticleSitsAtTheCentreAndALookedAtButtonLightsUpWhereItIs) {
    Start();
    ASSERT_TRUE(RunUntilState(State::SelectLevel));
    Look("**/FloorButton01");
    Step(3);
    ASSERT_TRUE(IsTinted(Button(1)));
    const Picture lit = Draw();

    // The reticle: hiding its mark changes pixels around the centre only.
    auto* reticle = ActiveScene().FindObjectOfType<platform::GazeReticle>();
    reticle->ReticleTransform()->SetActive(false);
    const Picture bare = Draw();
    reticle->ReticleTransform()->SetActive(true);
    int changed = 0, far = 0;
    for (int y = 0; y < c_Height; ++y)
        for (int x = 0; x < c_Width; ++x) {
            if (lit.At(x, y) == bare.At(x, y)) continue;
            ++changed;
            if (std::hypot(x - c_Width / 2.0, y - c_Height / 2.0) > 12) ++far;
        }
    EXPECT_GT(changed, 5) << "the reticle is not drawn";
    EXPECT_EQ(far, 0) << "reticle pixels away from the centre";

    // The button under the gaze is brighter where it projects than the same
    // view with the highlight taken off (beside the reticle, which sits on
    // the button's middle).
    const platform::Transform& button = Button(1).GetTransform();
    const Vector2 at = Project(button.Position() + button.Right() * 0.028f);
    Button(1).HighlightStop();
    ASSERT_FALSE(IsTinted(Button(1)));
    const Picture plain = Draw();
    EXPECT_GT(Brightness(lit, at, 1), Brightness(plain, at, 1) + 60);
}

TEST_F(SceneRenderTest, TheOverlayReddensAsHitPointsFallAndTheFadeEndsInBlack) {
    Start();
    ASSERT_TRUE(RunUntilState(State::SelectLevel));
    Look("**/Monitor");
    Step(2);
    PlayerController& player = Player();
    int lastRedness = -1000;
    for (const float hp : {100.0f, 60.0f, 20.0f}) {
        player.Damage(player.PlayerHp() - hp);
        Step();
        const Rgb mean = Draw().Mean(0, 0, c_Width, c_Height);
        const int redness = mean.r - (mean.g + mean.b) / 2;
        EXPECT_GT(redness, lastRedness + 10) << "at " << hp << " hit points";
        lastRedness = redness;
    }

    auto* fader = ActiveScene().FindObjectOfType<platform::CameraFader>();
    fader->StartRoutine(fader->FadeOut(false));
    StepSeconds(fader->FadeDuration() + 0.1);
    EXPECT_EQ(Draw().CountDiffering(0, 0, c_Width, c_Height, {0, 0, 0}, 0), 0);
}

TEST_F(SceneRenderTest, TheMonitorsTextAndAJapaneseTutorialPutInkInTheirRectanglesWithoutBoxes) {
    // A first start in Japanese: the title tutorial opens on its first slide.
    platform::SystemLanguage::Set(platform::SystemLanguage::Language::Japanese);
    platform::StoredSettings::Get().ResetInMemory();
    Start();
    platform::SceneObject* slideText = ActiveScene().Find("TitleTutorial/Slide1/Text");
    ASSERT_NE(slideText, nullptr);
    ASSERT_TRUE(RunUntil([&] { return slideText->ActiveInHierarchy(); }));
    StepSeconds(1.5);
    Look("**/TitleTutorial");
    Step(2);
    const std::string& jp = slideText->GetComponent<platform::Text>()->GetText();
    ASSERT_NE(jp.find("エレベーター"), std::string::npos) << jp;
    // The reticle on the panel's middle is not the text.
    HideReticle();
    Picture picture = Draw();
    // Against the slide's own colour, taken at its text rectangle's corner.
    const platform::Vector2 box = slideText->GetComponent<platform::RectTransform>()->SizeDelta();
    const Vector2 corner =
        Project(slideText->GetTransform().TransformPoint({-box.x * 0.5f + 10, box.y * 0.5f - 10, 0}));
    const Rgb slide = picture.At(static_cast<int>(corner.x), static_cast<int>(corner.y));
    EXPECT_GT(InkInRect(picture, *slideText, slide, 40), 80) << "the slide's Japanese text left no mark";
    EXPECT_EQ(renderer->LastPass().missingGlyphs, 0);
    slideText->GetComponent<platform::Text>()->SetEnabled(false);
    EXPECT_LT(InkInRect(Draw(), *slideText, slide, 40), 5) << "the ink was not the text's";
    slideText->GetComponent<platform::Text>()->SetEnabled(true);

    // The monitor's scrolling message, orange on its dark screen.
    platform::SceneObject* monitor = ActiveScene().Find("Elevator/FrontSide/Monitor/MonitorCanvas");
    ASSERT_NE(monitor, nullptr);
    Look("**/Monitor");
    Step(2);
    picture = Draw();
    int orange = 0;
    const platform::Vector2 size = monitor->GetComponent<platform::RectTransform>()->SizeDelta();
    const Vector2 a = Project(monitor->GetTransform().TransformPoint({-size.x * 0.5f, size.y * 0.5f, 0}));
    const Vector2 b = Project(monitor->GetTransform().TransformPoint({size.x * 0.5f, -size.y * 0.5f, 0}));
    for (int y = static_cast<int>(std::min(a.y, b.y)); y <= static_cast<int>(std::max(a.y, b.y)); ++y)
        for (int x = static_cast<int>(std::min(a.x, b.x)); x <= static_cast<int>(std::max(a.x, b.x)); ++x) {
            const Rgb p = picture.At(x, y);
            if (p.r > 120 && p.r > p.g + 30 && p.g > p.b) ++orange;
        }
    EXPECT_GT(orange, 20) << "no orange text on the monitor";
}

// The car's monitor ticker, seen square on from half a metre: "Select the
// floor" stands on one line as wide as the ticker makes it, and moves right
// as it scrolls. The text's ink is what changes when the text is switched off.
TEST_F(SceneRenderTest, TheMonitorsTickerKeepsItsMessageOnOneLineAndScrollsIt) {
    Start();
    ASSERT_TRUE(RunUntilState(State::SelectLevel));
    platform::SceneObject* scroll = FindObject("**/MonitorScroll");
    ASSERT_NE(scroll, nullptr);
    auto* text = scroll->GetComponent<platform::Text>();
    auto* ticker = scroll->GetComponent<UIAutoScrollText>();
    ASSERT_NE(ticker, nullptr);
    ASSERT_EQ(text->GetText(), "Select the floor");
    ASSERT_TRUE(text->Enabled());
    HideReticle();

    // The canvas stays where it is while the ticker moves across it.
    const SquareOn view = SquareOnView(*scroll->GetTransform().Parent(), 0.5f);
    const float pixelsPerUnit = view.pixelsPerUnit;
    const float em = static_cast<float>(text->FontSize()) * pixelsPerUnit;

    struct Ink {
        int left = c_Width, top = c_Height, right = -1, bottom = -1;
    };
    const auto ink = [&](const std::string& name) {
        const Picture with = Draw(view);
        text->SetEnabled(false);
        const Picture without = Draw(view);
        text->SetEnabled(true);
        with.Dump(name);
        Ink box;
        for (int y = 0; y < c_Height; ++y)
            for (int x = 0; x < c_Width; ++x) {
                const Rgb a = with.At(x, y), b = without.At(x, y);
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 60) continue;
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                       std::max(box.bottom, y)};
            }
        return box;
    };

    // From its first position: the whole message on one line (its letters
    // stand about three quarters of an em; a second line would add a line's
    // height), inside the ticker's width.
    ticker->SetTextLength();
    const Ink first = ink("monitor_ticker_start");
    ASSERT_GE(first.right, 0) << "no text on the monitor";
    EXPECT_LT(first.bottom - first.top + 1, 1.2f * em) << "the message takes more than one line";
    EXPECT_LE(static_cast<float>(first.right - first.left + 1), ticker->Width() * pixelsPerUnit);

    // 0.4 s later it has moved 100 units to the right, still on one line.
    StepSeconds(0.4);
    const Ink later = ink("monitor_ticker_later");
    ASSERT_GE(later.right, 0);
    EXPECT_NEAR(static_cast<float>(later.left - first.left), 100 * pixelsPerUnit, 2.0f);
    EXPECT_LT(later.bottom - later.top + 1, 1.2f * em);
}

namespace {

// The hue of a colour in degrees (0 red, 60 yellow, 120 green); -1 for a grey.
float Hue(float r, float g, float b) {
    const float hi = std::max({r, g, b}), lo = std::min({r, g, b});
    if (hi - lo <= 0) return -1;
    float h = hi == r ? (g - b) / (hi - lo) : hi == g ? 2 + (b - r) / (hi - lo) : 4 + (r - g) / (hi - lo);
    h *= 60;
    return h < 0 ? h + 360 : h;
}

}  // namespace

// A gaze button looked at shows the tint its scene gives it (yellow), not the
// tint darkened into olive by a coloured picture: the weapon window's buttons
// and the panels' buttons alike. Measured on the button's face with its label
// switched off.
TEST_F(SceneRenderTest, AGazedButtonShowsItsTintsHue) {
    struct Case {
        const char* button;
        bool titleTutorial;  // a first start, else the weapon window in the lobby
    };
    for (const Case c : {Case{"**/WeaponWindow/**/Close", false}, Case{"**/TitleTutorial/**/Next", true}}) {
        SCOPED_TRACE(c.button);
        platform::StoredSettings::Get().ResetInMemory();
        Store(SaveData::TitleTutorialStatusKey, c.titleTutorial ? 0 : 1);
        Store(SaveData::LobyTutorialStatusKey, 1);
        Store(SaveData::BattleTutorialStatusKey, 1);
        Start();
        if (c.titleTutorial) {
            ASSERT_TRUE(RunUntil([&] {
                const platform::SceneObject* next = FindObject(c.button);
                return next && next->ActiveInHierarchy();
            }));
            StepSeconds(1.5);  // the panel has faded in
        } else {
            ASSERT_TRUE(EnterLobby());
            StepSeconds(3.0);
            Press("**/WeaponDisplay03/**");
            StepSeconds(2.0);
        }
        platform::SceneObject* button = FindObject(c.button);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->ActiveInHierarchy());
        Look(c.button);
        Step(3);
        HideReticle();
        const platform::Color tint = button->GetComponent<platform::Image>()->GetColor();
        ASSERT_NE(tint, platform::Color::White()) << "the gaze did not tint the button";
        platform::Text* label = button->GetComponentInChildren<platform::Text>();
        ASSERT_NE(label, nullptr);
        label->SetEnabled(false);
        const SquareOn view = SquareOnView(button->GetTransform(), 0.3f);
        const Picture picture = Draw(view);
        label->SetEnabled(true);
        picture.Dump(c.titleTutorial ? "gazed_button_tutorial" : "gazed_button_window");

        // The face, a little inside its edges, about the middle of the view.
        const Vector2 size =
            button->GetComponent<platform::RectTransform>()->SizeDelta() * view.pixelsPerUnit;
        ASSERT_GT(size.y, 20.0f);
        ASSERT_LT(size.x, c_Width);
        const int halfWidth = static_cast<int>(size.x * 0.4f), halfHeight = static_cast<int>(size.y * 0.4f);
        const Rgb face = picture.Mean(c_Width / 2 - halfWidth, c_Height / 2 - halfHeight,
                                      c_Width / 2 + halfWidth, c_Height / 2 + halfHeight);
        const float hue =
            Hue(static_cast<float>(face.r), static_cast<float>(face.g), static_cast<float>(face.b));
        EXPECT_NEAR(hue, Hue(tint.r, tint.g, tint.b), 4.0f)
            << "face " << face.r << " " << face.g << " " << face.b;
        EXPECT_GT(std::max({face.r, face.g, face.b}), 190) << "the tint is darkened into olive";
    }
}

// The chosen floor's button, seen square on from 0.3 m during the trip: its
// orange halo frames the button on all four sides, on the panel, and nothing
// of it stands out beyond.
TEST_F(SceneRenderTest, TheChosenButtonsHaloFramesItOnThePanel) {
    Store(SaveData::ProgressLevelKey, 3);
    Start();
    ASSERT_TRUE(RunUntilState(State::SelectLevel, 5.0));
    Press("**/FloorButton03");
    Step();
    LookAtNothing();
    Step(2);
    HideReticle();
    platform::SceneObject* label = FindObject("**/FloorButton03/Label");
    ASSERT_NE(label, nullptr);
    const SquareOn view = SquareOnView(label->GetTransform(), 0.3f);
    const Picture picture = Draw(view);
    picture.Dump("chosen_button_halo");

    // Bezel and halo half-widths in metres, as pixels from the middle.
    const float perMetre = view.pixelsPerUnit / 0.0005f;
    const int bezel = static_cast<int>(0.042f * perMetre), halo = static_cast<int>(0.051f * perMetre);
    ASSERT_GT(halo - bezel, 3) << "the view is too small to see the halo";
    const auto orange = [&](int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const Rgb p = picture.At(x, y);
                n += p.r > 150 && p.r > p.g + 40 && p.g > p.b;
            }
        return n;
    };
    const int cx = c_Width / 2, cy = c_Height / 2, side = bezel / 2;
    struct Strip {
        const char* where;
        int left, top, right, bottom;
    };
    for (const Strip s : {Strip{"left", cx - halo, cy - side, cx - bezel, cy + side},
                          Strip{"right", cx + bezel, cy - side, cx + halo, cy + side},
                          Strip{"top", cx - side, cy - halo, cx + side, cy - bezel},
                          Strip{"bottom", cx - side, cy + bezel, cx + side, cy + halo}}) {
        const int area = (s.right - s.left) * (s.bottom - s.top);
        EXPECT_GT(orange(s.left, s.top, s.right, s.bottom), area / 3) << "no halo " << s.where << " of the button";
    }
    // Beyond the halo, left and right, up to the next buttons' bezels.
    EXPECT_EQ(orange(cx - halo - 8, cy - side, cx - halo - 2, cy + side), 0) << "the halo stands out to the left";
    EXPECT_EQ(orange(cx + halo + 2, cy - side, cx + halo + 8, cy + side), 0) << "the halo stands out to the right";
}

// The weapon window, open with its display slid forward beside it: it hides
// what lies behind it and nothing stands before it, and it takes a good part
// of the view.
TEST_F(SceneRenderTest, TheWeaponWindowIsOpaqueAndNothingStandsBeforeIt) {
    Start();
    ASSERT_TRUE(EnterLobby());
    StepSeconds(3.0);  // the front door opens onto the lobby
    Press("**/WeaponDisplay03/**");
    StepSeconds(2.0);
    Look("**/WeaponWindow");
    Step(3);
    HideReticle();
    platform::SceneObject* window = FindObject("**/WeaponWindow");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->ActiveInHierarchy());
    const Picture open = Draw();
    // The same view without the displays, and with a white light behind the
    // window: the window's pixels stay as they were.
    platform::SceneObject* displays = FindObject("**/WeaponDisplays");
    ASSERT_NE(displays, nullptr);
    displays->SetActive(false);
    platform::SceneObject& light = ActiveScene().CreateObject("BehindTheWindow");
    const platform::Transform& w = window->GetTransform();
    light.GetTransform().SetPosition(w.Position() + w.Forward() * 0.3f);
    light.GetTransform().SetRotation(w.Rotation());
    light.AddComponent<platform::Renderer>(
        platform::Shape::Quad, Vector3{2, 2, 1},
        std::vector<platform::Material>{{"Light", platform::Color::Black(), {1, 1, 1, 1}}});
    const Picture bare = Draw();
    displays->SetActive(true);
    light.SetActive(false);

    const auto [left, top, right, bottom] = Bounds(*window, 2);
    EXPECT_GT(right - left, c_Width * 35 / 100) << "the window is small in view";
    int differing = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            differing += !(open.At(x, y) == bare.At(x, y));
    EXPECT_EQ(differing, 0) << "what is behind the window shows through it, or a display stands before it";
    // The slid display itself is in view beside the window.
    int shown = 0;
    for (int y = 0; y < c_Height; ++y)
        for (int x = 0; x < c_Width; ++x)
            shown += !(open.At(x, y) == bare.At(x, y));
    EXPECT_GT(shown, 200) << "the chosen display is not in view";
}

// Whichever weapon is chosen, the display sliding forward beside the window
// hides none of the name plates on the pedestals.
TEST_F(SceneRenderTest, TheChosenDisplayHidesNoNamePlate) {
    Start();
    ASSERT_TRUE(EnterLobby());
    StepSeconds(3.0);
    for (int id = 1; id <= 6; ++id) {
        SCOPED_TRACE(id);
        const std::string display = "**/WeaponDisplay0" + std::to_string(id);
        Press(display + "/**");
        StepSeconds(2.0);
        // Looking over the pedestals, between the window and the plates.
        Look("**/Pedestal03");
        Step(3);
        HideReticle();
        const Picture open = Draw();
        platform::SceneObject* slid = FindObject(display);
        ASSERT_NE(slid, nullptr);
        slid->SetActive(false);
        const Picture bare = Draw();
        slid->SetActive(true);
        ExpectNamePlatesUnchanged(open, bare, "the chosen display");
        Press("**/WeaponWindow/**/Close");
        StepSeconds(2.0);
    }
}

// From the car the guide in the lobby shows whole through the front door,
// its head, hands and feet, and stands before none of the name plates.
TEST_F(SceneRenderTest, TheGuideShowsWholeThroughTheDoorAndHidesNoNamePlate) {
    Start();
    ASSERT_TRUE(EnterLobby());
    StepSeconds(3.0);
    Look("**/Pedestal05");
    Step(3);
    HideReticle();
    platform::SceneObject* guide = FindObject("**/SupportCharacter");
    ASSERT_NE(guide, nullptr);
    const Picture shown = Draw();
    guide->SetActive(false);
    const Picture bare = Draw();
    guide->SetActive(true);
    for (const char* joint : {"Head", "Hand.L", "Hand.R", "Foot.L", "Foot.R"}) {
        const platform::SceneObject* part = FindObject(std::string("**/SupportCharacter/**/") + joint);
        ASSERT_NE(part, nullptr) << joint;
        const Vector2 p = Project(part->GetTransform().Position());
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        EXPECT_GT(Changed(shown, bare, x - 1, y - 1, x + 2, y + 2), 0) << "its " << joint << " is hidden";
    }
    ExpectNamePlatesUnchanged(shown, bare, "the guide");
}

// The game over's message reads over an enemy standing right before the
// eye (a dark screen 0.4 m away stands in for it), wherever the player looks.
TEST_F(SceneRenderTest, TheGameOverMessageShowsOverWhatStandsBeforeTheEyeWhereverItLooks) {
    WriteFloor(
        1,
        R"({"type": 2, "index": 0, "pos_x": 0, "pos_y": 0, "pos_z": 0, "action_time": 1e12, "done": false})");
    Store(SaveData::NextLoadLevelKey, 1);
    Start();
    ASSERT_TRUE(RunUntil([&] { return Driver().ActiveWeaponController() != nullptr; }, 30.0));
    Player().Damage(1000.0f);
    Step();
    ASSERT_EQ(Driver().State(), State::GameOver);
    platform::SceneObject* message = FindObject("GameOverText");
    ASSERT_NE(message, nullptr);
    const platform::Text* text = message->GetComponent<platform::Text>();
    ASSERT_TRUE(RunUntil([&] { return text->Enabled() && !text->GetText().empty(); }, 5.0));
    platform::SceneObject& blocker = ActiveScene().CreateObject("Blocker");
    blocker.AddComponent<platform::Renderer>(
        platform::Shape::Box, Vector3{3, 3, 0.05f},
        std::vector<platform::Material>{{"Blocker", {0.05f, 0.05f, 0.05f, 1}, {}}});

    for (const char* where : {"**/FloorButton05", "**/Back/Panel"}) {
        SCOPED_TRACE(where);
        Look(where);
        StepSeconds(1.0);
        const platform::Transform& eye = MainCamera().GetTransform();
        blocker.GetTransform().SetPosition(eye.Position() + eye.Forward() * 0.4f);
        blocker.GetTransform().SetRotation(eye.Rotation());
        HideReticle();
        const Picture picture = Draw();
        const auto [left, top, right, bottom] = Bounds(*message);
        ASSERT_GE(left, 0) << "the message is out of view";
        ASSERT_LE(right, c_Width);
        int letters = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, c_Height); ++y)
            for (int x = left; x < right; ++x)
                letters += picture.At(x, y).Sum() > 3 * 170;
        EXPECT_GT(letters, 60) << "the message is hidden";
    }
}

}  // namespace
