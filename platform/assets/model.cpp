/*
 * Linear, exact-match name lookups over a loaded model, plus the matrix of a node's rest pose.
 */
#include "platform/assets/model.h"

#include <glm/gtc/matrix_transform.hpp>

namespace platform {

int Model::FindNode(std::string_view name) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

int Model::FindClip(std::string_view name) const {
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return static_cast<int>(i);
    return -1;
}

// Scales first, then rotates, then translates, relative to the parent. `node` is not checked, so a
// -1 from FindNode must not reach it.
glm::mat4 Model::LocalMatrix(int node) const {
    const ModelNode& n = nodes[static_cast<std::size_t>(node)];
    return glm::scale(glm::translate(glm::mat4(1.0f), n.position) * glm::mat4_cast(n.rotation), n.scale);
}

}  // namespace platform
