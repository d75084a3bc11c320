/*
 * Compares each target's own active flag with the wanted state every frame and switches it only on
 * a difference; without a battle callback both stay hidden.
 */
#include "game/player/viewer_controls.h"

#include "platform/core/scene_object.h"
#include "platform/device/input_device.h"

void ViewerControls::OnUpdate() {
    const bool shown = platform::InputDevices::Current() == platform::InputDevice::Viewer && m_InBattle &&
                       m_InBattle();
    for (platform::SceneObject* target : {m_Gun, m_Holster})
        if (target && target->ActiveSelf() != shown) target->SetActive(shown);
}
