// Reading binary glTF: what an exporter writes lands in the engine's frame
// (mirrored across x, still counter-clockwise on screen), pictures decode, and every kind
// of broken file is refused with a message naming the file and the entry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/assets/gltf_reader.h"
#include "platform/assets/model_library.h"
#include "platform/data/data_error.h"
#include "platform/data/text_resources.h"
#include "tests/support/model_files.h"

using namespace platform;

namespace {

// Feeds the reader binary files built in memory by the test_models helpers and compares the
// resulting Model with values worked out by hand. The first two tests cover geometry, materials,
// skins and clips after the change of handedness. The next one breaks a good document in one place
// at a time and checks the text of the DataError. The last goes through ModelLibrary, which reads
// real files below the TextResources root and keeps them in a static cache, so it sets the root
// and clears the cache before use.
Vector3 At(const ModelVertex& v) {
    return {v.position[0], v.position[1], v.position[2]};
}

TEST(GltfReader, ABoxComesMirroredIntoTheEnginesFrameWithItsFacesOutward) {
    const Model model = GltfReader::ReadBytes(test_models::Box(2.0f, {0.5, 0.25, 1, 1}, {0, 1, 0}, true), "box");
    ASSERT_EQ(model.meshes.size(), 1u);
    const ModelPrimitive& p = model.meshes[0].primitives.at(0);
    // Six faces of four corners each, because corners shared between faces would need different
    // normals; two triangles per face give 6 * 2 * 3 = 36 indices.
    ASSERT_EQ(p.vertices.size(), 24u);
    EXPECT_EQ(p.indices.size(), 36u);
    EXPECT_EQ(p.boundsMin, Vector3(-1, -1, -1));
    EXPECT_EQ(p.boundsMax, Vector3(1, 1, 1));
    // Every triangle winds counter-clockwise on screen seen from outside: in
    // the engine's left-handed frame its edges' cross product points in, and
    // its vertex normals point out.
    for (std::size_t t = 0; t < p.indices.size(); t += 3) {
        const ModelVertex& a = p.vertices[p.indices[t]];
        const Vector3 n = glm::cross(At(p.vertices[p.indices[t + 1]]) - At(a), At(p.vertices[p.indices[t + 2]]) - At(a));
        const Vector3 normal(a.normal[0], a.normal[1], a.normal[2]);
        EXPECT_LT(glm::dot(n, normal), 0.0f) << "triangle " << t / 3;
        // The box is centred on the origin, so a corner's position also points outwards: (1, 1, 1)
        // with normal (1, 0, 0) gives 1, and a flipped normal would give -1.
        EXPECT_GT(glm::dot(At(a), normal), 0.0f) << "normal " << t / 3 << " points inwards";
    }
    // glTF's +x face is the engine's -x face.
    bool mirrored = false;
    // Positions and normals must be mirrored together. If just one of them were, the vertices with
    // normal -x would lie at x = 1 and none would pass.
    for (const ModelVertex& v : p.vertices)
        if (v.normal[0] < -0.5f) mirrored = mirrored || v.position[0] < -0.99f;
    EXPECT_TRUE(mirrored);

    ASSERT_EQ(model.materials.size(), 1u);
    const ModelMaterial& m = model.materials[0];
    EXPECT_EQ(m.name, "Paint");
    EXPECT_FLOAT_EQ(m.baseColor.g, 0.25f);
    EXPECT_FLOAT_EQ(m.roughness, 0.8f);
    EXPECT_FLOAT_EQ(m.metallic, 0.0f);
    EXPECT_EQ(m.emissive, Vector3(0, 1, 0));
    ASSERT_EQ(m.baseColorMap, 0);
    const ModelImage& image = model.images.at(0);
    ASSERT_EQ(image.width, 2);
    // Four pixels of four bytes, so the picture is 2 by 2. Byte 0 is the red of the first pixel,
    // and byte 6 = 4 + 2 is the blue of the second.
    ASSERT_EQ(image.rgba.size(), 16u);
    EXPECT_EQ(image.rgba[0], 255);  // red on the left
    EXPECT_EQ(image.rgba[6], 255);  // blue on the right
    EXPECT_EQ(model.FindNode("Box"), 0);
    EXPECT_EQ(model.roots, std::vector<int>{0});
}

TEST(GltfReader, SkinsAndClipsKeepTheirJointsInTheEnginesFrame) {
    const Model model = GltfReader::ReadBytes(test_models::SkinnedBar(), "bar");
    const int root = model.FindNode("Root"), tip = model.FindNode("Tip"), marker = model.FindNode("Marker");
    ASSERT_GE(root, 0);
    ASSERT_GE(marker, 0);
    // Parents are indices into the node list, and the three nodes form one chain: Root, Tip,
    // Marker.
    EXPECT_EQ(model.nodes[static_cast<std::size_t>(tip)].parent, root);
    EXPECT_EQ(model.nodes[static_cast<std::size_t>(marker)].parent, tip);
    ASSERT_EQ(model.skins.size(), 1u);
    // This list holds node indices, while a vertex's joints are positions in this list. Below, 1
    // therefore means Tip and 0 means Root.
    EXPECT_EQ(model.skins[0].joints, (std::vector<int>{root, tip}));
    // glm matrices are indexed by column first, so [3][1] is the y translation. The second joint's
    // matrix moves down by 0.5, and mirroring across x leaves y alone.
    EXPECT_FLOAT_EQ(model.skins[0].inverseBind[1][3][1], -0.5f);
    const ModelPrimitive& p = model.meshes[0].primitives[0];
    EXPECT_EQ(p.vertices.back().joints[0], 1);
    EXPECT_EQ(p.vertices.front().joints[0], 0);

    const int bend = model.FindClip("Bend");
    ASSERT_GE(bend, 0);
    const ModelClip& clip = model.clips[static_cast<std::size_t>(bend)];
    EXPECT_FLOAT_EQ(clip.length, 1.0f);
    ASSERT_EQ(clip.channels.size(), 1u);
    const glm::vec4 end = clip.channels[0].values.back();
    // glTF's quarter turn about +z (the tip towards glTF's -x, the model's
    // right) is a quarter turn towards the engine's +x.
    const Quaternion q(end.w, end.x, end.y, end.z);
    // Mirroring across x negates the y and z parts of a rotation, so the quarter turn (0, 0,
    // 0.707, 0.707) becomes (0, 0, -0.707, 0.707) and carries +y onto +x.
    const Vector3 up = q * Vector3(0, 1, 0);
    EXPECT_NEAR(up.x, 1.0f, 1e-5f);
    EXPECT_NEAR(up.y, 0.0f, 1e-5f);
}

// A well-formed file changed by `edit`, and what the error must say.
struct Broken {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and work on
    // the document alone.
    void (*edit)(test_models::Document&);
    const char* says;
};

TEST(GltfReader, BrokenFilesAreRefusedNamingTheFileAndTheEntry) {
    const Broken cases[] = {
        {"an accessor past its buffer", [](test_models::Document& d) { d.model.accessors[0].count = 5000; },
         "runs past the end of its buffer"},
        {"a material that is missing", [](test_models::Document& d) { d.model.meshes[0].primitives[0].material = 4; },
         "mesh 'BoxMesh' primitive 0: material 4 does not exist"},
        {"an index past the vertices",
         [](test_models::Document& d) {
             // Overwrites the first index, which is stored in 16 bits. The box has 24 vertices, so
             // the highest valid index is 23.
             std::uint16_t big = 999;
             auto& view = d.model.bufferViews[static_cast<std::size_t>(
                 d.model.accessors[static_cast<std::size_t>(d.model.meshes[0].primitives[0].indices)].bufferView)];
             std::memcpy(d.model.buffers[0].data.data() + view.byteOffset, &big, sizeof big);
         },
         "names vertex 999 of 24"},
        {"lines", [](test_models::Document& d) { d.model.meshes[0].primitives[0].mode = TINYGLTF_MODE_LINE; },
         "mode 1 is not read"},
        {"an external picture",
         [](test_models::Document& d) {
             // The edit adds no texture that uses this picture, so the image entry alone has to be
             // enough for the refusal.
             d.model.images.emplace_back();
             d.model.images.back().uri = "../../secret.png";
         },
         "everything must be inside the .glb"},
        {"an unknown alpha mode", [](test_models::Document& d) { d.model.materials[0].alphaMode = "GLOW"; },
         "material 'Paint': unknown alpha mode 'GLOW'"},
        {"a node its own child", [](test_models::Document& d) { d.model.nodes[0].children.push_back(0); },
         "node 'Box': child 0 does not exist"},
        {"a picture that is not a PNG",
         [](test_models::Document& d) {
             d.AddTexture(1, 1, {1, 2, 3, 4});
             auto& view = d.model.bufferViews.back();
             // Replaces the first byte of the PNG signature. AddTexture is expected to have added
             // the picture's buffer view last.
             d.model.buffers[0].data[view.byteOffset] = 'J';
         },
         "is not a PNG"},
    };
    for (const Broken& c : cases) {
        // A fresh document for each case, so that one edit cannot hide or cause the error of the
        // next.
        test_models::Document d = test_models::BoxDocument();
        c.edit(d);
        try {
            GltfReader::ReadBytes(d.Bytes(), "models/box.glb");
            ADD_FAILURE() << c.name << ": read without an error";
        } catch (const DataError& e) {
            const std::string what = e.what();
            // rfind with position 0 tests for a prefix: the message has to begin with the name
            // passed to ReadBytes, followed by a colon.
            EXPECT_EQ(what.rfind("models/box.glb: ", 0), 0u) << c.name << ": " << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << c.name << ": " << what;
        }
    }
    // Not a glTF file at all, and one cut short.
    auto bytes = test_models::Box();
    // The second file keeps the 12-byte header and the 8-byte chunk header but ends 20 bytes into
    // the JSON, while its header still states the full length.
    for (const std::vector<std::uint8_t>& file :
         {std::vector<std::uint8_t>{'{', '}'}, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 40)}) {
        EXPECT_THROW(GltfReader::ReadBytes(file, "models/box.glb"), DataError);
    }
}

TEST(ModelLibrary, ReadsEachFileOnceAndRefusesPathsOutsideTheAssets) {
    const auto folder = std::filesystem::path(::testing::TempDir()) / "model_library_assets";
    std::filesystem::remove_all(folder);
    test_models::Write(folder / "models" / "box.glb", test_models::Box());
    TextResources::SetRoot(folder);
    // Entries from earlier tests would otherwise be found under the same path.
    ModelLibrary::Clear();
    const ModelPtr first = ModelLibrary::Get("models/box.glb");
    // Compares pointers, so a second read with equal contents would still fail.
    EXPECT_EQ(ModelLibrary::Get("models/box.glb"), first);
    // The stored path starts with "assets/" whatever the root folder is really called.
    EXPECT_EQ(first->path, "assets/models/box.glb");
    for (const char* path : {"../box.glb", "/etc/passwd", "models/none.glb"}) {
        try {
            ModelLibrary::Get(path);
            ADD_FAILURE() << path;
        } catch (const DataError& e) {
            // The absolute path is refused with the rule it breaks, while the other two messages
            // have to contain the requested path.
            EXPECT_NE(std::string(e.what()).find(path[0] == '/' ? "inside the assets" : path), std::string::npos)
                << e.what();
        }
    }
    // Find answers with null where Get throws for the same path.
    EXPECT_EQ(ModelLibrary::Find("models/none.glb"), nullptr);
    ModelLibrary::Clear();
}

}  // namespace
