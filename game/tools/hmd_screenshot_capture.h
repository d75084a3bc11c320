// A developer's screenshot key: on the capture key (C) the camera is drawn,
// at that frame's presentation (after its animation, as the frame is shown),
// once into an off-screen target of a fixed size, read back as 8-bit RGB and
// written as "screenshot_yyyyMMddHHmmssfff.png" (local time, to the
// millisecond) into the application's data folder. The full path goes to the
// log with "に保存しました" after it.
//
// A file is never replaced: a capture in a millisecond whose name is taken
// (two captures in one millisecond, a clock that stands still) is named after
// the next free millisecond, so names still sort in the order of the
// captures. The file is written whole or not at all (ByteFile); unfinished
// files of a run that was killed while writing one are removed when the
// capture first starts in a data folder.
//
// When the file cannot be written, an error naming its path is logged instead
// of the log line, and the steps after the write (the camera's target back to
// the screen, the active target cleared) still happen. The render texture is
// made at the start and its buffers on the graphics device at the first
// capture; without a device they are never created and a capture logs an
// error instead.
//
// Saved is raised for every file written, for the trace; the capture itself
// knows nothing of it.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/render/render_texture.h"

namespace platform {
class Camera;
}

namespace Omklo::HmdUtils {

class HmdScreenshotCapture : public platform::Component {
public:
    static constexpr int c_DefaultWidth = 2560;
    static constexpr int c_DefaultHeight = 1440;
    static constexpr int c_DefaultDepth = 24;

    HmdScreenshotCapture();
    ~HmdScreenshotCapture() override;

    // Takes one screenshot now.
    void CaptureImage();

    // Scene values.
    void SetCamera(platform::Camera* camera) { m_Camera = camera; }
    platform::Camera* GetCamera() const { return m_Camera; }
    void SetSize(int width, int height) {
        m_Width = width;
        m_Height = height;
    }
    void SetDepth(int bits) { m_Depth = bits; }
    void SetRenderTextureFormat(platform::RenderTextureFormat format) { m_RenderTextureFormat = format; }
    // A key index of platform::Keyboard.
    void SetCaptureKeyCode(int key) { m_CaptureKeyCode = key; }

    const platform::RenderTexture* GetRenderTexture() const { return m_RenderTexture.get(); }

    // "screenshot_{yyyyMMddHHmmssfff}.png" for a local time given as seconds
    // since the epoch and milliseconds.
    static std::string FileName(long long epochSeconds, int milliseconds);
    // Whether `name` is one that FileName makes.
    static bool IsFileName(std::string_view name);

    // A file was written: its full path, width and height.
    static platform::Event<const std::string&, int, int> Saved;

    // Where captures read the time their file is named after: the system
    // clock, unless replaced (null restores it).
    using Clock = std::chrono::system_clock::time_point (*)();
    static void SetClock(Clock clock);

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    std::unique_ptr<platform::RenderTexture> m_RenderTexture;
    platform::Camera* m_Camera = nullptr;
    int m_Width = c_DefaultWidth;
    int m_Height = c_DefaultHeight;
    int m_Depth = c_DefaultDepth;
    platform::RenderTextureFormat m_RenderTextureFormat = platform::RenderTextureFormat::RGBA8;
    int m_CaptureKeyCode;
};

}  // namespace Omklo::HmdUtils
