// The three enemy kinds side by side under the car's kind of light: each
// figure's head and torso show in colours of their own, and the kinds differ
// in silhouette: the brute a head taller and broader than the others.
#include <gtest/gtest.h>

#include <vector>

#include "game/scenes/enemy_prefabs.h"
#include "game/scenes/scene_look.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/render_texture.h"
#include "platform/render/view.h"
#include "tests/support/render_picture.h"

using namespace platform;
using test_render::Picture;
using test_render::Rgb;

namespace {

constexpr int c_Width = 480;
constexpr int c_Height = 270;

int Difference(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

TEST(EnemyLook, BodyPartsAndKindsReadApartInTheLight) {
    std::string problem;
    RenderSystem* renderer = test_render::Renderer(&problem);
    ASSERT_NE(renderer, nullptr) << problem;
    RenderTexture target(c_Width, c_Height, 24);
    ASSERT_TRUE(target.Create());

    Engine engine;
    Camera* camera = nullptr;
    std::vector<SceneObject*> figures;
    engine.RegisterScene("lineup", [&](Scene& scene) {
        SceneObject& eye = scene.CreateObject("Camera");
        eye.GetTransform().SetPosition({0, 1.2f, 0});
        scene_look::AddCamera(eye, scene_look::c_Building);
        camera = eye.GetComponent<Camera>();
        scene_look::AddEnvironment(scene, scene_look::c_Building);
        SceneObject& lamp = scene.CreateObject("Lamp");
        lamp.GetTransform().SetPosition({0, 2.5f, 2});
        lamp.AddComponent<Light>(Light::Type::Point).SetIntensity(3);
        for (int kind = 0; kind < EnemyPrefabs::c_KindCount; ++kind) {
            SceneObject& enemy = EnemyPrefabs::Build(scene, static_cast<EnemyPrefabs::Kind>(kind));
            enemy.GetTransform().SetPosition({-1.3f + 1.3f * static_cast<float>(kind), 0, 4.5f});
            enemy.GetTransform().SetEulerAngles({0, 180, 0});
            figures.push_back(&enemy);
        }
    });
    engine.StartScene("lineup");
    const Transform& head = camera->GetTransform();
    ASSERT_TRUE(renderer->Render(*camera, {head.Position(), head.Rotation()},
                                 ViewFov::Symmetric(camera->FieldOfView(), float(c_Width) / c_Height),
                                 target));
    const Picture picture = Picture::Read(target);
    picture.Dump("enemy_lineup");

    const auto colourOf = [&](SceneObject& figure, const char* part, const char* joint) {
        // The middle of the part of that name on that joint, as the camera sees it.
        SceneObject* found = nullptr;
        std::vector<Transform*> stack{&figure.GetTransform()};
        while (!stack.empty() && !found) {
            Transform* t = stack.back();
            stack.pop_back();
            if (t->GetObject().Name() == part && t->Parent() && t->Parent()->GetObject().Name() == joint)
                found = &t->GetObject();
            for (Transform* c : t->Children())
                stack.push_back(c);
        }
        EXPECT_NE(found, nullptr) << part;
        const Vector3 local =
            glm::inverse(head.Rotation()) * (found->GetTransform().Position() - head.Position());
        const float up = std::tan(glm::radians(camera->FieldOfView()) * 0.5f);
        const int x = static_cast<int>((local.x / local.z / (up * c_Width / c_Height) + 1) * 0.5f * c_Width);
        const int y = static_cast<int>((1 - local.y / local.z / up) * 0.5f * c_Height);
        return picture.Mean(x - 1, y - 1, x + 2, y + 2);
    };
    // The drawn figure's extent in pixels, within half the way to its neighbours.
    const auto extent = [&](int index) {
        const Vector3 local =
            glm::inverse(head.Rotation()) * (figures[static_cast<std::size_t>(index)]->GetTransform().Position() -
                                              head.Position());
        const float up = std::tan(glm::radians(camera->FieldOfView()) * 0.5f);
        const int centre = static_cast<int>((local.x / local.z / (up * c_Width / c_Height) + 1) * 0.5f * c_Width);
        int top = c_Height, bottom = -1, left = c_Width, right = -1;
        for (int y = 0; y < c_Height; ++y)
            for (int x = std::max(centre - 32, 0); x < std::min(centre + 32, c_Width); ++x)
                if (picture.At(x, y).Sum() > 30) {
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    left = std::min(left, x), right = std::max(right, x);
                }
        return std::pair<int, int>{bottom - top, right - left};
    };
    for (SceneObject* figure : figures) {
        const Rgb headColour = colourOf(*figure, "Head", "Neck");
        const Rgb torso = colourOf(*figure, "Body", "Chest");
        const char* kind = figure->Name().c_str();
        EXPECT_GT(Difference(headColour, torso), 40) << kind << ": head and torso alike";
        EXPECT_GT(torso.Sum(), 60) << kind << ": the torso is lost in the dark";
    }
    const auto [walkerHeight, walkerWidth] = extent(0);
    const auto [runnerHeight, runnerWidth] = extent(1);
    const auto [bruteHeight, bruteWidth] = extent(2);
    EXPECT_GT(bruteHeight, walkerHeight * 1.12) << "the brute stands no taller";
    EXPECT_GT(bruteHeight, runnerHeight * 1.12);
    EXPECT_GT(bruteWidth, walkerWidth) << "the brute is no broader";
    EXPECT_GT(walkerHeight, runnerHeight * 0.95);
}

}  // namespace
