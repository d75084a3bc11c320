/*
 * Keeps the page's WebGL 2 context as a handle, 0 meaning none; Create must succeed before
 * Describe, which asks the current context for its strings.
 */
#include "platform/web/web_graphics_context.h"

#include <emscripten/html5_webgl.h>
#include <fmt/format.h>

#include "platform/render/gl_api.h"
#include "platform/web/web_page.h"

namespace platform {

bool WebGraphicsContext::Create(std::string& error) {
    m_Handle = web_page::CreateContext();
    if (m_Handle == 0) {
        error = "this browser gives the page no WebGL 2 context, which the game draws with";
        return false;
    }
    return MakeCurrent();
}

std::string WebGraphicsContext::Describe() const {
    // glGetString can return null, hence the fallback texts below.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return fmt::format("{} ({})", version ? version : "WebGL", renderer ? renderer : "unknown renderer");
}

bool WebGraphicsContext::MakeCurrent() {
    return m_Handle != 0 && emscripten_webgl_make_context_current(m_Handle) == EMSCRIPTEN_RESULT_SUCCESS;
}

}  // namespace platform
