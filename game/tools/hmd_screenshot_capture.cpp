#include "game/tools/hmd_screenshot_capture.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/device/application_data.h"
#include "platform/device/byte_file.h"
#include "platform/device/keyboard.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/render/texture2d.h"

namespace Omklo::HmdUtils {

platform::Event<const std::string&, int, int> HmdScreenshotCapture::Saved;

namespace {

HmdScreenshotCapture::Clock g_Clock = nullptr;
// The data folder whose unfinished files were last cleared away.
std::filesystem::path g_Cleared;

constexpr std::string_view c_Prefix = "screenshot_";
constexpr std::string_view c_Suffix = ".png";
constexpr std::size_t c_StampDigits = 17;

}  // namespace

void HmdScreenshotCapture::SetClock(Clock clock) {
    g_Clock = clock;
}

HmdScreenshotCapture::HmdScreenshotCapture()
    : m_CaptureKeyCode(platform::Keyboard::KeyIndex("C").value_or(-1)) {
    // The menu stops the game, not the capture key.
    SetUpdatesWhileStopped(true);
}

HmdScreenshotCapture::~HmdScreenshotCapture() {
    if (platform::RenderSystem* renderer = platform::RenderSystem::Current()) renderer->CancelPresentation(this);
}

// Zero padding keeps each field at a fixed width. With a UTC local zone, second 0 and millisecond
// 7 give "screenshot_19700101000000007.png"; tm_year counts from 1900 and tm_mon from 0, hence the
// two additions.
std::string HmdScreenshotCapture::FileName(long long epochSeconds, int milliseconds) {
    const std::time_t seconds = static_cast<std::time_t>(epochSeconds);
    std::tm local{};
    // The _r form fills the caller's struct instead of a static buffer shared by the whole
    // process.
    localtime_r(&seconds, &local);
    return fmt::format("screenshot_{:04}{:02}{:02}{:02}{:02}{:02}{:03}.png", local.tm_year + 1900,
                       local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                       milliseconds);
}

bool HmdScreenshotCapture::IsFileName(std::string_view name) {
    if (name.size() != c_Prefix.size() + c_StampDigits + c_Suffix.size() || !name.starts_with(c_Prefix) ||
        !name.ends_with(c_Suffix))
        return false;
    const std::string_view stamp = name.substr(c_Prefix.size(), c_StampDigits);
    return std::all_of(stamp.begin(), stamp.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void HmdScreenshotCapture::OnStart() {
    // One process at a time uses a data folder: a screenshot's unfinished
    // file there is left from a run that ended while writing it.
    if (const std::filesystem::path& folder = platform::ApplicationData::Folder(); folder != g_Cleared) {
        platform::ByteFile::RemoveUnfinished(folder, &IsFileName);
        g_Cleared = folder;
    }
    m_RenderTexture =
        std::make_unique<platform::RenderTexture>(m_Width, m_Height, m_Depth, m_RenderTextureFormat);
    if (!m_Camera) m_Camera = platform::Camera::Main(GetScene());
}

void HmdScreenshotCapture::OnUpdate() {
    if (!platform::Keyboard::GetKeyDown(m_CaptureKeyCode)) return;
    // Taken when the frame has been animated, as it is shown: not the half
    // of a frame whose updates have run and whose poses have not.
    // Without a device to draw it, it says so at once.
    platform::RenderSystem* renderer = platform::RenderSystem::Current();
    if (renderer && renderer->IsReady())
        renderer->AtPresentation(this, [this] { CaptureImage(); });
    else
        CaptureImage();
}

void HmdScreenshotCapture::CaptureImage() {
    // The target's buffers are made on the first capture: most scenes never
    // take one, and every scene start would pay for them. Without a graphics
    // device they stay unmade, and the capture says so.
    const platform::RenderSystem* renderer = platform::RenderSystem::Current();
    if (m_RenderTexture && !m_RenderTexture->IsCreated() && renderer && renderer->IsReady())
        m_RenderTexture->Create();
    if (!m_RenderTexture || !m_RenderTexture->IsCreated()) {
        platform::Log::Error("No screenshot was taken: there is no graphics device to render it");
        return;
    }
    platform::Camera* camera = m_Camera ? m_Camera : platform::Camera::Main(GetScene());
    if (!camera) {
        platform::Log::Error("No screenshot was taken: the scene has no camera");
        return;
    }
    camera->SetTargetTexture(m_RenderTexture.get());
    camera->Render();
    platform::RenderTarget::SetActive(m_RenderTexture.get());

    const auto now = g_Clock ? g_Clock() : std::chrono::system_clock::now();
    const long long nowMilliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // A name that is taken moves on to the next millisecond.
    const auto nameFor = [nowMilliseconds](int attempt) {
        const long long milliseconds = nowMilliseconds + attempt;
        return FileName(milliseconds / 1000, static_cast<int>(milliseconds % 1000));
    };

    platform::Texture2D texture(m_RenderTexture->Width(), m_RenderTexture->Height(),
                                platform::PixelFormat::RGB8);
    texture.ReadPixels({0, 0, m_RenderTexture->Width(), m_RenderTexture->Height()}, 0, 0);
    std::vector<std::uint8_t> png;
    platform::ByteFile::Written written;
    if (!texture.EncodeToPNG(png))
        written.error = fmt::format("cannot write {}: the picture could not be encoded as PNG",
                                    (platform::ApplicationData::Folder() / nameFor(0)).string());
    else
        written = platform::ByteFile::WriteNewFile(platform::ApplicationData::Folder(), nameFor, png);
    const std::string path = written.path.string();
    const std::string& error = written.error;

    // A failed write says so instead of claiming the file was saved.
    if (error.empty()) {
        platform::Log::Info(fmt::format("{}に保存しました", path));
        Saved.Raise(path, texture.Width(), texture.Height());
    } else {
        platform::Log::Error(fmt::format("Screenshot not saved: {}", error));
    }

    // The main camera draws to the screen again; another camera keeps the
    // capture's texture as its target.
    if (camera == platform::Camera::Main(GetScene())) camera->SetTargetTexture(nullptr);
    platform::RenderTarget::SetActive(nullptr);
}

}  // namespace Omklo::HmdUtils
