#include <gtest/gtest.h>

#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "tests/platform/render/render_fixture.h"

using namespace platform;

namespace {

TEST_F(RenderTest, Smoke) {
    Start([](Scene& scene) {
        AddShape(scene, "Box", Shape::Box, {-0.6f, 0, 3}, {0.5f, 0.5f, 0.5f}, {0.9f, 0.2f, 0.2f});
        AddShape(scene, "Ball", Shape::Sphere, {0.6f, 0.3f, 3}, {0.5f, 0.5f, 0.5f}, {0.2f, 0.9f, 0.2f});
        AddShape(scene, "Pill", Shape::Capsule, {0, -0.3f, 3}, {0.3f, 0.9f, 0.3f}, {0.2f, 0.2f, 0.9f});
        SceneObject& lamp = scene.CreateObject("Lamp");
        lamp.GetTransform().SetPosition({0, 1, 1});
        lamp.AddComponent<Light>(Light::Type::Point).SetIntensity(3);
    });
    const test_render::Picture picture = Draw();
    picture.Dump("smoke");
}

}  // namespace
