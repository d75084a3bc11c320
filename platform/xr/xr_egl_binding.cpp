// The EGL graphics binding (XR_MNDX_egl_enable): the current EGL display,
// context and the config the context was made with.
#include <dlfcn.h>
#include <epoxy/egl.h>

#define XR_USE_GRAPHICS_API_OPENGL
#define XR_USE_PLATFORM_EGL
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

#include "platform/xr/xr_graphics_binding.h"
#include "platform/xr/xr_struct.h"

namespace platform {
namespace {

// libepoxy aborts the process when it cannot load libEGL; only a process that
// has loaded it can have an EGL context current.
bool HasEglLibrary() {
    void* library = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    if (!library) return false;
    dlclose(library);
    return true;
}

class XrEglBinding : public XrGraphicsBinding {
public:
    XrEglBinding(EGLDisplay display, EGLConfig config, EGLContext context) {
        m_Binding.getProcAddress = eglGetProcAddress;
        m_Binding.display = display;
        m_Binding.config = config;
        m_Binding.context = context;
    }

    std::string_view Name() const override { return "EGL"; }
    std::string_view Extension() const override { return XR_MNDX_EGL_ENABLE_EXTENSION_NAME; }
    const void* SessionChain() const override { return &m_Binding; }

private:
    XrGraphicsBindingEGLMNDX m_Binding =
        XrStruct<XrGraphicsBindingEGLMNDX>(XR_TYPE_GRAPHICS_BINDING_EGL_MNDX);
};

}  // namespace

std::unique_ptr<XrGraphicsBinding> MakeXrEglBinding(std::string&) {
    if (!HasEglLibrary()) return nullptr;
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLContext context = eglGetCurrentContext();
    if (display == EGL_NO_DISPLAY || context == EGL_NO_CONTEXT) return nullptr;
    // The context's config, or none for a context made without one.
    EGLint id = 0;
    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (eglQueryContext(display, context, EGL_CONFIG_ID, &id) && id != 0) {
        const EGLint attributes[] = {EGL_CONFIG_ID, id, EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(display, attributes, &config, 1, &count) || count != 1)
            config = EGL_NO_CONFIG_KHR;
    }
    return std::make_unique<XrEglBinding>(display, config, context);
}

}  // namespace platform
