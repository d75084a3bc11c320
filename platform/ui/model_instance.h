// One copy of a model in a scene: an object per node of the model, named as
// the node and posed at its rest pose, under a parent the caller gives, with
// a Renderer on every node that has a mesh (skinned ones bound to the
// objects of their joints).
//
// The objects are ordinary scene objects: the game finds the nodes it needs
// by name (a weapon's "Muzzle", a corridor's "Light1", an enemy's "Head"),
// hangs colliders and lights on them, and an animator playing the model's
// clips moves the joints' objects, which the skinned vertices and anything
// hung on a joint then follow.
#pragma once

#include <string_view>
#include <vector>

#include "platform/assets/model.h"

namespace platform {

class Scene;
class SceneObject;

class ModelInstance {
public:
    // Builds the copy below `parent` (inside the caller's build scope).
    static ModelInstance Build(Scene& scene, SceneObject& parent, ModelPtr model);

    const ModelPtr& GetModel() const { return m_Model; }
    // The object made for each node, by node index.
    const std::vector<SceneObject*>& Nodes() const { return m_Nodes; }
    // The object of the first node of that name, or null.
    SceneObject* Find(std::string_view name) const;

private:
    ModelPtr m_Model;
    std::vector<SceneObject*> m_Nodes;
};

}  // namespace platform
