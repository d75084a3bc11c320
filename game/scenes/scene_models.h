// The model files the scenes show, by what they are, and the startup check
// that reads every one of them before the first scene is built: a missing or
// broken file stops the start (exit 2) with its name and what is wrong,
// instead of a scene half built.
//
// Paths are under the assets folder; assets/models/README.md holds the
// conventions a file keeps (origins, axes, the nodes the game finds by name).
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets/model.h"
#include "platform/core/math.h"
#include "platform/ui/model_instance.h"

namespace platform {
class Scene;
class SceneObject;
}  // namespace platform

namespace scene_models {

inline constexpr const char* c_Car = "models/elevator/car.glb";
inline constexpr const char* c_Door = "models/elevator/door.glb";
inline constexpr const char* c_Panel = "models/elevator/panel.glb";
inline constexpr const char* c_Button = "models/elevator/button.glb";
inline constexpr const char* c_Monitor = "models/elevator/monitor.glb";
inline constexpr const char* c_Corridor = "models/building/corridor.glb";
inline constexpr const char* c_Lobby = "models/building/lobby.glb";
inline constexpr const char* c_Pedestal = "models/building/pedestal.glb";
inline constexpr const char* c_Stage = "models/building/stage.glb";
inline constexpr const char* c_Guide = "models/characters/guide.glb";
inline constexpr const char* c_Shell = "models/effects/shell.glb";
inline constexpr const char* c_Flash = "models/effects/flash.glb";
// By enemy kind: walker, runner, brute.
inline constexpr std::array<const char*, 3> c_Enemies{"models/enemies/walker.glb", "models/enemies/runner.glb",
                                                      "models/enemies/brute.glb"};

// By weapon ID from 1: the grip at the origin, the barrel along +z, the nodes
// "Muzzle", "Ejector" (not the chainsaw's) and, on the chainsaw, "Chain".
inline constexpr std::array<const char*, 6> c_Weapons{
    "models/weapons/handgun.glb", "models/weapons/assault_rifle.glb", "models/weapons/shotgun.glb",
    "models/weapons/chainsaw.glb", "models/weapons/smg.glb",          "models/weapons/magnum.glb"};

// Every file above.
std::vector<const char*> AllFiles();

// The model of that file (read once per process).
platform::ModelPtr Get(const char* file);
// A copy of the model below `parent`, in a child "Model" at this local pose.
platform::ModelInstance Show(platform::Scene& scene, platform::SceneObject& parent, const char* file,
                             const platform::Vector3& position = {0, 0, 0},
                             const platform::Vector3& eulerAngles = {0, 0, 0});

// The box round every mesh of the model, in the meshes' own frame: low and high corners.
std::pair<platform::Vector3, platform::Vector3> MeshBounds(const platform::Model& model);

// Small things that throw no shadows worth a shadow map's draw: effects.
void CastNoShadows(const platform::ModelInstance& shown);

// Registers the check under c_StartupCheckName: reads every file of AllFiles.
void RegisterStartupCheck();
inline constexpr const char* c_StartupCheckName = "Models";

}  // namespace scene_models
