// Small binary glTF files that tests write for themselves, built with
// tinygltf in glTF's own frame (right-handed: +x is a model's left), so a
// test sees what the reader makes of a file as an exporter writes it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <tiny_gltf.h>

namespace test_models {

// A glTF document being put together; one buffer holds every accessor.
class Document {
public:
    Document();
    // Accessors over new data in the buffer; `type` is TINYGLTF_TYPE_*.
    int AddFloats(const std::vector<float>& values, int type, bool minMax = false);
    int AddIndices(const std::vector<std::uint16_t>& indices);
    int AddJoints(const std::vector<std::uint8_t>& joints);
    // A PNG picture of `width` x `height` RGBA pixels, as an image and a texture.
    int AddTexture(int width, int height, const std::vector<std::uint8_t>& rgba);
    int AddNode(const std::string& name, std::vector<double> translation = {}, int parent = -1);
    // The bytes of the .glb.
    std::vector<std::uint8_t> Bytes();

    tinygltf::Model model;

private:
    int AddView(const void* bytes, std::size_t size);
    int AddAccessor(const void* bytes, std::size_t size, int componentType, int type, std::size_t count);
};

// A cube of side `size` centred on its node "Box", one material "Paint" of
// `color` (linear RGBA), emissive `glow`, with a 2 x 2 picture (left half red,
// right half blue) as its base colour and emission when asked.
std::vector<std::uint8_t> Box(float size = 1.0f, std::vector<double> color = {1, 1, 1, 1},
                              std::vector<double> glow = {0, 0, 0}, bool textured = false);
// The same before it is written, for a test to change.
Document BoxDocument(float size = 1.0f, std::vector<double> color = {1, 1, 1, 1},
                     std::vector<double> glow = {0, 0, 0}, bool textured = false);

// A skinned bar 1 m tall standing on its root: joints "Root" (at the floor)
// and "Tip" (0.5 m up), each carrying the vertices of its half, with a node
// "Marker" under "Tip" at 0.5 m above it, and two clips of 1 s: "Bend",
// turning "Tip" from 0 to 90 degrees about glTF's +z (towards glTF's -x, the
// model's right), and "Still", holding the rest pose.
std::vector<std::uint8_t> SkinnedBar();

void Write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

}  // namespace test_models
