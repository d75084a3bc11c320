// Hit points, healing and the damage overlay, frame by frame.
#include <gtest/gtest.h>

#include "game/player/player_controller.h"
#include "game/player/player_prefab.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/ui/image.h"

namespace {

// A scene holding just the player prefab. The pointers are filled in by the registered build
// function, so they are valid only after StartScene has run it, and they point into objects the
// engine's scene owns.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.RegisterScene("s", [this](platform::Scene& s) {
            auto& root = PlayerPrefab::Build(s);
            player = root.GetComponent<PlayerController>();
            overlay = player->DamageFade();
        });
        engine.StartScene("s");
    }
    // Adding 0.5 rounds to the nearest whole frame, so a product that falls just under 60 still
    // gives 60 steps for one second.
    void StepSeconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i)
            engine.Step(1.0 / 60.0);
    }

    platform::Engine engine;
    PlayerController* player = nullptr;
    platform::Image* overlay = nullptr;
};

TEST_F(PlayerTest, HitPointsHealWhileAliveAndTheOverlayShowsWhatIsMissing) {
    struct Case {
        const char* what;
        float damage;  // from full
        double seconds;
        float hp;
        bool dead;
        float rate;
        float alpha;
    };
    // The numbers follow from a maximum of 100, healing of 2 points a second and an overlay alpha
    // of half the missing share. 60 damage leaves 40, a second heals it to 42, the rate is 0.42
    // and the alpha (1 - 0.42) * 0.5 = 0.29.
    const Case cases[] = {
        {"full", 0, 1, 100, false, 1, 0},
        {"40 heals to 42 in a second", 60, 1, 42, false, 0.42f, 0.29f},
        {"never above the maximum", 1, 2, 100, false, 1, 0},
        {"half: a quarter opaque", 50, 0, 50, false, 0.5f, 0.25f},
        {"exactly 0 is dead and does not heal", 100, 1, 0, true, 0, 0.5f},
        {"a blow past 0 stops at 0", 110, 3, 0, true, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One player serves all the cases, so each starts by restoring full hit points; this also
        // matters after a case that ends in death.
        player->Init();
        player->Damage(c.damage);
        if (c.seconds > 0) {
            StepSeconds(c.seconds);
        } else {
            engine.Step(0.0);  // a frame without time: the overlay catches up, nothing heals
        }
        EXPECT_NEAR(player->PlayerHp(), c.hp, 1e-3f);
        EXPECT_EQ(player->IsDead(), c.dead);
        EXPECT_NEAR(player->GetHPRemainRate(), c.rate, 1e-4f);
        EXPECT_NEAR(overlay->GetColor().a, c.alpha, 1e-4f);
    }
}

TEST_F(PlayerTest, ADeadPlayerTakesNoMoreStrikesAndTheOverlayKeepsItsOwnColour) {
    player->SetDamageColor({0.2f, 0.4f, 0.9f, 0.1f});  // alpha is not used
    player->Init();
    int damaged = 0, struck = 0;
    // Holds pointers, so the handlers count straight into the test's own locals.
    struct Counter {
        int* damaged;
        int* struck;
        void OnDamaged(PlayerController&, float) { ++*damaged; }
        void OnStruck(PlayerController&, const platform::Vector3&) { ++*struck; }
    } counter{&damaged, &struck};
    player->Damaged.Subscribe<&Counter::OnDamaged>(&counter);
    player->StruckFrom.Subscribe<&Counter::OnStruck>(&counter);
    // 100 - 80 leaves 20, and the next 30 kills. The third blow and the negative damage come after
    // death and must raise neither counter, hence 2 and 2.
    player->Damage(80, {1, 0, 2});
    player->Damage(30, {1, 0, 2});  // the fatal blow
    player->Damage(30, {1, 0, 2});
    player->Damage(-50);  // nothing brings a dead player back either
    EXPECT_FLOAT_EQ(player->PlayerHp(), 0.0f);
    EXPECT_EQ(damaged, 2);
    EXPECT_EQ(struck, 2);
    // The overlay takes its colour in the frame update, so a step is needed before reading it.
    // Red, green and blue come from the chosen colour, while the alpha is the dead player's and
    // not the 0.1 passed in.
    engine.Step(1.0 / 60.0);
    EXPECT_EQ(overlay->GetColor(), platform::Color(0.2f, 0.4f, 0.9f, PlayerController::c_DeadFadeAlpha));
    player->Init();
    EXPECT_FALSE(player->IsDead());
    EXPECT_FLOAT_EQ(player->PlayerHp(), player->PlayerMaxHp());
    // `counter` is a local while the player lives on in the fixture, so its handlers are removed
    // before it goes out of scope.
    player->Damaged.Unsubscribe<&Counter::OnDamaged>(&counter);
    player->StruckFrom.Unsubscribe<&Counter::OnStruck>(&counter);
}

}  // namespace
