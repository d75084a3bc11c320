// An OpenGL 3.3 core context on Mesa's surfaceless EGL platform, current on
// the creating thread: what a headless application hands the runtime in its
// EGL graphics binding.
#pragma once

#include <epoxy/egl.h>

namespace xr_runtime::test {

class EglTestContext {
public:
    EglTestContext();
    ~EglTestContext();
    EglTestContext(const EglTestContext&) = delete;
    EglTestContext& operator=(const EglTestContext&) = delete;

    bool IsValid() const { return m_Context != EGL_NO_CONTEXT; }
    EGLDisplay Display() const { return m_Display; }
    EGLConfig Config() const { return m_Config; }
    EGLContext Context() const { return m_Context; }

private:
    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLConfig m_Config = nullptr;
    EGLContext m_Context = EGL_NO_CONTEXT;
};

}  // namespace xr_runtime::test
