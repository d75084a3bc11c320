// The weapon window and the weapon displays over the three-weapon catalogue
// fixture: what the window shows for each grade and set of held parts, in
// both languages; creating, equipping, opening and closing; the displays'
// slides and lights; the lobby room and the farewell.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "game/audio/audio_manager.h"
#include "game/lobby/loby_controller.h"
#include "game/lobby/pickup_weapon_controller.h"
#include "game/scenes/animator_content.h"
#include "game/weapons/weapon_grade_data.h"
#include "lobby_fixture.h"
#include "platform/animation/animator.h"
#include "platform/device/system_language.h"
#include "platform/gaze/gaze_target.h"
#include "platform/gaze/panel_fader.h"
#include "platform/ui/image.h"
#include "platform/ui/renderer.h"
#include "platform/ui/text.h"
#include "weapons_fixture.h"

using platform::Color;
using platform::SceneObject;
using platform::SystemLanguage;
using platform::Vector3;

namespace {

// This fixture derives from WeaponsTest, not LobbyEngineTest, so it needs its own frame time.
constexpr double c_Dt = 1.0 / 60.0;
// Colour for parts the player does not hold. BuildScene hands it to the lobby, and the tests
// compare the slot images with it.
const Color c_Disabled{0.2f, 0.2f, 0.2f, 1};
// Where a selected display comes to rest, in the space of the shelf that holds the displays.
const Vector3 c_Active{0.337f, 1.1f, -0.65f};

// Joins the weapon catalogue fixture to a hand-built lobby and window. A test stores its settings,
// calls Build, shows a weapon with Show, and then reads the window's texts, images and active
// flags.
class LobyWindowTest : public WeaponsTest {
protected:
    void SetUp() override {
        WeaponsTest::SetUp();
        engine.AddSystem(audio);
        engine.AddSystem(animation);
        AudioManager::SEStarted.Subscribe<&LobyWindowTest::OnSE>(this);
    }
    // The language is global and several tests leave it at Japanese, so it is put back to English
    // for whichever test runs next.
    void TearDown() override {
        AudioManager::SEStarted.Unsubscribe<&LobyWindowTest::OnSE>(this);
        SystemLanguage::Set(SystemLanguage::Language::English);
        WeaponsTest::TearDown();
    }
    void OnSE(AudioManager&, int index) { effects.push_back(index); }

    // The lobby with one display per weapon and the window; stored settings
    // written before this are what the catalogue reads.
    void Build() {
        engine.RegisterScene("main", [this](platform::Scene& s) { BuildScene(s); });
        engine.StartScene("main");
        Step();
    }
    // Creates the window's parts with plain components and keeps pointers to them. The same
    // pointers go to the lobby through its references, so the tests see exactly what the
    // controller writes to.
    void BuildScene(platform::Scene& s) {
        AudioManager& audioManager = AddAudioManager(s);
        weapons = &s.CreateObject("WeaponManager").AddComponent<WeaponManager>();
        std::vector<WeaponData> list;
        for (int id = 1; id <= c_WeaponCount; ++id) {
            // Just the ID and name are set here. Grade values that the tests expect, such as
            // damage 31, are not from this list.
            WeaponData data;
            data.ID = id;
            data.Name = fmt::format("W{}", id);
            list.push_back(std::move(data));
        }
        weapons->SetWeaponDataList(std::move(list));
        weapons->SetWeaponPartsSpriteList(m_Sprites);

        LobyController::References r;
        room = &s.CreateObject("Loby");
        r.lobyObject = room;
        auto& shelf = s.CreateObject("Displays", *room);
        for (int id = 1; id <= c_WeaponCount; ++id) {
            auto& display = s.CreateObject(fmt::format("WeaponDisplay{:02}", id), shelf);
            // The resting places differ in x by weapon ID, so the slide tests can tell the
            // displays apart: weapon 1 rests at (1, 0.9, 2.5).
            display.GetTransform().SetLocalPosition({static_cast<float>(id), 0.9f, 2.5f});
            auto& model = s.CreateObject("Model", display);
            model.AddComponent<platform::GazeTarget>();
            auto& renderer = model.AddComponent<platform::Renderer>();
            renderer.GetMaterial().color = {0.5f, 0.5f, 0.5f, 1};
            // The controller sits on the model, while the display above it is what slides. That is
            // why DisplayPosition reads the parent.
            auto& pickup = model.AddComponent<PickupWeaponController>();
            pickup.SetWeaponID(id);
            // The renderer is listed by hand here. Its grey of 0.5 is the base for the colours
            // expected in the highlight checks.
            pickup.m_Renders = {&renderer};
            displays.push_back(&pickup);
        }
        r.pickupWeaponList = displays;
        auto& window = s.CreateObject("WeaponWindow", *room);
        fader = &window.AddComponent<platform::PanelFader>();
        // A short fade, so that the 0.3 seconds Show waits are enough for it to finish.
        fader->SetFadeDuration(0.2f);
        r.weaponWindowFader = fader;
        r.weaponManager = weapons;
        r.audioManager = &audioManager;
        title = &TextAt(s, window, "Title");
        gradeLine = &TextAt(s, window, "Grade");
        r.titleText = title;
        r.gradeText = gradeLine;
        status = &s.CreateObject("Status", window);
        r.statusObject = status;
        // Bars and values share an index: damage, interval, magazine, speed. The part slots are
        // named from 1, as part types count from 1.
        for (int i = 0; i < 4; ++i) {
            bars.push_back(&s.CreateObject(fmt::format("Bar{}", i), *status).AddComponent<platform::Image>());
            values.push_back(&TextAt(s, *status, fmt::format("Value{}", i)));
            slotImages.push_back(
                &s.CreateObject(fmt::format("Part{}", i + 1), window).AddComponent<platform::Image>());
            // The text hangs under its slot's image, so the two belong together in the scene.
            slotTexts.push_back(&TextAt(s, slotImages.back()->GetObject(), "Text"));
        }
        r.statusBarList = bars;
        r.statusTextList = values;
        r.weaponPartsImageList = slotImages;
        r.weaponPartsTextList = slotTexts;
        mainButton = &s.CreateObject("Main", window);
        subButton = &s.CreateObject("Sub", window);
        mainMark = &s.CreateObject("SelectedMain", window);
        subMark = &s.CreateObject("SelectedSub", window);
        upgrade = &s.CreateObject("Upgrade", window);
        upgradeLabel = &TextAt(s, *upgrade, "Label");
        r.mainWeaponButton = mainButton;
        r.subWeaponButton = subButton;
        r.selectedMainWeaponButton = mainMark;
        r.selectedSubWeaponButton = subMark;
        r.upgradeButton = upgrade;
        auto& figure = s.CreateObject("SupportCharacter", *room);
        wave = &figure.AddComponent<platform::Animator>();
        wave->SetController(AnimatorContent::SupportCharacter());
        r.supportCharacterAnimator = wave;
        r.disableWeaponPartsColor = c_Disabled;
        // The controller has an object of its own outside the room, so hiding the room does not
        // deactivate the controller.
        loby = &s.CreateObject("LobyController").AddComponent<LobyController>();
        // The references are moved in last. The fixture's own pointers and lists are separate
        // copies and stay usable.
        loby->SetReferences(std::move(r));
    }
    static platform::Text& TextAt(platform::Scene& s, SceneObject& parent, const std::string& name) {
        return s.CreateObject(name, parent).AddComponent<platform::Text>();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Step(c_Dt);
    }
    // Adding 0.5 rounds to the nearest frame. 0.3 seconds is 18 frames, and a quotient just below
    // 18 would otherwise be cut to 17.
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds / c_Dt + 0.5)); }
    // Shows a weapon as its display's press does, and lets the fade-in finish.
    void Show(int weaponID) {
        // Calls the press handler directly, without the gaze. Weapon IDs start at 1, hence the
        // offset into the list.
        displays[static_cast<std::size_t>(weaponID - 1)]->HandleDown();
        StepSeconds(0.3);
    }
    // Marks parts as held by storing 1 under keys such as Weapon3Grade1Type2. It has to run before
    // Build, because that is when the catalogue reads the settings.
    void StoreParts(int weaponID, int grade, std::vector<int> types) {
        for (int t : types)
            platform::StoredSettings::Get().SetInt(fmt::format("Weapon{}Grade{}Type{}", weaponID, grade, t),
                                                   1);
    }
    // Reads the object's own flag, so a hidden parent does not make it false.
    static bool Shown(const SceneObject* o) { return o->ActiveSelf(); }
    std::vector<std::string> SlotTexts() const {
        std::vector<std::string> out;
        for (auto* t : slotTexts)
            out.push_back(t->GetText());
        return out;
    }
    // Order: equip as main, equip as sub, marked as main, marked as sub. Weapon 1 as main
    // therefore gives false, true, true, false.
    std::vector<bool> EquipMarks() const {
        return {Shown(mainButton), Shown(subButton), Shown(mainMark), Shown(subMark)};
    }
    Vector3 DisplayPosition(int weaponID) const {
        return displays[static_cast<std::size_t>(weaponID - 1)]->GetTransform().Parent()->LocalPosition();
    }

    platform::Engine engine;
    platform::AudioSystem audio;
    platform::AnimationSystem animation;
    std::vector<int> effects;
    WeaponManager* weapons = nullptr;
    LobyController* loby = nullptr;
    platform::PanelFader* fader = nullptr;
    SceneObject* room = nullptr;
    SceneObject* status = nullptr;
    SceneObject *mainButton = nullptr, *subButton = nullptr, *mainMark = nullptr, *subMark = nullptr;
    SceneObject* upgrade = nullptr;
    platform::Text* upgradeLabel = nullptr;
    platform::Text* title = nullptr;
    platform::Text* gradeLine = nullptr;
    platform::Animator* wave = nullptr;
    std::vector<PickupWeaponController*> displays;
    std::vector<platform::Image*> bars;
    std::vector<platform::Text*> values;
    std::vector<platform::Image*> slotImages;
    std::vector<platform::Text*> slotTexts;
};

// The window composes its text when a weapon is shown, so the tests set the language and then show
// the weapon again in the same scene.
const SystemLanguage::Language c_Languages[] = {SystemLanguage::Language::English,
                                                SystemLanguage::Language::Japanese};
bool IsJa(SystemLanguage::Language l) {
    return l == SystemLanguage::Language::Japanese;
}

TEST_F(LobyWindowTest, WeaponNotYetCreatedWithoutParts) {
    Build();
    for (auto language : c_Languages) {
        SCOPED_TRACE(IsJa(language) ? "ja" : "en");
        SystemLanguage::Set(language);
        Show(3);
        EXPECT_EQ(loby->CurrentWeaponID(), 3);
        EXPECT_EQ(title->GetText(), "W3");
        EXPECT_EQ(gradeLine->GetText(),
                  IsJa(language) ? "武器をまだ取得していません。" : "Not yet get the weapon.");
        EXPECT_FALSE(Shown(status));
        // A weapon that has not been created can be neither equipped nor marked.
        EXPECT_EQ(EquipMarks(), (std::vector<bool>{false, false, false, false}));
        // Types 1-3 drop on floor 1, type 4 on floor 6 (fixture).
        const std::string f1 =
            IsJa(language) ? "ドロップ階 1F\nドロップ率 50%" : "DropFloor <b>1F</b>\nDropRate 50%";
        const std::string f6 =
            IsJa(language) ? "ドロップ階 6F\nドロップ率 50%" : "DropFloor <b>6F</b>\nDropRate 50%";
        EXPECT_EQ(SlotTexts(), (std::vector<std::string>{f1, f1, f1, f6}));
        for (int i = 0; i < 4; ++i) {
            // 23 is the font size for the drop text. The top-grade test relies on the size being
            // left alone when there is no such text.
            EXPECT_EQ(slotTexts[i]->FontSize(), 23);
            EXPECT_EQ(slotImages[i]->GetColor(), c_Disabled);
            // Slots count from 0 and part types from 1.
            EXPECT_EQ(slotImages[i]->GetSprite(), weapons->GetWeaponPartsSprite(3, i + 1));
        }
        // None of the parts is held, so creating is not offered.
        EXPECT_FALSE(Shown(upgrade));
        EXPECT_TRUE(loby->IsOpenWindow());
    }
}

TEST_F(LobyWindowTest, AllCreationPartsOfferCreateAndCreatingShowsGradeOne) {
    // The grade 1 parts are the ones needed to create the weapon; later grades use the same parts
    // for upgrading.
    StoreParts(3, 1, {1, 2, 3, 4});
    Build();
    Show(3);
    // A held part has no drop text and is drawn in white, in place of the disabled colour.
    EXPECT_EQ(SlotTexts(), (std::vector<std::string>(4, "")));
    for (auto* image : slotImages)
        EXPECT_EQ(image->GetColor(), Color::White());
    ASSERT_TRUE(Shown(upgrade));
    EXPECT_EQ(upgradeLabel->GetText(), "CREATE");

    // Showing the weapon has already played effect 0, so the list is emptied to check the sound of
    // the upgrade click alone.
    effects.clear();
    loby->OnClickUpgradeButton();
    StepSeconds(0.3);
    EXPECT_EQ(Stored("Weapon3Grade"), 1);
    EXPECT_EQ(effects, std::vector<int>{0});
    EXPECT_EQ(gradeLine->GetText(), "- GRADE 1 -");
    EXPECT_TRUE(Shown(status));
    // Grade 1 is the first grade: damage and magazine at the base fill; the
    // fixture's interval and speed never change, which shows a full bar.
    EXPECT_FLOAT_EQ(bars[0]->FillAmount(), 0.16f);
    EXPECT_FLOAT_EQ(bars[1]->FillAmount(), 1.0f);
    EXPECT_FLOAT_EQ(bars[2]->FillAmount(), 0.16f);
    EXPECT_FLOAT_EQ(bars[3]->FillAmount(), 1.0f);
    EXPECT_EQ(values[0]->GetText(), "31");
    EXPECT_EQ(values[1]->GetText(), "0.5");
    EXPECT_EQ(values[2]->GetText(), "11");
    EXPECT_EQ(values[3]->GetText(), "1");
    // Neither main nor sub: both equip buttons, no marks.
    EXPECT_EQ(EquipMarks(), (std::vector<bool>{true, true, false, false}));
    // The grade-2 parts, none held yet.
    EXPECT_EQ(SlotTexts()[0], "DropFloor <b>2F</b>\nDropRate 50%");
    // The window now asks for the grade 2 parts, so the button that was just used goes away again.
    EXPECT_FALSE(Shown(upgrade));
}

TEST_F(LobyWindowTest, OwnedWeaponWithThreeOfFourPartsOffersNothing) {
    // Type 3 is the one left out, which is slot index 2 below. The weapon itself is at grade 1
    // without any stored grade.
    StoreParts(1, 2, {1, 2, 4});
    Build();
    for (auto language : c_Languages) {
        SCOPED_TRACE(IsJa(language) ? "ja" : "en");
        SystemLanguage::Set(language);
        Show(1);
        EXPECT_EQ(gradeLine->GetText(), "- GRADE 1 -");
        EXPECT_EQ(SlotTexts(), (std::vector<std::string>{"", "",
                                                         IsJa(language) ? "ドロップ階 2F\nドロップ率 50%"
                                                                        : "DropFloor <b>2F</b>\nDropRate 50%",
                                                         ""}));
        EXPECT_EQ(slotImages[2]->GetColor(), c_Disabled);
        EXPECT_EQ(slotImages[3]->GetColor(), Color::White());
        // Three of four parts are not enough.
        EXPECT_FALSE(Shown(upgrade));
        // Weapon 1 is the stored main by default.
        EXPECT_EQ(EquipMarks(), (std::vector<bool>{false, true, true, false}));
    }
}

TEST_F(LobyWindowTest, TopGradeShowsFullBarsAndMaxGrade) {
    // Stored before Build, so the catalogue starts with weapon 2 at its last grade.
    platform::StoredSettings::Get().SetInt("Weapon2Grade", 5);
    Build();
    for (auto language : c_Languages) {
        SCOPED_TRACE(IsJa(language) ? "ja" : "en");
        SystemLanguage::Set(language);
        // A size other than 23 is set first, so that the later check can show the MAX GRADE text
        // leaves the size as it was.
        for (auto* t : slotTexts)
            t->SetFontSize(40);
        Show(2);
        EXPECT_EQ(gradeLine->GetText(), "- GRADE 5 -");
        // At the last grade the current values equal the maximum, so all four bars are full.
        for (auto* bar : bars)
            EXPECT_FLOAT_EQ(bar->FillAmount(), 1.0f);
        EXPECT_EQ(values[0]->GetText(), "25");
        EXPECT_EQ(values[2]->GetText(), "15");
        EXPECT_EQ(SlotTexts(), (std::vector<std::string>(4, IsJa(language) ? "最大強化済" : "MAX GRADE")));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(slotTexts[i]->FontSize(), 40);
            EXPECT_EQ(slotImages[i]->GetColor(), Color::White());
            EXPECT_EQ(slotImages[i]->GetSprite(), weapons->GetWeaponPartsSprite(2, i + 1));
        }
        EXPECT_FALSE(Shown(upgrade));
        // Weapon 2 is the sub weapon by default, so it can still be made main.
        EXPECT_EQ(EquipMarks(), (std::vector<bool>{true, false, false, true}));
    }
}

TEST_F(LobyWindowTest, EquippingSwapsMainAndSubAndFlushes) {
    struct Case {
        int weapon;
        bool asMain;
        int main, sub;  // stored afterwards
        std::vector<bool> marks;
    };
    // The rows build on each other, starting from main 1 and sub 2. The first gives 2 and 1, the
    // second leaves that, the third swaps back to 1 and 2, and the fourth makes 1 the sub and so 2
    // the main. The last puts 3 in as main, and 2 drops out of both places.
    const Case cases[] = {
        {2, true, 2, 1, {false, true, true, false}},   // the sub as main: the two swap
        {2, true, 2, 1, {false, true, true, false}},   // the main as main: nothing changes
        {2, false, 1, 2, {true, false, false, true}},  // the main as sub: swap back
        {1, false, 2, 1, {true, false, false, true}},
        {3, true, 3, 1, {false, true, true, false}},  // neither: only main changes
    };
    Build();
    for (auto language : c_Languages) {
        SystemLanguage::Set(language);
        // The rows end with 3 and 1, so the starting pair is stored again for the second language.
        platform::StoredSettings::Get().SetInt("MainWeaponID", 1);
        platform::StoredSettings::Get().SetInt("SubWeaponID", 2);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << (IsJa(language) ? "ja " : "en ") << c.weapon << (c.asMain ? " main" : " sub"));
            Show(c.weapon);
            // The count is compared with the one just before the click: exactly one flush is
            // expected, even in the row where nothing changes.
            const int flushes = m_Flushes;
            loby->OnClickEquipWeapon(c.asMain);
            EXPECT_EQ(Stored("MainWeaponID"), c.main);
            EXPECT_EQ(Stored("SubWeaponID"), c.sub);
            EXPECT_EQ(m_Flushes, flushes + 1);
            EXPECT_EQ(EquipMarks(), c.marks);
        }
    }
}

// Nothing is stored here, so the marks come from the defaults of 1 and 2. Equipping weapon 2 as
// main then has to swap with a default and store both IDs.
TEST_F(LobyWindowTest, DefaultEquipmentIsOneAndTwo) {
    Build();
    Show(2);
    EXPECT_EQ(EquipMarks(), (std::vector<bool>{true, false, false, true}));
    loby->OnClickEquipWeapon(true);
    EXPECT_EQ(Stored("MainWeaponID"), 2);
    EXPECT_EQ(Stored("SubWeaponID"), 1);
}

TEST_F(LobyWindowTest, WindowOpensAfterItsFadeAndClosesThroughTheSelectedDisplay) {
    Build();
    EXPECT_FALSE(fader->GetObject().ActiveSelf());
    displays[0]->HandleDown();
    EXPECT_EQ(effects, std::vector<int>{0});
    // The window object is active as soon as the fade-in starts, but IsOpenWindow stays false
    // until the fade is over.
    EXPECT_TRUE(fader->GetObject().ActiveSelf());
    EXPECT_FALSE(loby->IsOpenWindow());
    // Closing during the fade-in does nothing.
    loby->CloseWeaponManageWindow();
    StepSeconds(0.3);
    EXPECT_TRUE(loby->IsOpenWindow());
    // Had the early close taken effect, the window would be shut and the display deselected by
    // now.
    EXPECT_TRUE(displays[0]->IsSelected());

    loby->CloseWeaponManageWindow();
    // Deselecting happens with the call, while the window itself closes at the end of its fade.
    EXPECT_FALSE(displays[0]->IsSelected());
    EXPECT_TRUE(loby->IsOpenWindow());  // still open while it fades out
    StepSeconds(0.3);
    EXPECT_FALSE(loby->IsOpenWindow());
    EXPECT_FALSE(fader->GetObject().ActiveSelf());
    // The display needs longer to slide back than the window needs to fade. The position is
    // compared exactly, so the slide has to end on the resting place itself.
    StepSeconds(1.3);
    EXPECT_EQ(DisplayPosition(1), (Vector3{1, 0.9f, 2.5f}));
}

TEST_F(LobyWindowTest, ALaterChoiceWinsTheSlide) {
    Build();
    displays[0]->HandleDown();
    // Half a second is inside the slide: the display has left its resting place, and the second
    // choice has to turn it round on the way.
    StepSeconds(0.5);
    EXPECT_NE(DisplayPosition(1), (Vector3{1, 0.9f, 2.5f}));
    displays[1]->HandleDown();
    StepSeconds(1.3);
    // The first display goes home although its slide forward was never finished, so that older
    // slide must not go on moving it.
    EXPECT_EQ(DisplayPosition(1), (Vector3{1, 0.9f, 2.5f}));
    EXPECT_EQ(DisplayPosition(2), c_Active);
    EXPECT_FALSE(displays[0]->IsSelected());
    EXPECT_TRUE(displays[1]->IsSelected());
    EXPECT_EQ(DisplayPosition(3), (Vector3{3, 0.9f, 2.5f}));
    EXPECT_EQ(loby->CurrentWeaponID(), 2);

    // The selected display does not light; a resting one does, and goes back exactly.
    auto colorOf = [&](int id) {
        return displays[id - 1]->GetComponent<platform::Renderer>()->GetMaterial().color;
    };
    displays[1]->HighlightStart();
    EXPECT_EQ(colorOf(2), (Color{0.5f, 0.5f, 0.5f, 1}));
    displays[0]->HighlightStart();
    // Grey 0.5 plus a tint of 5 gives 5.5, and alpha goes from 1 to 2.
    EXPECT_EQ(colorOf(1), (Color{5.5f, 5.5f, 5.5f, 2}));
    displays[0]->HighlightStop();
    EXPECT_EQ(colorOf(1), (Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST_F(LobyWindowTest, RoomShowsAndTheFarewellWaves) {
    Build();
    // Init hides the room, and Open is what shows it.
    loby->Init();
    EXPECT_FALSE(room->ActiveSelf());
    loby->Open(1, 2, 3);
    EXPECT_TRUE(room->ActiveSelf());
    Step();
    // Close is a routine, so it is started on the controller and followed through its handle while
    // frames run.
    platform::RoutineHandle farewell = loby->StartRoutine(loby->Close());
    Step(2);
    EXPECT_EQ(wave->CurrentStateName(), "Wave");
    // Two frames plus 1.9 seconds is about 1.93 seconds, when the farewell must still be running.
    // Another 0.2 makes about 2.13, when it must be over, which puts its length near 2 seconds.
    StepSeconds(1.9);
    EXPECT_FALSE(farewell.IsDone());
    StepSeconds(0.2);
    EXPECT_TRUE(farewell.IsDone());
    // Close waits for the wave but does not hide the room.
    EXPECT_TRUE(room->ActiveSelf());
}

TEST_F(LobyWindowTest, BarsSitBetweenTheFirstAndLastGrade) {
    Build();
    auto grade = [](float damage, float interval, int magazine, float speed) {
        WeaponGradeData g;
        g.damage_power = damage;
        g.shoot_interval = interval;
        g.magazine_count = magazine;
        g.fire_speed = speed;
        return g;
    };
    struct Case {
        const char* name;
        WeaponGradeData min, max, current;
        std::vector<float> fills;
        std::vector<std::string> texts;
    };
    // A fill is 0.16 + 0.84 * (current - min) / (max - min). Halfway gives 0.58, and a falling
    // interval works too: (0.3 - 0.5) / (0.1 - 0.5) is also 0.5. Where min equals max, as with a
    // magazine of -1 throughout, the bar is full, and a count of -1 is shown as "-". In the last
    // row the interval gives (0.25 - 1) / (0 - 1) = 0.75, so 0.79. Texts keep seven significant
    // digits.
    const Case cases[] = {
        {"halfway, intervals falling",
         grade(10, 0.5f, 10, 1.0f),
         grade(30, 0.1f, 30, 2.0f),
         grade(20, 0.3f, 20, 1.5f),
         {0.58f, 0.58f, 0.58f, 0.58f},
         {"20", "0.3", "20", "1.5"}},
        {"no magazine",
         grade(10, 0.5f, -1, 1),
         grade(30, 0.1f, -1, 1),
         grade(30, 0.1f, -1, 1),
         {1, 1, 1, 1},
         {"30", "0.1", "-", "1"}},
        {"seven digits",
         grade(0, 1, 0, 1),
         grade(2, 0, 2, 0),
         grade(1.2345678f, 0.25f, 1, 0.125f),
         {0.16f + 0.84f * 0.6172839f, 0.79f, 0.58f, 0.895f},
         {"1.234568", "0.25", "1", "0.125"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the bars directly from the three grades, so no weapon has to be shown and no stored
        // setting plays a part.
        loby->SetParamaters(c.min, c.max, c.current);
        for (int i = 0; i < 4; ++i) {
            // The fills come out of float arithmetic, hence the small tolerance; the texts have to
            // match exactly.
            EXPECT_NEAR(bars[i]->FillAmount(), c.fills[i], 1e-5f) << i;
            EXPECT_EQ(values[i]->GetText(), c.texts[i]) << i;
        }
    }
    // The share is limited to 0 to 1 before it is scaled: -2 counts as 0 and gives 0.16, and 7
    // counts as 1 and gives a full bar.
    EXPECT_FLOAT_EQ(loby->GetSliderParam(-2), 0.16f);
    EXPECT_FLOAT_EQ(loby->GetSliderParam(0.5f), 0.58f);
    EXPECT_FLOAT_EQ(loby->GetSliderParam(7), 1.0f);
}

}  // namespace
