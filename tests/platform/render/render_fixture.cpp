/*
 * Draws small test scenes off screen and reads their pixels back. SetUp must find a renderer and
 * create the target first; Start then fills in the camera that Draw and Project dereference.
 * Meanwhile the fixture listens to the log, and device errors gathered there fail the test in
 * TearDown.
 */
#include "tests/platform/render/render_fixture.h"

#include <cmath>

#include "platform/render/view.h"

using namespace platform;

void RenderTest::SetUp() {
    Log::AddSink(this);
    std::string problem;
    renderer = test_render::Renderer(&problem);
    ASSERT_NE(renderer, nullptr) << "no off-screen GL: " << problem;
    ASSERT_TRUE(target.Create());
}

void RenderTest::TearDown() {
    Log::RemoveSink(this);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(deviceErrors.empty()) << deviceErrors.front();
}

void RenderTest::OnLog(LogLevel level, std::string_view text) {
    // Other errors are ignored here, because some tests provoke them on purpose.
    if (level == LogLevel::Error && text.starts_with("The device reported")) deviceErrors.emplace_back(text);
}

void RenderTest::Start(const std::function<void(Scene&)>& build) {
    engine.RegisterScene("t", [this, build](Scene& scene) {
        SceneObject& eye = scene.CreateObject("Camera");
        eye.SetTag(Camera::c_MainCameraTag);
        camera = &eye.AddComponent<Camera>();
        camera->SetTargetTexture(&target);
        camera->SetBackgroundColor(Color::Black());
        build(scene);
    });
    engine.StartScene("t");
}

test_render::Picture RenderTest::Draw() {
    EXPECT_TRUE(camera->Render());
    return test_render::Picture::Read(target);
}

SceneObject& RenderTest::AddShape(Scene& scene, const char* name, Shape shape, Vector3 position, Vector3 size,
                                  Color color, Color emission) {
    SceneObject& object = scene.CreateObject(name);
    object.GetTransform().SetPosition(position);
    object.AddComponent<Renderer>(shape, size, std::vector<Material>{{name, color, emission}});
    return object;
}

Vector2 RenderTest::Project(const Vector3& world) const {
    const Transform& t = camera->GetTransform();
    // The point must lie in front of the camera: a local z of 0 would divide by zero below, and a
    // negative one would mirror the result.
    const Vector3 local = glm::inverse(t.Rotation()) * (world - t.Position());
    const ViewFov fov = ViewFov::Symmetric(camera->FieldOfView(), static_cast<float>(c_Width) / c_Height);
    const float x = local.x / local.z / std::tan(fov.angleRight);
    const float y = local.y / local.z / std::tan(fov.angleUp);
    // A point on the camera's axis has x = y = 0 and gives (80, 45).
    return {(x + 1) * 0.5f * c_Width, (1 - y) * 0.5f * c_Height};
}
