/*
 * Marks what a shot strikes, with dust and sparks on surfaces and blood on the floor beneath a
 * body part. Build makes one emitter and a fixed set of hidden decals; HandleShot reads the gaze
 * raycaster's last hit rather than casting a ray, and PlaceDecal shows the next decal in turn.
 * m_Ages and m_Alphas run parallel to m_Decals, and OnUpdate uses them to fade each mark and then
 * hide it.
 */
#include "game/scenes/impact_effects.h"

#include <cmath>
#include <limits>

#include "game/floors/body_collider_controller.h"
#include "game/weapons/weapon_controller.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/gaze/gaze_raycaster.h"
#include "platform/physics/raycast_hit.h"
#include "platform/ui/particle_emitter.h"
#include "platform/ui/renderer.h"

namespace {

using Burst = platform::ParticleEmitter::Burst;

// Plaster dust off the wall, and a few short sparks.
const Burst c_Dust{.count = 10, .speed = 1.6f, .spread = 0.7f, .life = 0.6f, .size = 0.025f, .grow = 0.06f,
                   .gravity = 1.5f, .drag = 3.0f, .color = {0.55f, 0.52f, 0.48f, 0.7f}};
const Burst c_Sparks{.count = 5, .speed = 4.0f, .spread = 0.6f, .life = 0.18f, .size = 0.008f,
                     .gravity = 9.8f, .drag = 1.0f, .color = {1.0f, 0.8f, 0.5f, 1.0f},
                     .emission = {1.0f, 0.7f, 0.35f, 6.0f}};

constexpr float c_HoleSize = 0.045f;
constexpr float c_SplatSize = 0.28f;
constexpr float c_SurfaceLift = 0.004f;  // off the surface, so the mark does not flicker into it

}  // namespace

ImpactEffects& ImpactEffects::Build(platform::Scene& scene, platform::GazeRaycaster& raycaster) {
    platform::Scene::BuildScope scope(scene);
    auto& root = scene.CreateObject("ImpactEffects");
    root.AddComponent<platform::ParticleEmitter>(160);
    std::vector<platform::SceneObject*> decals;
    for (int i = 0; i < c_Decals; ++i) {
        auto& decal = scene.CreateObject("Mark", root);
        auto& r = decal.AddComponent<platform::Renderer>(platform::Shape::Sphere, platform::Vector3(0.05f, 0.05f, 0.002f),
                                                          std::vector<platform::Material>{{"Mark", {0, 0, 0, 0.9f}}});
        r.SetCastsShadows(false);
        decal.SetActive(false);
        decals.push_back(&decal);
    }
    auto& effects = root.AddComponent<ImpactEffects>();
    effects.SetGazeRaycaster(&raycaster);
    // OnCreate sizes its arrays from the decals, so they must be set before it runs.
    effects.SetDecals(std::move(decals));
    return effects;
}

void ImpactEffects::OnCreate() {
    m_Emitter = GetComponent<platform::ParticleEmitter>();
    // An infinite age means the mark is not showing, and OnUpdate skips it.
    m_Ages.assign(m_Decals.size(), std::numeric_limits<float>::infinity());
    m_Alphas.assign(m_Decals.size(), 1.0f);
    for (std::size_t i = 0; i < m_Decals.size(); ++i)
        if (auto* r = m_Decals[i]->GetComponent<platform::Renderer>()) m_Alphas[i] = r->GetMaterial().color.a;
    // The signal is static, so one subscription hears every weapon; OnDestroy must drop it, or
    // later shots would call a destroyed object.
    WeaponController::ShotFired.Subscribe<&ImpactEffects::HandleShot>(this);
}

void ImpactEffects::OnDestroy() {
    WeaponController::ShotFired.Unsubscribe<&ImpactEffects::HandleShot>(this);
}

void ImpactEffects::HandleShot(WeaponController& weapon) {
    if (!m_Raycaster || !m_Raycaster->HasHit() || !IsActiveAndEnabled()) return;
    const platform::RaycastHit& hit = m_Raycaster->LastHit();
    // The chainsaw cuts only what it touches: its range is short.
    if (std::isfinite(weapon.Range())) return;
    // A hit without an object falls through to the surface branch.
    if (hit.object && hit.object->GetComponent<BodyColliderController>()) {
        // Blood on the floor under the hit (every floor of the building lies at 0).
        PlaceDecal({hit.point.x, 0.0f, hit.point.z}, {0, 1, 0}, true);
        return;
    }
    if (m_Emitter) {
        m_Emitter->Emit(c_Dust, hit.point + hit.normal * 0.01f, hit.normal);
        m_Emitter->Emit(c_Sparks, hit.point + hit.normal * 0.01f, hit.normal);
    }
    PlaceDecal(hit.point, hit.normal, false);
}

// Reuses the decals as a ring: when all are showing, the next in turn is the oldest, and it jumps
// to the new hit. The up vector switches to z for a nearly vertical normal, because a look
// rotation needs one that is not parallel to its direction; blood, with its normal of (0, 1, 0),
// takes that case.
void ImpactEffects::PlaceDecal(const platform::Vector3& point, const platform::Vector3& normal, bool blood) {
    if (m_Decals.empty()) return;
    const std::size_t i = m_Next;
    m_Next = (m_Next + 1) % m_Decals.size();
    platform::SceneObject& decal = *m_Decals[i];
    platform::Transform& t = decal.GetTransform();
    t.SetPosition(point + normal * c_SurfaceLift);
    // The quad faces -z: its back to the surface.
    t.SetRotation(platform::math::LookRotation(-normal, std::fabs(normal.y) > 0.9f ? platform::Vector3(0, 0, 1)
                                                                                     : platform::Vector3(0, 1, 0)));
    const float size = blood ? c_SplatSize : c_HoleSize;
    auto* r = decal.GetComponent<platform::Renderer>();
    if (r) {
        // A disc: a sphere flattened onto the surface.
        r->SetSize({size, size, 0.002f});
        // Sets the alpha again too, since an earlier fade may have left it near zero.
        r->GetMaterial().color =
            blood ? platform::Color{0.15f, 0.01f, 0.01f, 0.8f} : platform::Color{0.05f, 0.045f, 0.04f, 0.95f};
    }
    // Taken after the colour is set and kept apart from the material, whose alpha OnUpdate
    // overwrites; fading from the material's own value would compound each frame.
    m_Alphas[i] = r ? r->GetMaterial().color.a : 1.0f;
    m_Ages[i] = 0;
    decal.SetActive(true);
}

void ImpactEffects::OnUpdate() {
    const float dt = platform::Time::DeltaTime();
    for (std::size_t i = 0; i < m_Decals.size(); ++i) {
        if (!std::isfinite(m_Ages[i])) continue;
        m_Ages[i] += dt;
        if (m_Ages[i] >= c_DecalSeconds) {
            m_Ages[i] = std::numeric_limits<float>::infinity();
            m_Decals[i]->SetActive(false);
            continue;
        }
        // Holds full strength for the first half of the life, then falls linearly to zero. At
        // three quarters it is 2 * (1 - 0.75) = 0.5, so blood drops from alpha 0.8 to 0.4.
        const float fade = std::min(1.0f, 2.0f * (1.0f - m_Ages[i] / c_DecalSeconds));
        if (auto* r = m_Decals[i]->GetComponent<platform::Renderer>()) r->GetMaterial().color.a = m_Alphas[i] * fade;
    }
}
