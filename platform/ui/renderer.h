// A renderer: a primitive shape, or a mesh of a loaded model, with its own
// material instances.
//
// Every renderer owns copies of its materials, so tinting one object never
// tints another that was made with the same material. The shape and size
// are what a renderer draws; headless runs keep them as data.
//
// A model mesh (SetModelMesh) is drawn at the object's transform, its size
// ignored; its primitives take the renderer's materials in order, each made
// from the model's material (ModelMaterials) so that a tint works on a
// model as on a shape. A skinned mesh also names the objects of its joints,
// in the order of the model's skin (ModelInstance makes them): the vertices
// follow those objects wherever the animator or anything else puts them.
#pragma once

#include <string>
#include <vector>

#include "platform/assets/model.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace platform {

struct Material {
    std::string name;
    Color color = Color::White();
    // Light given off, for lamps and screens; zero for plain surfaces.
    Color emission = Color::Clear();
    // How the surface takes light: 0 for paint or plastic to 1 for bare
    // metal, and 0 for matt to 1 for polished.
    float metallic = 0.0f;
    float smoothness = 0.3f;
    // Added to a model's texture coordinates: a chain or a belt that runs.
    Vector2 uvOffset{0, 0};
    // The model material this one was made from, for its maps and alpha
    // mode; null for a plain material. The renderer's model keeps it alive.
    const ModelMaterial* source = nullptr;

    // A material for a model's primitive: the factors as this struct keeps
    // them (sRGB colours, smoothness), the maps through `source`.
    static Material FromModel(const ModelMaterial& m);
};

enum class Shape { Box, Sphere, Capsule, Cylinder, Quad };

class Renderer : public Component {
public:
    Renderer() { SetReceivesUpdate(false); }
    Renderer(Shape shape, Vector3 size, std::vector<Material> materials)
        : m_Shape(shape), m_Size(size), m_Materials(std::move(materials)) {
        SetReceivesUpdate(false);
    }

    Shape GetShape() const { return m_Shape; }
    void SetShape(Shape shape) { m_Shape = shape; }
    const Vector3& Size() const { return m_Size; }
    void SetSize(const Vector3& size) { m_Size = size; }

    // A mesh of `model` (an index into its meshes) instead of the shape, with
    // one material per primitive made from the model's; null: the shape again.
    void SetModelMesh(ModelPtr model, int mesh);
    const Model* GetModel() const { return m_Model.get(); }
    const ModelPtr& GetModelPtr() const { return m_Model; }
    int ModelMeshIndex() const { return m_Mesh; }
    // The skin of a model mesh, and its joints' objects in the skin's order.
    void SetSkin(int skin, std::vector<Ref<SceneObject>> joints);
    int SkinIndex() const { return m_Skin; }
    const std::vector<Ref<SceneObject>>& Joints() const { return m_Joints; }
    // Whether the surfaces throw shadows (effects and see-through panes do not).
    bool CastsShadows() const { return m_CastsShadows; }
    void SetCastsShadows(bool casts) { m_CastsShadows = casts; }

    // The renderer's own material instances, in order.
    std::vector<Material>& Materials() { return m_Materials; }
    const std::vector<Material>& Materials() const { return m_Materials; }
    // The first material, the one most objects have.
    Material& GetMaterial() { return m_Materials.empty() ? AddMaterial({}) : m_Materials.front(); }
    Material& AddMaterial(Material material) {
        m_Materials.push_back(std::move(material));
        return m_Materials.back();
    }

private:
    Shape m_Shape = Shape::Box;
    Vector3 m_Size{1, 1, 1};
    std::vector<Material> m_Materials;
    ModelPtr m_Model;
    int m_Mesh = -1;
    int m_Skin = -1;
    std::vector<Ref<SceneObject>> m_Joints;
    bool m_CastsShadows = true;
};

}  // namespace platform
