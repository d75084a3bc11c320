// A model as loaded from a glTF file: meshes, materials with their decoded
// pictures, the node hierarchy, skins and animation clips.
//
// Everything is in the engine's frame (+y up, +z forward, +x right, metres):
// glTF's right-handed frame (+x to the model's left) is mirrored across x when
// the file is read, positions, rotations, inverse bind matrices and clip keys
// alike, so nothing downstream needs to know (the triangles keep their order:
// the mirror and the change of handedness cancel on screen). A model is
// read-only once loaded and shared by every object that shows it (see
// ModelLibrary); headless runs load the same data, since skeletons and clips
// move colliders that play a part in the game.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/math.h"

namespace platform {

// A picture of a material, decoded to 8-bit RGBA rows, top row first.
struct ModelImage {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

enum class AlphaMode : unsigned char { Opaque, Mask, Blend };

// A metallic-roughness material. Factors multiply their maps; a map is an
// index into Model::images, or -1 for none. Colours are linear, as in glTF.
struct ModelMaterial {
    std::string name;
    Color baseColor = Color::White();
    int baseColorMap = -1;
    float metallic = 1.0f;
    float roughness = 1.0f;
    int metallicRoughnessMap = -1;  // roughness in green, metallic in blue
    int normalMap = -1;
    float normalScale = 1.0f;
    Vector3 emissive{0, 0, 0};
    int emissiveMap = -1;
    AlphaMode alphaMode = AlphaMode::Opaque;
    float alphaCutoff = 0.5f;
    bool doubleSided = false;
};

// One vertex as the renderer uploads it. Joints index the skin's joint list;
// a mesh without a skin has weights (1, 0, 0, 0) on joint 0.
struct ModelVertex {
    float position[3];
    float normal[3];
    float tangent[4];  // xyz along +u, w the handedness of the bitangent
    float uv[2];
    std::uint16_t joints[4];
    float weights[4];
};

struct ModelPrimitive {
    std::vector<ModelVertex> vertices;
    // Triangles, counter-clockwise on screen seen from outside (in the
    // engine's left-handed frame the cross product of the edges points in).
    std::vector<std::uint32_t> indices;
    int material = -1;                   // index into Model::materials, -1: the default
    Vector3 boundsMin{0, 0, 0};
    Vector3 boundsMax{0, 0, 0};
};

struct ModelMesh {
    std::string name;
    std::vector<ModelPrimitive> primitives;
};

struct ModelNode {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};
    int mesh = -1;
    int skin = -1;
};

struct ModelSkin {
    std::string name;
    std::vector<int> joints;  // node indices
    std::vector<glm::mat4> inverseBind;  // one per joint
};

// One animated property of one node. Values are xyz (translation, scale) or
// a quaternion as (x, y, z, w); cubic-spline keys carry their in- and
// out-tangents beside the value, three entries per key, as in glTF.
struct ModelChannel {
    enum class Path : unsigned char { Translation, Rotation, Scale };
    enum class Interpolation : unsigned char { Step, Linear, CubicSpline };
    int node = -1;
    Path path = Path::Translation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;  // seconds, increasing
    std::vector<glm::vec4> values;
};

struct ModelClip {
    std::string name;
    float length = 0;  // seconds: the last key of any channel
    std::vector<ModelChannel> channels;
};

class Model {
public:
    std::string path;  // the file it came from, as the scene named it
    std::vector<ModelImage> images;
    std::vector<ModelMaterial> materials;
    std::vector<ModelMesh> meshes;
    std::vector<ModelNode> nodes;
    std::vector<int> roots;  // the nodes of the file's scene with no parent
    std::vector<ModelSkin> skins;
    std::vector<ModelClip> clips;

    // The first node, mesh or clip of that name, or -1.
    int FindNode(std::string_view name) const;
    int FindClip(std::string_view name) const;
    // The node's local matrix from its rest pose.
    glm::mat4 LocalMatrix(int node) const;
};

using ModelPtr = std::shared_ptr<const Model>;

}  // namespace platform
