#include "game/scenes/corridor_layout.h"

#include <array>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/scenes/ambience.h"
#include "game/scenes/floor_mood_controller.h"
#include "game/scenes/hidden_while_active.h"
#include "game/scenes/mixer_content.h"
#include "game/scenes/scene_models.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene.h"
#include "platform/physics/box_collider.h"
#include "platform/render/light.h"
#include "platform/ui/model_instance.h"
#include "platform/ui/renderer.h"

using platform::Color;
using platform::SceneObject;
using platform::Vector3;

namespace {

struct Corridor {
    const char* name;
    Vector3 position;  // the door's outer face, at floor height
    float yaw;         // turns local +z (into the corridor) outwards
    Color wall;        // each corridor its own paint, so a turn of the head tells where it looks
};
// In the elevator's door order.
constexpr std::array<Corridor, 4> c_Corridors{{
    {"FrontCorridor", {0, 0, 1.3f}, 0, {0.42f, 0.44f, 0.40f}},
    {"BackCorridor", {0, 0, -1.3f}, 180, {0.40f, 0.38f, 0.44f}},
    {"RightCorridor", {1.3f, 0, 0}, 90, {0.46f, 0.42f, 0.36f}},
    {"LeftCorridor", {-1.3f, 0, 0}, -90, {0.36f, 0.42f, 0.44f}},
}};

constexpr float c_LightRange = 7.0f;

constexpr float c_AirVolume = 0.5f;
constexpr float c_MoansVolume = 0.6f;

void Solid(platform::Scene& scene, const char* name, SceneObject& parent, Vector3 position, Vector3 size) {
    auto& object = scene.CreateObject(name, parent);
    object.GetTransform().SetLocalPosition(position);
    object.AddComponent<platform::BoxCollider>().SetSize(size);
}

SceneObject& BuildCorridor(platform::Scene& scene, SceneObject& parent, const Corridor& c,
                           std::vector<platform::Light*>& lamps) {
    auto& corridor = scene.CreateObject(c.name, parent);
    corridor.GetTransform().SetLocalPosition(c.position);
    corridor.GetTransform().SetLocalEulerAngles({0, c.yaw, 0});
    const platform::ModelInstance shown = scene_models::Show(scene, corridor, scene_models::c_Corridor);
    // The walls in the corridor's own paint; nothing here throws a shadow
    // worth a shadow map's draw (the lamps are in the ceiling).
    for (SceneObject* node : shown.Nodes()) {
        auto* renderer = node->GetComponent<platform::Renderer>();
        if (!renderer) continue;
        renderer->SetCastsShadows(false);
        for (platform::Material& m : renderer->Materials())
            if (m.name == "CorridorWall") m.color = c.wall;
    }
    // Where its surfaces are, the gaze ray stops (and a shot leaves its mark).
    constexpr float w = CorridorLayout::c_Width, h = CorridorLayout::c_Height, l = CorridorLayout::c_Length;
    constexpr float t = 0.1f;
    Solid(scene, "Floor", corridor, {0, -t * 0.5f, l * 0.5f}, {w + 2 * t, t, l});
    Solid(scene, "Ceiling", corridor, {0, h + t * 0.5f, l * 0.5f}, {w + 2 * t, t, l});
    Solid(scene, "LeftWall", corridor, {-(w + t) * 0.5f, h * 0.5f, l * 0.5f}, {t, h, l});
    Solid(scene, "RightWall", corridor, {(w + t) * 0.5f, h * 0.5f, l * 0.5f}, {t, h, l});
    Solid(scene, "EndWall", corridor, {0, h * 0.5f, l + t * 0.5f}, {w, h, t});
    // One lamp's light, halfway along, lights the corridor: four corridors
    // and the car's two lamps keep within the eight lights a view takes,
    // with room for a muzzle flash.
    for (int i = 2; i <= 2; ++i) {
        const SceneObject* node = shown.Find(fmt::format("Light{}", i));
        if (!node) continue;
        auto& light = scene.CreateObject("Light", corridor);
        light.GetTransform().SetPosition(node->GetTransform().Position() - Vector3(0, 0.25f, 0));
        auto& lamp = light.AddComponent<platform::Light>(platform::Light::Type::Point);
        lamp.SetRange(c_LightRange);
        lamps.push_back(&lamp);
    }
    return corridor;
}

}  // namespace

SceneObject& CorridorLayout::Build(platform::Scene& scene, SceneObject& lobbyRoom,
                                   platform::RenderSettings* settings, platform::Camera* camera) {
    platform::Scene::BuildScope scope(scene);
    auto& root = scene.CreateObject("Corridors");
    SceneObject* front = nullptr;
    platform::AudioMixerGroup* environment = MixerContent::GroupIn(scene, MixerContent::Group::Environment);
    std::vector<platform::Light*> lamps;
    for (const Corridor& corridor : c_Corridors) {
        SceneObject& built = BuildCorridor(scene, root, corridor, lamps);
        if (!front) front = &built;
        // Air moving down each corridor, and from two of them, far off, the moans of the building.
        auto& air = scene.CreateObject("Air", built);
        air.GetTransform().SetLocalPosition({0, 1.6f, c_Length * 0.4f});
        AddBed(air, SoundBank::Bed::CorridorAir, c_AirVolume, environment, 2.0f, 25.0f);
        if (&corridor == &c_Corridors[1] || &corridor == &c_Corridors[3]) {
            auto& moans = scene.CreateObject("Moans", built);
            moans.GetTransform().SetLocalPosition({0, 1.6f, c_Length});
            // The second plays a little slower, so the two never moan together.
            AddBed(moans, SoundBank::Bed::DistantMoans, c_MoansVolume, environment, 3.0f, 30.0f)
                .SetPitch(&corridor == &c_Corridors[1] ? 1.0f : 0.91f);
        }
    }
    root.AddComponent<HiddenWhileActive>().SetObjects(front, &lobbyRoom);
    root.AddComponent<FloorMoodController>().SetTargets(settings, camera, std::move(lamps));
    return root;
}
