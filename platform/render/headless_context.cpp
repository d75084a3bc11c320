/*
 * Opens an OpenGL context that has no window and no surface, and takes it down again. Create first
 * probes for the EGL library and its client extensions, then opens the display, picks a config,
 * makes the context and checks its version, filling in the error text at whichever step fails. The
 * object takes over the display and then the context as soon as each exists, so an early return
 * lets the destructor undo exactly what was done. On success the new context is already current on
 * the calling thread.
 */
#include "platform/render/headless_context.h"

#include <dlfcn.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include <cstring>
#include <string_view>

namespace platform {
namespace {

// libepoxy aborts the process when it cannot load libEGL, so its presence is
// checked first.
bool HasEglLibrary() {
    void* library = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!library) return false;
    dlclose(library);
    return true;
}

bool HasClientExtension(const char* name) {
    // Asking with no display gives the client extensions, which can be read before any display is
    // opened. An EGL without client extensions returns null here, which counts as not having the
    // extension.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!extensions) return false;
    const std::size_t length = std::strlen(name);
    // A plain substring hit is not enough, since one extension's name can be the start of a longer
    // one. A hit counts if it begins the list or follows a space, and ends at a space or the end
    // of the list; otherwise the search resumes one character on.
    for (const char* p = std::strstr(extensions, name); p; p = std::strstr(p + 1, name))
        if ((p == extensions || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
    return false;
}

}  // namespace

HeadlessContext::~HeadlessContext() {
    auto display = static_cast<EGLDisplay>(m_Display);
    // The display is null when Create gave up before or while initialising it, and then there is
    // nothing to release.
    if (!display) return;
    // A context that is still current is only marked for deletion, so it is detached before it is
    // destroyed.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_Context) eglDestroyContext(display, static_cast<EGLContext>(m_Context));
    eglTerminate(display);
    eglReleaseThread();
}

std::unique_ptr<HeadlessContext> HeadlessContext::Create(std::string& error, bool* tooOld) {
    if (tooOld) *tooOld = false;
    if (!HasEglLibrary()) {
        error = "no EGL library (libEGL.so.1) is installed";
        return nullptr;
    }
    if (!HasClientExtension("EGL_MESA_platform_surfaceless") ||
        !HasClientExtension("EGL_EXT_platform_base")) {
        error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<HeadlessContext> context(new HeadlessContext());
    EGLDisplay display =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        error = fmt::format("the surfaceless EGL display cannot be opened (EGL error 0x{:x})", eglGetError());
        return nullptr;
    }
    context->m_Display = display;
    KeepDriversLoaded();
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = "EGL cannot bind the OpenGL API";
        return nullptr;
    }
    // EGL asks for window-capable configs by default; a surface type of 0 lifts that demand, as
    // nothing here draws to a surface.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // Finding no config is not an error yet: the context is then requested with EGL_NO_CONFIG_KHR.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs)) configs = 0;
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        GraphicsContext::c_RequiredMajor,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        GraphicsContext::c_RequiredMinor,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    EGLContext gl = eglCreateContext(display, configs > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                     contextAttributes);
    if (gl == EGL_NO_CONTEXT) {
        // Say which version the driver would give instead.
        std::string found = "none";
        const EGLint anyAttributes[] = {EGL_NONE};
        EGLContext any = eglCreateContext(display, configs > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                          anyAttributes);
        if (any != EGL_NO_CONTEXT) {
            if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, any)) {
                if (const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION))) found = v;
                eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            }
            eglDestroyContext(display, any);
        }
        error = fmt::format("EGL gives no OpenGL {}.{} core context (found: {})",
                            GraphicsContext::c_RequiredMajor, GraphicsContext::c_RequiredMinor, found);
        // Any version string read from the fallback context means that GL exists but cannot give
        // the required version; "none" means no context worked at all.
        if (tooOld) *tooOld = found != "none";
        return nullptr;
    }
    context->m_Context = gl;
    if (!context->MakeCurrent()) {
        error = fmt::format("the EGL context cannot be made current (EGL error 0x{:x})", eglGetError());
        return nullptr;
    }
    // An empty string means the version is accepted; otherwise the string is itself the error
    // message.
    if (std::string version = GraphicsContext::CheckCurrentVersion(); !version.empty()) {
        error = std::move(version);
        if (tooOld) *tooOld = true;
        return nullptr;
    }
    return context;
}

// The strings come from whichever context is current on the calling thread, so this one has to be
// current for the text to describe it. A null string is shown as "?".
std::string HeadlessContext::Describe() const {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return fmt::format("EGL surfaceless, OpenGL {} on {}", version ? version : "?",
                       renderer ? renderer : "?");
}

bool HeadlessContext::MakeCurrent() {
    return eglMakeCurrent(static_cast<EGLDisplay>(m_Display), EGL_NO_SURFACE, EGL_NO_SURFACE,
                          static_cast<EGLContext>(m_Context)) == EGL_TRUE;
}

}  // namespace platform
