// elevator-siege-frames: plays measured battle frames for an instruction
// counter. scripts/bench-instructions runs it under callgrind with collection
// switched on only inside MeasuredFrames, so the count is the frames' work and
// nothing of the start, the flow up to the battle or the rewinds.
//
//   elevator-siege-frames ENEMIES [FRAMES]
//   elevator-siege-frames --draw WxH [--scale S] ENEMIES [FRAMES]
//
// The field is the benchmark's (BM_BattleFrame): ENEMIES walking in, the gaze
// on the front one's head, the trigger held. One whole walk-in of
// BattleRig::c_RewindFrames frames is played first so that every cache, pool
// and buffer has settled; then the field is rewound and FRAMES frames (one
// walk-in by default, at most that) are measured, so the figure is the mean
// over the same frames the benchmark times.
//
// With --draw every frame is also drawn off screen from the main camera
// into a WxH target at render scale S (default 1), as BM_RenderFrame draws
// it, and waited for; the game's frames are played outside MeasuredDraw,
// which holds only the pass and the wait. Run with LP_NUM_THREADS=0 so that
// llvmpipe draws on the calling thread, where the counter sees it: the count
// is then every instruction the device spends on the frame.
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bench/battle_rig.h"
#include "bench/count_argument.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/headless_rendering.h"
#include "platform/render/render_texture.h"
#include "platform/render/view.h"

// Outside any namespace and never inlined: callgrind toggles collection on
// entry and exit of these names.
__attribute__((noinline)) void MeasuredFrames(BattleRig& rig, int frames) {
    rig.Step(frames);
}

namespace {
void Draw(platform::RenderSystem& renderer, const platform::Camera& camera, platform::RenderTarget& target) {
    const platform::Transform& head = camera.GetTransform();
    const float aspect = static_cast<float>(target.Width()) / static_cast<float>(target.Height());
    renderer.Render(camera, {head.Position(), head.Rotation()},
                    platform::ViewFov::Symmetric(camera.FieldOfView(), aspect), target);
    renderer.Finish();
}
}  // namespace

__attribute__((noinline)) void MeasuredDraw(platform::RenderSystem& renderer, const platform::Camera& camera,
                                            platform::RenderTarget& target) {
    Draw(renderer, camera, target);
}

namespace {

bool ParseSize(std::string_view text, int& width, int& height) {
    const std::size_t x = text.find('x');
    return x != std::string_view::npos && ParseCount(text.substr(0, x), 16, 8192, width) &&
           ParseCount(text.substr(x + 1), 16, 8192, height);
}

bool ParseScale(std::string_view text, float& scale) {
    const std::string copy(text);
    char* end = nullptr;
    scale = std::strtof(copy.c_str(), &end);
    return end && *end == '\0' && scale >= 0.5f && scale <= 1.0f;
}

int Usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s [--draw WxH [--scale S]] ENEMIES [FRAMES]   (ENEMIES 0..1000, FRAMES 1..%d, "
                 "S 0.5..1)\n",
                 self, BattleRig::c_RewindFrames);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int enemies = 0;
    int frames = BattleRig::c_RewindFrames;
    int width = 0, height = 0;
    float scale = 1.0f;
    int arg = 1;
    for (; arg < argc && std::string_view(argv[arg]).starts_with("--"); arg += 2) {
        const std::string_view flag = argv[arg];
        if (arg + 1 >= argc) return Usage(argv[0]);
        if (flag == "--draw" && ParseSize(argv[arg + 1], width, height)) continue;
        if (flag == "--scale" && ParseScale(argv[arg + 1], scale)) continue;
        return Usage(argv[0]);
    }
    const int left = argc - arg;
    if (left < 1 || left > 2 || !ParseCount(argv[arg], 0, 1000, enemies) ||
        (left == 2 && !ParseCount(argv[arg + 1], 1, BattleRig::c_RewindFrames, frames)))
        return Usage(argv[0]);
    try {
        if (width == 0) {
            BattleRig rig;
            rig.Settle(enemies);
            MeasuredFrames(rig, frames);
            fmt::print("{} enemies, {} frames measured\n", enemies, frames);
            return 0;
        }
        platform::HeadlessRendering rendering;
        if (!rendering.Start()) {
            std::fprintf(stderr, "%s: no off-screen GL: %s\n", argv[0], rendering.Problem().c_str());
            return 1;
        }
        platform::RenderSystem& renderer = rendering.System();
        BattleRig rig;
        rig.Field(enemies);
        platform::RenderTexture target(width, height, 24);
        target.Create();
        const platform::Camera* camera = platform::Camera::Main(*rig.GetEngine().ActiveScene());
        if (!camera) throw std::runtime_error("the main scene has no main camera");
        renderer.SetRenderScale(scale);
        // Every program the battle draws with is built and compiled here.
        for (int i = 0; i < BattleRig::c_RewindFrames - 2; ++i) {
            rig.Step();
            if (i % 10 == 0) Draw(renderer, *camera, target);
        }
        rig.Rewind();
        // The same pass of each measured frame, only drawing counted.
        for (int i = 0; i < frames; ++i) {
            rig.Step();
            MeasuredDraw(renderer, *camera, target);
        }
        fmt::print("{} enemies, {} frames drawn at {}x{}, scale {}: {} draw calls, {} triangles\n", enemies, frames,
                   width, height, scale, renderer.LastPass().drawCalls, renderer.LastPass().triangles);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
