// The off-screen context backend: EGL on Mesa's surfaceless platform
// (EGL_PLATFORM_SURFACELESS_MESA), an OpenGL 3.3 core context with no
// surface at all. Everything it draws goes into framebuffer objects.
#pragma once

#include <memory>
#include <string>

#include "platform/render/graphics_context.h"

namespace platform {

class HeadlessContext : public GraphicsContext {
public:
    ~HeadlessContext() override;

    // A current context, or null with `error` saying what was missing (no EGL
    // library, no surfaceless platform, no 3.3 core context and the version
    // that was found instead). `tooOld` tells the last case: a GL that is
    // there but older than 3.3.
    static std::unique_ptr<HeadlessContext> Create(std::string& error, bool* tooOld = nullptr);

    std::string Describe() const override;
    bool MakeCurrent() override;

private:
    HeadlessContext() = default;

    void* m_Display = nullptr;
    void* m_Context = nullptr;
};

}  // namespace platform
