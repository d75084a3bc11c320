// Passes of small scenes into a 160x90 render texture, checked where a fault
// would show: the wrong pixel lit, a face culled the wrong way, light on the
// wrong side, fog on the near side, read-back upside down.
#include <gtest/gtest.h>

#include "platform/render/external_target.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "platform/render/screen_target.h"
#include "platform/render/view.h"
#include "tests/platform/render/render_fixture.h"

using namespace platform;
using test_render::Picture;
using test_render::Rgb;

namespace {

constexpr Color c_Glow{0.9f, 0.5f, 0.1f};

bool Near(Rgb a, Rgb b, int tolerance = 12) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

TEST_F(RenderTest, EveryShapeDrawsWhereItProjectsAndNowhereElse) {
    // Black shapes that glow: their pixels are the glow whatever the light.
    struct Case {
        Shape shape;
        Vector3 size;
    };
    const Case cases[] = {{Shape::Box, {0.6f, 0.4f, 0.5f}},
                          {Shape::Sphere, {0.5f, 0.5f, 0.5f}},
                          {Shape::Capsule, {0.3f, 0.8f, 0.3f}},
                          {Shape::Cylinder, {0.4f, 0.6f, 0.4f}},
                          {Shape::Quad, {0.6f, 0.4f, 1.0f}}};
    // Up and to the left of the view's centre, so a picture read upside down
    // or mirrored misses it.
    const Vector3 position{-0.5f, 0.35f, 3.0f};
    SceneObject* shape = nullptr;
    Start([&](Scene& scene) {
        shape = &AddShape(scene, "Shape", Shape::Box, position, {1, 1, 1}, Color::Black(), c_Glow);
    });
    for (const Case& c : cases) {
        Renderer& renderer = *shape->GetComponent<Renderer>();
        renderer.SetShape(c.shape);
        renderer.SetSize(c.size);
        const Picture picture = Draw();
        const Vector2 centre = Project(position);
        const Rgb glow = picture.At(static_cast<int>(centre.x), static_cast<int>(centre.y));
        EXPECT_GT(glow.r, 200) << "shape " << static_cast<int>(c.shape);
        EXPECT_GT(glow.r, glow.b + 100) << "shape " << static_cast<int>(c.shape);
        // The mirror images of the spot across the centre stay background.
        EXPECT_EQ(picture.At(c_Width - 1 - static_cast<int>(centre.x), static_cast<int>(centre.y)).Sum(), 0);
        EXPECT_EQ(picture.At(static_cast<int>(centre.x), c_Height - 1 - static_cast<int>(centre.y)).Sum(), 0);
        // The capsule's round ends reach past a cylinder of its height less a diameter.
        if (c.shape == Shape::Capsule) {
            const Vector2 nearTop = Project(position + Vector3(0, c.size.y * 0.5f - 0.04f, 0));
            EXPECT_GT(picture.At(static_cast<int>(nearTop.x), static_cast<int>(nearTop.y)).r, 200);
        }
    }
    EXPECT_EQ(renderer->LastPass().worldDrawCalls, 1);
}

TEST_F(RenderTest, ClosedShapesShowOnlyTheirOutsideMirroredOrNot) {
    // Seen from inside, a box shows nothing (its faces all turn away); seen
    // from outside it shows. A mirroring matrix must not turn that round.
    SceneObject* room = nullptr;
    SceneObject* block = nullptr;
    Start([&](Scene& scene) {
        room = &AddShape(scene, "Room", Shape::Box, {0, 0, 0}, {4, 4, 4}, Color::Black(), {0.2f, 0.9f, 0.2f});
        block =
            &AddShape(scene, "Block", Shape::Box, {0, 0, 1.5f}, {0.5f, 0.5f, 0.5f}, Color::Black(), c_Glow);
    });
    for (const float mirror : {1.0f, -1.0f}) {
        room->GetTransform().SetLocalScale({mirror, 1, 1});
        block->GetTransform().SetLocalScale({mirror, 1, 1});
        const Picture picture = Draw();
        EXPECT_EQ(picture.At(5, 5).Sum(), 0) << "the inside of the room is drawn, mirror " << mirror;
        EXPECT_GT(picture.At(c_Width / 2, c_Height / 2).r, 200)
            << "the block is not drawn, mirror " << mirror;
    }
}

TEST_F(RenderTest, LightsShineWhereTheyPointAndFogCoversTheFarSide) {
    // A grey wall across the view, a spot light from the eye turned to one
    // side, then the other.
    SceneObject* lamp = nullptr;
    RenderSettings* settings = nullptr;
    SceneObject* wall = nullptr;
    Start([&](Scene& scene) {
        wall = &AddShape(scene, "Wall", Shape::Quad, {0, 0, 4}, {8, 5, 1}, {0.6f, 0.6f, 0.6f});
        lamp = &scene.CreateObject("Lamp");
        auto& light = lamp->AddComponent<Light>(Light::Type::Spot);
        light.SetIntensity(3);
        light.SetRange(10);
        light.SetSpotAngle(25);
        settings = &scene.CreateObject("Environment").AddComponent<RenderSettings>();
        settings->SetAmbientLight({0.05f, 0.05f, 0.05f});
    });
    // Where the beam's axis meets the wall, 20 degrees to each side.
    const Vector2 left = Project({-4 * std::tan(glm::radians(20.0f)), 0, 4});
    const Vector2 right = Project({4 * std::tan(glm::radians(20.0f)), 0, 4});
    const auto brightness = [](const Picture& p, Vector2 at) {
        return p
            .Mean(static_cast<int>(at.x) - 3, static_cast<int>(at.y) - 3, static_cast<int>(at.x) + 3,
                  static_cast<int>(at.y) + 3)
            .Sum();
    };
    for (const float yaw : {-20.0f, 20.0f}) {
        lamp->GetTransform().SetEulerAngles({0, yaw, 0});
        const Picture picture = Draw();
        const int lit = brightness(picture, yaw < 0 ? left : right);
        const int unlit = brightness(picture, yaw < 0 ? right : left);
        EXPECT_GT(lit, unlit + 150) << "the spot turned " << yaw << " degrees lights the wrong side";
    }
    // Out of its range a light gives nothing: only the ambient term is left.
    lamp->GetComponent<Light>()->SetRange(2);
    const int outOfRange = brightness(Draw(), right);
    lamp->GetComponent<Light>()->SetIntensity(0);
    EXPECT_NEAR(outOfRange, brightness(Draw(), right), 3);

    // Fog from 5 m to 10 m: the wall at 4 m keeps its colour, at 20 m it is
    // the fog's, as an empty view of that colour shows it.
    const Color fog{0.2f, 0.4f, 0.8f};
    settings->SetFog(true);
    settings->SetFogColor(fog);
    settings->SetFogDistances(5, 10);
    const Rgb nearWall = Draw().At(c_Width / 2, c_Height / 2);
    EXPECT_LT(nearWall.b, 100);
    wall->GetTransform().SetPosition({0, 0, 20});
    wall->GetComponent<Renderer>()->SetSize({80, 50, 1});
    const Rgb farWall = Draw().At(c_Width / 2, c_Height / 2);
    wall->SetActive(false);
    camera->SetBackgroundColor(fog);
    const Rgb sky = Draw().At(c_Width / 2, c_Height / 2);
    EXPECT_GT(sky.b, sky.g + 40);
    EXPECT_TRUE(Near(farWall, sky, 3)) << farWall.r << " " << farWall.g << " " << farWall.b;
}

TEST_F(RenderTest, EachRunIsLitByEveryLightThatReachesAnyOfItsShapes) {
    // Three short-range lights, each reaching one shape only: a white spot
    // with a shadow map on the left box, green on the right box (one run with
    // the left: the same mesh and material), blue on the sphere between them
    // (a run of its own that no mapped light reaches).
    Start([&](Scene& scene) {
        for (const float x : {-2.0f, 2.0f})
            AddShape(scene, "Box", Shape::Box, {x, 0, 4}, {1, 1, 1}, {0.6f, 0.6f, 0.6f});
        AddShape(scene, "Ball", Shape::Sphere, {0, 0, 4}, {0.8f, 0.8f, 0.8f}, {0.6f, 0.6f, 0.6f});
        const auto lamp = [&](Light::Type type, Vector3 at, Color color, float range) -> Light& {
            SceneObject& object = scene.CreateObject("Lamp");
            object.GetTransform().SetPosition(at);
            auto& light = object.AddComponent<Light>(type);
            light.SetColor(color);
            light.SetIntensity(3);
            light.SetRange(range);
            return light;
        };
        Light& spot = lamp(Light::Type::Spot, {-2, 0, 2.5f}, {1, 1, 1}, 1.5f);
        spot.SetSpotAngle(60);
        spot.SetShadows(true);
        lamp(Light::Type::Point, {2, 0, 2.9f}, {0, 1, 0}, 1.2f);
        lamp(Light::Type::Point, {0, 0, 3.0f}, {0, 0, 1}, 1.0f);
        scene.CreateObject("Environment").AddComponent<RenderSettings>().SetAmbientLight({0.02f, 0.02f, 0.02f});
    });
    const Picture picture = Draw();
    const auto at = [&](Vector3 world) {
        const Vector2 p = Project(world);
        return picture.At(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    const Rgb left = at({-2, 0, 3.5f}), right = at({2, 0, 3.5f}), ball = at({0, 0, 3.6f});
    EXPECT_GT(left.Sum(), 300) << "the spot does not light the left box";
    EXPECT_NEAR(left.r, left.b, 12);
    EXPECT_GT(right.g, right.r + 80) << "the green light does not reach the right box of the same run";
    EXPECT_GT(ball.b, ball.r + 80) << "the blue light does not reach the sphere";
    EXPECT_LT(ball.g, 40);
}

TEST_F(RenderTest, SeeThroughShapesBlendOverWhatIsBehindThem) {
    Start([&](Scene& scene) {
        AddShape(scene, "Back", Shape::Quad, {0, 0, 3}, {4, 4, 1}, Color::Black(), {0, 0, 1});
        AddShape(scene, "Glass", Shape::Quad, {0, 0, 2}, {4, 4, 1}, {0, 0, 0, 0.5f}, {1, 0, 0});
    });
    const Rgb mixed = Draw().At(c_Width / 2, c_Height / 2);
    EXPECT_GT(mixed.r, 100);
    EXPECT_GT(mixed.b, 100);
}

TEST_F(RenderTest, ExternalTexturesAndExplicitViewsDrawThroughTheSamePass) {
    // A headset's eye: someone else's colour and depth textures, a pose and
    // an asymmetric frustum turned towards the box.
    Start([](Scene& scene) {
        AddShape(scene, "Box", Shape::Box, {1, 0, 3}, {0.5f, 0.5f, 0.5f}, Color::Black(), c_Glow);
    });
    RenderTexture owner(c_Width, c_Height, 24);
    ASSERT_TRUE(owner.Create());
    ExternalTarget eye;
    ASSERT_TRUE(eye.Attach(owner.ColorTexture(), 0, c_Width, c_Height));
    // Frustum from straight ahead to 40 degrees right: the box at 18 degrees
    // lands in the left half.
    const ViewFov fov{0.0f, 0.698f, 0.3f, -0.3f};
    ASSERT_TRUE(renderer->Render(*camera, {{0, 0, 0}, Quaternion(1, 0, 0, 0)}, fov, eye));
    const Picture picture = Picture::Read(owner);
    const float x = std::tan(std::atan2(1.0f, 3.0f)) / std::tan(0.698f) * c_Width;
    EXPECT_GT(picture.At(static_cast<int>(x), c_Height / 2).r, 200);
    EXPECT_EQ(picture.At(c_Width - 5, c_Height / 2).Sum(), 0);
}

// A window's screen stood in for by an off-screen framebuffer: with a screen
// set, every frame draws the main camera (the tagged one, not the first) to
// it; without one, frames draw nothing.
class OffscreenScreen : public ScreenTarget {
public:
    explicit OffscreenScreen(const RenderTexture& texture)
        : ScreenTarget(texture.Width(), texture.Height()), m_Texture(texture) {}
    unsigned Framebuffer() const override { return m_Texture.Framebuffer(); }

private:
    const RenderTexture& m_Texture;
};

TEST_F(RenderTest, WithAScreenEveryFrameDrawsTheMainCameraAndHeadlessFramesDrawNothing) {
    Start([&](Scene& scene) {
        // An untagged camera made first, looking away from the box.
        SceneObject& side = scene.CreateObject("SideCamera");
        side.GetTransform().SetEulerAngles({0, 180, 0});
        side.AddComponent<Camera>();
        AddShape(scene, "Box", Shape::Box, {0, 0, 3}, {1, 1, 1}, Color::Black(), c_Glow);
    });
    camera->SetTargetTexture(nullptr);
    ASSERT_EQ(Camera::Main(*engine.ActiveScene()), camera);
    engine.AddSystem(*renderer);
    const std::uint64_t passes = renderer->PassCount();
    engine.Step(1.0 / 60);
    EXPECT_EQ(renderer->PassCount(), passes) << "a headless frame drew";

    OffscreenScreen screen(target);
    renderer->SetScreen(&screen);
    engine.Step(1.0 / 60);
    EXPECT_EQ(renderer->PassCount(), passes + 1);
    renderer->SetScreen(nullptr);
    engine.RemoveSystem(*renderer);
    EXPECT_GT(Picture::Read(target).At(c_Width / 2, c_Height / 2).r, 200) << "the main camera was not drawn";
}

}  // namespace
