/*
 * Builds small glTF models in memory and turns them into binary glTF bytes, or writes such bytes
 * to disk. A Document gathers geometry, keys and encoded pictures in one shared buffer; views,
 * accessors, textures and nodes refer to each other by index. Bytes go in first, the returned
 * index is then put in a primitive, skin or sampler, and serialising comes last. The box and the
 * skinned bar are built this way on a fresh Document, which is why they can use index 0 for their
 * single mesh and material.
 */
#include "tests/support/model_files.h"

#include <png.h>

#include <cstring>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_models {
namespace {

// Pads before adding, not after, so each block starts on a multiple of 4 whatever came before.
// Three 16-bit indices leave 6 bytes; the next call adds two zeros and starts at 8. A size of 0
// only pads.
void Append(std::vector<unsigned char>& data, const void* bytes, std::size_t size) {
    while (data.size() % 4)
        data.push_back(0);
    const auto* p = static_cast<const unsigned char*>(bytes);
    data.insert(data.end(), p, p + size);
}

}  // namespace

// Buffer 0 and scene 0 must exist from the start: AddView, AddNode and Bytes index them without a
// check.
Document::Document() {
    model.asset.version = "2.0";
    model.buffers.emplace_back();
    model.scenes.emplace_back();
    model.defaultScene = 0;
}

int Document::AddView(const void* bytes, std::size_t size) {
    auto& data = model.buffers[0].data;
    // Pad first, so that the size read below is the true offset. Otherwise the later Append would
    // put its padding after the recorded offset and the view would begin inside it.
    Append(data, nullptr, 0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = data.size();
    view.byteLength = size;
    Append(data, bytes, size);
    model.bufferViews.push_back(view);
    return static_cast<int>(model.bufferViews.size()) - 1;
}

// Gives each accessor its own tightly packed view. The count is in elements, neither bytes nor
// components: 24 VEC3 floats are 288 bytes with a count of 24. The caller must keep size, type and
// count in agreement.
int Document::AddAccessor(const void* bytes, std::size_t size, int componentType, int type, std::size_t count) {
    tinygltf::Accessor a;
    a.bufferView = AddView(bytes, size);
    a.componentType = componentType;
    a.type = type;
    a.count = count;
    model.accessors.push_back(a);
    return static_cast<int>(model.accessors.size()) - 1;
}

int Document::AddFloats(const std::vector<float>& values, int type, bool minMax) {
    // Components per element, 3 for VEC3 and 16 for MAT4. The length of values must be a multiple
    // of it, as the division below drops a remainder.
    const auto n = static_cast<std::size_t>(tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(type)));
    const int index = AddAccessor(values.data(), values.size() * sizeof(float), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                  type, values.size() / n);
    // glTF demands bounds for positions and for animation key times. Value i belongs to component
    // i % n, so a VEC3 gets separate bounds for x, y and z.
    if (minMax) {
        tinygltf::Accessor& a = model.accessors.back();
        // The bounds start inverted so that the first value replaces both.
        a.minValues.assign(n, 1e30);
        a.maxValues.assign(n, -1e30);
        for (std::size_t i = 0; i < values.size(); ++i) {
            a.minValues[i % n] = std::min(a.minValues[i % n], double(values[i]));
            a.maxValues[i % n] = std::max(a.maxValues[i % n], double(values[i]));
        }
    }
    return index;
}

// Indices are 16 bits wide, which limits a mesh to vertices such an index can reach.
int Document::AddIndices(const std::vector<std::uint16_t>& indices) {
    return AddAccessor(indices.data(), indices.size() * sizeof(std::uint16_t), TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                       TINYGLTF_TYPE_SCALAR, indices.size());
}

// Takes four joint numbers per vertex, unused ones included, so 12 vertices need 48 bytes.
int Document::AddJoints(const std::vector<std::uint8_t>& joints) {
    return AddAccessor(joints.data(), joints.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4,
                       joints.size() / 4);
}

// Expects width * height * 4 bytes, top row first with no padding between rows; the row stride of
// 0 passed to libpng means just that.
int Document::AddTexture(int width, int height, const std::vector<std::uint8_t>& rgba) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no memory to write to, libpng only reports the size needed; the second call encodes and
    // sets size to the bytes written.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("png size");
    std::vector<unsigned char> encoded(size);
    if (!png_image_write_to_memory(&png, encoded.data(), &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("png write");
    tinygltf::Image image;
    image.bufferView = AddView(encoded.data(), size);
    // An image held in a buffer view has no file name to tell its format, so glTF requires the
    // MIME type.
    image.mimeType = "image/png";
    model.images.push_back(image);
    tinygltf::Texture texture;
    texture.source = static_cast<int>(model.images.size()) - 1;
    model.textures.push_back(texture);
    return static_cast<int>(model.textures.size()) - 1;
}

// The parent must have been added already. Nodes are handed out as indices because a later
// push_back may move them and leave references dangling.
int Document::AddNode(const std::string& name, std::vector<double> translation, int parent) {
    tinygltf::Node node;
    node.name = name;
    node.translation = std::move(translation);
    model.nodes.push_back(node);
    const int index = static_cast<int>(model.nodes.size()) - 1;
    // A node is listed either as a root of the scene or under one parent, which keeps the nodes a
    // tree as glTF requires.
    if (parent < 0)
        model.scenes[0].nodes.push_back(index);
    else
        model.nodes[static_cast<std::size_t>(parent)].children.push_back(index);
    return index;
}

std::vector<std::uint8_t> Document::Bytes() {
    // Rounds the buffer up to a multiple of 4, as binary glTF chunks need: 6 becomes 8, and 8
    // stays 8. This changes the model, but a second call adds nothing more.
    model.buffers[0].data.resize((model.buffers[0].data.size() + 3) / 4 * 4);
    tinygltf::TinyGLTF writer;
    std::ostringstream out;
    if (!writer.WriteGltfSceneToStream(&model, out, false, true)) throw std::runtime_error("glb write");
    const std::string s = out.str();
    return {s.begin(), s.end()};
}

std::vector<std::uint8_t> Box(float size, std::vector<double> color, std::vector<double> glow, bool textured) {
    return BoxDocument(size, std::move(color), std::move(glow), textured).Bytes();
}

// Corners are not shared between faces, since each face needs its own normal and texture
// coordinates: 24 vertices and 36 indices in all.
Document BoxDocument(float size, std::vector<double> color, std::vector<double> glow, bool textured) {
    Document d;
    const float h = size * 0.5f;
    std::vector<float> positions, normals, uvs;
    std::vector<std::uint16_t> indices;
    // Six faces, each four corners counter-clockwise seen from outside
    // (glTF is right-handed: u x v is the face's normal).
    struct Face {
        float n[3], u[3], v[3];
    };
    const Face faces[6] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                           {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
    for (const Face& f : faces) {
        const float* n = f.n;
        const float* u = f.u;
        const float* v = f.v;
        // Taken before the face's corners are added, so it is the number of its first vertex: 0,
        // 4, 8 and so on up to 20.
        const auto base = static_cast<std::uint16_t>(positions.size() / 3);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            // Steps from the centre out to the face, then along its two edges. With size 2 the
            // first face's corner (-1, -1) is (1, -1, 1).
            for (int k = 0; k < 3; ++k)
                positions.push_back(h * (n[k] + c[0] * u[k] + c[1] * v[k]));
            normals.insert(normals.end(), {n[0], n[1], n[2]});
            // Maps -1..1 to 0..1. In glTF v = 0 is the picture's top row, which lands on the c[1]
            // = -1 edge; the rows of the picture below are alike, so only left and right matter.
            uvs.insert(uvs.end(), {(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f});
        }
        indices.insert(indices.end(), {base, static_cast<std::uint16_t>(base + 1),
                                       static_cast<std::uint16_t>(base + 2), base,
                                       static_cast<std::uint16_t>(base + 2),
                                       static_cast<std::uint16_t>(base + 3)});
    }
    tinygltf::Primitive p;
    p.attributes["POSITION"] = d.AddFloats(positions, TINYGLTF_TYPE_VEC3, true);
    p.attributes["NORMAL"] = d.AddFloats(normals, TINYGLTF_TYPE_VEC3);
    p.attributes["TEXCOORD_0"] = d.AddFloats(uvs, TINYGLTF_TYPE_VEC2);
    p.indices = d.AddIndices(indices);
    p.material = 0;
    p.mode = TINYGLTF_MODE_TRIANGLES;
    tinygltf::Material m;
    m.name = "Paint";
    // The colour needs four numbers and the glow three, as glTF defines these factors.
    m.pbrMetallicRoughness.baseColorFactor = color;
    m.pbrMetallicRoughness.metallicFactor = 0.0;
    m.pbrMetallicRoughness.roughnessFactor = 0.8;
    m.emissiveFactor = glow;
    if (textured) {
        // Left half red, right half blue, as the picture is seen.
        m.pbrMetallicRoughness.baseColorTexture.index =
            d.AddTexture(2, 2, {255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255});
        // The glow factor multiplies this texture, so a black glow stays dark even when textured.
        m.emissiveTexture.index = m.pbrMetallicRoughness.baseColorTexture.index;
    }
    d.model.materials.push_back(m);
    tinygltf::Mesh mesh;
    mesh.name = "BoxMesh";
    mesh.primitives.push_back(p);
    d.model.meshes.push_back(mesh);
    const int node = d.AddNode("Box");
    d.model.nodes[static_cast<std::size_t>(node)].mesh = 0;
    return d;
}

std::vector<std::uint8_t> SkinnedBar() {
    Document d;
    // A square bar 0.2 m thick: rings of four corners at 0, 0.5 and 1 m; the
    // lower half on "Root", the upper on "Tip" (the middle ring shared).
    std::vector<float> positions;
    std::vector<std::uint8_t> joints;
    std::vector<float> weights;
    const float corners[4][2] = {{-0.1f, -0.1f}, {0.1f, -0.1f}, {0.1f, 0.1f}, {-0.1f, 0.1f}};
    for (int ring = 0; ring < 3; ++ring) {
        for (const auto& c : corners) {
            positions.insert(positions.end(), {c[0], 0.5f * static_cast<float>(ring), c[1]});
            // These numbers index skin.joints, not the nodes: 0 is root and 1 is tip. Only the top
            // ring follows the tip, with full weight.
            const std::uint8_t j = ring == 2 ? 1 : 0;
            joints.insert(joints.end(), {j, 0, 0, 0});
            weights.insert(weights.end(), {1, 0, 0, 0});
        }
    }
    std::vector<std::uint16_t> indices;
    for (std::uint16_t ring = 0; ring < 2; ++ring) {
        for (std::uint16_t k = 0; k < 4; ++k) {
            const auto a = static_cast<std::uint16_t>(ring * 4 + k);
            // The remainder closes the ring: for ring 1 and k = 3, a is 7 and b is 4. Adding 4
            // gives the same corner one ring up.
            const auto b = static_cast<std::uint16_t>(ring * 4 + (k + 1) % 4);
            indices.insert(indices.end(), {a, static_cast<std::uint16_t>(b + 4), b, a,
                                           static_cast<std::uint16_t>(a + 4), static_cast<std::uint16_t>(b + 4)});
        }
    }
    tinygltf::Primitive p;
    p.attributes["POSITION"] = d.AddFloats(positions, TINYGLTF_TYPE_VEC3, true);
    p.attributes["JOINTS_0"] = d.AddJoints(joints);
    p.attributes["WEIGHTS_0"] = d.AddFloats(weights, TINYGLTF_TYPE_VEC4);
    p.indices = d.AddIndices(indices);
    p.mode = TINYGLTF_MODE_TRIANGLES;
    p.material = 0;
    tinygltf::Material m;
    m.name = "Bar";
    m.pbrMetallicRoughness.baseColorFactor = {0, 0, 0, 1};
    m.emissiveFactor = {0.9, 0.5, 0.1};
    // The bar has no end caps, so its inner sides can be seen and must be drawn too.
    m.doubleSided = true;
    d.model.materials.push_back(m);
    tinygltf::Mesh mesh;
    mesh.name = "BarMesh";
    mesh.primitives.push_back(p);
    d.model.meshes.push_back(mesh);

    const int body = d.AddNode("Bar");
    d.model.nodes[static_cast<std::size_t>(body)].mesh = 0;
    d.model.nodes[static_cast<std::size_t>(body)].skin = 0;
    const int root = d.AddNode("Root");
    const int tip = d.AddNode("Tip", {0, 0.5, 0}, root);
    // At rest the marker is 1 m up, at the bar's top. When the tip has turned 90 degrees about z,
    // it is at (-0.5, 0.5, 0).
    d.AddNode("Marker", {0, 0.5, 0}, tip);
    tinygltf::Skin skin;
    skin.name = "BarSkin";
    skin.joints = {root, tip};
    // Matrices are column by column, in the order of skin.joints. The tip's moves down 0.5 m,
    // undoing its rest position, so the unposed bar keeps its shape.
    skin.inverseBindMatrices = d.AddFloats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  //
                                            1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.5f, 0, 1},
                                           TINYGLTF_TYPE_MAT4);
    d.model.skins.push_back(skin);

    const auto clip = [&](const char* name, float endAngle) {
        tinygltf::Animation a;
        a.name = name;
        tinygltf::AnimationSampler s;
        // Keys every quarter of the turn, as exported clips key densely.
        std::vector<float> times, values;
        for (int k = 0; k <= 4; ++k) {
            // A quaternion holds half the angle, here in radians: the last key of a 90 degree clip
            // has 45 degrees, giving z and w of about 0.707.
            const float half = endAngle * 0.25f * static_cast<float>(k) * 0.5f * 3.14159265f / 180.0f;
            times.push_back(0.25f * static_cast<float>(k));
            values.insert(values.end(), {0, 0, std::sin(half), std::cos(half)});
        }
        s.input = d.AddFloats(times, TINYGLTF_TYPE_SCALAR, true);
        s.output = d.AddFloats(values, TINYGLTF_TYPE_VEC4);
        s.interpolation = "LINEAR";
        a.samplers.push_back(s);
        tinygltf::AnimationChannel c;
        // Counts within this animation's own samplers, so it is 0 for each clip.
        c.sampler = 0;
        c.target_node = tip;
        c.target_path = "rotation";
        a.channels.push_back(c);
        d.model.animations.push_back(a);
    };
    clip("Bend", 90.0f);
    // Has the same five keys, all without rotation, so it still drives the tip but holds it at
    // rest.
    clip("Still", 0.0f);
    return d.Bytes();
}

void Write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this check catches it along with
    // a failed write.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace test_models
