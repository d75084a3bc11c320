// The application's OpenGL context, as the session's graphics binding names
// it: a GLX context on an X display (XR_KHR_opengl_enable) or an EGL context
// (XR_MNDX_egl_enable).
//
// The runtime makes no context of its own: its GL work (swapchain textures,
// the copy of each submitted eye, the read back at the end) runs in the
// application's context, during the calls in which the API has the
// application keep it current. IsCurrent checks that it is before any GL call.
#pragma once

#include <openxr/openxr.h>

#include <cstdint>
#include <string>

namespace xr_runtime {

// The EGL binding's extension, whose definitions the headers keep with the
// EGL types.
inline constexpr char kEglEnableExtensionName[] = "XR_MNDX_egl_enable";
inline constexpr uint32_t kEglEnableSpecVersion = 1;

class GlBinding {
public:
    enum class Kind { Xlib, Egl };

    // The first binding in the session create info's `next` chain whose
    // extension the instance enabled. XR_ERROR_GRAPHICS_DEVICE_INVALID, with
    // the reason in `why`, when there is none or it lacks a display or context.
    static XrResult FromChain(const void* next, bool xlibEnabled, bool eglEnabled, GlBinding& out,
                              std::string& why);

    bool IsCurrent() const;
    Kind GetKind() const { return m_Kind; }
    const char* Name() const { return m_Kind == Kind::Xlib ? "OpenGL Xlib" : "EGL"; }

private:
    Kind m_Kind = Kind::Egl;
    void* m_Context = nullptr;
};

}  // namespace xr_runtime
