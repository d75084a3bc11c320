/*
 * Checks that the context current on the calling thread is new enough for the renderer, and pins
 * loaded Mesa drivers in memory. The version check returns an empty string on success and
 * otherwise a message naming what was found. Both work on the state of the thread or process, not
 * on a context object.
 */
#include "platform/render/graphics_context.h"

#include <fmt/format.h>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>
#endif

#include "platform/render/gl_api.h"

#include <string_view>

namespace platform {

std::string GraphicsContext::CheckCurrentVersion() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) return "no OpenGL context is current";
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string found =
        fmt::format("OpenGL {} ({})", version, renderer ? renderer : "unknown renderer");
#ifdef __EMSCRIPTEN__
    // The browser's WebGL 2 is OpenGL ES 3.0, which has all the renderer uses.
    GLint major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    if (major < 3) return fmt::format("the renderer needs WebGL 2 (OpenGL ES 3.0); this context is {}", found);
    return {};
#else
    if (!epoxy_is_desktop_gl())
        return fmt::format("the renderer needs desktop OpenGL {}.{} core; this context is {}",
                           c_RequiredMajor, c_RequiredMinor, found);
    // libepoxy reports the version as ten times the major plus the minor, so 3.3 is compared as
    // 33.
    if (epoxy_gl_version() < c_RequiredMajor * 10 + c_RequiredMinor)
        return fmt::format("the renderer needs OpenGL {}.{} core; this context is {}", c_RequiredMajor,
                           c_RequiredMinor, found);
    return {};
#endif
}

void GraphicsContext::KeepDriversLoaded() {
#ifndef __EMSCRIPTEN__
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            // RTLD_NOLOAD yields a handle only for a library already loaded, and RTLD_NODELETE
            // keeps it mapped from then on, so dlclose merely gives back the extra reference.
            if (name.ends_with("_dri.so") || name.find("libGLX_mesa.so") != std::string_view::npos)
                if (void* driver = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
                    dlclose(driver);
            // Zero keeps the walk going; any other value would end it at this library.
            return 0;
        },
        nullptr);
#endif
}

}  // namespace platform
