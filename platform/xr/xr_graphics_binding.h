// What an OpenXR session needs of the OpenGL context the game draws with: the
// graphics binding its create info carries, taken from the context current on
// this thread. One backend a file:
//
//   xr_glx_binding.cpp   GLX through Xlib (a desktop window's context on X11),
//                        XR_KHR_opengl_enable
//   xr_egl_binding.cpp   EGL (the off-screen context of a run without a
//                        window, or a window's context where SDL chose EGL),
//                        XR_MNDX_egl_enable on top of XR_KHR_opengl_enable
//
// Both stand on XR_KHR_opengl_enable: its graphics requirements and its
// swapchain image type are what the EGL extension uses too.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class XrGraphicsBinding {
public:
    XrGraphicsBinding() = default;
    virtual ~XrGraphicsBinding() = default;
    XrGraphicsBinding(const XrGraphicsBinding&) = delete;
    XrGraphicsBinding& operator=(const XrGraphicsBinding&) = delete;

    // For messages: "GLX (Xlib)", "EGL".
    virtual std::string_view Name() const = 0;
    // The instance extension the binding needs beyond XR_KHR_opengl_enable;
    // empty for none.
    virtual std::string_view Extension() const = 0;
    // The binding structure, the head of XrSessionCreateInfo's next chain.
    virtual const void* SessionChain() const = 0;

    // The binding of the context current on this thread: EGL when an EGL
    // context is current, else GLX; null with `error` set when neither is.
    static std::unique_ptr<XrGraphicsBinding> ForCurrentContext(std::string& error);
};

// The backends: null when their kind of context is not current (`error` set
// only when it is current but cannot be described).
std::unique_ptr<XrGraphicsBinding> MakeXrEglBinding(std::string& error);
std::unique_ptr<XrGraphicsBinding> MakeXrGlxBinding(std::string& error);

}  // namespace platform
