// The tutorial and result panels as the main scene builds them, driven the
// way the game driver drives them, frame by frame; buttons are pressed
// through the real gaze ray where the path matters.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/main_game_manager.h"
#include "game/scenes/result_panel.h"
#include "game/scenes/tutorial_panels.h"
#include "game/ui/resulut_ui_controller.h"
#include "game/ui/tutorial_canvas_controller.h"
#include "game/ui/ui_localize_text.h"
#include "game/weapons/weapon_manager.h"
#include "game/weapons/weapon_parts.h"
#include "platform/core/engine.h"
#include "platform/device/input_queue.h"
#include "platform/device/system_language.h"
#include "platform/device/tracked_devices.h"
#include "platform/device/tracking_space.h"
#include "platform/gaze/gaze_input.h"
#include "platform/gaze/gaze_raycaster.h"
#include "platform/gaze/panel_fader.h"
#include "platform/physics/physics_system.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

using namespace platform;
using ui_content::LocalizedLine;

namespace {

// At this step half a second is 30 frames and 0.3 s is 18 frames, the two counts on which the fade
// and the reveal expectations below are built.
constexpr double c_Frame = 1.0 / 60.0;

// Stands in for the game driver: the panels' routines run as its routines.
struct Host : Component {
    // The host has no per-frame work of its own. It exists to own the routines that RunToEnd and
    // the result test start.
    Host() { SetReceivesUpdate(false); }
};

// Fixture that owns the platform systems and an engine that can be replaced mid-test. The systems
// are declared before the engine, so the engine is destroyed first, while the systems it was given
// still exist. The scene pointers are set by Build and dangle once NewEngine has run, until Build
// runs again.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override { NewEngine(); }
    // A fresh engine with the frame systems, for a test that builds the scene again.
    void NewEngine() {
        // The old engine goes before the new one is created. Plain assignment would construct the
        // second while the first still held the same systems.
        engine.reset();
        // The head pose set by LookAt lives outside the engine, so without this reset a new scene
        // would begin with the gaze of the last one.
        TrackedDevices::Reset();
        engine = std::make_unique<Engine>();
        GazeInput::Attach(input);
        engine->AddSystem(tracking);
        engine->AddSystem(gaze);
        engine->AddSystem(input);
        engine->AddSystem(physics);
    }
    // The language is process-wide. A test that ends in Japanese would otherwise pass it on to the
    // next one.
    void TearDown() override { SystemLanguage::Set(SystemLanguage::Language::English); }

    // The rig, gaze ray and the driver's stand-ins, then the test's content.
    void Build(const std::function<void(Scene&)>& content) {
        // The content function is copied into the scene builder, but the tests' lambdas capture
        // their locals by reference. The scene must therefore be built while those locals are
        // alive, which starting it at the end of Build ensures.
        engine->RegisterScene("main", [this, content](Scene& s) {
            scene = &s;
            s.CreateObject("Input").AddComponent<GazeInput>();
            auto& rig = s.CreateObject("Rig");
            // LookAt computes its direction from this same point, so the two positions have to
            // change together.
            rig.GetTransform().SetPosition({0, 1.6f, 0});
            auto& head = s.CreateObject("Head", rig);
            rig.AddComponent<TrackingSpace>().SetHead(&head.GetTransform());
            raycaster = &head.AddComponent<GazeRaycaster>();
            raycaster->SetCamera(&head.GetTransform());
            // The driver and the catalogue are only looked up and called, never run.
            auto& stand = s.CreateObject("Managers");
            // Switched off before the components are added, so that neither is ever attached to an
            // active object.
            stand.SetActive(false);
            driver = &stand.AddComponent<MainGameManager>();
            weapons = &stand.AddComponent<WeaponManager>();
            std::vector<SpriteHandle> sprites;
            // Eight one-pixel sprites ordered by weapon, then by type: w1t1 to w1t4, then w2t1 to
            // w2t4, which puts w2t1 at index 4. The names are what lets the result test tell which
            // one a slot received.
            for (int id = 1; id <= 2; ++id)
                for (int type = 1; type <= 4; ++type)
                    sprites.push_back(std::make_shared<const Sprite>(
                        "w" + std::to_string(id) + "t" + std::to_string(type), 1, 1, std::vector<Rgba8>(1)));
            weapons->SetWeaponPartsSpriteList(std::move(sprites));
            std::vector<WeaponData> catalogue(2);
            catalogue[0] = {1, "Handgun", "", "", {}, {}};
            catalogue[1] = {2, "Assault Rifle", "", "", {}, {}};
            weapons->SetWeaponDataList(std::move(catalogue));
            // Sits on an active object of its own, apart from the inactive Managers, because its
            // routines have to advance with the frames.
            host = &s.CreateObject("Host").AddComponent<Host>();
            // Runs last, so the rig, the driver and the catalogue already exist when the panels
            // are built.
            content(s);
        });
        engine->StartScene("main");
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine->Step(c_Frame);
    }
    // Turns the head to the object's centre; the gaze follows in the next frame.
    void LookAt(const SceneObject& object) {
        const Vector3 eye{0, 1.6f, 0};
        TrackedDevices::SetHeadOrientation(math::LookRotation(object.GetTransform().Position() - eye));
    }
    // Looks at the button, lets the gaze settle on it and presses the touchpad.
    void Press(const SceneObject& button) {
        LookAt(button);
        // One frame lets the ray pick up the new head pose. Without it the check below would still
        // see whatever was looked at before. A failed ASSERT leaves just this function, and the
        // calling test goes on.
        Step();
        ASSERT_EQ(raycaster->CurrentInteractible(), &button) << "gaze is not on " << button.Path();
        // Press and release each get a frame of their own, so a whole press costs three frames
        // including the one for the gaze.
        input.PushDown();
        Step();
        input.PushUp();
        Step();
    }
    // Runs a routine as the host's and steps until it has finished; the frames it took.
    int RunToEnd(Routine routine, int limit = 600) {
        // A routine's first step runs inside this call. One that has nothing to wait for is
        // already done here, so the loop is skipped and the result is 0.
        RoutineHandle handle = host->StartRoutine(std::move(routine));
        int frames = 0;
        // The default limit of 600 frames is ten seconds. A routine that hangs ends the loop there
        // and fails the expectation below instead of blocking the run.
        while (!handle.IsDone() && frames < limit) {
            Step();
            ++frames;
        }
        EXPECT_TRUE(handle.IsDone());
        return frames;
    }

    InputQueue input;
    TrackingSystem tracking;
    GazeSystem gaze;
    PhysicsSystem physics;
    std::unique_ptr<Engine> engine;
    Scene* scene = nullptr;
    GazeRaycaster* raycaster = nullptr;
    MainGameManager* driver = nullptr;
    WeaponManager* weapons = nullptr;
    Host* host = nullptr;
};

// ---- tutorial panels -------------------------------------------------------

constexpr LocalizedLine c_ThreeSlides[] = {{"one", "いち"}, {"two", "に"}, {"three", "さん"}};

// Joins the names of the active buttons in the fixed order Prev, Next, Finish. With Prev and
// Finish active the result is "Prev+Finish", so one string comparison also catches a button that
// should have been hidden.
std::string ShownButtons(const TutorialCanvasController& panel) {
    std::string shown;
    for (SceneObject* b : {panel.PrevButton(), panel.NextButton(), panel.FinishButton()})
        if (b->ActiveSelf()) shown += (shown.empty() ? "" : "+") + b->Name();
    return shown;
}

// Both the active flag and the full colour must match. A slide halfway through a fade is neither
// shown nor hidden by these two checks, so a test has to let the fade end first.
bool SlideShown(const Image& slide) {
    return slide.GetObject().ActiveSelf() && slide.GetColor() == Color::White();
}
bool SlideHidden(const Image& slide) {
    return !slide.GetObject().ActiveSelf() && slide.GetColor() == Color::Clear();
}

TEST_F(PanelTest, TutorialButtonsFollowTheSlide) {
    TutorialCanvasController* one = nullptr;
    TutorialCanvasController* three = nullptr;
    Build([&](Scene& s) {
        // The span of length 1 takes just the first line, which makes a panel whose only slide is
        // both first and last.
        one = &BuildTutorialPanel(s, "One", {"ONE", "ひとつ"}, std::span(c_ThreeSlides, 1));
        three = &BuildTutorialPanel(s, "Three", {"THREE", "みっつ"}, c_ThreeSlides);
    });
    RunToEnd(one->Init());
    RunToEnd(three->Init());
    EXPECT_EQ(ShownButtons(*one), "Finish");
    // With a single slide there is nowhere to go, so both calls must leave the index and the
    // slide's colour untouched.
    one->OnClickNext();
    one->OnClickPrev();
    EXPECT_EQ(one->CurrentImageIndex(), 0);
    EXPECT_TRUE(SlideShown(*one->Slides()[0]));

    struct Stage {
        // Null in the first row, which checks the state Init left behind. Each later row continues
        // from the slide the row before it reached.
        void (TutorialCanvasController::*press)();
        int index;
        const char* buttons;
    };
    const Stage stages[] = {
        {nullptr, 0, "Next"},
        {&TutorialCanvasController::OnClickPrev, 0, "Next"},  // nothing before the first slide
        {&TutorialCanvasController::OnClickNext, 1, "Prev+Next"},
        {&TutorialCanvasController::OnClickNext, 2, "Prev+Finish"},
        {&TutorialCanvasController::OnClickNext, 2, "Prev+Finish"},  // nothing after the last
        {&TutorialCanvasController::OnClickPrev, 1, "Prev+Next"},
    };
    for (const Stage& s : stages) {
        if (s.press) (three->*s.press)();
        // Index and buttons are read before another frame has run, so they must change at the
        // press itself. The slide colours are checked after 40 frames, ten more than the fade
        // takes.
        EXPECT_EQ(three->CurrentImageIndex(), s.index);
        EXPECT_EQ(ShownButtons(*three), s.buttons) << "at slide " << s.index;
        Step(40);  // let the cross-fade finish
        for (int i = 0; i < 3; ++i) {
            const Image& slide = *three->Slides()[static_cast<std::size_t>(i)];
            EXPECT_TRUE(i == s.index ? SlideShown(slide) : SlideHidden(slide)) << "slide " << i;
        }
    }

    // A second Init starts again from slide 0 with the others hidden.
    RunToEnd(three->Init());
    // The table ended on slide 1, so the second Init really has an index, a slide and a set of
    // buttons to put back.
    EXPECT_EQ(three->CurrentImageIndex(), 0);
    EXPECT_TRUE(SlideShown(*three->Slides()[0]));
    EXPECT_TRUE(SlideHidden(*three->Slides()[1]));
    EXPECT_EQ(ShownButtons(*three), "Next");
}

TEST_F(PanelTest, CrossFadeAdvancesOneFramesShareAndEndsExactly) {
    TutorialCanvasController* panel = nullptr;
    Build([&](Scene& s) { panel = &BuildTutorialPanel(s, "Three", {"THREE", "みっつ"}, c_ThreeSlides); });
    RunToEnd(panel->Init());
    Image& base = *panel->Slides()[0];
    Image& target = *panel->Slides()[1];

    panel->OnClickNext();
    // The first step runs at the press: the base still full, the target not yet.
    EXPECT_TRUE(target.GetObject().ActiveSelf());
    EXPECT_EQ(base.GetColor(), Color::White());
    EXPECT_EQ(target.GetColor(), Color(1, 1, 1, 0));
    for (int frame = 1; frame <= 29; ++frame) {
        Step();
        // Each frame moves the fade by a thirtieth: at frame 15 both slides stand at alpha 0.5.
        // The tolerance covers the rounding of summed frame times.
        ASSERT_NEAR(target.GetColor().a, frame / 30.0f, 1e-5f) << "frame " << frame;
        ASSERT_NEAR(base.GetColor().a, 1 - frame / 30.0f, 1e-5f) << "frame " << frame;
        // While fading, the base loses alpha alone. Its colour becomes Clear as a whole at the
        // end, which is why red is still 1 here.
        ASSERT_EQ(base.GetColor().r, 1.0f);
        ASSERT_TRUE(base.GetObject().ActiveSelf());
    }
    // The loop stopped one frame short of the full 30. Three more frames leave room for the end,
    // after which the colours must match exactly, not nearly.
    Step(3);
    EXPECT_EQ(base.GetColor(), Color::Clear());
    EXPECT_EQ(target.GetColor(), Color::White());
    EXPECT_FALSE(base.GetObject().ActiveSelf());
    EXPECT_TRUE(target.GetObject().ActiveSelf());
}

TEST_F(PanelTest, TitleTutorialThroughTheGazeUntilFinishAndClose) {
    TutorialPanels panels;
    Build([&](Scene& s) { panels = BuildTutorialPanels(s); });
    for (const char* name : {"TitleTutorial", "LobyTutorial", "BattleTutorial"}) {
        // Find has to reach inactive objects too, since the root is expected to be present and
        // hidden at once.
        SceneObject* root = scene->Find(name);
        ASSERT_NE(root, nullptr) << name;
        EXPECT_FALSE(root->ActiveSelf()) << name << " starts hidden";
        for (const char* button : {"Prev", "Next", "Finish"})
            EXPECT_NE(scene->Find(std::string(name) + "/" + button), nullptr) << name << "/" << button;
    }
    TutorialCanvasController& title = *panels.titleTutorial;
    const int slides = static_cast<int>(title.Slides().size());
    // With at least three slides, stepping back from the last one lands on a middle slide: index 1
    // for three.
    ASSERT_GE(slides, 3);

    // As the driver: Init, then wait for its IsNext flag.
    RunToEnd(title.Init());
    // First shown by the driver, the panel runs Init once more on itself
    // before its first frame; that fade-in ends a little later.
    Step(5);
    EXPECT_FLOAT_EQ(title.Fader()->Alpha(), 1.0f);
    EXPECT_EQ(title.CurrentImageIndex(), 0);
    for (int i = 1; i < slides; ++i) {
        // A press takes three frames and a cross-fade 30, so every further press arrives while the
        // previous fade is still running. The index must advance all the same.
        Press(*title.NextButton());
        EXPECT_EQ(title.CurrentImageIndex(), i);
    }
    EXPECT_FALSE(title.NextButton()->ActiveSelf());
    // Paging to the last slide must not raise the driver's flag. That is left to the Finish button
    // pressed next.
    EXPECT_FALSE(driver->IsNext());
    Press(*title.FinishButton());
    EXPECT_TRUE(driver->IsNext());

    // Finish reports to the driver but does not close the panel, so Prev still works afterwards.
    // Hiding it is the job of the Close routine below.
    Press(*title.PrevButton());
    EXPECT_EQ(title.CurrentImageIndex(), slides - 2);

    RunToEnd(title.Close());
    EXPECT_FALSE(title.GetObject().ActiveSelf());
    EXPECT_FLOAT_EQ(title.Fader()->Alpha(), 0.0f);
}

TEST_F(PanelTest, SlidesCarryTheirTextInTheDeviceLanguage) {
    for (auto language : {SystemLanguage::Language::English, SystemLanguage::Language::Japanese}) {
        SystemLanguage::Set(language);
        NewEngine();  // texts are localised when first shown, so a fresh scene per language
        TutorialCanvasController* panel = nullptr;
        Build([&](Scene& s) { panel = &BuildTutorialPanel(s, "Three", {"THREE", "みっつ"}, c_ThreeSlides); });
        RunToEnd(panel->Init());
        const Text* text = panel->Slides()[0]->GetObject().GetComponentInChildren<Text>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetText(), language == SystemLanguage::Language::Japanese ? "いち" : "one");
    }
}

// ---- result panel ----------------------------------------------------------

TEST_F(PanelTest, ResultRevealsOnePartEveryPointThreeSecondsNamingItsWeaponAndGrade) {
    // The first three numbers are weapon, grade and part type, as the expected values show: {1, 2,
    // 3} gives sprite w1t3 and the caption "Handgun" with GRADE 2.
    const WeaponParts parts[] = {{1, 2, 3, 4, 50, false}, {2, 1, 1, 4, 50, false}, {2, 1, 4, 4, 50, false}};
    struct Case {
        int count;
        std::vector<int> revealFrame;  // per slot; -1: keeps its scene look
        // The 0.3 s wait follows each part, the last one included. One part therefore ends at
        // frame 18 and three at 54, while an empty drop ends at frame 0.
        int endFrame;
        std::vector<const char*> sprites;
        std::vector<const char*> captions;  // under each slot; empty beyond the parts
    } cases[] = {
        {0, {-1, -1, -1}, 0, {}, {"", "", ""}},
        {1, {0, -1, -1}, 18, {"w1t3"}, {"Handgun\nGRADE 2", "", ""}},
        {3,
         {0, 18, 36},
         54,
         {"w1t3", "w2t1", "w2t4"},
         {"Handgun\nGRADE 2", "Assault Rifle\nGRADE 1", "Assault Rifle\nGRADE 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " parts");
        NewEngine();
        ResultPanel result;
        Build([&](Scene& s) { result = BuildResultPanel(s); });
        ResulutUIController& panel = *result.resulutUIController;
        ASSERT_EQ(panel.DropImages().size(), 3u);
        // Taken before anything is revealed, as the reference for slots that receive no part.
        const Color sceneLook = panel.DropImages()[0]->GetColor();

        RunToEnd(panel.Init(ResulutUIController::ResultType::Result));
        EXPECT_TRUE(result.panel->ActiveSelf());
        EXPECT_FLOAT_EQ(panel.PanelFader()->Alpha(), 1.0f);
        EXPECT_FALSE(panel.NextButton()->ActiveSelf());
        EXPECT_FALSE(panel.NoDropText()->ActiveSelf());

        // The pointers aim into the array above, which outlives the routine that reads them.
        std::vector<const WeaponParts*> dropped;
        for (int i = 0; i < c.count; ++i)
            dropped.push_back(&parts[i]);
        RoutineHandle handle = host->StartRoutine(panel.SetItem(dropped));
        std::array<int, 3> revealed{-1, -1, -1};
        int frame = 0;
        // The colours are read before the step, so frame 0 shows what the routine did on starting.
        // That is where the first part must appear.
        for (;; ++frame) {
            for (std::size_t i = 0; i < 3; ++i)
                if (revealed[i] < 0 && panel.DropImages()[i]->GetColor() == Color::White())
                    revealed[i] = frame;
            // Leaving before the step keeps the counter equal to the frames really run. The bound
            // of 120 stops a routine that does not end.
            if (handle.IsDone() || frame > 120) break;
            Step();
        }
        EXPECT_EQ(frame, c.endFrame);
        EXPECT_EQ(std::vector<int>(revealed.begin(), revealed.end()), c.revealFrame);
        EXPECT_EQ(panel.NoDropText()->ActiveSelf(), c.count == 0);
        ASSERT_EQ(panel.DropTextList().size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(panel.DropTextList()[i]->GetText(), c.captions[i]);
            const Image& slot = *panel.DropImages()[i];
            if (i < c.sprites.size()) {
                ASSERT_NE(slot.GetSprite(), nullptr);
                EXPECT_EQ(slot.GetSprite()->Name(), c.sprites[i]);
            } else {
                EXPECT_EQ(slot.GetSprite(), nullptr);
                EXPECT_EQ(slot.GetColor(), sceneLook);
            }
        }
        // Revealing the parts must not bring up Next. It appears when EnableNextButton is called,
        // as the press through the gaze then proves.
        EXPECT_FALSE(panel.NextButton()->ActiveSelf());

        panel.EnableNextButton();
        // The object found by its path must be the very one the controller switches on, or the
        // press below would test another button.
        ASSERT_EQ(scene->Find("ResultPanel/Next"), panel.NextButton());
        EXPECT_FALSE(driver->IsNext());
        Press(*panel.NextButton());
        EXPECT_TRUE(driver->IsNext());
    }
}

TEST_F(PanelTest, ResultTextsAreLocalisedAndNeverChangedByTheController) {
    SystemLanguage::Set(SystemLanguage::Language::Japanese);
    ResultPanel result;
    Build([&](Scene& s) { result = BuildResultPanel(s); });
    ResulutUIController& panel = *result.resulutUIController;
    RunToEnd(panel.Init(ResulutUIController::ResultType::Result));
    // An empty drop brings up the no-drop text, whose wording is checked below.
    RunToEnd(panel.SetItem({}));
    EXPECT_EQ(panel.TitleText()->GetText(), "フロアクリア");
    EXPECT_FALSE(panel.InformationText()->GetText().empty());
    const Text* noDrop = panel.NoDropText()->GetComponent<Text>();
    ASSERT_NE(noDrop, nullptr);
    EXPECT_EQ(noDrop->GetText(), "今回は設計図パーツが見つからなかった。");
}

}  // namespace
