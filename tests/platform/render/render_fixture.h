// A headless engine whose scene a test builds, a camera at the origin
// looking along +z, and a small render target to draw it into.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "platform/ui/renderer.h"
#include "tests/support/render_picture.h"

class RenderTest : public ::testing::Test, platform::LogSink {
protected:
    static constexpr int c_Width = 160;
    static constexpr int c_Height = 90;

    void SetUp() override;
    void TearDown() override;
    // Every pass must be one the device accepts.
    void OnLog(platform::LogLevel level, std::string_view text) override;

    // Builds the scene with `build` (after the camera) and makes it active.
    void Start(const std::function<void(platform::Scene&)>& build);
    // One pass of the camera into the target, read back.
    test_render::Picture Draw();

    // A shape of one colour at a world position.
    static platform::SceneObject& AddShape(platform::Scene& scene, const char* name, platform::Shape shape,
                                           platform::Vector3 position, platform::Vector3 size,
                                           platform::Color color, platform::Color emission = {});
    // The pixel a world point projects to (x right, y down), for the camera.
    platform::Vector2 Project(const platform::Vector3& world) const;

    platform::RenderSystem* renderer = nullptr;
    platform::Engine engine;
    platform::RenderTexture target{c_Width, c_Height, 24};
    platform::Camera* camera = nullptr;
    std::vector<std::string> deviceErrors;
};
