// Turns the world-space canvases, the gaze reticles and the screen overlays
// of a pass into textured quads for the canvas program.
//
// A canvas is a tree of objects with rectangles under a root rectangle. Its
// images and texts are drawn in tree order (parent before child), centred on
// their objects, each scaled by the canvas-group alpha of everything above
// it, and clipped to the root's rectangle: a ticker scrolls out of sight at
// the edge of its screen. Canvases are drawn from the farthest to the
// nearest, over the world but hidden behind what stands in front of them.
//
// Screen overlays cover the whole view of the world first, so that panels
// and texts stay legible through a tint. The reticle's mark keeps the same
// size in view wherever the ray hits (one rectangle unit is a milliradian)
// and is drawn over everything in the world, with the pictures of the mark's
// children (a hit's mark, say) at their places in the same units, and the
// selection ring around it when shown. Camera fades then cover everything.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/math.h"
#include "platform/render/scene_gatherer.h"

namespace platform {

class GlyphAtlas;
class SpriteTextures;
class TextCache;

class CanvasPainter {
public:
    struct Vertex {
        float position[3];
        float uv[2];
        float color[4];
        float mode;  // 0 colour, 1 picture, 2 glyph
    };
    enum class Layer : std::uint8_t { World, OverWorld, Screen };
    struct Batch {
        int first;
        int count;
        unsigned picture;
        Layer layer;
    };
    struct View {
        Vector3 eye;
        // Target pixels per metre at one metre from the eye, for glyph sizes.
        float pixelsPerMetre;
    };

    CanvasPainter(SpriteTextures& sprites, TextCache& texts);

    void Paint(SceneGatherer& scene, const View& view);

    const std::vector<Vertex>& Vertices() const { return m_Vertices; }
    const std::vector<Batch>& Batches() const { return m_Batches; }
    // Characters drawn as the box glyph in the last Paint.
    int MissingGlyphs() const { return m_MissingGlyphs; }

private:
    struct Clip {
        bool on = false;
        float left = 0, bottom = 0, right = 0, top = 0;
    };
    struct Corner {
        float x, y, u, v;
    };
    void PaintOnce(SceneGatherer& scene, const View& view);
    void PaintCanvas(const SceneObject& root, float alpha, const View& view);
    void PaintElement(const SceneObject& object, const glm::mat4& world, const glm::mat4& rel, float alpha,
                      Vector2 rootSize, const View& view);
    void PaintReticle(const SceneGatherer::Reticle& reticle, const View& view);
    void PaintScreen(const Color& color);
    // A rectangle in an element's own units (y up), clipped, as two triangles.
    void Rect(const glm::mat4& world, const Clip& clip, float left, float bottom, float right, float top,
              float u0, float v0, float u1, float v1, const Color& color, float mode, unsigned picture);
    void Quad(const Vector3 (&corners)[4], const Corner (&uv)[4], const Color& color, float mode,
              unsigned picture);
    void Begin(Layer layer, unsigned picture, float mode);

    SceneGatherer* m_Scene = nullptr;
    SpriteTextures& m_Sprites;
    TextCache& m_Texts;
    std::vector<Vertex> m_Vertices;
    std::vector<Batch> m_Batches;
    std::vector<std::pair<float, std::size_t>> m_Order;
    Layer m_Layer = Layer::World;
    int m_MissingGlyphs = 0;
};

}  // namespace platform
