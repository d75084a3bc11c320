// Models drawn by the pass: a textured box whose faces show from outside, a
// skinned bar that bends where its joint is put, each copy its own pose in
// one instanced run, a shadow under a lamp, and the glow of a bright lamp at
// two sizes of the picture.
#include <gtest/gtest.h>

#include "platform/assets/gltf_reader.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "platform/ui/model_instance.h"
#include "tests/platform/render/render_fixture.h"
#include "tests/support/model_files.h"

using namespace platform;
using test_render::Picture;

namespace {

ModelPtr Load(const std::vector<std::uint8_t>& bytes) {
    return std::make_shared<const Model>(GltfReader::ReadBytes(bytes, "test.glb"));
}

TEST_F(RenderTest, AModelsTexturedFacesShowFromOutsideOnly) {
    const ModelPtr box = Load(test_models::Box(1.0f, {1, 1, 1, 1}, {1, 1, 1}, true));
    SceneObject* holder = nullptr;
    Start([&](Scene& scene) {
        holder = &scene.CreateObject("Holder");
        holder->GetTransform().SetPosition({0, 0, 3});
        ModelInstance::Build(scene, *holder, box);
    });
    // It glows its picture: red one side of the face it shows, blue the other.
    const Picture outside = Draw();
    const Vector2 left = Project({-0.3f, 0, 2.5f}), right = Project({0.3f, 0, 2.5f});
    const auto l = outside.At(static_cast<int>(left.x), static_cast<int>(left.y));
    const auto r = outside.At(static_cast<int>(right.x), static_cast<int>(right.y));
    EXPECT_GT(l.r + r.r, 150);
    EXPECT_GT(l.b + r.b, 150);
    EXPECT_GT(std::abs((l.r - l.b) - (r.r - r.b)), 200) << "both sides show the same colour";
    // From inside, every face turns away.
    holder->GetTransform().SetPosition({0, 0, 0});
    const Picture inside = Draw();
    EXPECT_EQ(inside.At(c_Width / 2, c_Height / 2).Sum(), 0);
}

TEST_F(RenderTest, SkinnedCopiesBendWithTheirJointsEachInItsOwnPoseInOneRun) {
    const ModelPtr bar = Load(test_models::SkinnedBar());
    std::vector<ModelInstance> copies;
    Start([&](Scene& scene) {
        for (const float x : {-0.6f, 0.6f}) {
            SceneObject& root = scene.CreateObject("Bar");
            root.GetTransform().SetPosition({x, -0.5f, 3});
            copies.push_back(ModelInstance::Build(scene, root, bar));
        }
    });
    // The left copy's tip turned a quarter towards +x, the right one straight.
    copies[0].Find("Tip")->GetTransform().SetLocalEulerAngles({0, 0, -90});
    const Picture picture = Draw();
    const auto lit = [&](Vector3 world) {
        const Vector2 p = Project(world);
        return picture.At(static_cast<int>(p.x), static_cast<int>(p.y)).r > 120;
    };
    EXPECT_TRUE(lit({-0.6f, -0.25f, 2.9f})) << "the bent copy's lower half";
    EXPECT_TRUE(lit({-0.6f + 0.35f, 0.0f, 2.9f})) << "the bent copy's tip, out to the right";
    EXPECT_FALSE(lit({-0.6f, 0.35f, 2.9f})) << "the bent copy's tip still standing";
    EXPECT_TRUE(lit({0.6f, 0.35f, 2.9f})) << "the straight copy's tip";
    EXPECT_FALSE(lit({0.6f + 0.35f, 0.0f, 2.9f}));
    EXPECT_EQ(renderer->LastPass().worldDrawCalls, 1);
}

TEST_F(RenderTest, ASpotLightThrowsAShadowOfWhatStandsInItsBeam) {
    SceneObject* block = nullptr;
    Light* lamp = nullptr;
    Start([&](Scene& scene) {
        AddShape(scene, "Floor", Shape::Box, {0, -1, 4}, {6, 0.1f, 6}, {0.8f, 0.8f, 0.8f});
        block = &AddShape(scene, "Block", Shape::Box, {0, 0.2f, 4}, {0.4f, 0.4f, 0.4f}, {0.8f, 0.8f, 0.8f});
        SceneObject& light = scene.CreateObject("Lamp");
        light.GetTransform().SetPosition({0, 2, 4});
        light.GetTransform().SetEulerAngles({90, 0, 0});
        lamp = &light.AddComponent<Light>(Light::Type::Spot);
        lamp->SetIntensity(4);
        lamp->SetRange(8);
        lamp->SetSpotAngle(80);
        lamp->SetShadows(true);
        scene.CreateObject("Environment").AddComponent<RenderSettings>().SetAmbientLight({0.02f, 0.02f, 0.02f});
        camera->GetTransform().SetPosition({0, 1.5f, 0});
        camera->GetTransform().SetEulerAngles({30, 0, 0});
    });
    const auto floorAt = [&](const Picture& p, float x, float z) {
        const Vector2 at = Project({x, -0.95f, z});
        return p.Mean(static_cast<int>(at.x) - 1, static_cast<int>(at.y) - 1, static_cast<int>(at.x) + 1,
                      static_cast<int>(at.y) + 1)
            .Sum();
    };
    const Picture shadowed = Draw();
    // Beside the block, in its shadow, against farther out.
    const int under = floorAt(shadowed, 0.26f, 4.0f), beside = floorAt(shadowed, 0.9f, 4.0f);
    EXPECT_LT(under * 2, beside) << under << " under the block, " << beside << " beside it";
    lamp->SetShadows(false);
    EXPECT_GT(floorAt(Draw(), 0.26f, 4.0f) * 2, beside) << "without its shadow map the floor is lit";
    block->SetActive(false);
}

// The glow spreads over a share of the view, not over a number of pixels:
// the same lamp seen in a picture four times as large glows as far round it
// and as brightly.
TEST_F(RenderTest, ALampBrighterThanWhiteGlowsAroundItselfAlikeAtAnySizeAndKeepsItsHue) {
    RenderSettings* settings = nullptr;
    Start([&](Scene& scene) {
        AddShape(scene, "Lamp", Shape::Sphere, {0, 0, 3}, {0.2f, 0.2f, 0.2f}, Color::Black(),
                 {1.0f, 0.45f, 0.1f, 12.0f});
        settings = &scene.CreateObject("Environment").AddComponent<RenderSettings>();
    });
    const Vector2 centre = Project({0, 0, 3});
    const Picture glowing = Draw();
    const auto lamp = glowing.At(static_cast<int>(centre.x), static_cast<int>(centre.y));
    EXPECT_GT(lamp.r, 240);
    EXPECT_LT(lamp.b, lamp.r - 30) << "the lamp burnt out to white";

    // Two pictures large enough to be drawn at their own size, one twice
    // the other.
    constexpr int c_Factor = 2;
    RenderTexture small(c_Width * 4, c_Height * 4, 24), large(c_Width * 4 * c_Factor, c_Height * 4 * c_Factor, 24);
    ASSERT_TRUE(small.Create() && large.Create());
    const auto drawInto = [&](RenderTexture& into) {
        camera->SetTargetTexture(&into);
        EXPECT_TRUE(camera->Render());
        camera->SetTargetTexture(&target);
        return Picture::Read(into);
    };
    const Picture smallGlow = drawInto(small), largeGlow = drawInto(large);
    // Beside the lamp (its edge is 0.1 m out), a pixel of the small picture
    // against the pixels of the large one it covers.
    for (const float out : {0.13f, 0.16f}) {
        SCOPED_TRACE(out);
        const Vector2 at = Project({out, 0, 3});
        const int x = static_cast<int>(at.x * 4), y = static_cast<int>(at.y * 4);
        const int near = smallGlow.At(x, y).Sum();
        const int far = largeGlow.Mean(x * c_Factor, y * c_Factor, (x + 1) * c_Factor, (y + 1) * c_Factor).Sum();
        EXPECT_GT(near, 20) << "no glow around the lamp";
        EXPECT_NEAR(near, far, 6 + near / 8) << "the glow reaches another share of a larger view";
    }
    settings->SetBloom(0, 1);
    const Vector2 nearby = Project({0.18f, 0, 3});
    EXPECT_EQ(Draw().At(static_cast<int>(nearby.x), static_cast<int>(nearby.y)).Sum(), 0);
}

}  // namespace
