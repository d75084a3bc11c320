/*
 * Copies a model material into the renderer's own form, and ties a renderer to a model's mesh and
 * then to a skin. SetModelMesh forgets the skin and joints of the mesh before, so SetSkin has to
 * come after it.
 */
#include "platform/ui/renderer.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

float ToSrgb(float linear) {
    return std::pow(std::clamp(linear, 0.0f, 1.0f), 1.0f / 2.2f);
}

}  // namespace

Material Material::FromModel(const ModelMaterial& m) {
    Material out;
    out.name = m.name;
    out.color = {ToSrgb(m.baseColor.r), ToSrgb(m.baseColor.g), ToSrgb(m.baseColor.b), m.baseColor.a};
    // Emission brighter than 1 keeps its hue in the colour and its strength in alpha.
    const float peak = std::max({m.emissive.x, m.emissive.y, m.emissive.z});
    if (peak > 0) {
        // An emission of (4, 2, 0) has scale 4 and becomes about (1, 0.73, 0) with alpha 4; one
        // that peaks at 0.5 is not scaled up, so it stays dim.
        const float scale = std::max(peak, 1.0f);
        out.emission = {ToSrgb(m.emissive.x / scale), ToSrgb(m.emissive.y / scale), ToSrgb(m.emissive.z / scale),
                        scale};
    }
    out.metallic = m.metallic;
    out.smoothness = 1.0f - m.roughness;
    out.source = &m;
    return out;
}

void Renderer::SetModelMesh(ModelPtr model, int mesh) {
    m_Model = std::move(model);
    m_Mesh = m_Model ? mesh : -1;
    m_Skin = -1;
    m_Joints.clear();
    m_Materials.clear();
    if (!m_Model) return;
    // Static, because materials made from it keep its address in `source`.
    static const ModelMaterial c_Default{};
    for (const ModelPrimitive& p : m_Model->meshes.at(static_cast<std::size_t>(mesh)).primitives)
        m_Materials.push_back(Material::FromModel(
            p.material >= 0 ? m_Model->materials[static_cast<std::size_t>(p.material)] : c_Default));
}

void Renderer::SetSkin(int skin, std::vector<Ref<SceneObject>> joints) {
    m_Skin = skin;
    m_Joints = std::move(joints);
}

}  // namespace platform
