// The reticle's colour under the gaze, by whether the run is in play.
#include <gtest/gtest.h>

#include <string>

#include "game/flow/main_game_manager.h"
#include "game/player/focus_reticle.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/device/input_queue.h"
#include "platform/gaze/gaze_input.h"
#include "platform/gaze/gaze_raycaster.h"
#include "platform/gaze/gaze_target.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/sphere_collider.h"
#include "platform/ui/image.h"

using platform::Color;

namespace {

// Builds a head with a raycaster, a reticle with its mark, and one button to look at. The gaze
// alone decides the colour, so a test only has to turn the head and read the image.
class FocusReticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::GazeInput::Attach(input);
        engine.AddSystem(input);
        engine.AddSystem(gaze);
        engine.AddSystem(physics);
        // Runs again at every StartScene and points head, image and reticle at the new scene's
        // objects, so a test may restart the scene and go on using them.
        engine.RegisterScene("s", [this](platform::Scene& s) {
            s.CreateObject("Input").AddComponent<platform::GazeInput>();
            head = &s.CreateObject("Head");
            head->GetTransform().SetPosition({0, 1.6f, 0});
            auto& mark = s.CreateObject("Mark");
            image = &mark.AddComponent<platform::Image>();
            reticle = &s.CreateObject("Reticle").AddComponent<FocusReticle>();
            reticle->SetMark(&mark);
            reticle->SetImage(image);
            reticle->SetFocusColor(c_Focus);
            // The raycaster and the reticle refer to each other, so both must exist before either
            // link can be set.
            auto& raycaster = head->AddComponent<platform::GazeRaycaster>();
            raycaster.SetCamera(&head->GetTransform());
            raycaster.SetReticle(reticle);
            reticle->SetEyeRaycaster(&raycaster);
            auto& button = s.CreateObject("FloorButton");
            // Same height as the head and two metres ahead: yaw 0 looks straight at the centre,
            // yaw 180 directly away.
            button.GetTransform().SetPosition({0, 1.6f, 2});
            button.AddComponent<platform::SphereCollider>().SetRadius(0.2f);
            button.AddComponent<platform::GazeTarget>();
        });
        engine.StartScene("s");
    }
    // Turns the head and plays a single frame, in which the raycast and the recolouring must both
    // happen.
    void Look(bool atButton) {
        head->GetTransform().SetEulerAngles({0, atButton ? 0.0f : 180.0f, 0});
        engine.Step(1.0 / 60.0);
    }

    static constexpr Color c_Focus{0.2f, 0.8f, 1.0f, 1.0f};
    platform::Engine engine;
    platform::InputQueue input;
    platform::GazeSystem gaze;
    platform::PhysicsSystem physics;
    platform::SceneObject* head = nullptr;
    platform::Image* image = nullptr;
    FocusReticle* reticle = nullptr;
};

// The driver's Playing state is covered by the end-to-end scenarios, where a
// real run reaches it; here the reticle sees a driver before any run (state
// None) and no driver at all.
TEST_F(FocusReticleTest, FocusColourOnlyOnATargetOutsidePlay) {
    struct Case {
        const char* what;
        bool atButton;
        Color expected;
    };
    // The cases run in order within one scene, so the third shows that the focus colour returns
    // after having been lost.
    const Case cases[] = {
        {"on a button", true, c_Focus},
        {"on nothing", false, Color::White()},
        {"back on the button", true, c_Focus},
    };
    for (const bool withDriver : {false, true}) {
        // A fresh scene for each pass, so the reticle meets the driver, or its absence, from a
        // clean start.
        engine.StartScene("s");
        if (withDriver) engine.ActiveScene()->CreateObject("Driver").AddComponent<MainGameManager>();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (withDriver ? ", driver in state None" : ", no driver"));
            Look(c.atButton);
            // Compared exactly after one frame: the colour switches at once instead of fading.
            EXPECT_EQ(image->GetColor(), c.expected);
        }
    }
}

}  // namespace
