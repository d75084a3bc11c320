/*
 * Turns the gathered overlays, canvases, reticles and faders into one list of vertices, cut into
 * batches by layer and picture. Paint runs PaintOnce, which starts both lists afresh and sets the
 * painting order; PaintElement walks a canvas depth first, and PaintReticle draws the gaze mark at
 * a constant size in view. Their shapes end in Quad, which has Begin extend or open a batch and
 * then appends six vertices. PaintOnce sets m_Scene and m_Layer before it calls the helpers, which
 * read them instead of taking them as arguments.
 */
#include "platform/render/canvas_painter.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/scene_object.h"
#include "platform/gaze/camera_fader.h"
#include "platform/gaze/gaze_reticle.h"
#include "platform/gaze/selection_ring.h"
#include "platform/render/sprite_textures.h"
#include "platform/render/text_cache.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace platform {
namespace {

// The reticle's rectangle units, in radians of view.
constexpr float c_ReticleUnitRadians = 0.001f;
// In reticle units, for a mark or a child of it that has no rectangle: 24 units of 0.001 make
// 0.024 radians.
constexpr Vector2 c_DefaultReticleSize{24, 24};
constexpr int c_RingSegments = 32;
// Written into each vertex, so flat colour, glyphs and one picture can share a batch.
constexpr float c_ModeColor = 0, c_ModePicture = 1, c_ModeGlyph = 2;
// Attempts at painting before glyphs added in a paint stop moving the atlas.
constexpr int c_MaxPaints = 3;

// Only the colour's own alpha is clamped, and before the fade: 1.5 faded by 0.5 gives 0.5, not
// 0.75.
Color Faded(const Color& color, float alpha) {
    return {color.r, color.g, color.b, std::clamp(color.a, 0.0f, 1.0f) * alpha};
}

// The w of the result is dropped without a division, so the matrix must be affine.
Vector3 Apply(const glm::mat4& m, float x, float y) {
    return Vector3(m * glm::vec4(x, y, 0, 1));
}

}  // namespace

CanvasPainter::CanvasPainter(SpriteTextures& sprites, TextCache& texts)
    : m_Sprites(sprites), m_Texts(texts) {}

void CanvasPainter::Paint(SceneGatherer& scene, const View& view) {
    for (int attempt = 0; attempt < c_MaxPaints; ++attempt) {
        // Laying out text can move the atlas, and quads painted earlier in the same pass may then
        // hold outdated texture coordinates. A changed epoch therefore repaints everything.
        const std::uint64_t epoch = m_Texts.AtlasEpoch();
        PaintOnce(scene, view);
        if (m_Texts.AtlasEpoch() == epoch) break;
    }
}

void CanvasPainter::PaintOnce(SceneGatherer& scene, const View& view) {
    m_Scene = &scene;
    m_Vertices.clear();
    m_Batches.clear();
    m_MissingGlyphs = 0;

    const auto& canvases = scene.Canvases();
    m_Order.clear();
    for (std::size_t i = 0; i < canvases.size(); ++i) {
        // A canvas that serves as a reticle's mark is left to PaintReticle; painting it here too
        // would draw it twice.
        const SceneObject* root = canvases[i].object;
        bool isMark = false;
        for (const SceneGatherer::Reticle& r : scene.Reticles())
            isMark = isMark || r.reticle->ReticleTransform() == root;
        if (isMark) continue;
        m_Order.emplace_back(glm::length(root->GetTransform().Position() - view.eye), i);
    }
    // Farthest first, so nearer canvases are painted over farther ones. Equal distances fall back
    // to the gathered index, since std::sort alone could swap them from frame to frame: distances
    // 2, 5, 2 give the order 1, 0, 2.
    std::sort(m_Order.begin(), m_Order.end(), [](const auto& a, const auto& b) {
        return a.first > b.first || (a.first == b.first && a.second < b.second);
    });
    // Overlays tint the world but leave the panels and the reticle legible;
    // a fade covers everything.
    m_Layer = Layer::Screen;
    for (const Image* overlay : scene.Overlays())
        PaintScreen(overlay->GetColor());

    m_Layer = Layer::World;
    for (const auto& [distance, index] : m_Order)
        if (!canvases[index].overWorld) PaintCanvas(*canvases[index].object, canvases[index].alpha, view);

    // The reticles below share this layer and come after its canvases, so the mark is painted over
    // the panels.
    m_Layer = Layer::OverWorld;
    for (const auto& [distance, index] : m_Order)
        if (canvases[index].overWorld) PaintCanvas(*canvases[index].object, canvases[index].alpha, view);
    for (const SceneGatherer::Reticle& reticle : scene.Reticles())
        PaintReticle(reticle, view);

    m_Layer = Layer::Screen;
    for (const CameraFader* fader : scene.Faders())
        PaintScreen(Faded(fader->FadeColor(), fader->Alpha()));
    m_Scene = nullptr;
}

// The root's rectangle becomes the clip for the whole canvas. Without one the size stays zero, and
// elements lying square in the root are cut away entirely. The identity matrix is the root's own
// place in its units.
void CanvasPainter::PaintCanvas(const SceneObject& root, float alpha, const View& view) {
    Vector2 rootSize{0, 0};
    for (const auto& c : root.Components())
        if (!c->IsDestroyed() && m_Scene->Classify(*c) == SceneGatherer::Kind::Rect)
            rootSize = static_cast<const RectTransform&>(*c).SizeDelta();
    PaintElement(root, root.GetTransform().LocalToWorld(), glm::mat4(1.0f), alpha, rootSize, view);
}

// `world` takes the element's units to the world and `rel` takes them to the root's units, for
// clipping. Alpha is passed by value, so a group's fade reaches the element and its descendants
// but not its siblings. A parent is painted before its children, which therefore lie on top.
void CanvasPainter::PaintElement(const SceneObject& object, const glm::mat4& world, const glm::mat4& rel,
                                 float alpha, Vector2 rootSize, const View& view) {
    const RectTransform* rect = nullptr;
    const Image* image = nullptr;
    const Text* text = nullptr;
    for (const auto& owned : object.Components()) {
        const Component& c = *owned;
        if (c.IsDestroyed()) continue;
        switch (m_Scene->Classify(c)) {
            // A rectangle counts even when disabled, and the last one found wins; for images and
            // texts it is the first enabled one.
            case SceneGatherer::Kind::Rect:
                rect = static_cast<const RectTransform*>(&c);
                break;
            case SceneGatherer::Kind::Image:
                if (c.Enabled() && !image) image = static_cast<const Image*>(&c);
                break;
            case SceneGatherer::Kind::Text:
                if (c.Enabled() && !text) text = static_cast<const Text*>(&c);
                break;
            case SceneGatherer::Kind::CanvasGroup:
                // Painting waits until the loop ends, so a group fades its element wherever it
                // stands among the components.
                if (c.Enabled()) alpha *= static_cast<const CanvasGroup&>(c).Alpha();
                break;
            default:
                break;
        }
    }
    // Leaves out the whole subtree: the children would only multiply this alpha further.
    if (alpha <= 0.0f) return;

    if (rect) {
        const Vector2 size = rect->SizeDelta();
        // The root's rectangle in this element's units, when the element lies
        // square in it (no turn within the canvas plane).
        Clip clip;
        // glm indexes by column first, so rel[0][0] and rel[1][1] are the scales, rel[1][0] and
        // rel[0][1] the turn or skew, and rel[3] the offset. A turned or mirrored element is
        // painted unclipped.
        const float sx = rel[0][0], sy = rel[1][1];
        if (sx > 0 && sy > 0 && std::fabs(rel[1][0]) <= 1e-5f * sx && std::fabs(rel[0][1]) <= 1e-5f * sy) {
            clip.on = true;
            // Undoes the offset, then the scale. With a root 200 wide, an offset of 80 and a scale
            // of 0.5, the left edge is (-100 - 80) / 0.5 = -360 and the right (100 - 80) / 0.5 =
            // 40.
            clip.left = (-rootSize.x * 0.5f - rel[3][0]) / sx;
            clip.right = (rootSize.x * 0.5f - rel[3][0]) / sx;
            clip.bottom = (-rootSize.y * 0.5f - rel[3][1]) / sy;
            clip.top = (rootSize.y * 0.5f - rel[3][1]) / sy;
        }
        const float left = -size.x * 0.5f, bottom = -size.y * 0.5f, top = size.y * 0.5f;
        if (image) {
            const unsigned picture = m_Sprites.Get(image->GetSprite());
            // The fill shortens the rectangle and its u range together, so the picture is
            // uncovered from the left and not squeezed: 0.25 of a width of 100 spans -50 to -25
            // with u from 0 to 0.25.
            const float fill = image->FillAmount();
            Rect(world, clip, left, bottom, left + size.x * fill, top, 0, 0, fill, 1,
                 Faded(image->GetColor(), alpha), picture ? c_ModePicture : c_ModeColor, picture);
        }
        if (text && !text->GetText().empty()) {
            const float metresPerUnit = glm::length(Vector3(world[0]));
            // The floor keeps the division below finite when the eye is at the text. The layout is
            // asked for at the text's apparent scale, its pixels per unit: 0.001 metres per unit,
            // 1000 pixels per metre and a distance of 2 give 0.5.
            const float distance = std::max(glm::length(Vector3(world[3]) - view.eye), 0.05f);
            const TextCache::Layout layout =
                m_Texts.Get(*text, size, metresPerUnit * view.pixelsPerMetre / distance);
            m_MissingGlyphs += layout.missingGlyphs;
            const Color color = Faded(text->GetColor(), alpha);
            for (const GlyphQuad& q : *layout.quads)
                Rect(world, clip, q.left, q.bottom, q.right, q.top, q.uLeft, q.vTop, q.uRight, q.vBottom,
                     color, c_ModeGlyph, 0);
        }
    }

    // Reached even without a rectangle, so a plain grouping object still passes its children on.
    for (const Transform* child : object.GetTransform().Children()) {
        const SceneObject& next = child->GetObject();
        if (next.IsDestroyed() || !next.ActiveSelf()) continue;
        PaintElement(next, child->LocalToWorld(), rel * child->LocalMatrix(), alpha, rootSize, view);
    }
}

void CanvasPainter::PaintReticle(const SceneGatherer::Reticle& item, const View& view) {
    const GazeReticle& reticle = *item.reticle;
    const SceneObject* mark = reticle.ReticleTransform();
    const Image* image = reticle.GetImage();
    // A hidden mark takes its children's pictures and the selection ring with it.
    if (!reticle.IsShown() || !mark || !mark->ActiveInHierarchy() || !image || !image->Enabled()) return;
    Vector2 size = c_DefaultReticleSize;
    for (const auto& c : mark->Components())
        if (!c->IsDestroyed() && m_Scene->Classify(*c) == SceneGatherer::Kind::Rect)
            size = static_cast<const RectTransform&>(*c).SizeDelta();

    const Transform& transform = mark->GetTransform();
    const Vector3 position = transform.Position();
    // The unit grows with distance to hold the angle: 24 units are 0.048 metres wide at 2 metres
    // and 0.096 at 4. The matrix below takes only position and rotation from the transform, as its
    // scale would upset this.
    const float unit = c_ReticleUnitRadians * std::max(glm::length(position - view.eye), 0.05f);
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(transform.Rotation()) *
                            glm::scale(glm::mat4(1.0f), Vector3(unit));
    const unsigned picture = m_Sprites.Get(image->GetSprite());
    Rect(world, {}, -size.x * 0.5f, -size.y * 0.5f, size.x * 0.5f, size.y * 0.5f, 0, 0, 1, 1,
         image->GetColor(), picture ? c_ModePicture : c_ModeColor, picture);
    // The mark's own marks (a hit's, say): its children's pictures, at their
    // places in the mark's units and the same size in view.
    for (const Transform* child : transform.Children()) {
        const SceneObject& extra = child->GetObject();
        if (extra.IsDestroyed() || !extra.ActiveSelf()) continue;
        const Image* extraImage = nullptr;
        Vector2 extraSize = c_DefaultReticleSize;
        for (const auto& c : extra.Components()) {
            if (c->IsDestroyed()) continue;
            const SceneGatherer::Kind kind = m_Scene->Classify(*c);
            if (kind == SceneGatherer::Kind::Rect)
                extraSize = static_cast<const RectTransform&>(*c).SizeDelta();
            if (kind == SceneGatherer::Kind::Image && c->Enabled() && !extraImage)
                extraImage = static_cast<const Image*>(c.get());
        }
        if (!extraImage || extraImage->GetColor().a <= 0.0f) continue;
        // Only x and y of the place are used, so the picture lies flat in the mark's plane; the
        // child's own rotation and scale are not applied.
        const Vector3 at = child->LocalPosition();
        const unsigned extraPicture = m_Sprites.Get(extraImage->GetSprite());
        Rect(world, {}, at.x - extraSize.x * 0.5f, at.y - extraSize.y * 0.5f, at.x + extraSize.x * 0.5f,
             at.y + extraSize.y * 0.5f, 0, 0, 1, 1, extraImage->GetColor(),
             extraPicture ? c_ModePicture : c_ModeColor, extraPicture);
    }

    const SelectionRing* ring = item.ring;
    if (!ring || !ring->IsVisible() || !ring->IsActiveAndEnabled() || ring->Fill() <= 0.0f) return;
    // Filled clockwise from the top, around the mark.
    const float outer = std::max(size.x, size.y) * 0.9f, inner = outer * 0.78f;
    // Rounded up, then the filled angle is shared equally among the segments, so the arc ends
    // exactly at the fill: 0.33 needs 10.56, hence 11 segments of 0.03 of a turn each.
    const int segments = std::max(1, static_cast<int>(std::ceil(ring->Fill() * c_RingSegments)));
    const Color color{1, 1, 1, 0.85f};
    const Corner noUv{0, 0, 0, 0};
    for (int s = 0; s < segments; ++s) {
        const float a0 =
            2.0f * math::c_Pi * ring->Fill() * static_cast<float>(s) / static_cast<float>(segments);
        const float a1 =
            2.0f * math::c_Pi * ring->Fill() * static_cast<float>(s + 1) / static_cast<float>(segments);
        // Sine for x and cosine for y put angle zero at the top and turn towards +x. The corners
        // go around the segment, as Quad needs.
        const Vector3 corners[4] = {Apply(world, inner * std::sin(a0), inner * std::cos(a0)),
                                    Apply(world, outer * std::sin(a0), outer * std::cos(a0)),
                                    Apply(world, outer * std::sin(a1), outer * std::cos(a1)),
                                    Apply(world, inner * std::sin(a1), inner * std::cos(a1))};
        const Corner uvs[4] = {noUv, noUv, noUv, noUv};
        Quad(corners, uvs, color, c_ModeColor, 0);
    }
}

// The corners span -1 to 1 as they stand, with no matrix applied.
void CanvasPainter::PaintScreen(const Color& color) {
    if (color.a <= 0.0f) return;
    const Vector3 corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const Corner uvs[4] = {{0, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 0}, {0, 0, 0, 0}};
    Quad(corners, uvs, Faded(color, 1.0f), c_ModeColor, 0);
}

// Cuts the rectangle to the clip and appends what is left. u0 belongs to the left edge and v0 to
// the top one.
void CanvasPainter::Rect(const glm::mat4& world, const Clip& clip, float left, float bottom, float right,
                         float top, float u0, float v0, float u1, float v1, const Color& color, float mode,
                         unsigned picture) {
    if (color.a <= 0.0f) return;
    float l = left, b = bottom, r = right, t = top;
    if (clip.on) {
        l = std::max(l, clip.left);
        r = std::min(r, clip.right);
        b = std::max(b, clip.bottom);
        t = std::min(t, clip.top);
    }
    if (r <= l || t <= b) return;
    // Texture coordinates follow the cut: u with x, v from the top edge down.
    const float du = right > left ? (u1 - u0) / (right - left) : 0;
    const float dv = top > bottom ? (v1 - v0) / (top - bottom) : 0;
    // Measured from the uncut edges, so a cut doesn't stretch the picture: -50 to 50 cut at 40
    // ends at u = 90 * 0.01 = 0.9.
    const float ul = u0 + (l - left) * du, ur = u0 + (r - left) * du;
    const float vt = v0 + (top - t) * dv, vb = v0 + (top - b) * dv;
    const Vector3 corners[4] = {Apply(world, l, b), Apply(world, r, b), Apply(world, r, t),
                                Apply(world, l, t)};
    const Corner uvs[4] = {{l, b, ul, vb}, {r, b, ur, vb}, {r, t, ur, vt}, {l, t, ul, vt}};
    Quad(corners, uvs, color, mode, picture);
}

void CanvasPainter::Quad(const Vector3 (&corners)[4], const Corner (&uv)[4], const Color& color, float mode,
                         unsigned picture) {
    // Must come before the vertices are added, because a new batch records the current vertex
    // count as its start.
    Begin(m_Layer, picture, mode);
    // Two triangles sharing the diagonal from corner 0 to corner 2, so the corners must be given
    // in order around the shape.
    static constexpr int c_Order[6] = {0, 1, 2, 0, 2, 3};
    for (const int i : c_Order) {
        m_Vertices.push_back({{corners[i].x, corners[i].y, corners[i].z},
                              {uv[i].u, uv[i].v},
                              {color.r, color.g, color.b, color.a},
                              mode});
    }
    m_Batches.back().count += 6;
}

void CanvasPainter::Begin(Layer layer, unsigned picture, float mode) {
    const bool usesPicture = mode == c_ModePicture;
    if (!m_Batches.empty()) {
        Batch& last = m_Batches.back();
        // Only the last batch may grow, which keeps the painting order. Picture 0 means it has
        // none yet: glyphs followed by picture 7 stay in one batch, which takes on 7; flat colour
        // still joins it, but picture 9 opens another.
        if (last.layer == layer && (!usesPicture || last.picture == picture || last.picture == 0)) {
            if (usesPicture) last.picture = picture;
            return;
        }
    }
    m_Batches.push_back({static_cast<int>(m_Vertices.size()), 0, usesPicture ? picture : 0, layer});
}

}  // namespace platform
