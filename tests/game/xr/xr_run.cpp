#include "tests/game/xr/xr_run.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "game/scenes/game_setup.h"
#include "platform/app/app.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

// Last: Xlib's macros (None, Bool) break other headers.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;

XrRun::XrRun(const std::string& name) {
    dir = fs::temp_directory_path() / fmt::format("xr_tests_{}_{}", ::getpid(), name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    data = dir / "data";
    trace = dir / "trace.jsonl";
    out = dir / "runtime";
    validation = dir / "validation.txt";
    ::setenv("XR_RUNTIME_JSON", ES_XR_RUNTIME_MANIFEST, 1);
    ::setenv("ES_XR_RUNTIME_OUT", out.c_str(), 1);
    ::unsetenv("ES_XR_RUNTIME_SCRIPT");
    ::unsetenv("XR_ENABLE_API_LAYERS");
}

XrRun::~XrRun() {
    std::error_code error;
    fs::remove_all(dir, error);
}

void XrRun::WriteSettings(const std::string& json) const {
    fs::create_directories(data);
    std::ofstream(data / "settings.json") << json;
}

void XrRun::WriteControl(const nlohmann::json& control) const {
    const fs::path file = dir / "control.json";
    std::ofstream(file) << control.dump(1);
    ::setenv("ES_XR_RUNTIME_SCRIPT", file.c_str(), 1);
}

void XrRun::UseValidationLayer() {
    ::setenv("XR_ENABLE_API_LAYERS", "XR_APILAYER_LUNARG_core_validation", 1);
    ::setenv("XR_CORE_VALIDATION_EXPORT_TYPE", "text", 1);
    ::setenv("XR_CORE_VALIDATION_FILE_NAME", validation.c_str(), 1);
}

int XrRun::Run(const std::vector<std::string>& flags) {
    std::vector<std::string> args = {"elevator-siege", "--xr",    "--data-dir",
                                     data.string(),    "--trace", trace.string()};
    args.insert(args.end(), flags.begin(), flags.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    m_Samples.clear();
    testing::internal::CaptureStderr();
    const int status =
        platform::App::Main(static_cast<int>(argv.size()), argv.data(), [this](platform::Engine& engine) {
            RegisterGame(engine);
            engine.AddSystem(*this);
        });
    errors = testing::internal::GetCapturedStderr();
    return status;
}

void XrRun::RunFrame(platform::Scene& scene) {
    Sample sample;
    sample.frame = platform::Time::FrameCount();
    sample.controller = platform::TrackedDevices::Controller();
    const auto position = [&scene](const char* path) {
        const platform::SceneObject* object = scene.Find(path);
        return object ? object->GetTransform().Position() : platform::Vector3(NAN);
    };
    sample.gun = position("WeaponRig/GunContainer");
    sample.rightHand = position("PlayerRig/RightHand");
    sample.leftHand = position("PlayerRig/LeftHand");
    if (const platform::SceneObject* rig = scene.Find("WeaponRig"))
        sample.rigScaleX = rig->GetTransform().LocalScale().x;
    if (const platform::SceneObject* head = scene.Find("PlayerRig/Camera"))
        sample.headForward = head->GetTransform().Rotation() * platform::Vector3(0, 0, 1);
    m_Samples.push_back(sample);
    if (sample.frame == captureFrame) window = RgbImage::CaptureWindow();
}

namespace {

std::vector<nlohmann::json> ReadLines(const fs::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

}  // namespace

std::vector<nlohmann::json> XrRun::Events() const {
    return ReadLines(trace);
}

std::vector<nlohmann::json> XrRun::Output(const std::string& file) const {
    return ReadLines(out / file);
}

std::string XrRun::ValidationReport() const {
    std::ifstream in(validation);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

RgbImage RgbImage::Load(const fs::path& file) {
    RgbImage image;
    int channels = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &image.width, &image.height, &channels, 3);
    if (!pixels) return image;
    image.pixels.assign(pixels, pixels + static_cast<std::size_t>(image.width) * image.height * 3);
    stbi_image_free(pixels);
    return image;
}

int RgbImage::Colours() const {
    std::set<int> colours;
    for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
        colours.insert((pixels[i] >> 4) << 8 | (pixels[i + 1] >> 4) << 4 | (pixels[i + 2] >> 4));
    return static_cast<int>(colours.size());
}

double RgbImage::Difference(const RgbImage& other) const {
    if (other.pixels.size() != pixels.size() || pixels.empty()) return 255.0;
    double sum = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        sum += std::abs(static_cast<int>(pixels[i]) - static_cast<int>(other.pixels[i]));
    return sum / static_cast<double>(pixels.size());
}

RgbImage RgbImage::CaptureWindow() {
    RgbImage image;
    SDL_Window* sdl = SDL_GL_GetCurrentWindow();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return image;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return image;
    XWindowAttributes attributes;
    XGetWindowAttributes(display, info.info.x11.window, &attributes);
    XImage* x = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (x) {
        image.width = attributes.width;
        image.height = attributes.height;
        image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
        for (int row = 0; row < image.height; ++row)
            for (int column = 0; column < image.width; ++column) {
                const unsigned long pixel = XGetPixel(x, column, row);
                unsigned char* out =
                    &image.pixels[(static_cast<std::size_t>(row) * image.width + column) * 3];
                out[0] = static_cast<unsigned char>((pixel & x->red_mask) >> 16);
                out[1] = static_cast<unsigned char>((pixel & x->green_mask) >> 8);
                out[2] = static_cast<unsigned char>(pixel & x->blue_mask);
            }
        XDestroyImage(x);
    }
    XCloseDisplay(display);
    return image;
}

RgbImage RgbImage::Crop(int x0, int y0, int x1, int y1) const {
    RgbImage part;
    part.width = std::max(0, std::min(x1, width) - std::max(x0, 0));
    part.height = std::max(0, std::min(y1, height) - std::max(y0, 0));
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, width); ++x)
            for (int c = 0; c < 3; ++c)
                part.pixels.push_back(pixels[(static_cast<std::size_t>(y) * width + x) * 3 + c]);
    return part;
}
