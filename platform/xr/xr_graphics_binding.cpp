/*
 * Describes the current OpenGL context by trying EGL, then GLX, and reports why when neither gives
 * a binding.
 */
#include "platform/xr/xr_graphics_binding.h"

namespace platform {

std::unique_ptr<XrGraphicsBinding> XrGraphicsBinding::ForCurrentContext(std::string& error) {
    error.clear();
    if (auto egl = MakeXrEglBinding(error)) return egl;
    // A message from the first backend ends the search, so GLX is not tried after it.
    if (!error.empty()) return nullptr;
    if (auto glx = MakeXrGlxBinding(error)) return glx;
    if (error.empty()) error = "no OpenGL context is current (neither EGL nor GLX)";
    return nullptr;
}

}  // namespace platform
