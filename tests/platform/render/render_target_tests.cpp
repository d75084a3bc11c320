// Render textures, read-back into pictures and their PNG files, and what
// happens without a graphics device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/texture2d.h"
#include "tests/platform/render/render_fixture.h"

using namespace platform;
using test_render::Picture;
using test_render::Rgb;

namespace {

struct LogLines : LogSink {
    std::vector<std::string> errors;
    LogLines() {
        Log::AddSink(this);
        Log::SetEchoToStderr(false);
    }
    ~LogLines() override {
        Log::RemoveSink(this);
        Log::SetEchoToStderr(true);
    }
    void OnLog(LogLevel level, std::string_view text) override {
        if (level == LogLevel::Error) errors.emplace_back(text);
    }
};

TEST_F(RenderTest, ReadPixelsCopiesAnyRectangleOfTheActiveTargetTopRowFirst) {
    // The upper left quarter glows red, the rest stays black.
    Start([](Scene& scene) {
        AddShape(scene, "Corner", Shape::Quad, {-1, 0.6f, 1.5f}, {2, 1.2f, 1}, Color::Black(), {1, 0, 0});
    });
    ASSERT_TRUE(camera->Render());
    RenderTarget::SetActive(&target);
    Texture2D whole(c_Width, c_Height, PixelFormat::RGB8);
    ASSERT_TRUE(whole.ReadPixels({0, 0, c_Width, c_Height}, 0, 0));
    EXPECT_GT(whole.Pixels()[0], 200) << "the top left pixel is the first";
    EXPECT_EQ(whole.Pixels().back(), 0);

    // A rectangle from the lower right, copied to (2, 1) of a small RGBA
    // picture; what lies outside either is left alone.
    Texture2D part(4, 3, PixelFormat::RGBA8);
    ASSERT_TRUE(part.ReadPixels({c_Width - 2, c_Height - 2, 10, 10}, 2, 1));
    const std::vector<std::uint8_t>& p = part.Pixels();
    EXPECT_EQ(p[(1 * 4 + 2) * 4 + 3], 255) << "copied pixels are opaque";
    EXPECT_EQ(p[(0 * 4 + 0) * 4 + 3], 0) << "pixels outside the copy are untouched";
    RenderTarget::SetActive(nullptr);

    // Encoded and read back, the picture is the same.
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(whole.EncodeToPNG(png));
    const std::string file = testing::TempDir() + "/readback.png";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    int colorType = -1;
    const Picture loaded = Picture::Load(file, &colorType);
    EXPECT_EQ(colorType, 2);
    ASSERT_EQ(loaded.Width(), c_Width);
    EXPECT_EQ(loaded.At(3, 3), Picture::Read(target).At(3, 3));
    EXPECT_EQ(loaded.At(c_Width - 3, c_Height - 3), (Rgb{0, 0, 0}));
    std::filesystem::remove(file);
}

TEST_F(RenderTest, ImpossibleTargetsAndAMissingDeviceFailWithAnErrorAndDrawNothing) {
    LogLines log;
    RenderTexture tooLarge(1 << 20, 16, 24);
    EXPECT_FALSE(tooLarge.Create());
    RenderTexture empty(0, 16, 24);
    EXPECT_FALSE(empty.Create());
    EXPECT_EQ(log.errors.size(), 2u);

    Start([](Scene& scene) {
        AddShape(scene, "Box", Shape::Box, {0, 0, 2}, {1, 1, 1}, Color::Black(), {1, 1, 1});
    });
    {
        // A render system that never found a GL: current while it lives.
        RenderSystem off;
        RenderTexture texture(16, 16, 24);
        EXPECT_FALSE(texture.Create());
        EXPECT_FALSE(texture.IsCreated());
        EXPECT_FALSE(camera->Render());
        Texture2D picture(4, 4, PixelFormat::RGB8);
        EXPECT_FALSE(picture.ReadPixels({0, 0, 4, 4}, 0, 0));
        EXPECT_EQ(log.errors.size(), 3u);
    }
    // The shared renderer is current again and draws.
    EXPECT_EQ(RenderSystem::Current(), renderer);
    EXPECT_GT(Draw().At(c_Width / 2, c_Height / 2).r, 200);
}

}  // namespace
