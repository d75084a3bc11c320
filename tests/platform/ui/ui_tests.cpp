/*
 * Runs a real engine with one small scene to test text markup, change notices and bound action
 * lists. Starting the scene calls the registered function, which hands the new component's address
 * to the test, so no component can be used before that.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/ui/action_list.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_observer.h"

using namespace platform;

namespace {

struct TextFixture : ::testing::Test, UiObserver {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    Text* text = nullptr;
    std::vector<std::string> seen;
    void SetUp() override {
        engine->RegisterScene("s",
                              [this](Scene& s) { text = &s.CreateObject("Label").AddComponent<Text>(); });
        engine->StartScene("s");
        // Added after the scene has started, so seen holds only what the test itself changes.
        UiObserver::Add(this);
    }
    // The observer list is given this fixture's address, which must be taken out before the
    // fixture is destroyed.
    void TearDown() override { UiObserver::Remove(this); }
    void OnTextChanged(const Text& t) override { seen.push_back(t.GetText()); }
};

TEST_F(TextFixture, BoldMarkupSplitsIntoRuns) {
    struct Case {
        const char* text;
        std::string plain;
        std::size_t runs;
        bool secondBold;
    };
    // The first text splits into "DropFloor ", bold "3F" and "\nDropRate 20%". An empty bold pair
    // leaves no run at all.
    for (const Case& c : {Case{"DropFloor <b>3F</b>\nDropRate 20%", "DropFloor 3F\nDropRate 20%", 3, true},
                         Case{"plain", "plain", 1, false}, Case{"<b></b>", "", 0, false}}) {
        text->SetText(c.text);
        EXPECT_EQ(text->PlainText(), c.plain) << c.text;
        const auto runs = text->Runs();
        ASSERT_EQ(runs.size(), c.runs) << c.text;
        if (runs.size() > 1) {
            EXPECT_EQ(runs[1].bold, c.secondBold);
        }
    }
}

TEST_F(TextFixture, ObserversHearOnlyRealChanges) {
    text->SetText("A");
    text->SetText("A");
    text->SetText("B");
    // The repeated "A" leaves no entry, so three calls give two notices.
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
}

TEST(ActionListTest, RunsBoundOperationsInOrderWithFixedArgumentsAndSkipsDestroyedTargets) {
    struct Target : Component {
        std::vector<int>* calls;
        void Plain() { calls->push_back(0); }
        // Each call leaves its own number, 0 for Plain and 1 or 2 for the argument, so one list
        // shows both order and arguments.
        void WithArg(bool main) { calls->push_back(main ? 1 : 2); }
    };
    Engine engine;
    std::vector<int> calls;
    Target* target = nullptr;
    engine.RegisterScene("s", [&](Scene& s) {
        target = &s.CreateObject("T").AddComponent<Target>();
        target->calls = &calls;
    });
    engine.StartScene("s");
    ActionList list;
    list.Add<&Target::WithArg>(target, true);
    list.Add<&Target::Plain>(target);
    list.Add<&Target::WithArg>(target, false);
    list.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 0, 2}));
    engine.ActiveScene()->Destroy(target->GetObject());
    // A whole frame passes between Destroy and the second Invoke, which must then add nothing to
    // the three recorded calls.
    engine.Step(1.0 / 60);
    list.Invoke();
    EXPECT_EQ(calls.size(), 3u);
}

}  // namespace
