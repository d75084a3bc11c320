#include "game/scenes/corridor_layout.h"

#include <array>
#include <string>

#include <fmt/format.h>

#include "game/scenes/ambience.h"
#include "game/scenes/hidden_while_active.h"
#include "game/scenes/mixer_content.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene.h"
#include "platform/render/light.h"
#include "platform/ui/renderer.h"

using platform::Color;
using platform::Material;
using platform::SceneObject;
using platform::SurfacePattern;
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

const Material c_Floor{"CorridorFloor", {0.30f, 0.30f, 0.31f}, {}, 0.0f, 0.45f, SurfacePattern::Tiles};
const Material c_Ceiling{"CorridorCeiling", {0.25f, 0.25f, 0.26f}, {}, 0.0f, 0.1f, SurfacePattern::Plain};
const Material c_Lamp{"CorridorLamp", {0.9f, 0.9f, 0.85f},  {0.75f, 0.78f, 0.7f, 1}, 0.0f,
                      0.2f,           SurfacePattern::Plain};
const Material c_Skirting{"Skirting", {0.12f, 0.12f, 0.13f}, {}, 0.2f, 0.4f, SurfacePattern::Plain};

constexpr float c_LampSpacing = 3.0f;
constexpr float c_AirVolume = 0.5f;
constexpr float c_MoansVolume = 0.6f;
constexpr Color c_LightColor{0.75f, 0.8f, 1.0f};
constexpr float c_LightIntensity = 1.6f;
constexpr float c_LightRange = 9.0f;

void Slab(platform::Scene& scene, const char* name, SceneObject& parent, Vector3 position, Vector3 size,
          const Material& material) {
    auto& object = scene.CreateObject(name, parent);
    object.GetTransform().SetLocalPosition(position);
    object.AddComponent<platform::Renderer>(platform::Shape::Box, size, std::vector<Material>{material});
}

SceneObject& BuildCorridor(platform::Scene& scene, SceneObject& parent, const Corridor& c) {
    constexpr float w = CorridorLayout::c_Width, h = CorridorLayout::c_Height, l = CorridorLayout::c_Length;
    constexpr float t = 0.1f;
    auto& corridor = scene.CreateObject(c.name, parent);
    corridor.GetTransform().SetLocalPosition(c.position);
    corridor.GetTransform().SetLocalEulerAngles({0, c.yaw, 0});
    const Material wall{"CorridorWall", c.wall, {}, 0.0f, 0.25f, SurfacePattern::Panels};

    Slab(scene, "Floor", corridor, {0, -t * 0.5f, l * 0.5f}, {w + 2 * t, t, l}, c_Floor);
    Slab(scene, "Ceiling", corridor, {0, h + t * 0.5f, l * 0.5f}, {w + 2 * t, t, l}, c_Ceiling);
    Slab(scene, "LeftWall", corridor, {-(w + t) * 0.5f, h * 0.5f, l * 0.5f}, {t, h, l}, wall);
    Slab(scene, "RightWall", corridor, {(w + t) * 0.5f, h * 0.5f, l * 0.5f}, {t, h, l}, wall);
    Slab(scene, "EndWall", corridor, {0, h * 0.5f, l + t * 0.5f}, {w, h, t}, wall);
    for (const float side : {-1.0f, 1.0f})
        Slab(scene, "Skirting", corridor, {side * (w * 0.5f - 0.01f), 0.06f, l * 0.5f}, {0.03f, 0.12f, l},
             c_Skirting);
    for (float z = 1.5f; z < l; z += c_LampSpacing)
        Slab(scene, "Lamp", corridor, {0, h - 0.02f, z}, {0.5f, 0.04f, 1.1f}, c_Lamp);

    auto& light = scene.CreateObject("Light", corridor);
    light.GetTransform().SetLocalPosition({0, h - 0.3f, 4.5f});
    auto& lamp = light.AddComponent<platform::Light>(platform::Light::Type::Point);
    lamp.SetColor(c_LightColor);
    lamp.SetIntensity(c_LightIntensity);
    lamp.SetRange(c_LightRange);
    return corridor;
}

}  // namespace

SceneObject& CorridorLayout::Build(platform::Scene& scene, SceneObject& lobbyRoom) {
    platform::Scene::BuildScope scope(scene);
    auto& root = scene.CreateObject("Corridors");
    SceneObject* front = nullptr;
    platform::AudioMixerGroup* environment = MixerContent::GroupIn(scene, MixerContent::Group::Environment);
    for (const Corridor& corridor : c_Corridors) {
        SceneObject& built = BuildCorridor(scene, root, corridor);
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
    return root;
}
