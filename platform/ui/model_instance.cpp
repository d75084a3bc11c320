/*
 * Turns a model's node tree into scene objects and finds them again by node name. Build first
 * creates and poses an object for each node it reaches from the roots, then adds renderers and
 * binds skins in a second pass. m_Nodes runs parallel to the model's node list, with null for
 * nodes that were not reached.
 */
#include "platform/ui/model_instance.h"

#include "platform/core/scene.h"
#include "platform/ui/renderer.h"

namespace platform {

ModelInstance ModelInstance::Build(Scene& scene, SceneObject& parent, ModelPtr model) {
    ModelInstance copy;
    copy.m_Model = std::move(model);
    const Model& m = *copy.m_Model;
    copy.m_Nodes.assign(m.nodes.size(), nullptr);
    // Parents before children: walk down from the roots.
    std::vector<int> pending(m.roots.rbegin(), m.roots.rend());
    // The vector serves as a stack; roots and children are pushed in reverse so that they are
    // popped in the model's order.
    while (!pending.empty()) {
        const int index = pending.back();
        pending.pop_back();
        const ModelNode& node = m.nodes[static_cast<std::size_t>(index)];
        // The parent's object must already exist here, which holds because a node's children are
        // pushed after its own object is stored.
        SceneObject& above = node.parent >= 0 ? *copy.m_Nodes[static_cast<std::size_t>(node.parent)] : parent;
        SceneObject& object = scene.CreateObject(node.name, above);
        Transform& t = object.GetTransform();
        t.SetLocalPosition(node.position);
        t.SetLocalRotation(node.rotation);
        t.SetLocalScale(node.scale);
        copy.m_Nodes[static_cast<std::size_t>(index)] = &object;
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
            pending.push_back(*it);
    }
    // Runs after all objects are made, because a skin's joint may come later in the walk than the
    // node that uses it.
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
        const ModelNode& node = m.nodes[i];
        if (node.mesh < 0 || !copy.m_Nodes[i]) continue;
        auto& renderer = copy.m_Nodes[i]->AddComponent<Renderer>();
        renderer.SetModelMesh(copy.m_Model, node.mesh);
        if (node.skin < 0) continue;
        std::vector<Ref<SceneObject>> joints;
        for (const int joint : m.skins[static_cast<std::size_t>(node.skin)].joints)
            joints.emplace_back(copy.m_Nodes[static_cast<std::size_t>(joint)]);
        renderer.SetSkin(node.skin, std::move(joints));
    }
    return copy;
}

SceneObject* ModelInstance::Find(std::string_view name) const {
    for (std::size_t i = 0; i < m_Nodes.size(); ++i)
        if (m_Nodes[i] && m_Model->nodes[i].name == name) return m_Nodes[i];
    return nullptr;
}

}  // namespace platform
