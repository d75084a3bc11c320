/*
 * Turns asset paths into shown models. Get fetches a model from the library, and Show hangs an
 * instance of it under a new holder object that carries the pose. AllFiles joins the path
 * constants into the list that the startup check walks, calling Get on each; the check's text
 * stays empty when all of them load.
 */
#include "game/scenes/scene_models.h"

#include <fmt/format.h>

#include "platform/app/startup_checks.h"
#include "platform/assets/model_library.h"
#include "platform/core/scene.h"
#include "platform/ui/renderer.h"

namespace scene_models {

// A path missing from this list is not covered by the startup check.
std::vector<const char*> AllFiles() {
    std::vector<const char*> files{c_Car,   c_Door,  c_Panel, c_Button, c_Monitor, c_Corridor,
                                   c_Lobby, c_Pedestal, c_Stage, c_Guide, c_Shell, c_Flash};
    files.insert(files.end(), c_Enemies.begin(), c_Enemies.end());
    files.insert(files.end(), c_Weapons.begin(), c_Weapons.end());
    return files;
}

platform::ModelPtr Get(const char* file) {
    return platform::ModelLibrary::Get(file);
}

platform::ModelInstance Show(platform::Scene& scene, platform::SceneObject& parent, const char* file,
                             const platform::Vector3& position, const platform::Vector3& eulerAngles) {
    auto& holder = scene.CreateObject("Model", parent);
    holder.GetTransform().SetLocalPosition(position);
    holder.GetTransform().SetLocalEulerAngles(eulerAngles);
    return platform::ModelInstance::Build(scene, holder, Get(file));
}

std::pair<platform::Vector3, platform::Vector3> MeshBounds(const platform::Model& model) {
    // The box starts inverted so that the first primitive sets both corners. A model without
    // primitives returns it as it is, low above high.
    platform::Vector3 low(1e9f), high(-1e9f);
    for (const platform::ModelMesh& mesh : model.meshes)
        for (const platform::ModelPrimitive& p : mesh.primitives)
            low = glm::min(low, p.boundsMin), high = glm::max(high, p.boundsMax);
    return {low, high};
}

void CastNoShadows(const platform::ModelInstance& shown) {
    for (platform::SceneObject* node : shown.Nodes())
        if (auto* renderer = node ? node->GetComponent<platform::Renderer>() : nullptr)
            renderer->SetCastsShadows(false);
}

void RegisterStartupCheck() {
    platform::StartupChecks::Add(c_StartupCheckName, [] {
        // Every broken file is named, not only the first.
        std::string errors;
        // The try sits inside the loop, so one failed file does not hide the next.
        for (const char* file : AllFiles()) {
            try {
                Get(file);
            } catch (const std::exception& e) {
                errors += errors.empty() ? e.what() : fmt::format("\n{}", e.what());
            }
        }
        return errors;
    });
}

}  // namespace scene_models
