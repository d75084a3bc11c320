/*
 * Keeps one process-wide pointer to the active target, unowned; null means the screen.
 */
#include "platform/render/render_target.h"

namespace platform {
namespace {
RenderTarget* g_Active = nullptr;
}

RenderTarget* RenderTarget::Active() {
    return g_Active;
}

void RenderTarget::SetActive(RenderTarget* target) {
    g_Active = target;
}

}  // namespace platform
