// The gaze widgets through the frame loop: buttons that lift and tint while
// looked at, the ticker's width and wrap-around, and localised texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/ui/ui_auto_scroll_text.h"
#include "game/ui/ui_interactive_item.h"
#include "game/ui/ui_localize_text.h"
#include "platform/core/engine.h"
#include "platform/device/system_language.h"
#include "platform/gaze/gaze_target.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

using namespace platform;

namespace {

// The ticker checks count in frames of this length: at 250 units per second one frame moves the
// text by about 4.17 units.
constexpr double c_Frame = 1.0 / 60.0;

// One engine with a scene built by the test's own function.
struct SceneFixture {
    Engine engine;
    Scene* scene = nullptr;
    // StartScene runs the builder before Build returns, so a test may capture its locals by
    // reference and use the pointers it filled right afterwards. They point into this engine's
    // scene and must not be used once the fixture is gone.
    void Build(std::function<void(Scene&)> build) {
        engine.RegisterScene("s", [this, build](Scene& s) {
            scene = &s;
            build(s);
        });
        engine.StartScene("s");
    }
};

struct Button {
    SceneObject* object = nullptr;
    GazeTarget* target = nullptr;
    RectTransform* rect = nullptr;
    Image* image = nullptr;
    UIInteractiveItem* item = nullptr;
};

// The interactive item is added last, when the target, the rect and the optional image it works
// with are already on the object. Without an image the pointer stays null, so tests look at the
// colour only if they asked for one.
Button MakeButton(Scene& s, bool withImage) {
    Button b;
    b.object = &s.CreateObject("Button");
    b.target = &b.object->AddComponent<GazeTarget>();
    b.rect = &b.object->AddComponent<RectTransform>();
    // Three different values that are not zero, so a lift along the wrong axis or a return to the
    // origin would be noticed.
    b.rect->SetLocalPosition({10, 20, 30});
    if (withImage) b.image = &b.object->AddComponent<Image>();
    b.item = &b.object->AddComponent<UIInteractiveItem>();
    return b;
}

// The parameter says whether the button has an image. The button must lift and run its actions in
// the same way without one.
class ButtonTest : public ::testing::TestWithParam<bool> {};

TEST_P(ButtonTest, LiftsAndTintsWhileLookedAtAndRunsActionsInOrder) {
    const bool withImage = GetParam();
    SceneFixture f;
    Button b;
    std::string log;
    f.Build([&](Scene& s) {
        b = MakeButton(s, withImage);
        b.item->OverActions().Add([&] { log += "over "; });
        b.item->ClickActions().Add([&] { log += "click1 "; });
        b.item->ClickActions().Add([&] { log += "click2 "; });
    });
    const Color yellow{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};

    b.target->RaiseOver();
    // The lift takes 5 off z, from 30 to 25, and leaves x and y alone. It is there without a step,
    // since the handlers run inside the Raise call.
    EXPECT_EQ(b.rect->LocalPosition(), Vector3(10, 20, 25));
    if (withImage) {
        EXPECT_EQ(b.image->GetColor(), yellow);
    }
    b.target->RaiseDown();
    EXPECT_EQ(log, "over click1 click2 ");

    b.target->RaiseOut();
    EXPECT_EQ(b.rect->LocalPosition(), Vector3(10, 20, 30));
    if (withImage) {
        EXPECT_EQ(b.image->GetColor(), Color::White());
    }
    EXPECT_EQ(log, "over click1 click2 ") << "leaving runs no action list";

    // The lift is taken from the rest position each time, never accumulated.
    b.target->RaiseOver();
    // A second Over without an Out in between: z stays at 25, where a lift counted from the
    // current position would give 20.
    b.target->RaiseOver();
    EXPECT_EQ(b.rect->LocalPosition(), Vector3(10, 20, 25));
}

TEST_P(ButtonTest, DisabledWhileLookedAtIsLeftAtRestAndRunsNothingMore) {
    const bool withImage = GetParam();
    // A button can stop in two ways, by its component being disabled or by its whole object being
    // deactivated. In neither case does an Out event arrive, so the button has to put itself back.
    for (bool deactivateObject : {false, true}) {
        SCOPED_TRACE(deactivateObject ? "object deactivated" : "component disabled");
        SceneFixture f;
        Button b;
        int clicks = 0, overs = 0;
        f.Build([&](Scene& s) {
            b = MakeButton(s, withImage);
            b.item->OverActions().Add([&] { ++overs; });
            b.item->ClickActions().Add([&] { ++clicks; });
        });
        b.target->RaiseOver();
        f.engine.Step(c_Frame);
        if (deactivateObject)
            b.object->SetActive(false);
        else
            b.item->SetEnabled(false);

        // Checked without another step: position and colour are restored by the disabling itself.
        EXPECT_EQ(b.rect->LocalPosition(), Vector3(10, 20, 30));
        if (withImage) {
            EXPECT_EQ(b.image->GetColor(), Color::White());
        }
        // The target can still raise events, but the item must no longer listen. The count of
        // overs stays at the 1 from before, and z stays at 30.
        b.target->RaiseOver();
        b.target->RaiseDown();
        EXPECT_EQ(overs, 1);
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(b.rect->LocalPosition(), Vector3(10, 20, 30));
    }
}

// The generator replaces the default suffixes 0 and 1 with readable ones. GoogleTest needs them to
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutImage, ButtonTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithImage" : "WithoutImage"; });

TEST(UIInteractiveItem, ReenabledButtonAnswersAgainOnce) {
    SceneFixture f;
    Button b;
    int clicks = 0;
    f.Build([&](Scene& s) {
        b = MakeButton(s, true);
        b.item->ClickActions().Add([&] { ++clicks; });
    });
    // The button was already listening after the scene started. Going off and on must remove that
    // subscription before making a new one, or one press would count twice.
    b.item->SetEnabled(false);
    b.item->SetEnabled(true);
    b.target->RaiseDown();
    EXPECT_EQ(clicks, 1) << "enable after disable must not subscribe twice";
}

struct Ticker {
    SceneObject* object = nullptr;
    RectTransform* rect = nullptr;
    Text* text = nullptr;
    UIAutoScrollText* scroll = nullptr;
};

// The text is set before the scroll component is added, so the width can be worked out from it
// when the scene starts. The width of 100 is there to be replaced, while the height of 40 and the
// y and z of 7 and 3 must survive.
Ticker MakeTicker(SceneFixture& f, const std::string& text, float startX) {
    Ticker t;
    f.Build([&](Scene& s) {
        t.object = &s.CreateObject("Ticker");
        t.text = &t.object->AddComponent<Text>();
        t.text->SetText(text);
        t.rect = &t.object->AddComponent<RectTransform>();
        t.rect->SetLocalPosition({startX, 7, 3});
        t.rect->SetSizeDelta({100, 40});
        t.scroll = &t.object->AddComponent<UIAutoScrollText>();
    });
    return t;
}

TEST(UIAutoScrollText, WidthFollowsShiftJisBytes) {
    // ASCII and half-width katakana take one byte in Shift-JIS and full-width characters two, so
    // the mixed text has 1 + 2 + 1 = 4. Its literal is split before the 3 because a hex escape
    // takes in all hex digits that follow, and the 3 would become part of the last byte.
    struct Case {
        const char* name;
        std::string text;
        int bytes;
    } cases[] = {
        {"three ASCII", "ABC", 3},
        {"three full-width", "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", 6},  // あいう
        {"half-width katakana", "\xEF\xBD\xB1\xEF\xBD\xB2", 2},           // ｱｲ
        {"mixed",
         "F\xE9\x9A\x8E"
         "3",
         4},                                                // F階3
        {"unencodable counts one", "\xF0\x9F\x98\x80", 1},  // emoji
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneFixture f;
        Ticker t = MakeTicker(f, c.text, 0);
        EXPECT_EQ(t.scroll->TextByteCount(), c.bytes);
        // Each byte is 92 units wide: "ABC" gives 276, the mixed text 368 and the empty one 0.
        EXPECT_FLOAT_EQ(t.rect->SizeDelta().x, 92.0f * c.bytes);
        EXPECT_FLOAT_EQ(t.rect->SizeDelta().y, 40.0f);
    }
}

TEST(UIAutoScrollText, MovesRightAndWrapsOncePositionPassesWidth) {
    // Three ASCII letters: width 276. At 250 units/s from x = 200 the text
    // passes 276 in the 19th frame (200 + 19 × 250/60 = 279.2) and is put back.
    SceneFixture f;
    Ticker t = MakeTicker(f, "ABC", 200);
    for (int frame = 1; frame <= 18; ++frame) {
        f.engine.Step(c_Frame);
        // After 18 frames x is 275, still just below the width of 276. The tolerance allows for
        // the float rounding that adds up over the frames.
        ASSERT_NEAR(t.rect->LocalPosition().x, 200 + frame * 250.0 / 60.0, 1e-3) << "frame " << frame;
    }
    f.engine.Step(c_Frame);
    // The text goes back to exactly 200; the 3.2 units by which it passed the width are dropped
    // and not carried into the next round.
    EXPECT_FLOAT_EQ(t.rect->LocalPosition().x, 200);
    EXPECT_FLOAT_EQ(t.rect->LocalPosition().y, 7);
    EXPECT_FLOAT_EQ(t.rect->LocalPosition().z, 3);
}

TEST(UIAutoScrollText, EmptyTextReturnsToStartWheneverXIsPositive) {
    // From a negative start the text moves until x passes 0, then restarts.
    {
        SceneFixture f;
        // An empty text has width 0, so the limit that x has to pass is 0. A start at -10 needs
        // three frames of about 4.17 units to get there.
        Ticker t = MakeTicker(f, "", -10);
        f.engine.Step(c_Frame);
        EXPECT_NEAR(t.rect->LocalPosition().x, -10 + 250.0 / 60.0, 1e-4);
        f.engine.Step(c_Frame);
        EXPECT_NEAR(t.rect->LocalPosition().x, -10 + 2 * 250.0 / 60.0, 1e-4);
        f.engine.Step(c_Frame);  // -10 + 12.5 > 0
        EXPECT_FLOAT_EQ(t.rect->LocalPosition().x, -10);
    }
    // From x = 0 every frame goes past 0 and straight back.
    SceneFixture g;
    Ticker u = MakeTicker(g, "", 0);
    for (int frame = 0; frame < 3; ++frame) {
        g.engine.Step(c_Frame);
        EXPECT_FLOAT_EQ(u.rect->LocalPosition().x, 0);
    }
}

TEST(UIAutoScrollText, ChangeTextResetsPositionAndWidthAtOnce) {
    SceneFixture f;
    Ticker t = MakeTicker(f, "ABC", 5);
    for (int frame = 0; frame < 10; ++frame)
        f.engine.Step(c_Frame);
    // Ten frames bring x from 5 to about 46.7, well away from the start and far below the width of
    // 276. The return to 5 below can therefore not come from wrapping around.
    ASSERT_GT(t.rect->LocalPosition().x, 40);

    // No step follows, so the text, the position and the width all have to change within the call.
    t.scroll->ChangeText("\xE3\x83\xAD\xE3\x83\x93\xE3\x83\xBC 1F");  // ロビー 1F
    EXPECT_EQ(t.text->GetText(), "\xE3\x83\xAD\xE3\x83\x93\xE3\x83\xBC 1F");
    EXPECT_FLOAT_EQ(t.rect->LocalPosition().x, 5);
    // Three full-width characters give 6 bytes and the space, the 1 and the F one each, 9 in all
    // and a width of 828.
    EXPECT_EQ(t.scroll->TextByteCount(), 9);
    EXPECT_FLOAT_EQ(t.rect->SizeDelta().x, 9 * 92.0f);
}

// Puts the language back after each test, also when one has failed, because the setting belongs to
// the process and not to a scene.
class LanguageTest : public ::testing::Test {
protected:
    void TearDown() override { SystemLanguage::Set(SystemLanguage::Language::English); }
};

// Text and font size are replaced independently. An empty Japanese text or a size of 0 means that
// the label keeps its own value, "Next" or 24, and outside Japanese both stay as they are.
TEST_F(LanguageTest, LocalisedTextByLanguage) {
    struct Case {
        const char* name;
        SystemLanguage::Language language;
        std::string jpText;
        int jpFontSize;
        std::string expectText;
        int expectSize;
    } cases[] = {
        {"Japanese, both set", SystemLanguage::Language::Japanese, "\xE6\xAC\xA1\xE3\x81\xB8", 40,
         "\xE6\xAC\xA1\xE3\x81\xB8", 40},
        {"Japanese, empty text keeps it, size applied", SystemLanguage::Language::Japanese, "", 30, "Next",
         30},
        {"Japanese, size 0 keeps it", SystemLanguage::Language::Japanese, "\xE6\xAC\xA1", 0, "\xE6\xAC\xA1",
         24},
        {"English keeps both", SystemLanguage::Language::English, "\xE6\xAC\xA1\xE3\x81\xB8", 40, "Next", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before Build, as the label is localised while the scene starts and is checked
        // without a single step.
        SystemLanguage::Set(c.language);
        SceneFixture f;
        Text* text = nullptr;
        f.Build([&](Scene& s) {
            auto& o = s.CreateObject("Label");
            text = &o.AddComponent<Text>();
            text->SetText("Next");
            text->SetFontSize(24);
            o.AddComponent<UILocalizeText>(c.jpText, c.jpFontSize);
        });
        EXPECT_EQ(text->GetText(), c.expectText);
        EXPECT_EQ(text->FontSize(), c.expectSize);
    }
}

TEST_F(LanguageTest, InactiveTextIsLocalisedWhenFirstActivated) {
    SystemLanguage::Set(SystemLanguage::Language::Japanese);
    SceneFixture f;
    SceneObject* label = nullptr;
    Text* text = nullptr;
    f.Build([&](Scene& s) {
        label = &s.CreateObject("Label");
        text = &label->AddComponent<Text>();
        text->SetText("Next");
        label->AddComponent<UILocalizeText>("\xE6\xAC\xA1", 30);
        // Deactivated while the scene is still being built, so the label has not been active when
        // the scene starts and its text is still the original.
        label->SetActive(false);
    });
    EXPECT_EQ(text->GetText(), "Next");
    // The activation itself replaces the text and the size; the checks below follow without a
    // step, so the original text is not left standing for a frame.
    label->SetActive(true);
    EXPECT_EQ(text->GetText(), "\xE6\xAC\xA1");
    EXPECT_EQ(text->FontSize(), 30);
}

}  // namespace
