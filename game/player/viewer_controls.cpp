#include "game/player/viewer_controls.h"

#include "platform/core/scene_object.h"
#include "platform/device/tracked_devices.h"

void ViewerControls::OnUpdate() {
    const bool shown = platform::TrackedDevices::Controller() == platform::ActiveController::Viewer && m_InBattle &&
                       m_InBattle();
    for (platform::SceneObject* target : {m_Gun, m_Holster})
        if (target && target->ActiveSelf() != shown) target->SetActive(shown);
}
