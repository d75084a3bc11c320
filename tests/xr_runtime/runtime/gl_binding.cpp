// The platform parts of the OpenXR headers need the window system's types,
// which only this file pulls in (Xlib's macros stay out of the rest).
#define XR_USE_PLATFORM_XLIB
#define XR_USE_PLATFORM_EGL
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

#include "gl_binding.h"

#include <string_view>

namespace xr_runtime {

// The header spells out the name and version itself so that its users need no EGL types. These
// asserts stop the build if its copies differ from the OpenXR headers.
static_assert(std::string_view(kEglEnableExtensionName) == XR_MNDX_EGL_ENABLE_EXTENSION_NAME);
static_assert(kEglEnableSpecVersion == XR_MNDX_egl_enable_SPEC_VERSION);

XrResult GlBinding::FromChain(const void* next, bool xlibEnabled, bool eglEnabled, GlBinding& out,
                              std::string& why) {
    // Chained structs all begin with `type` and `next`, so the chain can be walked through the
    // base type and an item cast once its type is known.
    for (auto* item = static_cast<const XrBaseInStructure*>(next); item != nullptr; item = item->next) {
        // A binding whose extension is not enabled is passed over, and a later one can still
        // match. An enabled but incomplete binding ends the search with an error and leaves `out`
        // unchanged.
        if (item->type == XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR && xlibEnabled) {
            const auto* xlib = reinterpret_cast<const XrGraphicsBindingOpenGLXlibKHR*>(item);
            if (xlib->xDisplay == nullptr || xlib->glxContext == nullptr) {
                why = "the Xlib binding has no display or no GLX context";
                return XR_ERROR_GRAPHICS_DEVICE_INVALID;
            }
            out.m_Kind = Kind::Xlib;
            // The display is checked but not kept, since IsCurrent compares contexts only.
            out.m_Context = xlib->glxContext;
            return XR_SUCCESS;
        }
        if (item->type == XR_TYPE_GRAPHICS_BINDING_EGL_MNDX && eglEnabled) {
            const auto* egl = reinterpret_cast<const XrGraphicsBindingEGLMNDX*>(item);
            if (egl->display == EGL_NO_DISPLAY || egl->context == EGL_NO_CONTEXT ||
                egl->getProcAddress == nullptr) {
                why = "the EGL binding has no display, context or getProcAddress";
                return XR_ERROR_GRAPHICS_DEVICE_INVALID;
            }
            out.m_Kind = Kind::Egl;
            out.m_Context = egl->context;
            return XR_SUCCESS;
        }
    }
    why =
        "no graphics binding of an enabled extension (XrGraphicsBindingOpenGLXlibKHR with "
        "XR_KHR_opengl_enable, "
        "XrGraphicsBindingEGLMNDX with XR_MNDX_egl_enable) in the create info's next chain";
    return XR_ERROR_GRAPHICS_DEVICE_INVALID;
}

bool GlBinding::IsCurrent() const {
    // The answer holds for the calling thread only, and means something only after FromChain has
    // succeeded.
    if (m_Kind == Kind::Xlib) return glXGetCurrentContext() == static_cast<GLXContext>(m_Context);
    return eglGetCurrentContext() == static_cast<EGLContext>(m_Context);
}

}  // namespace xr_runtime
