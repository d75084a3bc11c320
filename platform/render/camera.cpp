/*
 * Passes a camera to the current render system, and finds the main camera in one walk: a tagged
 * camera ends it at once, the first usable one is kept as the fallback.
 */
#include "platform/render/camera.h"

#include "platform/core/scene.h"
#include "platform/render/render_system.h"

namespace platform {

bool Camera::Render() {
    RenderSystem* system = RenderSystem::Current();
    return system && system->Render(*this);
}

Camera* Camera::Main(const Scene& scene) {
    Camera* first = nullptr;
    for (const auto& object : scene.Objects()) {
        if (object->IsDestroyed() || !object->ActiveInHierarchy()) continue;
        Camera* camera = object->GetComponent<Camera>();
        if (!camera || !camera->Enabled()) continue;
        if (object->CompareTag(c_MainCameraTag)) return camera;
        if (!first) first = camera;
    }
    return first;
}

}  // namespace platform
