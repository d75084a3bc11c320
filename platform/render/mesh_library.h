// The unit meshes of the primitive shapes, made once on the device and shared
// by every renderer, and the per-instance data they are drawn with.
//
// Unit shapes, centred on the origin: a cube of side 1; a sphere of diameter
// 1; a cylinder of diameter 1 and height 1 along y; a capsule of diameter 1
// whose straight middle stretches along y (two half spheres moved apart by
// the instance's stretch); a quad of side 1 in the xy plane facing -z, seen
// from both sides. An instance scales the unit shape per axis to the
// renderer's size. Front faces wind counter-clockwise on screen, GL's default.
// The round shapes come twice: fine, and coarse for shapes only a few
// pixels across (a software device pays for every triangle).
#pragma once

#include <array>
#include <cstddef>

#include "platform/ui/renderer.h"

namespace platform {

inline constexpr int c_ShapeCount = 5;

// One drawn renderer, laid out as the mesh program's instance attributes
// (locations 3 to 6, 10 to 13 and 15; the shader makes the normals' matrix from
// the model matrix itself).
struct MeshInstance {
    float model[16];    // world matrix, column-major, without the size
    float color[4];     // sRGB colour and opacity
    float emission[4];  // sRGB emission, w its strength
    float scale[4];     // unit-mesh scale per axis; w the capsule's straight length
    float surface[4];   // metallic, smoothness, pattern, first bone (-1: not skinned)
    float uv[4];        // xy added to the texture coordinates
};

// Points the instance attributes of the bound vertex array at the instance
// buffer bound to GL_ARRAY_BUFFER, from `firstInstance` on.
void BindInstanceAttributes(std::size_t firstInstance);
void FloatAttribute(unsigned location, int size, std::size_t stride, std::size_t offset, unsigned divisor);

class MeshLibrary {
public:
    MeshLibrary() = default;
    ~MeshLibrary();
    MeshLibrary(const MeshLibrary&) = delete;
    MeshLibrary& operator=(const MeshLibrary&) = delete;

    // Uploads the meshes and makes one vertex array per shape that reads its
    // instances from `instanceBuffer`.
    void Create(unsigned instanceBuffer);
    void Release();

    // Binds the shape's vertex array (fine or coarse) with its instances
    // starting at `firstInstance` of the instance buffer.
    void Bind(Shape shape, bool coarse, std::size_t firstInstance) const;
    int IndexCount(Shape shape, bool coarse = false) const { return m_Meshes[Index(shape, coarse)].indexCount; }
    int TriangleCount(Shape shape, bool coarse = false) const { return IndexCount(shape, coarse) / 3; }

    static std::size_t Index(Shape shape, bool coarse = false) {
        return static_cast<std::size_t>(shape) + (coarse ? c_ShapeCount : 0);
    }

private:
    struct Mesh {
        unsigned vertexArray = 0;
        unsigned vertices = 0;
        unsigned indices = 0;
        int indexCount = 0;
    };
    std::array<Mesh, 2 * c_ShapeCount> m_Meshes{};
    unsigned m_InstanceBuffer = 0;
};

}  // namespace platform
