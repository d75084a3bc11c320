// The GLX graphics binding through Xlib (XR_KHR_opengl_enable): the current
// X display, drawable and GLX context, with the context's framebuffer config
// and its visual.
#include <dlfcn.h>
#include <epoxy/glx.h>
#include <fmt/format.h>

#define XR_USE_GRAPHICS_API_OPENGL
#define XR_USE_PLATFORM_XLIB
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

#include "platform/xr/xr_graphics_binding.h"
#include "platform/xr/xr_struct.h"

namespace platform {
namespace {

// Only a process that has loaded GLX can have a GLX context current.
bool HasGlxLibrary() {
    // RTLD_NOLOAD asks whether the library is already in the process and loads nothing. A hit
    // still takes a reference, which dlclose gives back.
    for (const char* name : {"libGLX.so.0", "libGL.so.1"}) {
        if (void* library = dlopen(name, RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD)) {
            dlclose(library);
            return true;
        }
    }
    return false;
}

class XrGlxBinding : public XrGraphicsBinding {
public:
    explicit XrGlxBinding(const XrGraphicsBindingOpenGLXlibKHR& binding) : m_Binding(binding) {}

    std::string_view Name() const override { return "GLX (Xlib)"; }
    std::string_view Extension() const override { return {}; }
    // Points into this object, so the chain is valid only while the binding lives.
    const void* SessionChain() const override { return &m_Binding; }

private:
    XrGraphicsBindingOpenGLXlibKHR m_Binding;
};

}  // namespace

// Leaves `error` untouched when no GLX context is current, which is how the caller tells that case
// from a context that cannot be described.
std::unique_ptr<XrGraphicsBinding> MakeXrGlxBinding(std::string& error) {
    if (!HasGlxLibrary()) return nullptr;
    Display* display = glXGetCurrentDisplay();
    const GLXContext context = glXGetCurrentContext();
    if (!display || !context) return nullptr;
    int id = 0;
    if (glXQueryContext(display, context, GLX_FBCONFIG_ID, &id) != Success) {
        error = "the GLX context does not say its framebuffer config";
        return nullptr;
    }
    int screen = 0;
    glXQueryContext(display, context, GLX_SCREEN, &screen);
    // A config is asked for by its own id, read from the context above, so the session gets the
    // very config the context was made with. None ends the attribute list.
    const int attributes[] = {GLX_FBCONFIG_ID, id, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
    if (!configs || count < 1) {
        // The array can be non-null with no entries, and it must be freed on this path too.
        if (configs) XFree(configs);
        error = fmt::format("the GLX context's framebuffer config 0x{:x} cannot be found", id);
        return nullptr;
    }
    auto binding = XrStruct<XrGraphicsBindingOpenGLXlibKHR>(XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR);
    binding.glxFBConfig = configs[0];
    // XFree releases only the array; the config handle copied out of it stays usable for the
    // visual query below.
    XFree(configs);
    int visual = 0;
    glXGetFBConfigAttrib(display, binding.glxFBConfig, GLX_VISUAL_ID, &visual);
    binding.xDisplay = display;
    binding.visualid = static_cast<uint32_t>(visual);
    binding.glxDrawable = glXGetCurrentDrawable();
    binding.glxContext = context;
    return std::make_unique<XrGlxBinding>(binding);
}

}  // namespace platform
