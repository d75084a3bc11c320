/*
 * Looks up a scene's lighting settings and gives null when there are none or they are disabled.
 */
#include "platform/render/render_settings.h"

#include "platform/core/scene.h"

namespace platform {

const RenderSettings* RenderSettings::Find(const Scene& scene) {
    const RenderSettings* settings = scene.FindObjectOfType<RenderSettings>(false);
    return settings && settings->Enabled() ? settings : nullptr;
}

}  // namespace platform
