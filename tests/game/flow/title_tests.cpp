// The title scene: logo in, two seconds, logo out, title in, 1.2 s, then the
// asynchronous load of "main", which replaces the title scene.
#include <gtest/gtest.h>

#include <cmath>

#include "game/scenes/title_scene.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/gaze/panel_fader.h"

namespace {

TEST(TitleSceneTest, MainLoadsThreeFadesAndThreePointTwoSecondsAfterTheFirstFrame) {
    platform::Engine engine;
    engine.RegisterScene("title", &TitleScene::Build);
    engine.RegisterScene("main", [](platform::Scene& s) { s.CreateObject("Driver"); });
    engine.StartScene("title");

    platform::PanelFader* logo = engine.ActiveScene()->Find("Logo")->GetComponent<platform::PanelFader>();
    platform::PanelFader* title = engine.ActiveScene()->Find("Title")->GetComponent<platform::PanelFader>();
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(logo->Alpha(), 0.0f);
    EXPECT_EQ(title->Alpha(), 0.0f);

    const double dt = 1.0 / 60.0;
    const double f = TitleScene::c_FadeSeconds;
    bool logoWasShown = false;
    double titleShownAt = -1;
    double mainAt = -1;
    for (int frame = 0; frame < 1000 && mainAt < 0; ++frame) {
        engine.Step(dt);
        if (engine.ActiveScene()->Name() == "main") {
            mainAt = platform::Time::Now();
            break;
        }
        if (logo->Alpha() == 1.0f) logoWasShown = true;
        if (title->Alpha() == 1.0f && titleShownAt < 0) titleShownAt = platform::Time::Now();
        // The logo is gone before the title starts to show.
        if (title->Alpha() > 0.0f) {
            EXPECT_EQ(logo->Alpha(), 0.0f);
        }
    }
    EXPECT_TRUE(logoWasShown);
    // The title is fully shown after the logo's fade in, 2 s, its fade out and the title's fade in.
    EXPECT_NEAR(titleShownAt, 3 * f + 2.0, 2 * dt);
    // The load begins 1.2 s later and takes one more frame to switch.
    ASSERT_GT(mainAt, 0);
    EXPECT_NEAR(mainAt, 3 * f + 3.2 + dt, 2 * dt);
}

}  // namespace
