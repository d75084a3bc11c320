// The three enemy kinds side by side under the car's kind of light: each
// figure's head and torso show in colours of their own, and the kinds differ
// in silhouette: the brute a head taller and broader than the others.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "game/floors/body_collider_controller.h"
#include "game/scenes/enemy_prefabs.h"
#include "platform/animation/animation_system.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/raycast_hit.h"
#include "game/scenes/scene_look.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "platform/physics/collider.h"
#include "platform/animation/animator.h"
#include "platform/render/render_texture.h"
#include "platform/render/view.h"
#include "tests/support/render_picture.h"

using namespace platform;
using test_render::Picture;
using test_render::Rgb;

namespace {

constexpr int c_Width = 480;
constexpr int c_Height = 270;

// Sum of the absolute channel differences: (200, 100, 50) against (180, 110, 50) gives 20 + 10 + 0
// = 30.
int Difference(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Draws one still picture without stepping the engine, then samples it in two ways: the colour at
// a named body part, and the lit extent around each figure. Both project world positions by hand,
// so they have to use the same head pose, field of view and aspect as the Render call.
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
            // Kinds 0, 1 and 2 stand at x = -1.3, 0 and 1.3, and the half turn makes them face the
            // camera. `figures` keeps this order, so its index is the kind's number.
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
        // Depth-first walk with an explicit stack, ending at the first match. The parent's name is
        // compared as well as the part's own, so a part of the same name on another joint is
        // passed over.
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
        // Undoing the head's position and rotation gives camera space, where z is the distance
        // ahead and x / z and y / z are the slopes the projection needs.
        const Vector3 local =
            glm::inverse(head.Rotation()) * (found->GetTransform().Position() - head.Position());
        // Half the picture's height at a distance of one; multiplied by the aspect it becomes half
        // the width.
        const float up = std::tan(glm::radians(camera->FieldOfView()) * 0.5f);
        // The slope over the half width runs from -1 at the left edge to 1 at the right, and is
        // mapped to 0 to 480. A point straight ahead lands on column 240. The row below is flipped
        // because picture rows count downwards.
        const int x = static_cast<int>((local.x / local.z / (up * c_Width / c_Height) + 1) * 0.5f * c_Width);
        const int y = static_cast<int>((1 - local.y / local.z / up) * 0.5f * c_Height);
        // The end bounds are exclusive, so this averages three by three pixels, which evens out a
        // single odd pixel.
        return picture.Mean(x - 1, y - 1, x + 2, y + 2);
    };
    // The drawn figure's extent in pixels, within half the way to its neighbours.
    const auto extent = [&](int index) {
        const Vector3 local =
            glm::inverse(head.Rotation()) * (figures[static_cast<std::size_t>(index)]->GetTransform().Position() -
                                              head.Position());
        const float up = std::tan(glm::radians(camera->FieldOfView()) * 0.5f);
        const int centre = static_cast<int>((local.x / local.z / (up * c_Width / c_Height) + 1) * 0.5f * c_Width);
        // The box starts inside out, so the first lit pixel sets all four sides. If nothing is lit
        // the height stays at -1 - 270 = -271, a negative size and not zero. Lit means a channel
        // sum above 30, which relies on the background being darker than that.
        int top = c_Height, bottom = -1, left = c_Width, right = -1;
        for (int y = 0; y < c_Height; ++y)
            for (int x = std::max(centre - 32, 0); x < std::min(centre + 32, c_Width); ++x)
                if (picture.At(x, y).Sum() > 30) {
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    left = std::min(left, x), right = std::max(right, x);
                }
        // Differences of the outermost pixels, one less than the count covered: rows 100 to 180
        // give 80. The figures are only compared with each other, so the missing one does not
        // matter.
        return std::pair<int, int>{bottom - top, right - left};
    };
    for (SceneObject* figure : figures) {
        const Rgb headColour = colourOf(*figure, "Head", "Neck");
        const Rgb torso = colourOf(*figure, "Body", "Chest");
        const char* kind = figure->Name().c_str();
        // The colours must differ by more than 40 summed over the channels, and the torso's own
        // sum must exceed 60, so that two nearly black parts cannot count as readable.
        EXPECT_GT(Difference(headColour, torso), 40) << kind << ": head and torso alike";
        EXPECT_GT(torso.Sum(), 60) << kind << ": the torso is lost in the dark";
    }
    const auto [walkerHeight, walkerWidth] = extent(0);
    const auto [runnerHeight, runnerWidth] = extent(1);
    const auto [bruteHeight, bruteWidth] = extent(2);
    // A walker 100 pixels high asks for a brute of more than 112.
    EXPECT_GT(bruteHeight, walkerHeight * 1.12) << "the brute stands no taller";
    EXPECT_GT(bruteHeight, runnerHeight * 1.12);
    EXPECT_GT(bruteWidth, walkerWidth) << "the brute is no broader";
    // The walker may be slightly the shorter of the two: against a runner of 100 pixels it must
    // exceed 95.
    EXPECT_GT(walkerHeight, runnerHeight * 0.95);
}

// Each kind gets a fresh engine and is stepped through three moments. At each one `check` draws
// the figure, casts a physics ray through every pixel of the same view, and compares the two
// pictures in both directions: drawn head without collider, and collider without drawn head.
TEST(EnemyLook, TheHeadColliderCoversTheDrawnHeadWhileTheFigureMoves) {
    // Each kind, seen from the front at its head's height, walking, winding
    // up and striking: a ray through a pixel of the upper half of the drawn
    // head finds the head's collider, and the collider (a sphere round a
    // head a little taller than wide) reaches past what is drawn by more than
    // a centimetre only at a few of its rim's pixels.
    std::string problem;
    RenderSystem* renderer = test_render::Renderer(&problem);
    ASSERT_NE(renderer, nullptr) << problem;
    // A square picture, so the same half extent serves for both axes when the rays are built.
    constexpr int w = 200, h = 200;
    RenderTexture target(w, h, 24);
    ASSERT_TRUE(target.Create());
    for (int kind = 0; kind < EnemyPrefabs::c_KindCount; ++kind) {
        SCOPED_TRACE(EnemyPrefabs::Name(static_cast<EnemyPrefabs::Kind>(kind)));
        // The systems outlive the engine that runs them.
        AnimationSystem animation;
        PhysicsSystem physics;
        Engine engine;
        engine.AddSystem(physics);
        engine.AddSystem(animation);
        Camera* camera = nullptr;
        SceneObject* enemy = nullptr;
        engine.RegisterScene("close", [&](Scene& scene) {
            SceneObject& eye = scene.CreateObject("Camera");
            camera = &eye.AddComponent<Camera>();
            camera->SetFieldOfView(20);
            camera->SetTargetTexture(&target);
            // Black behind the figure and even ambient light on it let a plain brightness
            // threshold tell drawn pixels from empty ones, whichever way the surface faces.
            camera->SetBackgroundColor(Color::Black());
            scene.CreateObject("Environment").AddComponent<RenderSettings>().SetAmbientLight({0.8f, 0.8f, 0.8f});
            enemy = &EnemyPrefabs::Build(scene, static_cast<EnemyPrefabs::Kind>(kind));
            enemy->GetTransform().SetEulerAngles({0, 180, 0});
        });
        engine.StartScene("close");
        auto* animator = enemy->GetComponent<Animator>();
        // Judges the pose the last engine step left, so the steps must come before the call. A
        // failed ASSERT in here ends this check only, not the whole test.
        const auto check = [&](const char* moment) {
            SCOPED_TRACE(moment);
            SceneObject* head = nullptr;
            std::vector<BodyColliderController*> parts;
            enemy->GetComponentsInChildren(parts);
            // The head is found by the body part its controller reports, not by its object's name.
            for (BodyColliderController* p : parts)
                if (p->CurrentBodyParts() == BodyColliderController::BodyParts::Head) head = &p->GetObject();
            ASSERT_NE(head, nullptr);
            const Transform& t = head->GetTransform();
            // The collider's centre is given in the head's own space. Taken to world space it
            // becomes the point the camera aims at, so it projects to the middle of the picture.
            const Vector3 centre = t.TransformPoint(head->GetComponent<Collider>()->Center());
            // The camera 3 m in front of the head, looking at it.
            const Vector3 eyeAt = centre + enemy->GetTransform().Forward() * 3.0f;
            // The camera is placed anew at each check because the animation moves the head between
            // them.
            camera->GetTransform().SetPosition(eyeAt);
            camera->GetTransform().SetRotation(math::LookRotation(centre - eyeAt));
            ASSERT_TRUE(camera->Render());
            const Picture picture = Picture::Read(target);
            const Transform& view = camera->GetTransform();
            // The 20 degree view gives tan(10°) = 0.176, so at 3 m the picture spans about 1.06 m.
            // Over 200 pixels that is some 5.3 mm each, which is why two pixels stand for a
            // centimetre below.
            const float up = std::tan(glm::radians(camera->FieldOfView()) * 0.5f);
            // What a ray through each pixel hits: the head, another part, nothing.
            enum Hit : char { Nothing, Head, Other };
            // Row by row: pixel (x, y) is at y * w + x.
            std::vector<Hit> hits(static_cast<std::size_t>(w * h));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Through the pixel's middle, hence the 0.5: column 0 gives -0.995 and column
                    // 199 gives 0.995, times the half extent. The vertical term is flipped since
                    // row 0 is the top, and the camera's rotation then turns the direction into
                    // world space.
                    const Vector3 local{((x + 0.5f) / w * 2 - 1) * up, (1 - (y + 0.5f) / h * 2) * up, 1.0f};
                    RaycastHit hit;
                    // The raycast is evaluated first and fills `hit`, so the object is read only
                    // after a hit. Whatever part the ray reports decides the pixel, so a hand
                    // before the head makes it Other.
                    hits[static_cast<std::size_t>(y * w + x)] =
                        !Physics::Raycast(eyeAt, view.Rotation() * local, 10.0f, hit) ? Nothing
                        : hit.object == head                                          ? Head
                                                                                      : Other;
                }
            // Clamped to the border, because `near` asks for pixels up to two outside the picture;
            // those repeat the edge pixel.
            const auto at = [&](int x, int y) { return hits[static_cast<std::size_t>(std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1))]; };
            const auto drawn = [&](int x, int y) { return picture.At(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)).Sum() > 15; };
            // Within two pixels (about a centimetre) of something, either way.
            const auto near = [&](int x, int y, const auto& is) {
                // Looks at the five by five square around the pixel, the pixel itself included.
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        if (is(x + dx, y + dy)) return true;
                return false;
            };
            int headPixels = 0, headFound = 0, colliderPixels = 0, colliderOverBackground = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // The upper half of the drawn head: above the collider's
                    // centre, where no other part is in the way.
                    if (drawn(x, y) && y < h / 2 - 2 && at(x, y) != Other) {
                        // With h = 200 only rows 0 to 97 count, just above the centre at row 100.
                        // A drawn pixel whose ray hits nothing is counted too; that is how a head
                        // sticking out of its collider shows up.
                        ++headPixels;
                        // A collider pixel close by is enough, so a slight mismatch at the outline
                        // is no miss.
                        headFound += near(x, y, [&](int px, int py) { return at(px, py) == Head; }) ? 1 : 0;
                    }
                    if (at(x, y) == Head) {
                        ++colliderPixels;
                        // The other direction: a collider pixel with nothing drawn within two
                        // pixels is overhang.
                        colliderOverBackground += near(x, y, drawn) ? 0 : 1;
                    }
                }
            }
            // Comes before the assertions, so a failing one does not skip it.
            picture.Dump(fmt::format("head_{}_{}", kind, moment));
            ASSERT_GT(colliderPixels, 200) << "the head is too small to judge";
            // Of 1000 head pixels more than 950 must be found. With no head pixels at all this
            // fails too, as 0 is not greater than 0.
            EXPECT_GT(headFound, headPixels * 95 / 100) << headFound << " of " << headPixels << " head pixels hit";
            // Integer division: 1200 collider pixels allow at most 99 over the background.
            EXPECT_LT(colliderOverBackground, colliderPixels / 12)
                << colliderOverBackground << " of " << colliderPixels << " collider pixels over nothing";
        };
        // A third of a second, so the first check sees a pose in motion and not the one the scene
        // started with.
        for (int frame = 0; frame < 20; ++frame)
            engine.Step(1.0 / 60.0);
        check("walking");
        animator->SetBool("Walking", false);
        // Two thirds of a second for the figure to leave the walk before its next pose is judged.
        for (int frame = 0; frame < 40; ++frame)
            engine.Step(1.0 / 60.0);
        check("winding up");
        animator->SetTrigger("Attack");
        // hitTime is a fraction of the attack's length, so the product is the moment of the blow
        // in seconds: 0.5 of a 1 second attack is 0.5 s, or 30 frames. The cast below drops any
        // part frame, so the check falls on the blow or just before it.
        const float strike = AnimatorContent::Motion(static_cast<EnemyPrefabs::Kind>(kind)).hitTime *
                             AnimatorContent::Motion(static_cast<EnemyPrefabs::Kind>(kind)).attackLength;
        for (int frame = 0; frame < static_cast<int>(strike * 60); ++frame)
            engine.Step(1.0 / 60.0);
        check("striking");
    }
}

}  // namespace
