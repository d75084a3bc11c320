/*
 * Places the light at the gaze ray's origin each frame and eases its angles towards the ray's;
 * without a raycaster the light is left untouched.
 */
#include "game/tools/spot_light_controller.h"

#include <glm/geometric.hpp>

#include "platform/core/math.h"
#include "platform/core/time.h"
#include "platform/gaze/gaze_raycaster.h"

void SpotLightController::OnUpdate() {
    if (!m_GazeRaycaster) return;
    platform::Transform& origin = m_GazeRaycaster->RayOrigin();
    platform::Transform& light = GetTransform();
    light.SetPosition(origin.Position());

    const platform::Vector3 target = origin.EulerAngles();
    const platform::Vector3 current = light.EulerAngles();
    const platform::Vector3 diff = target - current;
    if (glm::dot(diff, diff) < c_EqualSqrDegrees) return;

    // At speed 10 a 0.02 s frame gives 0.2, so a 10 degree gap shrinks to 8. Clamping makes frames
    // over 0.1 s land on the target instead of overshooting.
    const float t = platform::math::Clamp01(m_LerpSpeed * platform::Time::DeltaTime());
    light.SetEulerAngles({platform::math::LerpAngle(current.x, target.x, t),
                          platform::math::LerpAngle(current.y, target.y, t),
                          platform::math::LerpAngle(current.z, target.z, t)});
}
