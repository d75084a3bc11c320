// A renderer: a primitive shape with its own material instances.
//
// Every renderer owns copies of its materials, so tinting one object never
// tints another that was made with the same material. The shape and size
// are what a renderer draws; headless runs keep them as data.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

// A procedural pattern a renderer may draw on a surface.
enum class SurfacePattern : unsigned char { Plain, Brushed, Tiles, Panels };

struct Material {
    std::string name;
    Color color = Color::White();
    // Light given off, for lamps and screens; zero for plain surfaces.
    Color emission = Color::Clear();
    // How the surface takes light: 0 for paint or plastic to 1 for bare
    // metal, and 0 for matt to 1 for polished.
    float metallic = 0.0f;
    float smoothness = 0.3f;
    SurfacePattern pattern = SurfacePattern::Plain;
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
};

}  // namespace platform
