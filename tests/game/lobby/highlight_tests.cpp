// Gaze highlighting: tints add to every material of the listed renderers
// and come off again exactly, however often and with whatever tint.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/lobby/highlight_system.h"
#include "platform/core/scene.h"
#include "platform/ui/renderer.h"

using platform::Color;

namespace {

// Makes the base class's highlight calls public so the tests can call them directly, and exposes
// how many original colours are being held.
struct Lit : HighlightSystem {
    using HighlightSystem::Highlight;
    using HighlightSystem::RemoveHighlight;
    using HighlightSystem::SetCurrentRenders;
    std::size_t Saved() const { return m_OldColors.size(); }
};

class HighlightTest : public ::testing::Test {
protected:
    // No engine is involved: objects are added while the build scope is open, and the tests then
    // call the highlight methods themselves without running frames.
    void SetUp() override {
        platform::Scene::BuildScope build(scene);
        auto& object = scene.CreateObject("Display");
        first = &object.AddComponent<platform::Renderer>();
        // Two materials here and one on the second renderer make three saved colours, so handling
        // just the first material of a renderer would show up. Alpha 0.4 checks that alpha is
        // restored too.
        first->Materials() = {{"a", {0.5f, 0.5f, 0.5f, 1}, {}}, {"b", {0.1f, 0.2f, 0.3f, 0.4f}, {}}};
        second = &object.AddComponent<platform::Renderer>();
        second->Materials() = {{"c", {1, 0, 0, 1}, {}}};
        auto& child = scene.CreateObject("Child", object);
        child.AddComponent<platform::Renderer>().GetMaterial().color = {0, 0, 1, 1};
        lit = &object.AddComponent<Lit>();
    }
    // Flattens the materials in the order a, b, c, so that index i means the same material in
    // every snapshot.
    std::vector<Color> Colors() const {
        std::vector<Color> out;
        for (auto* r : {first, second})
            for (const auto& m : r->Materials())
                out.push_back(m.color);
        return out;
    }

    platform::Scene scene{"t"};
    platform::Renderer* first = nullptr;
    platform::Renderer* second = nullptr;
    Lit* lit = nullptr;
};

TEST_F(HighlightTest, OwnRenderersOnlyAreListed) {
    lit->SetCurrentRenders();
    EXPECT_EQ(lit->m_Renders, (std::vector<platform::Renderer*>{first, second}));
}

TEST_F(HighlightTest, TintsAddAndComeOffExactly) {
    lit->SetCurrentRenders();
    const std::vector<Color> before = Colors();
    struct Case {
        const char* name;
        std::vector<Color> tints;  // highlights in a row, then one removal
        Color firstMaterialLit;
    };
    // The first material is grey 0.5 with alpha 1, so a tint of 0.7 gives 1.2 and alpha 2. After a
    // tint of 5, the second tint must still give 1.2 and not 6.2, and three equal tints must not
    // add up to 2.6.
    const Case cases[] = {
        {"button tint on grey", {{0.7f, 0.7f, 0.7f, 1}}, {1.2f, 1.2f, 1.2f, 2}},
        {"display tint", {{5, 5, 5, 1}}, {5.5f, 5.5f, 5.5f, 2}},
        {"second tint replaces the first", {{5, 5, 5, 1}, {0.7f, 0.7f, 0.7f, 1}}, {1.2f, 1.2f, 1.2f, 2}},
        {"same tint three times",
         {{0.7f, 0.7f, 0.7f, 1}, {0.7f, 0.7f, 0.7f, 1}, {0.7f, 0.7f, 0.7f, 1}},
         {1.2f, 1.2f, 1.2f, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tints follow one another without a removal, so each new one has to start from the
        // saved colours, not from the lit ones.
        for (const Color& tint : c.tints)
            lit->Highlight(tint);
        const std::vector<Color> shown = Colors();
        EXPECT_EQ(shown[0], c.firstMaterialLit);
        const Color& tint = c.tints.back();
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(shown[i], before[i] + tint) << i;
        // One entry per material, however many tints were applied. Saving again while lit would
        // store tinted colours as the originals.
        EXPECT_EQ(lit->Saved(), 3u);
        lit->RemoveHighlight();
        EXPECT_EQ(Colors(), before);
        EXPECT_EQ(lit->Saved(), 0u);
    }
    // The child's renderer is not listed and never changes.
    EXPECT_EQ(scene.Find("Display/Child")->GetComponent<platform::Renderer>()->GetMaterial().color,
              (Color{0, 0, 1, 1}));
}

TEST_F(HighlightTest, RemovingWithoutHighlightChangesNothing) {
    lit->SetCurrentRenders();
    const std::vector<Color> before = Colors();
    // Nothing has been saved at this point, so there is nothing to put back.
    lit->RemoveHighlight();
    EXPECT_EQ(Colors(), before);
    // A colour set while lit is overwritten by the restore.
    lit->Highlight({1, 1, 1, 1});
    // This material was red when the highlight saved it, so red comes back and the green is lost.
    second->GetMaterial().color = {0, 1, 0, 1};
    lit->RemoveHighlight();
    EXPECT_EQ(Colors(), before);
}

}  // namespace
