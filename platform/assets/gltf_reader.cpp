/*
 * Turns a binary glTF file, from disk or from bytes in memory, into the engine's Model, or throws
 * a DataError naming the file and the part at fault. Read loads the file and hands the bytes to
 * ReadBytes, which has tinygltf parse them with callbacks that decode PNG pictures and refuse
 * outside files. Materials, meshes, nodes, skins and clips are then converted in that order: skins
 * look at the finished nodes and meshes, and clips at the finished nodes. Accessor data goes
 * through Elements, which checks its range when made. Positions, rotations and matrices are
 * mirrored across x on the way, so any new spatial data must be mirrored too.
 */
#include "platform/assets/gltf_reader.h"

#include <fmt/format.h>
#include <png.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>

#include <glm/gtc/type_ptr.hpp>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/data/data_error.h"

namespace platform {
namespace {

// Pictures larger than this on a side are refused: a file is not allowed to
// make the game allocate gigabytes.
constexpr int c_MaxImageSide = 8192;
// 512 MiB, tested in Read before the buffer is allocated. It also keeps the size well within the
// unsigned that ReadBytes passes to tinygltf.
constexpr std::uintmax_t c_MaxFileBytes = 512u * 1024u * 1024u;

// Being noreturn matters to the callers: Elements::Index ends in a call to it with no return
// after, and the checks below go straight on to use the index they have just tested.
[[noreturn]] void Fail(const std::string& file, const std::string& what) {
    throw DataError(fmt::format("{}: {}", file, what));
}

// tinygltf's picture callback: PNG through libpng into 8-bit RGBA.
bool DecodePng(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
               const unsigned char* bytes, int size, void*) {
    // The eight bytes that open a PNG. The size is tested first, so the comparison does not read
    // past a shorter buffer.
    static constexpr unsigned char c_Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(bytes, c_Signature, 8) != 0) {
        if (err) *err += fmt::format("picture {} is not a PNG (only PNG pictures are read)", index);
        return false;
    }
    // libpng's simplified interface wants the struct zeroed and its version set before the first
    // call. The begin call reads only the header, so the size can be judged before any pixels are
    // allocated.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes, static_cast<std::size_t>(size))) {
        if (err) *err += fmt::format("picture {} cannot be decoded: {}", index, png.message);
        return false;
    }
    // At the limit a picture takes 8192 x 8192 x 4 bytes, 256 MiB. This way out comes before
    // png_image_finish_read, which would have released libpng's state, so the state is freed by
    // hand.
    if (png.width == 0 || png.height == 0 || png.width > c_MaxImageSide || png.height > c_MaxImageSide) {
        if (err)
            *err += fmt::format("picture {} is {} x {} (at most {} on a side)", index, png.width, png.height,
                                c_MaxImageSide);
        png_image_free(&png);
        return false;
    }
    // The format has to be set before PNG_IMAGE_SIZE, which works out the bytes from it: a 16 x 16
    // picture needs 16 x 16 x 4 = 1024. Other PNG kinds, such as grey or palette, are converted to
    // it by libpng.
    png.format = PNG_FORMAT_RGBA;
    image->image.resize(PNG_IMAGE_SIZE(png));
    // No background colour, no colour map, and a row stride of 0, which means rows packed without
    // gaps, top row first.
    if (!png_image_finish_read(&png, nullptr, image->image.data(), 0, nullptr)) {
        if (err) *err += fmt::format("picture {} cannot be decoded: {}", index, png.message);
        png_image_free(&png);
        return false;
    }
    // Describes the pixels as they now are, not as the PNG stored them: four 8-bit channels.
    // ReadBytes later takes the width, the height and the pixels from here.
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    return true;
}

// Only what the .glb holds is read.
bool NoFileExists(const std::string&, void*) {
    // Answers no for any path, so tinygltf does not find a file beside the model.
    return false;
}
std::string SamePath(const std::string& path, void*) {
    // Leaves the path as written, so that it appears in the errors as the model names it.
    return path;
}
bool RefuseRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    // The message lands in the error string that ReadBytes reports when the load fails.
    if (err) *err += fmt::format("it refers to another file, '{}' (everything must be inside the .glb)", path);
    return false;
}
bool RefuseWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    // Loading has nothing to write; this fills the last of the callbacks and reports failure if it
    // is called.
    return false;
}

// The engine's frame is glTF's mirrored across x.
Vector3 MirrorVector(float x, float y, float z) {
    // (1, 2, 3) becomes (-1, 2, 3). It serves points and directions alike, and applying it twice
    // gives the input back.
    return {-x, y, z};
}
Quaternion MirrorRotation(float x, float y, float z, float w) {
    // Mirroring across x flips the axis's x and reverses the sense of the turn, which together
    // leave x and w alone and negate y and z. A quarter turn about y, (0, 0.71, 0, 0.71) as x, y,
    // z, w, becomes (0, -0.71, 0, 0.71). Note the constructor takes w first, while glTF stores it
    // last.
    return glm::normalize(Quaternion(w, x, -y, -z));
}
glm::mat4 MirrorMatrix(const glm::mat4& m) {
    // The mirror is its own inverse, so s * m * s is the same transform expressed in the engine's
    // frame. Products keep working: mirroring two matrices and multiplying them gives the mirrored
    // product, so node and inverse bind matrices may be converted separately.
    const glm::mat4 s = glm::scale(glm::mat4(1.0f), Vector3(-1, 1, 1));
    return s * m * s;
}

// One accessor's elements, checked against its buffer once, read as floats.
class Elements {
public:
    // Throws unless the accessor, its view and its buffer exist and the elements lie inside the
    // view. At and Index rely on this and do not check the element number again, so callers must
    // keep it below Count.
    Elements(const tinygltf::Model& model, int index, const std::string& file, const std::string& what)
        : m_File(file), m_What(what) {
        if (index < 0 || index >= static_cast<int>(model.accessors.size()))
            Fail(file, fmt::format("{}: accessor {} does not exist", what, index));
        const tinygltf::Accessor& a = model.accessors[static_cast<std::size_t>(index)];
        if (a.sparse.isSparse) Fail(file, fmt::format("{}: sparse accessor {} is not read", what, index));
        // The count and type are recorded before the early return below, so an accessor without a
        // buffer view still reports its size and passes Expect.
        m_Count = a.count;
        m_Components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        m_Type = a.componentType;
        m_Normalized = a.normalized;
        const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        if (m_Components <= 0 || size <= 0)
            Fail(file, fmt::format("{}: accessor {} has an unknown type", what, index));
        m_ComponentSize = static_cast<std::size_t>(size);
        // glTF lets an accessor leave out its buffer view to mean zeros. m_Data stays null, and At
        // and Index answer 0 for it.
        if (a.bufferView < 0) return;  // all zeros
        if (a.bufferView >= static_cast<int>(model.bufferViews.size()))
            Fail(file, fmt::format("{}: accessor {} names buffer view {}, which does not exist", what, index,
                                   a.bufferView));
        const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size()))
            Fail(file, fmt::format("{}: buffer view {} names a buffer that does not exist", what, a.bufferView));
        const std::vector<unsigned char>& data = model.buffers[static_cast<std::size_t>(view.buffer)].data;
        const std::size_t element = m_ComponentSize * static_cast<std::size_t>(m_Components);
        // A stride of 0 means the elements follow each other without gaps; otherwise it is the
        // distance between starts in interleaved data.
        m_Stride = view.byteStride ? view.byteStride : element;
        const std::size_t start = view.byteOffset + a.byteOffset;
        // The last element needs only its own bytes, not a whole stride. Three 12-byte positions
        // at a stride of 32 from offset 12 end at 12 + 32 x 2 + 12 = 88, not 108. With no elements
        // nothing is read, and the separate case keeps m_Count - 1 from wrapping round.
        const std::size_t end = m_Count == 0 ? start : start + m_Stride * (m_Count - 1) + element;
        if (view.byteOffset + view.byteLength > data.size() || end > view.byteOffset + view.byteLength ||
            end < start)
            Fail(file, fmt::format("{}: accessor {} runs past the end of its buffer", what, index));
        m_Data = data.data() + start;
    }

    std::size_t Count() const { return m_Count; }
    int Components() const { return m_Components; }
    // Normalized integers count as fractions here, since At scales them to 0..1 or -1..1. JOINTS_0
    // needs whole numbers and is tested with this.
    bool IsInteger() const {
        return m_Type != TINYGLTF_COMPONENT_TYPE_FLOAT && !m_Normalized;
    }

    // Component c of element i as a float. A component past the element's last, or an accessor
    // without data, reads as 0. Integers become fractions only where the accessor is marked
    // normalized.
    float At(std::size_t i, int c) const {
        if (!m_Data || c >= m_Components) return 0.0f;
        const unsigned char* p = m_Data + i * m_Stride + static_cast<std::size_t>(c) * m_ComponentSize;
        switch (m_Type) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float v;
                // Copied out rather than read through a float pointer, since nothing here checks
                // that the data is aligned. The same goes for the wider integers below.
                std::memcpy(&v, p, sizeof v);
                // NaN and infinity become 0 here, so they do not reach the bounds, the normals or
                // the range tests of later steps, where a NaN would compare false and slip
                // through.
                return std::isfinite(v) ? v : 0.0f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return m_Normalized ? *p / 255.0f : static_cast<float>(*p);
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const auto v = static_cast<float>(static_cast<std::int8_t>(*p));
                // The signed range has one more value below zero than above: -128 / 127 is about
                // -1.008, so it is held at -1. The 16-bit case does the same with -32768.
                return m_Normalized ? std::max(v / 127.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, sizeof v);
                return m_Normalized ? v / 65535.0f : static_cast<float>(v);
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t v;
                std::memcpy(&v, p, sizeof v);
                return m_Normalized ? std::max(v / 32767.0f, -1.0f) : static_cast<float>(v);
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t v;
                std::memcpy(&v, p, sizeof v);
                // A float holds whole numbers exactly only up to 16777216, so vertex indices are
                // read with Index instead.
                return static_cast<float>(v);
            }
        }
        // Reached by a component type that has a size but no case above.
        return 0.0f;
    }
    // The first component of element i as an exact integer, for vertex indices. Signed and float
    // types throw, though only when there is data to read; an accessor without a view gives 0.
    std::uint32_t Index(std::size_t i) const {
        if (!m_Data) return 0;
        const unsigned char* p = m_Data + i * m_Stride;
        switch (m_Type) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return *p;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, sizeof v);
                return v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t v;
                std::memcpy(&v, p, sizeof v);
                return v;
            }
        }
        Fail(m_File, fmt::format("{}: indices must be unsigned integers", m_What));
    }
    // Checks the element's width, which At would not report: it gives 0 for a component that is
    // not there.
    void Expect(int components, const char* kind) const {
        if (m_Components != components)
            Fail(m_File, fmt::format("{}: {} has {} components, not {}", m_What, kind, m_Components, components));
    }

private:
    // A reference, so an Elements must not outlive the file name it was made with. m_What is a
    // copy, because callers pass a temporary.
    const std::string& m_File;
    std::string m_What;
    // Points into the tinygltf model's buffer, which must stay in place while this is used. Null
    // means that the elements read as zeros.
    const unsigned char* m_Data = nullptr;
    std::size_t m_Count = 0;
    std::size_t m_Stride = 0;
    std::size_t m_ComponentSize = 0;
    int m_Components = 0;
    int m_Type = 0;
    bool m_Normalized = false;
};

// Names a part for the error messages: mesh 'door' when it has a name, mesh 3 when it has none.
std::string NameOr(const std::string& name, const char* kind, std::size_t index) {
    return name.empty() ? fmt::format("{} {}", kind, index) : fmt::format("{} '{}'", kind, name);
}

// Follows a material's texture to the number of its picture, so the engine's material names images
// directly. With texture 2 whose source is picture 0 the result is 0. A negative texture means no
// map and gives -1; the texture's sampler is not carried over.
int ImageOf(const tinygltf::Model& model, int texture, const std::string& file, const std::string& what) {
    if (texture < 0) return -1;
    if (texture >= static_cast<int>(model.textures.size()))
        Fail(file, fmt::format("{}: texture {} does not exist", what, texture));
    const int source = model.textures[static_cast<std::size_t>(texture)].source;
    if (source < 0 || source >= static_cast<int>(model.images.size()))
        Fail(file, fmt::format("{}: texture {} has no picture", what, texture));
    return source;
}

// Fewer than three numbers leave the colour white. Alpha is taken only when the caller asks for
// four channels and the file has a fourth; otherwise it is 1.
Color ToColor(const std::vector<double>& v, std::size_t n) {
    Color c = Color::White();
    if (v.size() >= 3) c = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), 1};
    if (n == 4 && v.size() >= 4) c.a = static_cast<float>(v[3]);
    return c;
}

// Adds one ModelMaterial for each glTF material, in file order, because the primitives keep their
// glTF material number. Image numbers hold in the same way, since ReadBytes keeps the pictures in
// order.
void ReadMaterials(const tinygltf::Model& in, Model& out, const std::string& file) {
    for (std::size_t i = 0; i < in.materials.size(); ++i) {
        const tinygltf::Material& m = in.materials[i];
        const std::string what = NameOr(m.name, "material", i);
        ModelMaterial mat;
        mat.name = m.name;
        const auto& pbr = m.pbrMetallicRoughness;
        mat.baseColor = ToColor(pbr.baseColorFactor, 4);
        mat.baseColorMap = ImageOf(in, pbr.baseColorTexture.index, file, what);
        // Held to 0..1, the range both factors have in glTF; a value such as 1.4 becomes 1 rather
        // than an error.
        mat.metallic = static_cast<float>(std::clamp(pbr.metallicFactor, 0.0, 1.0));
        mat.roughness = static_cast<float>(std::clamp(pbr.roughnessFactor, 0.0, 1.0));
        mat.metallicRoughnessMap = ImageOf(in, pbr.metallicRoughnessTexture.index, file, what);
        mat.normalMap = ImageOf(in, m.normalTexture.index, file, what);
        mat.normalScale = static_cast<float>(m.normalTexture.scale);
        // Set before the strength below multiplies it: a factor of 0.5 with a strength of 4 gives
        // 2.
        if (m.emissiveFactor.size() >= 3)
            mat.emissive = {static_cast<float>(m.emissiveFactor[0]), static_cast<float>(m.emissiveFactor[1]),
                            static_cast<float>(m.emissiveFactor[2])};
        // KHR_materials_emissive_strength lets a lamp glow above 1.
        if (auto ext = m.extensions.find("KHR_materials_emissive_strength"); ext != m.extensions.end()) {
            const tinygltf::Value& strength = ext->second.Get("emissiveStrength");
            if (strength.IsNumber()) mat.emissive *= static_cast<float>(strength.GetNumberAsDouble());
        }
        mat.emissiveMap = ImageOf(in, m.emissiveTexture.index, file, what);
        // An empty mode and OPAQUE both leave the ModelMaterial's own default. Any other word is
        // refused rather than drawn as a guess.
        if (m.alphaMode == "MASK")
            mat.alphaMode = AlphaMode::Mask;
        else if (m.alphaMode == "BLEND")
            mat.alphaMode = AlphaMode::Blend;
        else if (!m.alphaMode.empty() && m.alphaMode != "OPAQUE")
            Fail(file, fmt::format("{}: unknown alpha mode '{}'", what, m.alphaMode));
        mat.alphaCutoff = static_cast<float>(m.alphaCutoff);
        mat.doubleSided = m.doubleSided;
        out.materials.push_back(std::move(mat));
    }
}

// Per-vertex normals from the triangles around each vertex.
void MakeNormals(ModelPrimitive& p) {
    // One sum for each vertex, so triangles that share a vertex blend into a smooth normal.
    // Vertices duplicated at an edge keep their sums apart, and the edge stays hard.
    std::vector<Vector3> sum(p.vertices.size(), Vector3(0));
    // The indices are used unchecked: ReadMeshes has already held them below the vertex count and
    // made sure they form whole triangles.
    for (std::size_t t = 0; t + 2 < p.indices.size(); t += 3) {
        const auto& a = p.vertices[p.indices[t]].position;
        const auto& b = p.vertices[p.indices[t + 1]].position;
        const auto& c = p.vertices[p.indices[t + 2]].position;
        const Vector3 pa(a[0], a[1], a[2]), pb(b[0], b[1], b[2]), pc(c[0], c[1], c[2]);
        // Counter-clockwise seen from outside in the engine's left-handed
        // frame: the cross product of the edges points inwards.
        const Vector3 n = glm::cross(pc - pa, pb - pa);
        // The cross product is added without normalizing. Its length is twice the triangle's area,
        // so large triangles weigh more and one without area adds nothing. For corners (0,0,0),
        // (1,0,0), (0,1,0) the product is (0,0,-1).
        for (int k = 0; k < 3; ++k)
            sum[p.indices[t + static_cast<std::size_t>(k)]] += n;
    }
    for (std::size_t i = 0; i < p.vertices.size(); ++i) {
        const float length = glm::length(sum[i]);
        // A vertex that no triangle uses, or whose triangles cancel out, gets the up vector
        // instead of a division by zero.
        const Vector3 n = length > 0 ? sum[i] / length : Vector3(0, 1, 0);
        std::memcpy(p.vertices[i].normal, &n[0], sizeof(float) * 3);
    }
}

// Tangents along +u from the triangles' texture coordinates.
void MakeTangents(ModelPrimitive& p) {
    // Sums of the directions in which u and v grow, per vertex. The v sum serves only to choose
    // the handedness at the end. The normals must be final before this runs, since the tangent is
    // made perpendicular to them.
    std::vector<Vector3> tan(p.vertices.size(), Vector3(0)), bit(p.vertices.size(), Vector3(0));
    for (std::size_t t = 0; t + 2 < p.indices.size(); t += 3) {
        const ModelVertex* v[3] = {&p.vertices[p.indices[t]], &p.vertices[p.indices[t + 1]],
                                   &p.vertices[p.indices[t + 2]]};
        const Vector3 e1 = Vector3(v[1]->position[0], v[1]->position[1], v[1]->position[2]) -
                           Vector3(v[0]->position[0], v[0]->position[1], v[0]->position[2]);
        const Vector3 e2 = Vector3(v[2]->position[0], v[2]->position[1], v[2]->position[2]) -
                           Vector3(v[0]->position[0], v[0]->position[1], v[0]->position[2]);
        const float du1 = v[1]->uv[0] - v[0]->uv[0], dv1 = v[1]->uv[1] - v[0]->uv[1];
        const float du2 = v[2]->uv[0] - v[0]->uv[0], dv2 = v[2]->uv[1] - v[0]->uv[1];
        // Twice the signed area of the triangle in texture space. Near zero, the coordinates do
        // not span a plane and give no direction, so the triangle is passed over; without
        // TEXCOORD_0 this happens to all of them.
        const float d = du1 * dv2 - du2 * dv1;
        if (std::fabs(d) < 1e-12f) continue;
        // Solves e1 = du1 * tu + dv1 * tv and e2 = du2 * tu + dv2 * tv. With edges (2,0,0) and
        // (0,2,0) and texture steps (1,0) and (0,1), d is 1, tu is (2,0,0) and tv is (0,2,0).
        const Vector3 tu = (e1 * dv2 - e2 * dv1) / d;
        const Vector3 tv = (e2 * du1 - e1 * du2) / d;
        for (int k = 0; k < 3; ++k) {
            tan[p.indices[t + static_cast<std::size_t>(k)]] += tu;
            bit[p.indices[t + static_cast<std::size_t>(k)]] += tv;
        }
    }
    for (std::size_t i = 0; i < p.vertices.size(); ++i) {
        ModelVertex& v = p.vertices[i];
        const Vector3 n(v.normal[0], v.normal[1], v.normal[2]);
        // Takes away the part along the normal, so the tangent lies in the surface.
        Vector3 t = tan[i] - n * glm::dot(n, tan[i]);
        const float length = glm::length(t);
        // Without a usable sum, any direction perpendicular to the normal will do. It is crossed
        // with up, or with x when the normal is itself close to up or down, where the first
        // product would shrink to nothing.
        t = length > 1e-8f ? t / length : glm::normalize(glm::cross(n, std::fabs(n.y) < 0.9f ? Vector3(0, 1, 0)
                                                                                          : Vector3(1, 0, 0)));
        v.tangent[0] = t.x, v.tangent[1] = t.y, v.tangent[2] = t.z;
        // w is the sign that makes cross(n, t) * w point along growing v. In the example above
        // with normal (0,0,-1), the tangent is (1,0,0) and the cross product (0,-1,0); its dot
        // with (0,2,0) is -2, so w is -1.
        v.tangent[3] = glm::dot(glm::cross(n, t), bit[i]) < 0 ? -1.0f : 1.0f;
    }
}

// Converts each primitive's vertices first, then its indices, then fills in the normals and
// tangents the file lacks. The order matters: the made normals need checked indices, and the made
// tangents need the normals. Mesh numbers stay the same, since nodes refer to them.
void ReadMeshes(const tinygltf::Model& in, Model& out, const std::string& file) {
    for (std::size_t mi = 0; mi < in.meshes.size(); ++mi) {
        const tinygltf::Mesh& mesh = in.meshes[mi];
        ModelMesh result;
        result.name = mesh.name;
        for (std::size_t pi = 0; pi < mesh.primitives.size(); ++pi) {
            const tinygltf::Primitive& prim = mesh.primitives[pi];
            const std::string what = fmt::format("{} primitive {}", NameOr(mesh.name, "mesh", mi), pi);
            // -1 is tinygltf's value for a mode that was not given, which glTF defines as
            // triangles.
            if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES)
                Fail(file, fmt::format("{}: mode {} is not read (only triangles)", what, prim.mode));
            // The accessor number for an attribute, or -1 when the primitive does not have it.
            const auto attribute = [&](const char* name) {
                const auto it = prim.attributes.find(name);
                return it == prim.attributes.end() ? -1 : it->second;
            };
            const int positionIndex = attribute("POSITION");
            if (positionIndex < 0) Fail(file, fmt::format("{}: it has no POSITION", what));
            const Elements positions(in, positionIndex, file, what + " POSITION");
            positions.Expect(3, "POSITION");
            const std::size_t count = positions.Count();
            // Indices are 32-bit, so the count must fit them. Refusing zero also means the bounds
            // below are set from a real vertex.
            if (count == 0 || count > std::numeric_limits<std::uint32_t>::max())
                Fail(file, fmt::format("{}: it has {} vertices", what, count));

            ModelPrimitive p;
            p.vertices.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                ModelVertex& v = p.vertices[i];
                const Vector3 pos = MirrorVector(positions.At(i, 0), positions.At(i, 1), positions.At(i, 2));
                v.position[0] = pos.x, v.position[1] = pos.y, v.position[2] = pos.z;
                // Values for whatever the file leaves out. Full weight on joint 0 lets a mesh
                // without weights hang on a skinned node and still pass the check in ReadSkins.
                v.normal[0] = 0, v.normal[1] = 1, v.normal[2] = 0;
                v.tangent[0] = 1, v.tangent[1] = 0, v.tangent[2] = 0, v.tangent[3] = 1;
                v.uv[0] = v.uv[1] = 0;
                std::fill(std::begin(v.joints), std::end(v.joints), std::uint16_t{0});
                v.weights[0] = 1, v.weights[1] = v.weights[2] = v.weights[3] = 0;
                // The first vertex starts the box; starting from zero would pull the origin into
                // it. The box covers the positions as stored, before any skinning.
                if (i == 0) p.boundsMin = p.boundsMax = pos;
                p.boundsMin = glm::min(p.boundsMin, pos);
                p.boundsMax = glm::max(p.boundsMax, pos);
            }
            // Opens an optional attribute, or gives nothing when it is absent. Its entries must
            // match the vertices one for one, because the loops below run to the vertex count and
            // Elements does not check the number.
            const auto perVertex = [&](const char* name, int components) -> std::optional<Elements> {
                const int index = attribute(name);
                if (index < 0) return std::nullopt;
                Elements e(in, index, file, what + " " + name);
                if (e.Count() != count)
                    Fail(file, fmt::format("{}: {} has {} entries for {} vertices", what, name, e.Count(), count));
                if (components > 0) e.Expect(components, name);
                return e;
            };
            if (const auto normals = perVertex("NORMAL", 3)) {
                for (std::size_t i = 0; i < count; ++i) {
                    Vector3 n = MirrorVector(normals->At(i, 0), normals->At(i, 1), normals->At(i, 2));
                    // Brought to unit length, since rounding or packed integers can leave it a
                    // little off. A zero normal becomes up.
                    const float length = glm::length(n);
                    n = length > 0 ? n / length : Vector3(0, 1, 0);
                    std::memcpy(p.vertices[i].normal, &n[0], sizeof(float) * 3);
                }
            }
            // Texture coordinates are not mirrored: the picture stays fixed to the same vertices.
            if (const auto uvs = perVertex("TEXCOORD_0", 2))
                for (std::size_t i = 0; i < count; ++i)
                    p.vertices[i].uv[0] = uvs->At(i, 0), p.vertices[i].uv[1] = uvs->At(i, 1);
            const auto tangents = perVertex("TANGENT", 4);
            if (tangents) {
                for (std::size_t i = 0; i < count; ++i) {
                    const Vector3 t = MirrorVector(tangents->At(i, 0), tangents->At(i, 1), tangents->At(i, 2));
                    ModelVertex& v = p.vertices[i];
                    v.tangent[0] = t.x, v.tangent[1] = t.y, v.tangent[2] = t.z;
                    // Mirroring turns the bitangent's handedness round.
                    v.tangent[3] = tangents->At(i, 3) < 0 ? 1.0f : -1.0f;
                }
            }
            const auto joints = perVertex("JOINTS_0", 4);
            const auto weights = perVertex("WEIGHTS_0", 4);
            // Either one alone would leave the joints or the weights to the defaults above and
            // bind the mesh wrongly without a word.
            if (joints.has_value() != weights.has_value())
                Fail(file, fmt::format("{}: JOINTS_0 and WEIGHTS_0 come together", what));
            if (joints) {
                if (!joints->IsInteger()) Fail(file, fmt::format("{}: JOINTS_0 must be integers", what));
                for (std::size_t i = 0; i < count; ++i) {
                    ModelVertex& v = p.vertices[i];
                    float total = 0;
                    for (int k = 0; k < 4; ++k) {
                        const float j = joints->At(i, k);
                        // Only the 16-bit storage is checked here. Which skin the mesh will use is
                        // known from its node, so ReadSkins compares the number with that skin's
                        // joints.
                        if (j < 0 || j > 65535) Fail(file, fmt::format("{}: joint {} out of range", what, j));
                        v.joints[k] = static_cast<std::uint16_t>(j);
                        // Negative weights count as 0, and the four are then scaled to a sum of 1:
                        // 0.5, 0.25, 0, 0 add up to 0.75 and become 0.667, 0.333, 0, 0.
                        v.weights[k] = std::max(weights->At(i, k), 0.0f);
                        total += v.weights[k];
                    }
                    if (total <= 0) {
                        // Nothing to scale by, so the vertex follows its first joint entirely.
                        v.weights[0] = 1, v.weights[1] = v.weights[2] = v.weights[3] = 0;
                    } else {
                        for (float& w : v.weights)
                            w /= total;
                    }
                }
            }

            if (prim.indices >= 0) {
                const Elements indices(in, prim.indices, file, what + " indices");
                indices.Expect(1, "indices");
                p.indices.resize(indices.Count());
                for (std::size_t i = 0; i < indices.Count(); ++i) {
                    p.indices[i] = indices.Index(i);
                    // Checked while reading, because MakeNormals and MakeTangents use the indices
                    // to reach into the vertex array.
                    if (p.indices[i] >= count)
                        Fail(file, fmt::format("{}: index {} names vertex {} of {}", what, i, p.indices[i], count));
                }
            } else {
                // Without indices the vertices are taken three at a time in their own order, so
                // they get the numbers 0, 1, 2 and on.
                p.indices.resize(count);
                for (std::size_t i = 0; i < count; ++i)
                    p.indices[i] = static_cast<std::uint32_t>(i);
            }
            // Tested for both ways of getting indices, before the loops that step by three.
            if (p.indices.size() % 3 != 0)
                Fail(file, fmt::format("{}: {} indices do not make whole triangles", what, p.indices.size()));
            // The winding stays as it is: mirrored into a left-handed frame,
            // a triangle counter-clockwise from outside is still so on screen.
            if (attribute("NORMAL") < 0) MakeNormals(p);
            if (!tangents) MakeTangents(p);

            // Only the upper end is refused; a negative number passes through and means that no
            // material was named.
            if (prim.material >= static_cast<int>(in.materials.size()))
                Fail(file, fmt::format("{}: material {} does not exist", what, prim.material));
            p.material = prim.material;
            result.primitives.push_back(std::move(p));
        }
        out.meshes.push_back(std::move(result));
    }
}

// Node numbers stay those of the file, since skins, clips and children refer to them. Parents are
// worked out from the child lists, then the tree is checked and its roots are chosen.
void ReadNodes(const tinygltf::Model& in, Model& out, const std::string& file) {
    // Sized in full before the loop: a node writes the parent of children that may come later, and
    // the reference held to the current node must not be moved by growth.
    out.nodes.resize(in.nodes.size());
    for (std::size_t i = 0; i < in.nodes.size(); ++i) {
        const tinygltf::Node& n = in.nodes[i];
        const std::string what = NameOr(n.name, "node", i);
        ModelNode& node = out.nodes[i];
        node.name = n.name;
        if (n.matrix.size() == 16) {
            glm::dmat4 m;
            // glTF and glm both store matrices column by column, so the sixteen numbers copy
            // across unchanged.
            std::copy(n.matrix.begin(), n.matrix.end(), glm::value_ptr(m));
            const glm::mat4 mirrored = MirrorMatrix(glm::mat4(m));
            Vector3 skew;
            glm::vec4 perspective;
            glm::quat rotation;
            // The node keeps position, rotation and scale only; skew and perspective are taken out
            // and dropped. The matrix is mirrored as a whole first, so the parts need no mirroring
            // of their own.
            if (!glm::decompose(mirrored, node.scale, rotation, node.position, skew, perspective))
                Fail(file, fmt::format("{}: its matrix cannot be taken apart", what));
            node.rotation = glm::normalize(rotation);
        } else {
            // tinygltf leaves these lists empty when the file has none, and the ModelNode's
            // defaults then stand.
            if (n.translation.size() == 3)
                node.position = MirrorVector(static_cast<float>(n.translation[0]),
                                             static_cast<float>(n.translation[1]),
                                             static_cast<float>(n.translation[2]));
            if (n.rotation.size() == 4)
                node.rotation = MirrorRotation(static_cast<float>(n.rotation[0]), static_cast<float>(n.rotation[1]),
                                               static_cast<float>(n.rotation[2]), static_cast<float>(n.rotation[3]));
            // Scale is not mirrored: flipping x before and after a stretch along the axes cancels
            // out, so (2, 1, 1) stays (2, 1, 1).
            if (n.scale.size() == 3)
                node.scale = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
                              static_cast<float>(n.scale[2])};
        }
        // A negative mesh or skin means none and is kept as it is.
        if (n.mesh >= static_cast<int>(in.meshes.size()))
            Fail(file, fmt::format("{}: mesh {} does not exist", what, n.mesh));
        if (n.skin >= static_cast<int>(in.skins.size()))
            Fail(file, fmt::format("{}: skin {} does not exist", what, n.skin));
        node.mesh = n.mesh;
        node.skin = n.skin;
        for (const int child : n.children) {
            if (child < 0 || child >= static_cast<int>(in.nodes.size()) || child == static_cast<int>(i))
                Fail(file, fmt::format("{}: child {} does not exist", what, child));
            // A parent already set means that another node, or this one earlier in its list, has
            // claimed the child. One parent at most is what lets the walk below follow a single
            // line upwards.
            if (out.nodes[static_cast<std::size_t>(child)].parent >= 0)
                Fail(file, fmt::format("{}: node {} has two parents", what, child));
            out.nodes[static_cast<std::size_t>(child)].parent = static_cast<int>(i);
            node.children.push_back(child);
        }
    }
    // Every node reaches a root: a cycle would have none.
    for (std::size_t i = 0; i < out.nodes.size(); ++i) {
        int at = static_cast<int>(i);
        for (std::size_t steps = 0; at >= 0; ++steps) {
            // A walk without a circle visits no node twice, so it ends within as many steps as
            // there are nodes. For two nodes that are each other's parent the walk would go on for
            // ever; it is stopped at the third step.
            if (steps > out.nodes.size()) Fail(file, fmt::format("{}: its parents go round in a circle",
                                                                 NameOr(out.nodes[i].name, "node", i)));
            at = out.nodes[static_cast<std::size_t>(at)].parent;
        }
    }
    // The file's default scene, else its first one, else none, in which case all nodes without a
    // parent become roots.
    const int scene = in.defaultScene >= 0 ? in.defaultScene : (in.scenes.empty() ? -1 : 0);
    if (scene >= static_cast<int>(in.scenes.size())) Fail(file, fmt::format("scene {} does not exist", scene));
    if (scene >= 0) {
        for (const int root : in.scenes[static_cast<std::size_t>(scene)].nodes) {
            // A root with a parent would be reached twice, once from the list and once through its
            // parent. Nodes outside the chosen scene stay in the model but are under none of its
            // roots.
            if (root < 0 || root >= static_cast<int>(out.nodes.size()) ||
                out.nodes[static_cast<std::size_t>(root)].parent >= 0)
                Fail(file, fmt::format("the scene's node {} is not a root node", root));
            out.roots.push_back(root);
        }
    } else {
        for (std::size_t i = 0; i < out.nodes.size(); ++i)
            if (out.nodes[i].parent < 0) out.roots.push_back(static_cast<int>(i));
    }
}

// Needs the nodes and meshes to be converted already: joints are checked against the nodes, and
// the vertices' joint numbers against the skin of the node that shows the mesh.
void ReadSkins(const tinygltf::Model& in, Model& out, const std::string& file) {
    for (std::size_t si = 0; si < in.skins.size(); ++si) {
        const tinygltf::Skin& s = in.skins[si];
        const std::string what = NameOr(s.name, "skin", si);
        ModelSkin skin;
        skin.name = s.name;
        if (s.joints.empty()) Fail(file, fmt::format("{}: it has no joints", what));
        for (const int joint : s.joints) {
            if (joint < 0 || joint >= static_cast<int>(out.nodes.size()))
                Fail(file, fmt::format("{}: joint node {} does not exist", what, joint));
            skin.joints.push_back(joint);
        }
        // Identity for each joint when the file gives no matrices.
        skin.inverseBind.assign(skin.joints.size(), glm::mat4(1.0f));
        if (s.inverseBindMatrices >= 0) {
            const Elements m(in, s.inverseBindMatrices, file, what + " inverse bind matrices");
            m.Expect(16, "an inverse bind matrix");
            // Extra matrices are allowed and ignored; too few would leave joints without one.
            if (m.Count() < skin.joints.size())
                Fail(file, fmt::format("{}: {} inverse bind matrices for {} joints", what, m.Count(),
                                       skin.joints.size()));
            for (std::size_t j = 0; j < skin.joints.size(); ++j) {
                glm::mat4 matrix;
                for (int k = 0; k < 16; ++k)
                    glm::value_ptr(matrix)[k] = m.At(j, k);
                // Mirrored in the same way as the nodes, so that a joint's matrix times its
                // inverse bind matrix comes out as the mirror of what the file describes.
                skin.inverseBind[j] = MirrorMatrix(matrix);
            }
        }
        out.skins.push_back(std::move(skin));
    }
    // A skinned mesh may only name joints its skin has.
    for (std::size_t i = 0; i < out.nodes.size(); ++i) {
        const ModelNode& node = out.nodes[i];
        // Only a node with both ties a mesh to a skin. A mesh shared by several nodes is checked
        // against each one's skin.
        if (node.mesh < 0 || node.skin < 0) continue;
        // A vertex's joint is a place in the skin's list, not a node number: with three joints, 0
        // to 2 are valid. Entries of weight 0 are passed over, since files may leave anything in
        // the unused slots.
        const std::size_t joints = out.skins[static_cast<std::size_t>(node.skin)].joints.size();
        for (const ModelPrimitive& p : out.meshes[static_cast<std::size_t>(node.mesh)].primitives)
            for (const ModelVertex& v : p.vertices)
                for (int k = 0; k < 4; ++k)
                    if (v.weights[k] > 0 && v.joints[k] >= joints)
                        Fail(file, fmt::format("{}: a vertex names joint {} of a skin with {}",
                                               NameOr(node.name, "node", i), v.joints[k], joints));
    }
}

// Converts each animation into a clip. Channels that move something other than translation,
// rotation or scale are left out; a clip that loses all its channels this way is still added, so
// clip numbers match the file's.
void ReadClips(const tinygltf::Model& in, Model& out, const std::string& file) {
    for (std::size_t ai = 0; ai < in.animations.size(); ++ai) {
        const tinygltf::Animation& a = in.animations[ai];
        const std::string what = NameOr(a.name, "animation", ai);
        ModelClip clip;
        clip.name = a.name;
        for (std::size_t ci = 0; ci < a.channels.size(); ++ci) {
            const tinygltf::AnimationChannel& c = a.channels[ci];
            const std::string where = fmt::format("{} channel {}", what, ci);
            ModelChannel channel;
            if (c.target_path == "translation")
                channel.path = ModelChannel::Path::Translation;
            else if (c.target_path == "rotation")
                channel.path = ModelChannel::Path::Rotation;
            else if (c.target_path == "scale")
                channel.path = ModelChannel::Path::Scale;
            else
                continue;  // morph weights: the game's models have none
            if (c.target_node < 0 || c.target_node >= static_cast<int>(out.nodes.size()))
                Fail(file, fmt::format("{}: node {} does not exist", where, c.target_node));
            channel.node = c.target_node;
            if (c.sampler < 0 || c.sampler >= static_cast<int>(a.samplers.size()))
                Fail(file, fmt::format("{}: sampler {} does not exist", where, c.sampler));
            const tinygltf::AnimationSampler& s = a.samplers[static_cast<std::size_t>(c.sampler)];
            if (s.interpolation == "STEP")
                channel.interpolation = ModelChannel::Interpolation::Step;
            else if (s.interpolation == "CUBICSPLINE")
                channel.interpolation = ModelChannel::Interpolation::CubicSpline;
            else if (!s.interpolation.empty() && s.interpolation != "LINEAR")
                Fail(file, fmt::format("{}: unknown interpolation '{}'", where, s.interpolation));
            // A sampler without an input or output has a negative number here, which Elements
            // refuses.
            const Elements times(in, s.input, file, where + " times");
            times.Expect(1, "a key time");
            const Elements values(in, s.output, file, where + " values");
            const bool rotation = channel.path == ModelChannel::Path::Rotation;
            values.Expect(rotation ? 4 : 3, "a key value");
            // A cubic spline stores an arriving tangent, the value and a leaving tangent for each
            // key, so 5 keys need 15 values; the other kinds need 5.
            const std::size_t perKey = channel.interpolation == ModelChannel::Interpolation::CubicSpline ? 3 : 1;
            if (times.Count() == 0 || values.Count() != times.Count() * perKey)
                Fail(file, fmt::format("{}: {} values for {} keys", where, values.Count(), times.Count()));
            for (std::size_t k = 0; k < times.Count(); ++k) {
                const float t = times.At(k, 0);
                // Times must rise strictly. Two equal ones would leave a span of zero length to
                // divide by when blending between keys.
                if (t < 0 || (k > 0 && t <= channel.times.back()))
                    Fail(file, fmt::format("{}: key {} at {} s is out of order", where, k, t));
                channel.times.push_back(t);
            }
            // Runs over the values, not the keys, so the spline's tangents are mirrored as well
            // and keep their place in the list.
            for (std::size_t k = 0; k < values.Count(); ++k) {
                if (rotation) {
                    // The same sign changes as MirrorRotation but without normalizing: spline
                    // tangents pass through here too, and their length carries the speed of the
                    // change. Stored as x, y, z, w, although the constructor takes w first.
                    const Quaternion q =
                        Quaternion(values.At(k, 3), values.At(k, 0), -values.At(k, 1), -values.At(k, 2));
                    channel.values.emplace_back(q.x, q.y, q.z, q.w);
                } else if (channel.path == ModelChannel::Path::Translation) {
                    // x is negated as in MirrorVector; the fourth number is unused and set to 0.
                    channel.values.emplace_back(-values.At(k, 0), values.At(k, 1), values.At(k, 2), 0.0f);
                } else {
                    channel.values.emplace_back(values.At(k, 0), values.At(k, 1), values.At(k, 2), 0.0f);
                }
            }
            // The clip lasts until the latest key of any kept channel. The last time is the
            // largest because the order was checked above, and there is at least one key.
            clip.length = std::max(clip.length, channel.times.back());
            clip.channels.push_back(std::move(channel));
        }
        out.clips.push_back(std::move(clip));
    }
}

}  // namespace

// The name goes into error messages and the model's path; nothing is opened by it. The parsed
// tinygltf model lives until the end of the call, so the pointers that Elements holds into its
// buffers stay valid throughout the conversion.
Model GltfReader::ReadBytes(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    tinygltf::TinyGLTF loader;
    // The picture and file callbacks must be in place before the load, which calls them while it
    // parses.
    loader.SetImageLoader(&DecodePng, nullptr);
    tinygltf::FsCallbacks files{};
    files.FileExists = &NoFileExists;
    files.ExpandFilePath = &SamePath;
    files.ReadWholeFile = &RefuseRead;
    files.WriteWholeFile = &RefuseWrite;
    loader.SetFsCallbacks(files);
    tinygltf::Model in;
    std::string error, warning;
    // Twelve bytes is the length of the .glb header. Testing here gives a plain message for an
    // empty or a text file before tinygltf sees it.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "glTF", 4) != 0)
        Fail(name, "not a binary glTF file (it does not start with 'glTF')");
    if (!loader.LoadBinaryFromMemory(&in, &error, &warning, bytes.data(), static_cast<unsigned>(bytes.size()),
                                     "")) {
        // tinygltf ends its messages with line breaks; they are trimmed so the error stays on one
        // line. Warnings are collected but not reported.
        while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
            error.pop_back();
        Fail(name, error.empty() ? std::string("cannot be read") : error);
    }
    // Only extensions the file marks as required stop the load. Those it merely uses are ignored,
    // apart from the emissive strength that ReadMaterials looks for.
    for (const std::string& required : in.extensionsRequired)
        if (required != "KHR_materials_emissive_strength")
            Fail(name, fmt::format("it needs the extension {}, which the game does not read", required));

    Model out;
    out.path = name;
    out.images.resize(in.images.size());
    for (std::size_t i = 0; i < in.images.size(); ++i) {
        // tinygltf keeps going past a picture it could not fetch.
        if (in.images[i].image.empty()) {
            // Tells a link to another file from embedded data that gave no pixels, so the message
            // says what to change in the model.
            if (!in.images[i].uri.empty() && in.images[i].uri.rfind("data:", 0) != 0)
                Fail(name, fmt::format("picture {} refers to another file, '{}' (everything must be inside the .glb)",
                                       i, in.images[i].uri));
            Fail(name, fmt::format("picture {} has no pixels", i));
        }
        out.images[i].name = in.images[i].name;
        out.images[i].width = in.images[i].width;
        out.images[i].height = in.images[i].height;
        // Moves the pixels instead of copying what may be hundreds of megabytes. The list of
        // pictures keeps its length, which ImageOf still tests against.
        out.images[i].rgba = std::move(in.images[i].image);
    }
    // The order is fixed by the later steps: ReadSkins reads the finished nodes and meshes, and
    // ReadClips checks its targets against the finished nodes.
    ReadMaterials(in, out, name);
    ReadMeshes(in, out, name);
    ReadNodes(in, out, name);
    ReadSkins(in, out, name);
    ReadClips(in, out, name);
    return out;
}

Model GltfReader::Read(const std::filesystem::path& file, const std::string& name) {
    // With an error code the file system calls report failure through it instead of throwing, so a
    // failure reaches the caller as a DataError with the model's name.
    std::error_code ec;
    // Tested first because a folder or a device has no size that could be trusted for the
    // allocation below.
    if (!std::filesystem::is_regular_file(file, ec))
        Fail(name, std::filesystem::exists(file, ec) ? "not a regular file" : "no such file");
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) Fail(name, "cannot be read: " + ec.message());
    if (size > c_MaxFileBytes) Fail(name, fmt::format("{} bytes is too large for a model", size));
    std::ifstream stream(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A file that has become shorter since it was measured fails the read, so no half-filled
    // buffer goes on. An empty file passes here and is refused by ReadBytes for its length.
    if (!stream || !stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        Fail(name, "cannot be read");
    return ReadBytes(bytes, name);
}

}  // namespace platform
