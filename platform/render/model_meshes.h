// The device's copies of models: one vertex array per primitive of a model
// mesh and one texture per picture, made the first time a pass draws them
// and kept until the device goes (models live as long as the process, see
// ModelLibrary, so nothing is made twice). A primitive's vertex array reads
// the model's vertices (locations 0, 1, 7, 8, 9 and 14 of the mesh program)
// and its instances from the pass's instance buffer, like the shapes'.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "platform/assets/model.h"

namespace platform {

class ModelMeshes {
public:
    struct Primitive {
        unsigned vertexArray = 0;
        unsigned vertices = 0;
        unsigned indices = 0;
        int indexCount = 0;
    };

    ModelMeshes() = default;
    ~ModelMeshes();
    ModelMeshes(const ModelMeshes&) = delete;
    ModelMeshes& operator=(const ModelMeshes&) = delete;

    void SetInstanceBuffer(unsigned buffer) { m_InstanceBuffer = buffer; }
    const Primitive& Get(const ModelPtr& model, int mesh, int primitive);
    // Every primitive of the mesh in one, for passes that need no materials
    // (the shadow maps): one draw a mesh instead of one a material.
    const Primitive& GetWhole(const ModelPtr& model, int mesh);
    // How far from each joint of the skin (in the joint's own frame) the
    // mesh's vertices it moves lie, -1 for a joint that moves none: a box
    // round the joints where they are, each grown by its reach, holds the
    // skinned mesh in any pose.
    const std::vector<float>& JointReach(const ModelPtr& model, int mesh, int skin);
    // The picture as a mipmapped texture; colour pictures (base colour,
    // emission) are sRGB, data (normals, metal and roughness) linear.
    unsigned Texture(const ModelPtr& model, int image, bool srgb);
    // Binds the primitive's vertex array with its instances starting at `firstInstance`.
    void Bind(const Primitive& primitive, std::size_t firstInstance) const;
    void Release();

private:
    struct Entry {
        ModelPtr model;  // kept, so the address is never another model's
        std::vector<std::vector<Primitive>> meshes;
        std::vector<Primitive> wholes;  // by mesh
        std::vector<std::vector<float>> reaches;  // by mesh * skins + skin
        std::vector<unsigned> textures[2];  // linear, sRGB
    };
    Entry& EntryOf(const ModelPtr& model);
    void Upload(Primitive& p, const std::vector<ModelVertex>& vertices, const std::vector<std::uint32_t>& indices);

    std::unordered_map<const Model*, Entry> m_Entries;
    unsigned m_InstanceBuffer = 0;
};

}  // namespace platform
