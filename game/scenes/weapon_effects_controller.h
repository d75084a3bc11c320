// What a weapon model shows beside its clips: a shell case thrown from its
// "Ejector" for every shot where the model has one, and the chainsaw's chain
// running along its bar (its material "Chain" scrolled) while "Fire" plays.
//
// It sits on the weapon object beside its WeaponController and listens for
// that controller's shots; the weapon itself knows nothing of it.
#pragma once

#include "platform/core/component.h"

namespace platform {
class ClipAnimation;
class InstancePool;
class Renderer;
class SceneObject;
}  // namespace platform

class WeaponController;

class WeaponEffectsController : public platform::Component {
public:
    // Chain texture lengths per second while cutting.
    static constexpr float c_ChainSpeed = 3.0f;

    // Scene wiring; any of them may be null.
    void SetShells(platform::InstancePool* pool, platform::SceneObject* ejector) {
        m_Shells = pool;
        m_Ejector = ejector;
    }
    // The renderer and material index of the running chain.
    void SetChain(platform::Renderer* renderer, int material) {
        m_Chain = renderer;
        m_ChainMaterial = material;
    }

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnUpdate() override;

private:
    void HandleShot(WeaponController& weapon);

    WeaponController* m_Weapon = nullptr;
    platform::ClipAnimation* m_Animation = nullptr;
    platform::InstancePool* m_Shells = nullptr;
    platform::SceneObject* m_Ejector = nullptr;
    platform::Renderer* m_Chain = nullptr;
    int m_ChainMaterial = -1;
    float m_ChainOffset = 0;
};
