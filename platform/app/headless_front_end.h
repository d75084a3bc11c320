// The headless front end: no window and no sound device; every frame lasts
// the fixed frame time (--dt, or what the script's `dt` asks for), and frames
// follow each other as fast as the machine allows. Nothing is drawn per
// frame but a video's pictures (--video); an off-screen context (EGL surfaceless) lets captures and tests
// render on demand, and where no GL can be had the game runs on without it.
// Nothing can pause it but the pause key of a script, which must press it
// again before asking for a frame.
#pragma once

#include <optional>

#include "platform/app/front_end.h"
#include "platform/render/headless_rendering.h"

namespace platform {

class HeadlessFrontEnd : public FrontEnd {
public:
    explicit HeadlessFrontEnd(double frameSeconds) : m_FrameSeconds(frameSeconds) {}

    std::string_view Name() const override { return "headless"; }
    bool Open(const Context& context, std::string& error) override;
    bool Poll(std::string&) override { return true; }
    bool WaitsWhilePaused() const override { return false; }
    double FrameTime(const double* scripted) override { return scripted ? *scripted : m_FrameSeconds; }
    // Draws the frame only for a video (--video).
    void Present() override;

private:
    double m_FrameSeconds;
    std::optional<Context> m_Context;
    HeadlessRendering m_Rendering;
};

}  // namespace platform
