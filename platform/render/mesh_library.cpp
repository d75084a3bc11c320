/*
 * Builds the unit shapes as vertex and index lists on the CPU, uploads them, and ties each one to
 * a shared buffer of per-instance data. Build picks the generator for a shape, and Create runs it
 * for the fine set and then the coarse set, giving every result its own vertex array. To draw, a
 * caller uses Bind, which selects the vertex array and moves its instance attributes to the first
 * instance wanted. The instance buffer belongs to the caller, and the GL context has to be current
 * for creating, binding and releasing.
 */
#include "platform/render/mesh_library.h"

#include "platform/render/gl_api.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace platform {
namespace {

struct Vertex {
    float position[3];
    float normal[3];
    float stretch;  // -0.5, 0 or 0.5: which end of a capsule the vertex moves with
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;

    // Returns the new vertex's index for use in Triangle and Quad. Indices are 16 bits wide, so a
    // mesh has to stay within 65536 vertices; the largest here, the fine capsule, has 14 rows of
    // 19, or 266.
    std::uint16_t Add(Vector3 p, Vector3 n, float stretch = 0) {
        vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, stretch});
        return static_cast<std::uint16_t>(vertices.size() - 1);
    }
    // A triangle given counter-clockwise seen from the side its normals face
    // (b - a crossed with c - a points out), stored the other way round:
    // the left-handed view turns it counter-clockwise on screen again.
    void Triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        indices.insert(indices.end(), {a, c, b});
    }
    // A quad a b c d, given as Triangle takes its corners.
    void Quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
        // Splits along the diagonal from a to c, so the corners must go round the edge in order.
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
};

// Round shapes: enough facets to look round at arm's length; a battle draws
// hundreds of them. The coarse ones, for shapes a few pixels across
// (particles, a mark on a far wall), have a fifth of the facets.
struct Facets {
    // Rings count the bands from pole to pole and must be even, because rings / 2 is taken as the
    // equator by both the capsule and the cylinder.
    int segments;
    int rings;
};
constexpr Facets c_Fine{18, 12};
constexpr Facets c_Coarse{8, 6};

MeshData Box() {
    MeshData m;
    for (int axis = 0; axis < 3; ++axis) {
        for (const float side : {-1.0f, 1.0f}) {
            Vector3 n(0);
            n[axis] = side;
            // Two axes across the face, ordered so that u x v points along n.
            Vector3 u(0), v(0);
            // For axis 0 (x) these are y and z, and y x z = +x, which suits the positive side.
            // Swapping them for the negative side gives z x y = -x, so the winding follows the
            // normal on both.
            u[(axis + 1) % 3] = 1;
            v[(axis + 2) % 3] = 1;
            if (side < 0) std::swap(u, v);
            const Vector3 c = n * 0.5f;
            const auto a = m.Add(c - u * 0.5f - v * 0.5f, n);
            const auto b = m.Add(c + u * 0.5f - v * 0.5f, n);
            const auto d = m.Add(c + u * 0.5f + v * 0.5f, n);
            const auto e = m.Add(c - u * 0.5f + v * 0.5f, n);
            m.Quad(a, b, d, e);
        }
    }
    return m;
}

// Gives a point on the sphere of radius 1, which is also its normal there; callers halve it for a
// diameter of 1. Ring 0 is the top pole (y = 1) and ring f.rings the bottom one.
Vector3 OnSphere(int ring, int segment, const Facets& f) {
    const float theta = math::c_Pi * static_cast<float>(ring) / static_cast<float>(f.rings);
    const float phi = 2.0f * math::c_Pi * static_cast<float>(segment) / static_cast<float>(f.segments);
    return {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
}

// A sphere of rings from the top pole down; a capsule splits it at the
// equator, the upper half moving up by the stretch and the lower half down.
MeshData Sphere(bool capsule, const Facets& f) {
    MeshData m;
    const int half = f.rings / 2;
    std::vector<int> ringOf;
    std::vector<float> stretchOf;
    for (int ring = 0; ring <= f.rings; ++ring) {
        // The equator is entered twice, with the same positions and normals but opposite stretch.
        // The band between the two rows is the capsule's straight wall, flat until an instance
        // stretches it. With 6 rings the rows are 0 1 2 3 3 4 5 6, the first four moving up and
        // the last four down.
        if (capsule && ring == half) {
            ringOf.insert(ringOf.end(), {ring, ring});
            stretchOf.insert(stretchOf.end(), {0.5f, -0.5f});
        } else {
            ringOf.push_back(ring);
            stretchOf.push_back(capsule ? (ring < half ? 0.5f : -0.5f) : 0.0f);
        }
    }
    const int rowCount = static_cast<int>(ringOf.size());
    for (int r = 0; r < rowCount; ++r)
        for (int s = 0; s <= f.segments; ++s) {
            const Vector3 n = OnSphere(ringOf[static_cast<std::size_t>(r)], s, f);
            m.Add(n * 0.5f, n, stretchOf[static_cast<std::size_t>(r)]);
        }
    // Each row repeats its first point at the end, so the last segment needs no wrap-around. With
    // 8 segments the stride is 9, and row 1, segment 2 gives a = 11, b = 12, c = 21, d = 20.
    const int stride = f.segments + 1;
    for (int r = 0; r + 1 < rowCount; ++r)
        for (int s = 0; s < f.segments; ++s) {
            const auto a = static_cast<std::uint16_t>(r * stride + s);
            const auto b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>(a + stride + 1);
            const auto d = static_cast<std::uint16_t>(a + stride);
            // Along the ring (b) then down (d): b - a crossed with d - a points out.
            m.Triangle(a, b, c);
            m.Triangle(a, c, d);
        }
    return m;
}

MeshData Cylinder(const Facets& f) {
    MeshData m;
    const int stride = f.segments + 1;
    // The wall's top row comes first and its bottom row second, so adding the stride to an index
    // goes straight down.
    for (const float y : {0.5f, -0.5f})
        for (int s = 0; s <= f.segments; ++s) {
            const Vector3 n = OnSphere(f.rings / 2, s, f);
            m.Add({n.x * 0.5f, y, n.z * 0.5f}, n);
        }
    for (int s = 0; s < f.segments; ++s) {
        const auto a = static_cast<std::uint16_t>(s);
        const auto b = static_cast<std::uint16_t>(s + 1);
        const auto c = static_cast<std::uint16_t>(s + 1 + stride);
        const auto d = static_cast<std::uint16_t>(s + stride);
        m.Triangle(a, b, c);
        m.Triangle(a, c, d);
    }
    // The caps get their own rim vertices, because their normals point along y while the wall's
    // point outwards.
    for (const float y : {0.5f, -0.5f}) {
        const Vector3 n(0, y * 2.0f, 0);
        const auto centre = m.Add({0, y, 0}, n);
        const auto first = static_cast<std::uint16_t>(m.vertices.size());
        for (int s = 0; s <= f.segments; ++s) {
            const Vector3 p = OnSphere(f.rings / 2, s, f);
            m.Add({p.x * 0.5f, y, p.z * 0.5f}, n);
        }
        for (int s = 0; s < f.segments; ++s) {
            const auto a = static_cast<std::uint16_t>(first + s);
            const auto b = static_cast<std::uint16_t>(first + s + 1);
            // Angles run from +x towards +z, so centre, b, a faces up; the bottom cap needs the
            // opposite order to face down.
            if (y > 0)
                m.Triangle(centre, b, a);
            else
                m.Triangle(centre, a, b);
        }
    }
    return m;
}

MeshData Quad() {
    MeshData m;
    const Vector3 n(0, 0, -1);
    const auto a = m.Add({-0.5f, -0.5f, 0}, n);
    const auto b = m.Add({0.5f, -0.5f, 0}, n);
    const auto c = m.Add({0.5f, 0.5f, 0}, n);
    const auto d = m.Add({-0.5f, 0.5f, 0}, n);
    // Going a, d, c, b makes the face point along -z like its normal; a, b, c, d would face +z.
    m.Quad(a, d, c, b);
    return m;
}

MeshData Build(Shape shape, const Facets& f) {
    switch (shape) {
        case Shape::Box:
            return Box();
        case Shape::Sphere:
            return Sphere(false, f);
        case Shape::Capsule:
            return Sphere(true, f);
        case Shape::Cylinder:
            return Cylinder(f);
        case Shape::Quad:
            return Quad();
    }
    return Box();
}

}  // namespace

// The offset is in bytes into the buffer bound to GL_ARRAY_BUFFER, and the bound vertex array
// remembers that buffer. A divisor of 0 steps per vertex, 1 per instance.
void FloatAttribute(unsigned location, int size, std::size_t stride, std::size_t offset, unsigned divisor) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(location, divisor);
}

// Shifting the pointers stands in for a base-instance draw, which GL 3.3 lacks. A MeshInstance is
// 32 floats, or 128 bytes, so instance 3 starts at byte 384, and its matrix column 2 is read at
// 416 through location 5.
void BindInstanceAttributes(std::size_t firstInstance) {
    const std::size_t stride = sizeof(MeshInstance);
    const std::size_t base = firstInstance * stride;
    for (GLuint column = 0; column < 4; ++column)
        FloatAttribute(3 + column, 4, stride,
                       base + offsetof(MeshInstance, model) + column * 4 * sizeof(float), 1);
    FloatAttribute(10, 4, stride, base + offsetof(MeshInstance, color), 1);
    FloatAttribute(11, 4, stride, base + offsetof(MeshInstance, emission), 1);
    FloatAttribute(12, 4, stride, base + offsetof(MeshInstance, scale), 1);
    FloatAttribute(13, 4, stride, base + offsetof(MeshInstance, surface), 1);
    FloatAttribute(15, 4, stride, base + offsetof(MeshInstance, uv), 1);
}


MeshLibrary::~MeshLibrary() {
    Release();
}

void MeshLibrary::Create(unsigned instanceBuffer) {
    // Frees the meshes of an earlier Create, so calling it again leaks nothing.
    Release();
    m_InstanceBuffer = instanceBuffer;
    for (int i = 0; i < 2 * c_ShapeCount; ++i) {
        // The order must match Index: with five shapes, i = 7 is the coarse version of shape 2,
        // and Index gives 2 + 5 = 7.
        const MeshData data = Build(static_cast<Shape>(i % c_ShapeCount), i < c_ShapeCount ? c_Fine : c_Coarse);
        Mesh& mesh = m_Meshes[static_cast<std::size_t>(i)];
        glGenVertexArrays(1, &mesh.vertexArray);
        glBindVertexArray(mesh.vertexArray);
        glGenBuffers(1, &mesh.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        FloatAttribute(0, 3, sizeof(Vertex), offsetof(Vertex, position), 0);
        FloatAttribute(1, 3, sizeof(Vertex), offsetof(Vertex, normal), 0);
        FloatAttribute(2, 1, sizeof(Vertex), offsetof(Vertex, stretch), 0);
        glGenBuffers(1, &mesh.indices);
        // The element buffer binding is stored in the vertex array, so it has to be made while
        // that array is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        mesh.indexCount = static_cast<int>(data.indices.size());
        // The attributes set from here on read the instance buffer; those set above keep the
        // mesh's own vertices.
        glBindBuffer(GL_ARRAY_BUFFER, m_InstanceBuffer);
        BindInstanceAttributes(0);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void MeshLibrary::Release() {
    for (Mesh& mesh : m_Meshes) {
        if (mesh.vertexArray) glDeleteVertexArrays(1, &mesh.vertexArray);
        if (mesh.vertices) glDeleteBuffers(1, &mesh.vertices);
        if (mesh.indices) glDeleteBuffers(1, &mesh.indices);
        // Zeroing the names makes a second Release, such as the destructor's, do nothing.
        mesh = {};
    }
}

// Leaves the vertex array bound for the draw. The start is stored in that array, so each Bind of a
// shape replaces the one before.
void MeshLibrary::Bind(Shape shape, bool coarse, std::size_t firstInstance) const {
    glBindVertexArray(m_Meshes[Index(shape, coarse)].vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_InstanceBuffer);
    BindInstanceAttributes(firstInstance);
}

}  // namespace platform
