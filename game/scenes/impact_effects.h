// What a shot leaves on the building: where a shot of a weapon that reaches
// (not the chainsaw's cut) strikes no enemy but a wall, a floor or a door,
// a spray of dust and a few sparks and a bullet hole that fades; where it
// strikes an enemy, a blood splat on the floor below that fades too. Marks
// are discs (flattened spheres) of the Renderers it is given. The
// game's own hit effects on the enemy (WeaponObjects' pools) come on top.
//
// It listens for every weapon's shots and reads the gaze ray's hit, as the
// weapon aims at it; the decals are a fixed ring of quads, the oldest taken
// for the next, so a long battle allocates nothing.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {
class GazeRaycaster;
class Scene;
class ParticleEmitter;
class Renderer;
class SceneObject;
}  // namespace platform

class WeaponController;

class ImpactEffects : public platform::Component {
public:
    static constexpr int c_Decals = 32;
    static constexpr float c_DecalSeconds = 8.0f;  // a mark fades out over its last half

    void SetGazeRaycaster(platform::GazeRaycaster* raycaster) { m_Raycaster = raycaster; }
    // Inactive objects with a sphere Renderer each; set before the first frame.
    void SetDecals(std::vector<platform::SceneObject*> decals) { m_Decals = std::move(decals); }
    // Builds the root "ImpactEffects" with its emitter, its decals and this.
    static ImpactEffects& Build(platform::Scene& scene, platform::GazeRaycaster& raycaster);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnUpdate() override;

private:
    void HandleShot(WeaponController& weapon);
    void PlaceDecal(const platform::Vector3& point, const platform::Vector3& normal, bool blood);

    platform::GazeRaycaster* m_Raycaster = nullptr;
    platform::ParticleEmitter* m_Emitter = nullptr;
    std::vector<platform::SceneObject*> m_Decals;
    std::vector<float> m_Ages;
    std::vector<float> m_Alphas;
    std::size_t m_Next = 0;
};
