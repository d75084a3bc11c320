#include "egl_test_context.h"

namespace xr_runtime::test {

EglTestContext::EglTestContext() {
    m_Display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (m_Display == EGL_NO_DISPLAY || !eglInitialize(m_Display, nullptr, nullptr)) return;
    if (!eglBindAPI(EGL_OPENGL_API)) return;
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(m_Display, configAttributes, &m_Config, 1, &count) || count == 0) return;
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    const EGLContext context = eglCreateContext(m_Display, m_Config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) return;
    if (!eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        eglDestroyContext(m_Display, context);
        return;
    }
    m_Context = context;
}

EglTestContext::~EglTestContext() {
    if (m_Display == EGL_NO_DISPLAY) return;
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_Context != EGL_NO_CONTEXT) eglDestroyContext(m_Display, m_Context);
    // The display stays initialised: terminating it unloads Mesa's driver,
    // whose remaining allocations the leak checker would then report without
    // a name. A process has one surfaceless display, reused by the next.
}

}  // namespace xr_runtime::test
