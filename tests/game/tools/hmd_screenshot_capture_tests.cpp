// The screenshot key on a small lit scene: the file it writes (name in local
// time, size, colour type, content), the log line and the saved event, the
// camera's target afterwards, and captures that cannot be written or drawn.
#include "game/tools/hmd_screenshot_capture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/device/application_data.h"
#include "platform/device/keyboard.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/ui/renderer.h"
#include "tests/support/render_picture.h"

using namespace platform;
using Omklo::HmdUtils::HmdScreenshotCapture;
namespace fs = std::filesystem;

namespace {

// A plain function whose address goes to SetClock. The same instant is written by hand in the name
// test as 1772600767 seconds and 89 milliseconds, so the two numbers have to change together.
std::chrono::system_clock::time_point FixedTime() {
    // 2026-03-04 05:06:07.089 UTC.
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(1772600767089LL));
}

class CaptureTest : public ::testing::Test, LogSink {
protected:
    void SetUp() override {
        // Nine hours ahead of universal time, so a name in UTC would show.
        previousTz = std::getenv("TZ") ? std::getenv("TZ") : "";
        setenv("TZ", "JST-9", 1);
        // The C library keeps its own copy of the zone; tzset makes it read the changed TZ before
        // a name is built.
        tzset();
        // The process id keeps test programs running side by side apart. Tests within one process
        // share the folder, so it is emptied first and the file counts cover the current test
        // alone.
        folder = fs::temp_directory_path() / ("capture_tests_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        ApplicationData::SetFolder(folder);
        Log::AddSink(this);
        Log::SetEchoToStderr(false);
        HmdScreenshotCapture::Saved.Subscribe<&CaptureTest::OnSaved>(this);
    }
    void TearDown() override {
        HmdScreenshotCapture::Saved.Unsubscribe<&CaptureTest::OnSaved>(this);
        // The clock is set for the class as a whole, so a fixed one left in place would carry over
        // into the next test, where the first test expects names from the current time.
        HmdScreenshotCapture::SetClock(nullptr);
        Log::RemoveSink(this);
        Log::SetEchoToStderr(true);
        // A variable that was not set before is removed again instead of being left behind with an
        // empty value.
        if (previousTz.empty())
            unsetenv("TZ");
        else
            setenv("TZ", previousTz.c_str(), 1);
        tzset();
        // The overload taking an error code does not throw, so a folder that cannot be removed
        // does not fail a test that has already finished.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // Anything that is not an error goes to infos, so an unexpected warning also breaks the exact
    // comparisons of that list. The text is copied because a string_view does not own its
    // characters.
    void OnLog(LogLevel level, std::string_view text) override {
        (level == LogLevel::Error ? errors : infos).emplace_back(text);
    }
    // Packs the three arguments into one string, for example "<path> 2560x1440", so that one
    // comparison of the list checks the path, the size and the number of events.
    void OnSaved(const std::string& path, int width, int height) {
        saved.push_back(path + " " + std::to_string(width) + "x" + std::to_string(height));
    }

    // A camera looking at a glowing box on a dark background, and the capture.
    void Start() {
        // As in a run, the renderer takes its part of every frame: the key's
        // capture is drawn there.
        if (RenderSystem* renderer = RenderSystem::Current(); renderer && renderer->IsReady())
            engine.AddSystem(*renderer);
        engine.RegisterScene("s", [this](Scene& scene) {
            SceneObject& eye = scene.CreateObject("Camera");
            eye.SetTag(Camera::c_MainCameraTag);
            camera = &eye.AddComponent<Camera>();
            SceneObject& box = scene.CreateObject("Box");
            box.GetTransform().SetPosition({0.3f, 0, 3});
            material = &box.AddComponent<Renderer>(Shape::Box, Vector3(1),
                                                   std::vector<Material>{{"Box", Color::Black(), {1, 0, 0}}})
                            .GetMaterial();
            capture = &scene.CreateObject("ScreenshotCapture").AddComponent<HmdScreenshotCapture>();
        });
        engine.StartScene("s");
        engine.Step(1.0 / 60);
    }
    void PressC() {
        Keyboard::BeginFrame();
        Keyboard::Press(*Keyboard::KeyIndex("C"));
        engine.Step(1.0 / 60);
        Keyboard::BeginFrame();
    }
    std::vector<fs::path> Files() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder))
            files.push_back(entry.path());
        return files;
    }

    std::string previousTz;
    fs::path folder;
    Engine engine;
    Camera* camera = nullptr;
    Material* material = nullptr;
    HmdScreenshotCapture* capture = nullptr;
    std::vector<std::string> infos, errors, saved;
};

TEST_F(CaptureTest, TheKeyWritesOneRgbPngNamedAfterTheLocalTimeAndSaysWhere) {
    ASSERT_NE(test_render::Renderer(), nullptr);
    Start();
    // The capture reads the real clock here, so its exact name cannot be known. Times taken on
    // both sides of the key press give the limits it has to lie between.
    const auto before = std::chrono::system_clock::now();
    PressC();
    const auto after = std::chrono::system_clock::now();

    const std::vector<fs::path> files = Files();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    // Seventeen digits are four for the year, two each for month, day, hour, minute and second,
    // and three for the milliseconds.
    ASSERT_TRUE(std::regex_match(name, std::regex(R"(screenshot_\d{17}\.png)"))) << name;
    // Local time: between the names the clock gave just before and after.
    const auto named = [](std::chrono::system_clock::time_point t) {
        // FileName takes whole seconds and the remaining milliseconds: 1772600767089 is split into
        // 1772600767 and 89.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
        return HmdScreenshotCapture::FileName(ms / 1000, static_cast<int>(ms % 1000));
    };
    // Comparing the names as strings orders them by time, because each field has a fixed width and
    // the largest unit comes first. The zone set in SetUp has no daylight saving, so local time
    // does not jump back in between.
    EXPECT_LE(named(before), name);
    EXPECT_GE(named(after), name);

    int colorType = -1;
    const test_render::Picture picture = test_render::Picture::Load(files[0].string(), &colorType);
    EXPECT_EQ(picture.Width(), 2560);
    EXPECT_EQ(picture.Height(), 1440);
    EXPECT_EQ(colorType, 2) << "RGB without alpha";
    EXPECT_GT(picture.DistinctColours(3), 1) << "a uniform picture";
    EXPECT_GT(picture.At(1280 + 300, 720).r, 200) << "the box right of the middle";

    const std::string path = (folder / name).string();
    // The whole list is compared, so a second message would fail as well as a wrong one.
    EXPECT_EQ(infos, std::vector<std::string>{path + "に保存しました"});
    EXPECT_EQ(saved, std::vector<std::string>{path + " 2560x1440"});
    EXPECT_TRUE(errors.empty());
    // The main camera draws to the screen again; nothing stays active.
    EXPECT_EQ(camera->TargetTexture(), nullptr);
    EXPECT_EQ(RenderTarget::Active(), nullptr);
}

TEST_F(CaptureTest, NamesCountLocalTimeToTheMillisecondAndATakenNameIsNeverReplaced) {
    // 05:06:07.089 UTC is 14:06:07.089 nine hours ahead.
    EXPECT_EQ(HmdScreenshotCapture::FileName(1772600767, 89), "screenshot_20260304140607089.png");
    ASSERT_NE(test_render::Renderer(), nullptr);
    Start();
    // A file of someone else's under the name of the first capture.
    std::ofstream(folder / "screenshot_20260304140607089.png") << "mine";
    HmdScreenshotCapture::SetClock(&FixedTime);
    // Three captures with a clock that stands still: each takes the next free
    // millisecond, and nothing is replaced.
    capture->CaptureImage();
    material->emission = {0, 0, 1};
    capture->CaptureImage();
    capture->CaptureImage();
    std::vector<std::string> names;
    for (const fs::path& file : Files())
        names.push_back(file.filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "screenshot_20260304140607089.png", "screenshot_20260304140607090.png",
                         "screenshot_20260304140607091.png", "screenshot_20260304140607092.png"}));
    std::string kept;
    std::ifstream(folder / "screenshot_20260304140607089.png") >> kept;
    EXPECT_EQ(kept, "mine");
    EXPECT_GT(test_render::Picture::Load((folder / names[1]).string()).At(1280 + 300, 720).r, 200)
        << "the first capture holds the red box";
    EXPECT_GT(test_render::Picture::Load((folder / names[2]).string()).At(1280 + 300, 720).b, 200)
        << "the second holds the blue one";
    EXPECT_EQ(saved, (std::vector<std::string>{(folder / names[1]).string() + " 2560x1440",
                                               (folder / names[2]).string() + " 2560x1440",
                                               (folder / names[3]).string() + " 2560x1440"}));
}

TEST_F(CaptureTest, AFolderThatCannotBeWrittenIsAnErrorNamingThePathAndTheGameGoesOn) {
    ASSERT_NE(test_render::Renderer(), nullptr);
    // A data folder under a plain file: not writable by anyone, root included.
    const fs::path blocker = folder / "file";
    // The temporary stream is closed at the end of this statement, so the file is in place before
    // the data folder is set to a path beneath it.
    std::ofstream(blocker) << "x";
    ApplicationData::SetFolder(blocker / "data");
    Start();
    PressC();
    // (The data folder itself may have said first that it cannot be made.)
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find((blocker / "data").string() + "/screenshot_"), std::string::npos)
        << errors.back();
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(infos.empty()) << "a failed write must not claim the file was saved";
    // The one entry is the blocker itself.
    EXPECT_EQ(Files().size(), 1u) << "something was left beside the blocker";
    EXPECT_EQ(camera->TargetTexture(), nullptr);
    EXPECT_EQ(RenderTarget::Active(), nullptr);
    // Counted after the first failure, so that the check below covers the plain step and the
    // second press together: the first must add no error and the second exactly one.
    const std::size_t errorsBefore = errors.size();
    engine.Step(1.0 / 60);
    PressC();
    EXPECT_EQ(errors.size(), errorsBefore + 1) << "the next capture is tried again";
}

TEST_F(CaptureTest, WithoutAGraphicsDeviceACaptureLogsAnErrorAndWritesNothing) {
    // Declared before Start and alive until the test ends, so the scene's start, the capture and
    // the last step all run without a device.
    RenderSystem off;  // current, and never initialised
    Start();
    EXPECT_TRUE(errors.empty()) << "starting without a device is not an error until a capture";
    PressC();
    EXPECT_TRUE(Files().empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("graphics device"), std::string::npos) << errors[0];
    // One more frame shows that the engine can still be stepped after the failed capture.
    engine.Step(1.0 / 60);
}

}  // namespace
