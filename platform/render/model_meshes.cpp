/*
 * Uploads models to the device on demand and caches the results per model. Each getter goes
 * through EntryOf, which finds or makes the model's entry with empty slots for its meshes, skins
 * and images; a slot still empty is filled on first use and returned as it is afterwards. Upload
 * creates the buffers for single primitives and whole meshes alike, and Bind then points one at
 * its instances. Uploading unbinds the vertex array, so fetch a primitive before binding it.
 * Release empties the cache and needs the GL context current.
 */
#include "platform/render/model_meshes.h"

#include "platform/render/gl_api.h"

#include <algorithm>

#include "platform/render/mesh_library.h"

namespace platform {

ModelMeshes::~ModelMeshes() {
    Release();
}

// The slots are sized once, when the entry is made, and an unordered_map keeps its elements in
// place as it grows. References handed out by the getters therefore stay valid until Release.
ModelMeshes::Entry& ModelMeshes::EntryOf(const ModelPtr& model) {
    auto [it, added] = m_Entries.try_emplace(model.get());
    if (added) {
        it->second.model = model;
        it->second.meshes.resize(model->meshes.size());
        it->second.wholes.resize(model->meshes.size());
        it->second.reaches.resize(model->meshes.size() * model->skins.size());
        for (auto& textures : it->second.textures)
            textures.assign(model->images.size(), 0);
    }
    return it->second;
}

const ModelMeshes::Primitive& ModelMeshes::Get(const ModelPtr& model, int mesh, int primitive) {
    Entry& entry = EntryOf(model);
    auto& primitives = entry.meshes[static_cast<std::size_t>(mesh)];
    const auto& source = model->meshes[static_cast<std::size_t>(mesh)].primitives;
    // Resized once, on the mesh's first use, so references to its primitives do not move later.
    if (primitives.empty()) primitives.resize(source.size());
    Primitive& p = primitives[static_cast<std::size_t>(primitive)];
    // A non-zero vertex array marks the primitive as already uploaded.
    if (p.vertexArray) return p;

    const ModelPrimitive& data = source[static_cast<std::size_t>(primitive)];
    Upload(p, data.vertices, data.indices);
    return p;
}

const ModelMeshes::Primitive& ModelMeshes::GetWhole(const ModelPtr& model, int mesh) {
    Entry& entry = EntryOf(model);
    Primitive& p = entry.wholes[static_cast<std::size_t>(mesh)];
    if (p.vertexArray) return p;
    std::vector<ModelVertex> vertices;
    std::vector<std::uint32_t> indices;
    for (const ModelPrimitive& part : model->meshes[static_cast<std::size_t>(mesh)].primitives) {
        // Each part's indices count from its own first vertex, so they are shifted by the vertices
        // already gathered. If the first part has 100 vertices, index 3 of the second becomes 103.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        vertices.insert(vertices.end(), part.vertices.begin(), part.vertices.end());
        for (const std::uint32_t index : part.indices)
            indices.push_back(base + index);
    }
    Upload(p, vertices, indices);
    return p;
}

const std::vector<float>& ModelMeshes::JointReach(const ModelPtr& model, int mesh, int skin) {
    Entry& entry = EntryOf(model);
    std::vector<float>& reach =
        entry.reaches[static_cast<std::size_t>(mesh) * model->skins.size() + static_cast<std::size_t>(skin)];
    if (!reach.empty()) return reach;
    const ModelSkin& s = model->skins[static_cast<std::size_t>(skin)];
    reach.assign(s.joints.size(), -1.0f);
    for (const ModelPrimitive& part : model->meshes[static_cast<std::size_t>(mesh)].primitives)
        for (const ModelVertex& v : part.vertices)
            for (int k = 0; k < 4; ++k) {
                const std::size_t joint = v.joints[k];
                // Unused influences, with no weight, and joints outside the skin do not count.
                if (v.weights[k] <= 0.0f || joint >= reach.size()) continue;
                // The inverse bind matrix takes the vertex from the mesh's bind pose into the
                // joint's frame, where its length is its distance from the joint.
                const glm::vec4 local = s.inverseBind[joint] * glm::vec4(v.position[0], v.position[1], v.position[2], 1);
                reach[joint] = std::max(reach[joint], glm::length(glm::vec3(local)));
            }
    // A little room for the rounding of the bones' arithmetic.
    for (float& r : reach)
        if (r >= 0) r = r * 1.001f + 1e-3f;
    return reach;
}

void ModelMeshes::Upload(Primitive& p, const std::vector<ModelVertex>& vertices,
                         const std::vector<std::uint32_t>& indices) {
    glGenVertexArrays(1, &p.vertexArray);
    glBindVertexArray(p.vertexArray);
    glGenBuffers(1, &p.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, p.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ModelVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    using V = ModelVertex;
    FloatAttribute(0, 3, sizeof(V), offsetof(V, position), 0);
    FloatAttribute(1, 3, sizeof(V), offsetof(V, normal), 0);
    // Model vertices have no capsule stretch, so location 2 reads a constant 0 instead of an
    // array. That constant belongs to the context, not to the vertex array.
    glDisableVertexAttribArray(2);
    glVertexAttrib1f(2, 0.0f);
    glEnableVertexAttribArray(7);
    glVertexAttribIPointer(7, 4, GL_UNSIGNED_SHORT, sizeof(V), reinterpret_cast<const void*>(offsetof(V, joints)));
    glVertexAttribDivisor(7, 0);
    FloatAttribute(8, 4, sizeof(V), offsetof(V, weights), 0);
    FloatAttribute(9, 4, sizeof(V), offsetof(V, tangent), 0);
    FloatAttribute(14, 2, sizeof(V), offsetof(V, uv), 0);
    glGenBuffers(1, &p.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.indices);
    // Indices here are 32 bits wide, unlike the 16-bit ones of the primitive shapes, so draws have
    // to name GL_UNSIGNED_INT.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    p.indexCount = static_cast<int>(indices.size());
    glBindBuffer(GL_ARRAY_BUFFER, m_InstanceBuffer);
    BindInstanceAttributes(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

unsigned ModelMeshes::Texture(const ModelPtr& model, int image, bool srgb) {
    Entry& entry = EntryOf(model);
    // The same picture can exist twice, once per colour space, if it is asked for both ways.
    unsigned& texture = entry.textures[srgb ? 1 : 0][static_cast<std::size_t>(image)];
    if (texture) return texture;
    const ModelImage& picture = model->images[static_cast<std::size_t>(image)];
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Unpack settings are context-wide, so they are set here to match tightly packed rows whatever
    // was used before.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Rows come top first; glTF's texture coordinates start at the top too.
    glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, picture.width, picture.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, picture.rgba.data());
    // The mipmaps are built from level 0, so this has to follow the upload; the minifying filter
    // needs them for the texture to be complete.
    glGenerateMipmap(GL_TEXTURE_2D);
    // One mip level's bilinear sample: a software device pays for every texel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // A first request leaves the active unit without a 2D texture, so fetch textures before
    // binding them for a draw.
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

void ModelMeshes::Bind(const Primitive& primitive, std::size_t firstInstance) const {
    glBindVertexArray(primitive.vertexArray);
    // The instance buffer is bound afresh, so a buffer set after the upload takes effect here.
    glBindBuffer(GL_ARRAY_BUFFER, m_InstanceBuffer);
    BindInstanceAttributes(firstInstance);
}

void ModelMeshes::Release() {
    for (auto& [model, entry] : m_Entries) {
        const auto release = [](Primitive& p) {
            if (p.vertexArray) glDeleteVertexArrays(1, &p.vertexArray);
            if (p.vertices) glDeleteBuffers(1, &p.vertices);
            if (p.indices) glDeleteBuffers(1, &p.indices);
        };
        for (auto& mesh : entry.meshes)
            for (Primitive& p : mesh)
                release(p);
        for (Primitive& p : entry.wholes)
            release(p);
        for (auto& textures : entry.textures)
            for (unsigned t : textures)
                if (t) glDeleteTextures(1, &t);
    }
    // Also drops the held model pointers, and ends the life of every reference the getters
    // returned.
    m_Entries.clear();
}

}  // namespace platform
