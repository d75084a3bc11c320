/*
 * Draws a scene as a camera sees it into a render target with OpenGL, and keeps the device objects
 * this needs. A pass gathers the scene, picks its lights, culls and sorts surfaces into instanced
 * runs, uploads them, draws shadow maps, then the world, then the canvases over it. The steps
 * share member lists and must keep that order, since later ones index what earlier ones filled.
 * Where float targets work, the world goes through a linear-light texture, bloom and a tonemapping
 * composite; otherwise the meshes tonemap themselves. The outer class picks camera and target, and
 * runs deferred calls before a frame's drawing. A current GL context is needed.
 */
#include "platform/render/render_system.h"

#include "platform/render/gl_api.h"
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/log.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/canvas_painter.h"
#include "platform/render/caption_painter.h"
#include "platform/render/gl_program.h"
#include "platform/render/graphics_context.h"
#include "platform/render/light.h"
#include "platform/render/mesh_library.h"
#include "platform/render/model_meshes.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_target.h"
#include "platform/render/render_texture.h"
#include "platform/render/scene_gatherer.h"
#include "platform/render/screen_target.h"
#include "platform/render/shader_sources.h"
#include "platform/render/sprite_textures.h"
#include "platform/render/text_cache.h"
#include "platform/ui/particle_emitter.h"
#include "platform/ui/renderer.h"

namespace platform {
namespace {

// The system made last and still alive. A new one remembers the one before it and puts it back
// when destroyed, so systems nest last in, first out.
RenderSystem* g_Current = nullptr;
// Counts shutdowns of a ready system. A number that differs from one noted earlier tells that
// device objects made back then are gone.
std::uint64_t g_DeviceGeneration = 0;

constexpr float c_MinScale = 1e-6f;

// Keeps a scale away from zero without losing its sign: 0 becomes 1e-6 and -1e-9 becomes -1e-6.
// AddRenderer multiplies three such scales to learn whether a shape is mirrored. Even the smallest
// product, 1e-18, is a normal float, so that sign can be trusted.
float NonZero(float v) {
    return std::fabs(v) < c_MinScale ? (v < 0 ? -c_MinScale : c_MinScale) : v;
}

// Where a pass looks from and what it draws into.
struct PassView {
    Vector3 eye;
    Quaternion rotation;
    // Signed angles to the four sides, so the view may be off-centre. In a symmetric view the left
    // and down angles are negative, which is why heights are taken as tan(up) - tan(down).
    ViewFov fov;
    float nearPlane;
    float farPlane;
    Color background;
};

// A left-handed perspective (view space looks along +z) onto GL's clip
// cube, for a frustum given by its sides on the near plane. (glm's
// frustumLH_NO shifts an off-centre frustum the wrong way.)
glm::mat4 Frustum(float left, float right, float bottom, float top, float nearPlane, float farPlane) {
    // Depth -1 falls on the near plane and +1 on the far one: at z = near the third row gives ((f
    // + n)n - 2fn) / (f - n) = -n, and dividing by w = z = n leaves -1. An x of `left` on the near
    // plane lands on -1 likewise, also when left and right are not opposite.
    glm::mat4 m(0.0f);
    m[0][0] = 2.0f * nearPlane / (right - left);
    m[1][1] = 2.0f * nearPlane / (top - bottom);
    m[2][0] = -(right + left) / (right - left);
    m[2][1] = -(top + bottom) / (top - bottom);
    m[2][2] = (farPlane + nearPlane) / (farPlane - nearPlane);
    m[2][3] = 1.0f;
    m[3][2] = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
    return m;
}

// Draws into the whole of `target` from now on; the framebuffer drawn into
// before, to give back.
GLuint BindTarget(const RenderTarget& target) {
    // Binding GL_FRAMEBUFFER changes the read binding as well as the draw binding, but just the
    // draw one is returned. The scissor and colour mask are reset because a clear obeys both, and
    // whoever drew before may have left them set.
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, target.Framebuffer());
    glViewport(0, 0, target.Width(), target.Height());
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    return static_cast<GLuint>(previous);
}

// The six planes of a view's frustum (xyz inwards, w the offset), from its
// view-projection matrix.
using Planes = std::array<glm::vec4, 6>;
void FrustumPlanes(const glm::mat4& m, Planes& planes) {
    // glm stores columns, so row i is gathered across the four of them. A point is inside when -w
    // <= x, y, z <= w in clip space, and each of those six tests is a sum or difference of row 3
    // and another row.
    const auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1), row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    // Dividing by the normal's length makes the dot product with a point, plus w, a distance in
    // world units.
    for (glm::vec4& p : planes)
        p /= glm::length(glm::vec3(p));
}
// A box, as its centre and half its extent along each world axis.
struct Box {
    Vector3 centre;
    Vector3 extent;
};
// True when the box lies wholly behind one plane. For the plane x >= 0, a box with extent 1
// centred at x = -2 is out (-2 < -1), while one centred at -0.5 stays. A box near a corner of the
// frustum can be outside and still pass: that costs a draw but loses no surface.
bool Outside(const Planes& planes, const Box& box) {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), box.centre) + p.w < -glm::dot(glm::abs(glm::vec3(p)), box.extent)) return true;
    return false;
}
// The world box round a box of the object's own frame (`low` to `high`).
Box WorldBox(const glm::mat4& world, const Vector3& low, const Vector3& high) {
    // The absolute columns give the furthest reach along each world axis whatever the signs of the
    // rotation. A unit cube turned 45 degrees about y has half = 0.5, so its x extent is 0.707 *
    // 0.5 + 0.707 * 0.5 = 0.707. The result is never smaller than the turned box.
    const glm::mat3 m(world);
    const Vector3 half = (high - low) * 0.5f;
    return {Vector3(world * glm::vec4((low + high) * 0.5f, 1.0f)),
            glm::abs(m[0]) * half.x + glm::abs(m[1]) * half.y + glm::abs(m[2]) * half.z};
}
// Whether something `size` across, `distance` away, is only a few pixels of
// `pixelAngle` wide: its shape's coarse mesh is round enough.
bool IsSmall(float size, float distance, float pixelAngle) {
    // With pixels of 0.001 seen from one metre away, something 10 metres off takes the coarse mesh
    // below 24 * 0.001 * 10 = 0.24 across.
    return size < 24.0f * pixelAngle * distance;
}

// How far the box's nearest point lies from a point.
float DistanceTo(const Box& box, const Vector3& point) {
    // Axes on which the point lies within the box count as 0, so a point inside is at distance 0.
    // For a box at the origin with extent 1, the point (4, 5, 0) leaves (3, 4, 0), a distance of
    // 5.
    return glm::length(glm::max(glm::abs(point - box.centre) - box.extent, Vector3(0.0f)));
}

}  // namespace

class RenderSystem::Impl {
public:
    // Both painters are handed the shared sprite and text caches. Members are constructed in the
    // order they are declared, so the caches must stay declared above the painters.
    Impl() : painter(sprites, texts), captions(texts) {}

    bool Initialise(std::string& error);
    void Release();
    bool Pass(const Scene& scene, const PassView& view, RenderTarget& target, Stats& stats);
    bool Caption(const ScreenCaption& caption, RenderTarget& target, Stats& stats);
    void ForgetTexts() { texts.Clear(); }

    bool ready = false;
    bool reportedError = false;
    // Pictures under this many rows are drawn at twice their size and
    // filtered down.
    static constexpr int c_LeastRows = 360;
    // The double-size picture for small targets, kept between passes and made again when the size
    // asked for changes.
    std::unique_ptr<RenderTexture> fine;
    // Set while Pass draws into `fine`. Without it a target of 100 rows would ask for one of 200,
    // which is still under the limit, and the pass would go round again.
    bool fineNow = false;
    // The main camera found last, kept with the scene it was found in. RenderMainCamera looks
    // again when the scene differs or the camera is gone or inactive.
    Ref<Camera> mainCamera;
    const Scene* mainCameraScene = nullptr;
    float renderScale = 1.0f;

private:
    // One drawn surface: a renderer's shape, or one primitive of its model
    // mesh, with its material's maps. Surfaces that share a mesh, maps and
    // facing are drawn as one instanced run.
    struct Draw {
        const ModelMeshes::Primitive* primitive;  // null: a shape
        Shape shape;
        bool coarse;  // a shape's coarse mesh
        bool mirrored;
        bool cull;
        bool shadows;
        // Bit i stands for entry i of the light arrays as SetLights ordered them for this pass.
        // Eight bits mean that c_MaxLights cannot exceed 8 without a wider type here and in the
        // functions that pass the mask on.
        std::uint8_t lights;  // the pass's lights that reach it, a bit each
        unsigned features;  // the mesh program's variant (shaders::c_AlphaMask...)
        float cutoff;       // alpha cut-off, negative for none
        float normalScale;  // 0: no normal map
        unsigned maps[4];   // base colour, metal and roughness, normals, emission
        // From the eye: nearest first for solid surfaces, farthest first for see-through ones. A
        // shape or particle is measured to its origin, a model primitive to the nearest point of a
        // sphere round its bounds.
        float distance;
        MeshInstance instance;
    };
    static bool SameMesh(const Draw& a, const Draw& b) {
        // What a shadow run has to share: the geometry, its facing and the program. Materials do
        // not matter there. Of the features just the skinning bit is compared, as that picks which
        // of the two depth programs draws the run.
        return a.primitive == b.primitive && a.shape == b.shape && a.coarse == b.coarse && a.mirrored == b.mirrored &&
               a.cull == b.cull &&
               (a.features & shaders::c_Skinned) == (b.features & shaders::c_Skinned);
    }
    static bool SameRun(const Draw& a, const Draw& b) {
        // Adds what DrawRun sets once for the whole run: program variant, cut-off, normal scale
        // and maps. Colour, emission, metalness and transform travel in the instance and may
        // differ within a run.
        return SameMesh(a, b) && a.features == b.features && a.cutoff == b.cutoff && a.normalScale == b.normalScale &&
               std::equal(std::begin(a.maps), std::end(a.maps), std::begin(b.maps));
    }
    // The lights any of draws [begin, end) needs.
    static std::uint8_t LightsOf(const std::vector<Draw>& draws, std::size_t begin, std::size_t end) {
        // A union is enough: an instance that one of these lights does not reach gets nothing from
        // it, so the picture is the same as with a mask of its own.
        unsigned lights = 0;
        for (std::size_t i = begin; i < end; ++i)
            lights |= draws[i].lights;
        return static_cast<std::uint8_t>(lights);
    }
    static bool RunBefore(const Draw& a, const Draw& b) {
        // The key must hold each field that SameRun compares. A field compared there but missing
        // here would let equal surfaces end up apart after sorting, and split their run into
        // several draws.
        const auto key = [](const Draw& d) {
            return std::make_tuple(d.primitive, d.shape, d.coarse, d.mirrored, d.cull, d.features, d.maps[0],
                                   d.maps[1], d.maps[2], d.maps[3], d.cutoff, d.normalScale);
        };
        const auto ka = key(a), kb = key(b);
        if (ka != kb) return ka < kb;
        return a.distance < b.distance;
    }

    // A light that throws a shadow this pass: its map's matrix and rectangle.
    struct ShadowMap {
        // Borrowed from the scene the pass gathers. The list is rebuilt by SetLights in each pass,
        // so the pointer is not to be used between passes.
        const Light* light;
        glm::mat4 viewProjection;
        glm::mat4 lookup;  // world to the atlas's texture coordinates and depth
        Planes planes;
    };
    // The pass's frustum: what lies outside it (and outside every shadow
    // map's) is left out of the pass.
    Planes viewPlanes{};

    // `pixelAngle`: the height of one pixel of the world's part of the target
    // seen from one metre away.
    void BuildInstances(const Vector3& eye, float pixelAngle);
    void AddRenderer(const Renderer& renderer, const Vector3& eye, float pixelAngle);
    void AddCaster(const Draw& draw, unsigned shadowMaps);
    // The pass's lights whose range reaches the box: beyond it a light adds
    // exactly nothing, so a run is lit by only those its instances need.
    std::uint8_t LightsReaching(const Box& box) const;
    void AddParticles(const ParticleEmitter& emitter, const Vector3& eye, float pixelAngle);
    void UploadInstances();
    void SetLights(const Vector3& eye);
    void DrawShadows(Stats& stats);
    void DrawMeshes(const glm::mat4& viewProjection, const Vector3& eye, bool tonemapHere, Stats& stats);
    // `lights`: those of the pass the run's instances need (with maps only).
    void DrawRun(const Draw& first, std::size_t firstInstance, std::size_t count, bool withMaps, Stats& stats,
                 std::uint8_t lights = 0);
    bool PrepareSceneTarget(int width, int height);
    bool PrepareBloomTarget(int width, int height);
    void DrawBloomAndComposite(const RenderTarget& target, int width, int height, Stats& stats);
    void DrawCanvases(const glm::mat4& viewProjection, const PassView& view, int targetHeight, Stats& stats);
    void DrawBatches(const std::vector<CanvasPainter::Vertex>& vertices,
                     const std::vector<CanvasPainter::Batch>& batches, const glm::mat4& viewProjection,
                     Stats& stats);
    void UploadAtlas();
    unsigned MakeTexture(int width, int height, GLenum format, GLenum type, GLenum filter);

    // The mesh program's variants, each built the first time a run needs it
    // (a discard keeps a device from testing depth before shading, so only
    // masked materials pay for it; maps, skinning and the tonemap likewise).
    struct MeshUniforms {
        int viewProjection, cameraPosition, ambient, lightCount, shadowedLights, lightPosition, lightDirection,
            lightColor, shadowMatrix, shadowRect, fog, fogColor, material, exposure;
    };
    struct MeshProgram {
        GlProgram program;
        MeshUniforms u{};
        // Compared with passSerial, which is raised before a pass draws its meshes. A new
        // program's 0 therefore matches no pass and its uniforms are filled on first use.
        std::uint64_t pass = 0;  // the pass whose uniforms it holds
        std::uint8_t lights = 0;  // the pass's lights it holds, a bit each
    };
    // The feature bits themselves are the index into the arrays below. Each new feature bit
    // doubles them, and a flag at or above c_MeshFeatureCount would index past their end.
    static constexpr std::size_t c_MeshVariants = std::size_t{1} << shaders::c_MeshFeatureCount;
    std::array<std::unique_ptr<MeshProgram>, c_MeshVariants> meshPrograms;
    std::array<bool, c_MeshVariants> failedPrograms{};
    // The variant for `features`, built now if it is not yet; null when it
    // does not build (said once).
    MeshProgram* Program(unsigned features);
    bool BuildProgram(unsigned features, std::string& error);
    // The program DrawRun believes is bound, so that it can skip binding it again. Code that calls
    // glUseProgram outside DrawRun must set this to null before the next run.
    MeshProgram* currentProgram = nullptr;
    std::uint64_t passSerial = 0;
    unsigned passFeatures = 0;  // c_Tonemap where the pass tonemaps its meshes itself
    GlProgram brightProgram;
    GlProgram blurProgram;
    GlProgram compositeProgram;
    GlProgram canvasProgram;
    MeshLibrary meshes;
    ModelMeshes models;
    unsigned instanceBuffer = 0;
    std::size_t instanceCapacity = 0;
    unsigned canvasArray = 0;
    unsigned canvasBuffer = 0;
    std::size_t canvasCapacity = 0;
    unsigned whiteTexture = 0;
    unsigned flatNormalTexture = 0;
    unsigned atlasTexture = 0;
    int atlasWidth = 0;
    int atlasHeight = 0;
    // No upload yet: all bits set is a count the atlas will not have reached, so the first
    // UploadAtlas does not take the texture for current.
    std::uint64_t atlasChanges = ~std::uint64_t{0};

    // Skinning: every skinned renderer's bones of this pass, three RGBA32F
    // texels a bone.
    unsigned boneTexture = 0;
    // Rows the bone texture has storage for, which may be more than this pass fills.
    int boneRows = 0;
    std::vector<float> bones;

    // Shadows: one depth atlas, a map beside the other.
    static constexpr int c_ShadowSize = 1024;
    unsigned shadowFramebuffer = 0;
    unsigned shadowDepth = 0;
    std::vector<ShadowMap> shadows;

    // The scene in linear light before the tonemap, its depth, and the
    // bloom's targets (its grid); without float targets (some WebGL devices)
    // the meshes tonemap themselves straight into the output. Each grows to
    // the largest pass drawn so far; a pass uses the part it needs.
    bool floatTargets = false;
    // The size below is what is allocated, not what a pass covers. The shaders get the share in
    // use as a fraction of it.
    unsigned sceneFramebuffer = 0;
    unsigned sceneColor = 0;
    unsigned sceneDepth = 0;
    int sceneWidth = 0;
    int sceneHeight = 0;
    unsigned bloomFramebuffer[2] = {0, 0};
    unsigned bloomColor[2] = {0, 0};
    int bloomWidth = 0;
    int bloomHeight = 0;
    unsigned fullViewArray = 0;

    SceneGatherer gatherer;
    SpriteTextures sprites;
    TextCache texts;
    CanvasPainter painter;
    CaptionPainter captions;

    std::vector<Draw> opaque;
    std::vector<Draw> seeThrough;
    // What each shadow map draws: one a mesh, only what its light reaches.
    std::array<std::vector<Draw>, shaders::c_MaxShadows> casters;
    // Filled by AddRenderer while it bounds a skinned mesh and read again further down for its
    // bones, so the joints' transforms are fetched once. It holds the joints of the renderer being
    // added and nothing older.
    std::vector<glm::mat4> jointWorlds;
    // A stretch [begin, end) of `opaque` that shares mesh and material, with the distance of its
    // nearest surface.
    struct Run {
        float nearest;
        std::size_t begin, end;
    };
    std::vector<Run> runOrder;
    std::vector<Draw> ordered;
    std::vector<MeshInstance> upload;
    std::vector<std::pair<float, const Light*>> lights;

    // The lights of this pass as the mesh programs take them.
    int lightCount = 0;
    // Four floats a light. Position: xyz, then the type (0 spot, 1 directional, 2 the rest).
    // Direction: the forward axis, then the cosine of half the spot angle. Colour: linear and
    // times the intensity, then the range.
    float lightPosition[shaders::c_MaxLights * 4] = {};
    float lightDirection[shaders::c_MaxLights * 4] = {};
    float lightColor[shaders::c_MaxLights * 4] = {};
    float shadowMatrices[shaders::c_MaxShadows * 16] = {};
    float shadowRects[shaders::c_MaxShadows * 4] = {};
    // What every mesh program of a pass takes alike.
    glm::mat4 passViewProjection{1.0f};
    Vector3 passEye{0, 0, 0};
    void UsePassUniforms(MeshProgram& program);
    // The run's lights, `reaching` of the pass's, into the program.
    void UseLights(MeshProgram& program, std::uint8_t reaching);
    struct CanvasUniforms {
        int viewProjection, picture, glyphs;
    } cu{};
    struct PostUniforms {
        int brightSource, brightParams, brightFootprint, blurSource, blurParams, blurTexel, scene, depth, bloom, params,
            bloomPart, halfTexels, brightTaps;
    } pu{};
    float exposure = 1.0f;
    float bloomStrength = 0.0f;
    float bloomThreshold = 1.0f;
};

// Makes an empty texture without mipmaps and leaves it bound to the active unit, which Initialise
// relies on when it sets the shadow map's compare mode. Formats other than the 24-bit depth one
// are taken to be RGBA.
unsigned RenderSystem::Impl::MakeTexture(int width, int height, GLenum format, GLenum type, GLenum filter) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLenum layout = GL_RGBA;
    if (format == GL_DEPTH_COMPONENT24) layout = GL_DEPTH_COMPONENT;
    // No pixels are given, so the contents are undefined until something is drawn or uploaded.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, layout, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// Compiles the variant for one set of feature bits and stores it under that index. On failure
// `error` is filled and the slot stays empty. Depth variants share the mesh vertex shader and swap
// the fragment shader.
bool RenderSystem::Impl::BuildProgram(unsigned features, std::string& error) {
    auto program = std::make_unique<MeshProgram>();
    const bool depth = (features & shaders::c_DepthOnly) != 0;
    const std::string name = fmt::format("{} variant {:#x}", depth ? "shadow" : "mesh", features);
    if (!program->program.Build(name.c_str(), shaders::c_MeshVertex,
                                depth ? shaders::c_DepthFragment : shaders::c_MeshFragment, error,
                                shaders::MeshDefines(features).c_str()))
        return false;
    const GlProgram& m = program->program;
    program->u = {m.Uniform("u_ViewProjection"), m.Uniform("u_CameraPosition"), m.Uniform("u_Ambient"),
                  m.Uniform("u_LightCount"),     m.Uniform("u_ShadowedLights"), m.Uniform("u_LightPosition"),
                  m.Uniform("u_LightDirection"), m.Uniform("u_LightColor"),     m.Uniform("u_ShadowMatrix"),
                  m.Uniform("u_ShadowRect"),     m.Uniform("u_Fog"),            m.Uniform("u_FogColor"),
                  m.Uniform("u_Material"),       m.Uniform("u_Exposure")};
    // The texture units never change: bones 1, maps 2 to 5, shadows 6.
    glUseProgram(m.Id());
    glUniform1i(m.Uniform("u_Bones"), 1);
    glUniform1i(m.Uniform("u_BaseMap"), 2);
    glUniform1i(m.Uniform("u_MetalRoughMap"), 3);
    glUniform1i(m.Uniform("u_NormalMap"), 4);
    glUniform1i(m.Uniform("u_EmissiveMap"), 5);
    glUniform1i(m.Uniform("u_ShadowMap"), 6);
    glUseProgram(0);
    meshPrograms[features] = std::move(program);
    return true;
}

// Feature bits to program, compiled on first use. A failure is remembered, so a variant that does
// not build costs one compile and one log line instead of one for each run in each frame.
RenderSystem::Impl::MeshProgram* RenderSystem::Impl::Program(unsigned features) {
    if (MeshProgram* program = meshPrograms[features].get()) return program;
    if (failedPrograms[features]) return nullptr;
    std::string error;
    if (!BuildProgram(features, error)) {
        failedPrograms[features] = true;
        Log::Error(fmt::format("The renderer cannot draw some surfaces: {}", error));
        return nullptr;
    }
    return meshPrograms[features].get();
}

// Builds the device objects, with `ready` set last so that nothing draws with half of them. A
// program that fails to build releases what was made and returns false with the reason in `error`.
// Missing shadow or float targets are not failures: the renderer then goes without shadows or
// bloom.
bool RenderSystem::Impl::Initialise(std::string& error) {
    if (std::string version = GraphicsContext::CheckCurrentVersion(); !version.empty()) {
        error = std::move(version);
        return false;
    }
    // The plainest and the fullest variants now, so that a source that does
    // not build fails here; the others as runs need them.
    using namespace shaders;
    if (!BuildProgram(0, error) ||
        !BuildProgram(c_AlphaMask | c_BaseMap | c_MetalRoughMap | c_NormalMap | c_EmissiveMap | c_Skinned, error) ||
        !BuildProgram(c_DepthOnly, error) || !BuildProgram(c_DepthOnly | c_Skinned, error) ||
        !brightProgram.Build("bright", shaders::c_FullViewVertex, shaders::c_BrightFragment, error) ||
        !blurProgram.Build("blur", shaders::c_FullViewVertex, shaders::c_BlurFragment, error) ||
        !compositeProgram.Build("composite", shaders::c_FullViewVertex, shaders::c_CompositeFragment, error) ||
        !canvasProgram.Build("canvas", shaders::c_CanvasVertex, shaders::c_CanvasFragment, error)) {
        Release();
        return false;
    }
    cu = {canvasProgram.Uniform("u_ViewProjection"), canvasProgram.Uniform("u_Picture"),
          canvasProgram.Uniform("u_Glyphs")};
    pu = {brightProgram.Uniform("u_Source"),    brightProgram.Uniform("u_Params"),
          brightProgram.Uniform("u_Footprint"), blurProgram.Uniform("u_Source"),
          blurProgram.Uniform("u_Params"),      blurProgram.Uniform("u_Texel"),
          compositeProgram.Uniform("u_Scene"),  compositeProgram.Uniform("u_Depth"),
          compositeProgram.Uniform("u_Bloom"),  compositeProgram.Uniform("u_Params"),
          compositeProgram.Uniform("u_BloomPart"), compositeProgram.Uniform("u_HalfTexels"),
          brightProgram.Uniform("u_Taps")};

    // The buffer must exist before the two mesh stores are given its name. UploadInstances later
    // changes its size and contents but not the name, so what they were given stays valid.
    glGenBuffers(1, &instanceBuffer);
    meshes.Create(instanceBuffer);
    models.SetInstanceBuffer(instanceBuffer);

    glGenVertexArrays(1, &canvasArray);
    glBindVertexArray(canvasArray);
    glGenBuffers(1, &canvasBuffer);
    // glVertexAttribPointer records the buffer bound at that moment, so it must be bound before
    // the attributes are described. Growing the buffer in DrawBatches keeps the name, and with it
    // this layout.
    glBindBuffer(GL_ARRAY_BUFFER, canvasBuffer);
    using V = CanvasPainter::Vertex;
    const auto attribute = [](GLuint location, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, sizeof(V),
                              reinterpret_cast<const void*>(offset));
    };
    attribute(0, 3, offsetof(V, position));
    attribute(1, 2, offsetof(V, uv));
    attribute(2, 4, offsetof(V, color));
    attribute(3, 1, offsetof(V, mode));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Has no attributes: the full-view passes draw three vertices without any buffer, but a
    // core-profile context still needs a vertex array bound to draw.
    glGenVertexArrays(1, &fullViewArray);

    const auto pixel = [](const std::uint8_t (&rgba)[4]) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return texture;
    };
    // Stands in for a map a material does not have: white leaves a colour it multiplies unchanged.
    // Its name is also compared with a draw's maps to decide which features the draw needs.
    whiteTexture = pixel({255, 255, 255, 255});
    // With the usual normal-map decoding, 128 / 255 * 2 - 1 is about 0.004 and 255 gives 1, so
    // this reads as a normal pointing almost straight out of the surface.
    flatNormalTexture = pixel({128, 128, 255, 255});

    // Nearest filtering, because neighbouring texels are different rows of bone matrices and must
    // not be blended. One row to begin with; UploadInstances makes the texture taller when a pass
    // needs more.
    boneTexture = MakeTexture(shaders::c_BoneTextureWidth, 1, GL_RGBA32F, GL_FLOAT, GL_NEAREST);
    boneRows = 1;

    // The maps lie side by side in one wide texture, so the mesh shader needs a single sampler for
    // them.
    shadowDepth = MakeTexture(c_ShadowSize * shaders::c_MaxShadows, c_ShadowSize, GL_DEPTH_COMPONENT24,
                              GL_UNSIGNED_INT, GL_LINEAR);
    // Lookups return the result of a depth comparison instead of the depth. With linear filtering
    // the device may blend several such results, which softens the shadow's edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFramebuffer);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth, 0);
    // This framebuffer has depth alone. Colour output has to be switched off for it, or desktop GL
    // may report it as incomplete.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Warning("The graphics device cannot draw shadow maps; surfaces are lit without shadows");
        glDeleteFramebuffers(1, &shadowFramebuffer);
        // Zero is what SetLights tests before it gives out shadow maps, so from here on no light
        // gets one and DrawShadows has nothing to do.
        shadowFramebuffer = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));

    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The atlas texture has no storage yet. Sizes of zero send the first UploadAtlas down the path
    // that allocates it and uploads the whole picture.
    atlasWidth = atlasHeight = 0;
    atlasChanges = ~std::uint64_t{0};
    // Float colour targets: always on desktop GL 3.3; on GL ES only with
    // EXT_color_buffer_float. Tried for real when the first pass sizes them.
    floatTargets = gl::IsDesktop() || gl::HasExtension("GL_EXT_color_buffer_float");
    // The joints are unsigned in the mesh program; a mesh without them (the
    // primitive shapes) reads the attribute's current value, which WebGL 2
    // wants of the same type (desktop GL does not check).
    glVertexAttribI4ui(7, 0, 0, 0, 0);
    ready = true;
    return true;
}

// Deletes the device objects and returns the bookkeeping to its empty state, so Initialise can run
// again. Names that are zero are skipped, which lets Initialise call this when it has built just a
// part. The context that made the objects must still be current.
void RenderSystem::Impl::Release() {
    fine.reset();
    for (std::unique_ptr<MeshProgram>& program : meshPrograms)
        program.reset();
    failedPrograms.fill(false);
    currentProgram = nullptr;
    brightProgram.Release();
    blurProgram.Release();
    compositeProgram.Release();
    canvasProgram.Release();
    meshes.Release();
    models.Release();
    sprites.Release();
    texts.Clear();
    const auto buffer = [](unsigned& name) {
        if (name) glDeleteBuffers(1, &name);
        name = 0;
    };
    const auto texture = [](unsigned& name) {
        if (name) glDeleteTextures(1, &name);
        name = 0;
    };
    const auto framebuffer = [](unsigned& name) {
        if (name) glDeleteFramebuffers(1, &name);
        name = 0;
    };
    buffer(instanceBuffer);
    buffer(canvasBuffer);
    if (canvasArray) glDeleteVertexArrays(1, &canvasArray);
    if (fullViewArray) glDeleteVertexArrays(1, &fullViewArray);
    canvasArray = fullViewArray = 0;
    for (unsigned* t : {&whiteTexture, &flatNormalTexture, &atlasTexture, &boneTexture, &shadowDepth, &sceneColor,
                        &sceneDepth, &bloomColor[0], &bloomColor[1]})
        texture(*t);
    for (unsigned* f : {&shadowFramebuffer, &sceneFramebuffer, &bloomFramebuffer[0], &bloomFramebuffer[1]})
        framebuffer(*f);
    sceneWidth = sceneHeight = bloomWidth = bloomHeight = 0;
    // The capacities describe buffers that no longer exist. If they stayed, the next upload would
    // take a new, empty buffer for one that is large enough and write past its storage.
    instanceCapacity = canvasCapacity = 0;
    ready = false;
}

// Turns one renderer into draws: one for a shape, one a primitive for a model, plus one caster for
// each shadow map it can darken. It culls first, against the view and the shadow maps, so
// SetLights and the view planes must be done before it. A skinned renderer also appends its bones
// to `bones`.
void RenderSystem::Impl::AddRenderer(const Renderer& renderer, const Vector3& eye, float pixelAngle) {
    const glm::mat4 world = renderer.GetTransform().LocalToWorld();
    const float determinant = glm::determinant(glm::mat3(world));
    // A transform flattened to no volume has no inverse, which the bones need below, and no sign
    // to tell the facing by.
    if (determinant == 0.0f) return;
    const float distance = glm::length(Vector3(world[3]) - eye);

    // Where it can be seen at all: a box round its mesh (round a skinned
    // mesh's joints as they are now, each as far out as its vertices reach)
    // against the view, and the shadow maps whose light reaches it.
    const Model* model = renderer.GetModel();
    const int skinIndex = model ? renderer.SkinIndex() : -1;
    Box box{};
    if (skinIndex >= 0) {
        const ModelSkin& skin = model->skins[static_cast<std::size_t>(skinIndex)];
        const std::vector<float>& reach =
            models.JointReach(renderer.GetModelPtr(), renderer.ModelMeshIndex(), skinIndex);
        const auto& joints = renderer.Joints();
        jointWorlds.resize(skin.joints.size());
        Vector3 low(1e30f), high(-1e30f);
        for (std::size_t j = 0; j < skin.joints.size(); ++j) {
            // The renderer may know fewer joints than the skin lists, or a joint's object may be
            // gone; both are handled as a joint left in its bind pose.
            const SceneObject* joint = j < joints.size() ? joints[j].Get() : nullptr;
            // A joint without its object leaves its vertices where they were bound.
            jointWorlds[j] = joint ? joint->GetTransform().LocalToWorld() : world * glm::inverse(skin.inverseBind[j]);
            // Left out of the box, but only after its matrix was stored above: the bones further
            // down are built for each joint of the skin.
            if (reach[j] < 0) continue;
            const glm::mat4& m = jointWorlds[j];
            // The reach is measured in the joint's own frame. Taking the longest of the three axes
            // keeps the sphere large enough when the joint is scaled unevenly: scales 1, 1 and 3
            // with a reach of 0.2 give 0.6.
            const float scale =
                std::max({glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))});
            low = glm::min(low, Vector3(m[3]) - reach[j] * scale);
            high = glm::max(high, Vector3(m[3]) + reach[j] * scale);
        }
        // The clamp is for a skin where no joint counted: low and high are then still 1e30 and
        // -1e30, and half their difference would be a negative extent.
        box = {(low + high) * 0.5f, glm::max((high - low) * 0.5f, Vector3(0.0f))};
    } else if (model) {
        Vector3 low(1e30f), high(-1e30f);
        for (const ModelPrimitive& p : model->meshes[static_cast<std::size_t>(renderer.ModelMeshIndex())].primitives)
            low = glm::min(low, p.boundsMin), high = glm::max(high, p.boundsMax);
        box = WorldBox(world, low, high);
    } else {
        // The unit shapes fit in the unit cube, scaled to the size.
        box = WorldBox(world, renderer.Size() * -0.5f, renderer.Size() * 0.5f);
    }
    // Being out of view is not enough to drop a renderer: one behind the camera can still throw
    // its shadow into the picture. So the shadow maps are tested on their own, with bit s of
    // `shadowMaps` for map s.
    const bool seen = !Outside(viewPlanes, box);
    unsigned shadowMaps = 0;
    if (renderer.CastsShadows())
        for (std::size_t s = 0; s < shadows.size(); ++s) {
            // What lies beyond the light's reach darkens nothing it lights.
            const Light& light = *shadows[s].light;
            if (!Outside(shadows[s].planes, box) &&
                DistanceTo(box, light.GetTransform().Position()) < light.Range())
                shadowMaps |= 1u << s;
        }
    if (!seen && !shadowMaps) return;

    Draw draw{};
    draw.lights = LightsReaching(box);
    std::memcpy(draw.instance.model, glm::value_ptr(world), sizeof(draw.instance.model));
    draw.distance = distance;
    draw.shadows = renderer.CastsShadows();
    draw.cutoff = -1.0f;
    // The last surface value is the index of the instance's first bone; negative means that it is
    // not skinned.
    draw.instance.surface[3] = -1.0f;
    const auto setMaterial = [&](const Material& material) {
        const Color& c = material.color;
        const Color& e = material.emission;
        MeshInstance& instance = draw.instance;
        instance.color[0] = c.r, instance.color[1] = c.g, instance.color[2] = c.b, instance.color[3] = c.a;
        instance.emission[0] = e.r, instance.emission[1] = e.g, instance.emission[2] = e.b;
        instance.emission[3] = e.a;
        instance.surface[0] = material.metallic;
        instance.surface[1] = material.smoothness;
        instance.surface[2] = 0.0f;
        instance.uv[0] = material.uvOffset.x;
        instance.uv[1] = material.uvOffset.y;
    };
    // Pushes a copy of `draw`, so the fields can be changed for the next primitive or for the
    // caster afterwards. The material is written before the visibility test so that a caster added
    // later carries it too.
    const auto add = [&](const Material& material) {
        setMaterial(material);
        if (!seen) return;
        const ModelMaterial* source = material.source;
        // An alpha just under 1 still counts as solid, so small rounding in a colour does not move
        // a surface to the costlier, unsorted-by-material list. A model's material can also ask
        // for blending whatever its alpha.
        const bool blend = material.color.a < 0.999f || (source && source->alphaMode == AlphaMode::Blend);
        if (blend)
            seeThrough.push_back(draw);
        else
            opaque.push_back(draw);
    };

    if (!renderer.GetModel()) {
        static const Material c_Plain{};
        const Shape shape = renderer.GetShape();
        const Vector3 size = renderer.Size();
        Vector3 scale = size;
        float stretch = 0;
        // A capsule is scaled by its width, and the height beyond that goes into `stretch`, so its
        // round ends are not pulled long. Size (1, 3, 1) gives scale (1, 1, 1) and stretch 2; a
        // height below the width gives stretch 0.
        if (shape == Shape::Capsule) {
            scale = {size.x, size.x, size.z};
            stretch = std::max(size.y - size.x, 0.0f);
        } else if (shape == Shape::Quad) {
            // A quad has no thickness, so its z size must not matter. A negative one would
            // otherwise turn the mirrored test below.
            scale.z = 1;
        }
        draw.instance.scale[0] = NonZero(scale.x);
        draw.instance.scale[1] = NonZero(scale.y);
        draw.instance.scale[2] = NonZero(scale.z);
        draw.instance.scale[3] = stretch;
        draw.primitive = nullptr;
        draw.shape = shape;
        // Twice the length of the half extent is the box's diagonal, so the choice errs towards
        // the fine mesh.
        draw.coarse = IsSmall(2.0f * glm::length(box.extent), distance, pixelAngle);
        // A quad is seen from both sides; the other shapes are closed and their back faces are
        // hidden.
        draw.cull = shape != Shape::Quad;
        // The transform and the size can each turn the shape inside out, and two such turns
        // cancel. A mirrored object with one negative size comes out unmirrored, hence the
        // comparison of the two signs.
        draw.mirrored = (determinant < 0) !=
                        (draw.instance.scale[0] * draw.instance.scale[1] * draw.instance.scale[2] < 0);
        draw.features = 0;
        std::fill(std::begin(draw.maps), std::end(draw.maps), whiteTexture);
        draw.maps[2] = flatNormalTexture;
        const Material& material = renderer.Materials().empty() ? c_Plain : renderer.Materials().front();
        add(material);
        // The same limit as for blending, so a see-through shape casts no shadow. Changing the
        // features here leaves the lit draw alone, as `add` has already stored its copy.
        if (material.color.a >= 0.999f) {
            draw.features = shaders::c_DepthOnly;
            AddCaster(draw, shadowMaps);
        }
        return;
    }

    const ModelPtr& modelPtr = renderer.GetModelPtr();
    // A model's vertices are used at their own size, with none of the scaling or stretching that
    // shapes take.
    draw.instance.scale[0] = draw.instance.scale[1] = draw.instance.scale[2] = 1.0f;
    draw.instance.scale[3] = 0.0f;
    // Not used to draw a model, but the sort key and the run tests read it, so it must be the same
    // for each model surface.
    draw.shape = Shape::Box;
    // No shape scale takes part here, so the sign of the transform alone tells the facing.
    draw.mirrored = determinant < 0;
    const unsigned skinned = skinIndex >= 0 ? shaders::c_Skinned : 0u;
    if (skinned) {
        // The bones in the renderer's own frame: where each joint is now,
        // from where it was bound.
        const ModelSkin& skin = model->skins[static_cast<std::size_t>(skinIndex)];
        // The shader places a skinned mesh by the renderer's matrix like any other, so the bones
        // must not contain that matrix already.
        const glm::mat4 toRenderer = glm::inverse(world);
        // Twelve floats make a bone: with 24 floats from earlier renderers in the list, this one's
        // bones begin at index 2. It must be read before the loop below appends.
        draw.instance.surface[3] = static_cast<float>(bones.size() / 12);
        for (std::size_t j = 0; j < skin.joints.size(); ++j) {
            // Read from the right: from the bind pose into the joint's frame, out to the world
            // where the joint is now, and back into the renderer's frame. For a joint without an
            // object the factors cancel to the identity, so its vertices stay as they were bound.
            const glm::mat4 bone = toRenderer * jointWorlds[j] * skin.inverseBind[j];
            // Three rows of four floats, one texel a row. The fourth row of such a matrix is 0, 0,
            // 0, 1 and is not stored. glm indexes the column first.
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 4; ++column)
                    bones.push_back(bone[column][row]);
        }
    }
    const auto& primitives = model->meshes[static_cast<std::size_t>(renderer.ModelMeshIndex())].primitives;
    const auto& materials = renderer.Materials();
    static const Material c_Plain{};
    for (std::size_t i = 0; i < primitives.size(); ++i) {
        // A renderer may carry fewer materials than its mesh has primitives; the rest are drawn
        // plain.
        const Material& material = i < materials.size() ? materials[i] : c_Plain;
        // How near the eye the primitive comes: its bounds' nearest point, as
        // a sphere round them (0 from inside), so a room the eye stands in
        // draws before what lies beyond its walls.
        const ModelPrimitive& part = primitives[i];
        const Vector3 centre = Vector3(world * glm::vec4((part.boundsMin + part.boundsMax) * 0.5f, 1.0f));
        const float radius = glm::length(Vector3(world * glm::vec4((part.boundsMax - part.boundsMin) * 0.5f, 0.0f)));
        draw.distance = std::max(0.0f, glm::length(centre - eye) - radius);
        const ModelMaterial* source = material.source;
        draw.primitive = &models.Get(modelPtr, renderer.ModelMeshIndex(), static_cast<int>(i));
        draw.cull = !(source && source->doubleSided);
        draw.cutoff = source && source->alphaMode == AlphaMode::Mask ? source->alphaCutoff : -1.0f;
        // 0 stands for "no normal map", and the feature bit below is set by comparing with 0. A
        // material that has a map is therefore held at 1e-3 or more.
        draw.normalScale = source && source->normalMap >= 0 ? std::max(source->normalScale, 1e-3f) : 0.0f;
        // Colour maps (base and emission) are asked for as sRGB. Metal, roughness and normals are
        // plain numbers and must not go through that conversion.
        const auto map = [&](int image, bool srgb, unsigned fallback) {
            return image >= 0 ? models.Texture(modelPtr, image, srgb) : fallback;
        };
        draw.maps[0] = map(source ? source->baseColorMap : -1, true, whiteTexture);
        draw.maps[1] = map(source ? source->metallicRoughnessMap : -1, false, whiteTexture);
        draw.maps[2] = map(source ? source->normalMap : -1, false, flatNormalTexture);
        draw.maps[3] = map(source ? source->emissiveMap : -1, true, whiteTexture);
        // Chooses the program by what the surface uses. A slot still holding the white pixel
        // leaves its bit clear, so the surface takes a variant that does not sample that map.
        draw.features = skinned | (draw.cutoff >= 0 ? shaders::c_AlphaMask : 0u) |
                        (draw.maps[0] != whiteTexture ? shaders::c_BaseMap : 0u) |
                        (draw.maps[1] != whiteTexture ? shaders::c_MetalRoughMap : 0u) |
                        (draw.normalScale > 0 ? shaders::c_NormalMap : 0u) |
                        (draw.maps[3] != whiteTexture ? shaders::c_EmissiveMap : 0u);
        add(material);
    }
    if (shadowMaps) {
        // The shadow needs no materials, so the mesh is drawn as one piece instead of once a
        // primitive. Culling is off because a one-sided surface blocks light from behind as well.
        draw.primitive = &models.GetWhole(modelPtr, renderer.ModelMeshIndex());
        draw.cull = false;
        draw.features = shaders::c_DepthOnly | skinned;
        AddCaster(draw, shadowMaps);
    }
}

// Reads the arrays that SetLights filled, so it must run after it in the pass. The slack matters
// at the edge: a range of 10 is tested as 10.011, so a light is not dropped where the shading
// would still find a trace of it.
std::uint8_t RenderSystem::Impl::LightsReaching(const Box& box) const {
    std::uint8_t reaching = 0;
    for (int i = 0; i < lightCount; ++i) {
        const float* position = lightPosition + i * 4;
        // Directional lights (type 1) reach everything; the others end at
        // their range (with room for the rounding of the shading).
        const bool directional = position[3] == 1.0f;
        const float range = lightColor[i * 4 + 3] * 1.001f + 1e-3f;
        if (directional || DistanceTo(box, {position[0], position[1], position[2]}) < range)
            reaching = static_cast<std::uint8_t>(reaching | (1u << i));
    }
    return reaching;
}

// Packs the lights a run needs into the program's uniforms; the program must be bound. Nothing is
// sent when it already holds the same set, which makes neighbouring runs with equal lights cheap.
void RenderSystem::Impl::UseLights(MeshProgram& program, std::uint8_t reaching) {
    if (program.lights == reaching) return;
    program.lights = reaching;
    // The lights with a map keep their places (the maps know them by
    // index) up to the last one that reaches; the others follow, packed.
    const int mapped = static_cast<int>(shadows.size());
    // Example: two mapped lights, five in all, and bits 1 and 4 set. `kept` becomes 2, so lights 0
    // and 1 are sent in their places and light 4 follows as the third. Light 0 comes along just to
    // hold index 0; being out of range it adds nothing.
    int kept = 0;
    for (int i = 0; i < mapped; ++i)
        if (reaching & (1u << i)) kept = i + 1;
    float position[shaders::c_MaxLights * 4], direction[shaders::c_MaxLights * 4], color[shaders::c_MaxLights * 4];
    int count = 0;
    const auto take = [&](int i) {
        std::memcpy(position + count * 4, lightPosition + i * 4, sizeof(float) * 4);
        std::memcpy(direction + count * 4, lightDirection + i * 4, sizeof(float) * 4);
        std::memcpy(color + count * 4, lightColor + i * 4, sizeof(float) * 4);
        ++count;
    };
    for (int i = 0; i < kept; ++i)
        take(i);
    for (int i = mapped; i < lightCount; ++i)
        if (reaching & (1u << i)) take(i);
    const MeshUniforms& mu = program.u;
    // The first `kept` lights are the ones the shader may look up in a shadow map, and `count` is
    // the whole of what it loops over.
    glUniform1i(mu.shadowedLights, kept);
    glUniform1i(mu.lightCount, count);
    if (count == 0) return;
    glUniform4fv(mu.lightPosition, count, position);
    glUniform4fv(mu.lightDirection, count, direction);
    glUniform4fv(mu.lightColor, count, color);
}

void RenderSystem::Impl::AddCaster(const Draw& draw, unsigned shadowMaps) {
    // A caster seen by several maps is copied into the list of each, since each list is sorted and
    // uploaded by itself.
    for (std::size_t s = 0; s < shadows.size(); ++s)
        if (shadowMaps & (1u << s)) casters[s].push_back(draw);
}

// Adds an emitter's particles as small spheres to the see-through list. They are not tested
// against the view and cast no shadows. The values that the particles share are set once, before
// the loop.
void RenderSystem::Impl::AddParticles(const ParticleEmitter& emitter, const Vector3& eye, float pixelAngle) {
    Draw draw{};
    draw.primitive = nullptr;
    draw.shape = Shape::Sphere;
    draw.cull = true;
    draw.cutoff = -1.0f;
    draw.features = 0;
    std::fill(std::begin(draw.maps), std::end(draw.maps), whiteTexture);
    draw.maps[2] = flatNormalTexture;
    MeshInstance& instance = draw.instance;
    instance.surface[0] = 0.0f;
    instance.surface[1] = 0.4f;
    instance.surface[2] = 0.0f;
    instance.surface[3] = -1.0f;
    for (const ParticleEmitter::Particle& p : emitter.Particles()) {
        // Goes from 1 at birth to 0 at the end of the life. The lower limit on the life avoids a
        // division by zero.
        const float fade = 1.0f - p.age / std::max(p.life, 1e-4f);
        const float distance = glm::length(p.position - eye);
        // A particle smaller than a pixel or two would be hit or missed by
        // whole pixels, so that a small picture showed it bigger and
        // brighter than a large one: it is drawn two pixels wide instead,
        // as much more see-through as it is bigger, so it covers the same
        // light in any picture.
        const float least = 2.0f * pixelAngle * distance;
        float size = NonZero(p.size);
        float coverage = 1.0f;
        if (std::fabs(size) < least) {
            // Alpha falls with the area by which the particle was enlarged: one of 0.01 drawn at
            // 0.02 gets 0.5 * 0.5 = 0.25 of its alpha.
            coverage = (size / least) * (size / least);
            size = least;
        }
        std::fill(std::begin(instance.model), std::end(instance.model), 0.0f);
        // The identity with the position in its fourth column (elements 12 to 14, column by
        // column); the size goes into the instance's scale instead.
        instance.model[0] = instance.model[5] = instance.model[10] = instance.model[15] = 1.0f;
        instance.model[12] = p.position.x, instance.model[13] = p.position.y, instance.model[14] = p.position.z;
        instance.scale[0] = instance.scale[1] = instance.scale[2] = size;
        draw.coarse = IsSmall(size, distance, pixelAngle);
        // Lights are picked for each particle by the box round its sphere, so an emitter spread
        // over a room does not make each particle pay for the lights at its far end.
        draw.lights = LightsReaching({p.position, Vector3(std::fabs(size) * 0.5f)});
        instance.scale[3] = 0.0f;
        instance.color[0] = p.color.r, instance.color[1] = p.color.g, instance.color[2] = p.color.b;
        instance.color[3] = p.color.a * fade * coverage;
        instance.emission[0] = p.emission.r, instance.emission[1] = p.emission.g;
        instance.emission[2] = p.emission.b, instance.emission[3] = p.emission.a * fade;
        draw.distance = distance;
        seeThrough.push_back(draw);
    }
}

// Refills the draw lists and the bones from the gathered scene and puts them in drawing order. It
// needs this pass's view planes, lights and shadow maps, and has to finish before UploadInstances
// copies the lists: after that a changed order would no longer match the buffer.
void RenderSystem::Impl::BuildInstances(const Vector3& eye, float pixelAngle) {
    opaque.clear();
    seeThrough.clear();
    for (std::vector<Draw>& list : casters)
        list.clear();
    bones.clear();
    for (const Renderer* renderer : gatherer.Renderers())
        AddRenderer(*renderer, eye, pixelAngle);
    for (const ParticleEmitter* emitter : gatherer.Emitters())
        AddParticles(*emitter, eye, pixelAngle);
    // Solid surfaces in runs of one mesh and material, nearest first within a
    // run, so the depth test spares the far ones' shading; see-through ones
    // farthest first, to blend in order.
    std::sort(opaque.begin(), opaque.end(), &RunBefore);
    // Then the runs themselves nearest first, by their nearest surface.
    runOrder.clear();
    // Surfaces sorted as A at 5, A at 9, B at 2 give the runs A (5, entries 0 to 1) and B (2,
    // entry 2). Sorted by distance, B is drawn first and the list becomes B, A, A. The first entry
    // holds a run's nearest distance because RunBefore sorts by distance within equal keys.
    for (std::size_t i = 0; i < opaque.size();) {
        std::size_t j = i + 1;
        while (j < opaque.size() && SameRun(opaque[j], opaque[i]))
            ++j;
        runOrder.push_back({opaque[i].distance, i, j});
        i = j;
    }
    std::sort(runOrder.begin(), runOrder.end(), [](const Run& a, const Run& b) { return a.nearest < b.nearest; });
    ordered.clear();
    for (const Run& run : runOrder)
        ordered.insert(ordered.end(), opaque.begin() + static_cast<std::ptrdiff_t>(run.begin),
                       opaque.begin() + static_cast<std::ptrdiff_t>(run.end));
    // Swapping instead of copying lets both vectors keep their storage for the next pass.
    opaque.swap(ordered);
    // Ordered by distance alone, so surfaces of one mesh can end up apart. Grouping them would
    // draw some in front of others too early and blend wrongly.
    std::sort(seeThrough.begin(), seeThrough.end(),
              [](const Draw& a, const Draw& b) { return a.distance > b.distance; });
    // Sorting brings casters of one mesh next to each other, so that DrawShadows can draw them as
    // one run.
    for (std::vector<Draw>& list : casters)
        std::sort(list.begin(), list.end(), &RunBefore);
}

// Copies the instances into one buffer in a fixed order: solid, see-through, then the casters map
// by map. DrawMeshes and DrawShadows work out a run's first instance from the sizes of these
// lists, so a change of order here has to be made there too.
void RenderSystem::Impl::UploadInstances() {
    upload.clear();
    for (const Draw& d : opaque)
        upload.push_back(d.instance);
    for (const Draw& d : seeThrough)
        upload.push_back(d.instance);
    for (const std::vector<Draw>& list : casters)
        for (const Draw& d : list)
            upload.push_back(d.instance);
    if (!upload.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        const std::size_t bytes = upload.size() * sizeof(MeshInstance);
        if (bytes > instanceCapacity) {
            // At least doubles, so a slowly growing scene does not allocate in each pass: with
            // room for 1000 bytes, a need of 1100 makes it 2000. The old contents are lost, which
            // is harmless as the whole list is written next.
            instanceCapacity = std::max(bytes, instanceCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload.data());
    }
    if (!bones.empty()) {
        const int texels = static_cast<int>(bones.size() / 4);
        const int width = shaders::c_BoneTextureWidth;
        // Rounds up to whole rows: if a row held 8 texels, 9 texels would take (9 + 7) / 8 = 2
        // rows.
        const int rows = (texels + width - 1) / width;
        // Whole rows: pad the last one.
        bones.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(width) * 4, 0.0f);
        glBindTexture(GL_TEXTURE_2D, boneTexture);
        // Unpack settings are global, and UploadAtlas changes them for its one-byte pixels. They
        // are set again here so that the rows are read as tightly packed floats.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        if (rows > boneRows) {
            boneRows = std::max(rows, boneRows * 2);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, boneRows, 0, GL_RGBA, GL_FLOAT, nullptr);
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, rows, GL_RGBA, GL_FLOAT, bones.data());
    }
}

// Chooses the pass's lights, gives shadow maps to some of them and fills the arrays for the
// shaders. The index a light gets here is the one used by the light masks, the shadow maps and the
// uniforms, so nothing may reorder the lights afterwards.
void RenderSystem::Impl::SetLights(const Vector3& eye) {
    // Directional lights first, then the ones that reach the eye's
    // surroundings strongest.
    lights.clear();
    for (const Light* light : gatherer.Lights()) {
        if (light->Intensity() <= 0) continue;
        float score;
        if (light->GetType() == Light::Type::Directional) {
            // The large base puts directional lights ahead of ordinary local ones, however near
            // those are.
            score = 1e9f + light->Intensity();
        } else {
            const float d = glm::length(light->GetTransform().Position() - eye);
            // Falls with the square of the distance to the eye: intensity 2 and range 10 score 20
            // / (1 + 9) = 2 from three metres away. The 1 keeps the score finite at the light
            // itself.
            score = light->Intensity() * light->Range() / (1.0f + d * d);
        }
        lights.emplace_back(score, light);
    }
    std::sort(lights.begin(), lights.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const int count = std::min<int>(static_cast<int>(lights.size()), shaders::c_MaxLights);
    // The first shadow-throwing spot lights among those get the maps.
    shadows.clear();
    for (int i = 0; i < count && shadowFramebuffer; ++i) {
        const Light& light = *lights[static_cast<std::size_t>(i)].second;
        if (!light.Shadows() || light.GetType() != Light::Type::Spot ||
            static_cast<int>(shadows.size()) >= shaders::c_MaxShadows)
            continue;
        const Transform& t = light.GetTransform();
        // The map looks a little wider than the cone, 0.05 radians on each side, so filtered
        // lookups at the cone's edge still find drawn depth. A 60 degree spot gets 0.524 + 0.05 =
        // 0.574 radians.
        const float half = glm::radians(std::clamp(light.SpotAngle(), 1.0f, 170.0f) * 0.5f) + 0.05f;
        // The far plane stays clear of the near one even for a light with hardly any range, as the
        // projection divides by their difference.
        const float nearPlane = 0.05f, farPlane = std::max(light.Range(), nearPlane * 4);
        // Limited to 1.5 radians, since the tangent grows without bound towards a right angle. The
        // widest spot, 170 degrees, would come to 1.534 with the margin.
        const float side = nearPlane * std::tan(std::min(half, 1.5f));
        const glm::mat4 projection = Frustum(-side, side, -side, side, nearPlane, farPlane);
        const glm::mat4 pose = glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
        const glm::mat4 viewProjection = projection * glm::inverse(pose);
        // Clip space to this map's half of the atlas.
        const float tiles = static_cast<float>(shaders::c_MaxShadows);
        const float index = static_cast<float>(shadows.size());
        // Maps -1..1 to this map's share of the texture. With two maps, index 1 scales x by 0.25
        // and adds 0.75, so -1 goes to 0.5 and 1 goes to 1. The shift sits in the fourth column,
        // where it is multiplied by w, so it is right after the perspective divide.
        glm::mat4 toAtlas(1.0f);
        toAtlas[0][0] = 0.5f / tiles;
        toAtlas[1][1] = 0.5f;
        toAtlas[2][2] = 0.5f;
        toAtlas[3] = glm::vec4((0.5f + index) / tiles, 0.5f, 0.5f, 1.0f);
        shadows.push_back({&light, viewProjection, toAtlas * viewProjection, {}});
        FrustumPlanes(viewProjection, shadows.back().planes);
    }
    // The lights with a map go first, in the maps' order (both follow the
    // lights' order), so that the shader's lighting loop knows them by index.
    // (By hand: std::stable_partition takes a buffer from the heap.)
    std::array<std::pair<float, const Light*>, shaders::c_MaxLights> chosen{};
    std::size_t placed = 0;
    // Scores are not read again once the lights are chosen, so the mapped ones are given 0. Each
    // chosen light is placed once, here or in the loop below, so `placed` ends at `count` and
    // stays within the array.
    for (const ShadowMap& map : shadows)
        chosen[placed++] = {0.0f, map.light};
    for (int i = 0; i < count; ++i) {
        const Light* light = lights[static_cast<std::size_t>(i)].second;
        if (std::none_of(shadows.begin(), shadows.end(), [&](const ShadowMap& m) { return m.light == light; }))
            chosen[placed++] = lights[static_cast<std::size_t>(i)];
    }
    // Entries after `count` keep their old contents; the rest of the pass does not read them.
    std::copy(chosen.begin(), chosen.begin() + count, lights.begin());

    float* position = lightPosition;
    float* direction = lightDirection;
    float* color = lightColor;
    lightCount = count;
    for (int i = 0; i < count; ++i) {
        const Light& light = *lights[static_cast<std::size_t>(i)].second;
        const Transform& t = light.GetTransform();
        const Vector3 p = t.Position();
        const Vector3 f = glm::normalize(t.Forward());
        const float type = light.GetType() == Light::Type::Spot          ? 0.0f
                           : light.GetType() == Light::Type::Directional ? 1.0f
                                                                         : 2.0f;
        // Colours are given as shown on a screen and lit in linear light: 0.5 becomes about 0.218.
        // Negative values are cut first because a fractional power of them is not a number.
        const auto toLinear = [](float v) { return std::pow(std::max(v, 0.0f), 2.2f); };
        const Color& c = light.GetColor();
        float* pos = position + i * 4;
        float* dir = direction + i * 4;
        float* col = color + i * 4;
        pos[0] = p.x, pos[1] = p.y, pos[2] = p.z, pos[3] = type;
        dir[0] = f.x, dir[1] = f.y, dir[2] = f.z;
        // The shader can compare this with a dot product directly, without an inverse cosine. A 60
        // degree spot gives cos(30 degrees) = 0.866.
        dir[3] = std::cos(glm::radians(std::clamp(light.SpotAngle(), 1.0f, 179.0f)) * 0.5f);
        col[0] = toLinear(c.r) * light.Intensity(), col[1] = toLinear(c.g) * light.Intensity();
        col[2] = toLinear(c.b) * light.Intensity(), col[3] = light.Range();
    }
    float* matrices = shadowMatrices;
    float* rects = shadowRects;
    for (std::size_t s = 0; s < shadows.size(); ++s) {
        std::memcpy(matrices + s * 16, glm::value_ptr(shadows[s].lookup), sizeof(float) * 16);
        const float tiles = static_cast<float>(shaders::c_MaxShadows);
        // Pulls each rectangle in a little, so that filtering at its border does not read the map
        // next to it. With two maps of 1024 the inset is 1 / 2048, and the first map spans 0.0005
        // to 0.4995 across.
        const float inset = 1.0f / (c_ShadowSize * tiles);
        rects[s * 4 + 0] = static_cast<float>(s) / tiles + inset;
        rects[s * 4 + 1] = inset;
        rects[s * 4 + 2] = static_cast<float>(s + 1) / tiles - inset;
        rects[s * 4 + 3] = 1.0f - inset;
    }
}

// Draws `count` instances that lie together in the instance buffer, with the state taken from the
// first of them, so the caller must have checked the others with SameRun or SameMesh. `withMaps`
// is false for shadow maps, which need no textures, lights or pass uniforms.
void RenderSystem::Impl::DrawRun(const Draw& first, std::size_t firstInstance, std::size_t count, bool withMaps,
                                 Stats& stats, std::uint8_t lights) {
    MeshProgram* program = Program(first.features | (withMaps ? passFeatures : 0u));
    // A variant that does not build leaves its surfaces out of the picture; Program has already
    // logged why.
    if (!program) return;
    if (program != currentProgram) {
        glUseProgram(program->program.Id());
        currentProgram = program;
        // Fills the uniforms on the program's first use in the pass. A depth program got its
        // matrix in DrawShadows instead.
        if (withMaps) UsePassUniforms(*program);
    }
    if (withMaps) UseLights(*program, lights);
    if (first.cull)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    // Mirroring turns the winding of the triangles round. Without the switch, culling would remove
    // the front faces and keep the back ones.
    glFrontFace(first.mirrored ? GL_CW : GL_CCW);
    if (withMaps) {
        for (int i = 0; i < 4; ++i) {
            // Units 2 to 5 are the ones BuildProgram gave the four map samplers, in the same order
            // as `maps`. Unit 0 is made active again because code that uploads or draws elsewhere
            // binds to the active unit.
            glActiveTexture(GL_TEXTURE2 + static_cast<GLenum>(i));
            glBindTexture(GL_TEXTURE_2D, first.maps[i]);
        }
        glActiveTexture(GL_TEXTURE0);
        glUniform2f(program->u.material, first.cutoff, first.normalScale);
    }
    int indexCount;
    GLenum indexType;
    if (first.primitive) {
        // The draw call below takes no first instance, so it is handed to the bind. Models have
        // 32-bit indices and the shapes 16-bit ones, and the type must match the buffer that was
        // bound.
        models.Bind(*first.primitive, firstInstance);
        indexCount = first.primitive->indexCount;
        indexType = GL_UNSIGNED_INT;
    } else {
        meshes.Bind(first.shape, first.coarse, firstInstance);
        indexCount = meshes.IndexCount(first.shape, first.coarse);
        indexType = GL_UNSIGNED_SHORT;
    }
    glDrawElementsInstanced(GL_TRIANGLES, indexCount, indexType, nullptr, static_cast<GLsizei>(count));
    ++stats.drawCalls;
    stats.triangles += static_cast<long>(indexCount / 3) * static_cast<long>(count);
}

// Draws each map's casters into its square of the depth atlas. It must come after UploadInstances
// and before the meshes that look the shadows up. The framebuffer is restored at the end, the
// viewport is not: the caller sets its own.
void RenderSystem::Impl::DrawShadows(Stats& stats) {
    if (shadows.empty()) return;
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    // A clear ignores the viewport, so this one covers the squares of all the maps. It does obey
    // the scissor and the depth mask, hence the two lines before it.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the light, more so on steep surfaces, so that a
    // lit surface does not shade itself through rounding.
    glPolygonOffset(1.5f, 2.0f);
    // The casters follow both lists of visible surfaces in the instance buffer.
    std::size_t first = opaque.size() + seeThrough.size();
    for (std::size_t s = 0; s < shadows.size(); ++s) {
        glViewport(static_cast<GLint>(s) * c_ShadowSize, 0, c_ShadowSize, c_ShadowSize);
        // A list can mix rigid and skinned meshes, so both programs get this map's matrix before
        // the runs start. DrawRun does not set it.
        for (const unsigned features : {shaders::c_DepthOnly, shaders::c_DepthOnly | shaders::c_Skinned}) {
            const MeshProgram* program = Program(features);
            if (!program) continue;
            glUseProgram(program->program.Id());
            glUniformMatrix4fv(program->u.viewProjection, 1, GL_FALSE, glm::value_ptr(shadows[s].viewProjection));
        }
        // The loop above bound programs behind DrawRun's back. Clearing this makes the next run
        // bind the one it needs.
        currentProgram = nullptr;
        // Depth needs no maps: one run per mesh, whatever its materials.
        const std::vector<Draw>& list = casters[s];
        for (std::size_t i = 0; i < list.size();) {
            std::size_t j = i + 1;
            while (j < list.size() && SameMesh(list[j], list[i]))
                ++j;
            DrawRun(list[i], first + i, j - i, false, stats);
            i = j;
        }
        first += list.size();
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

// Fills what is the same for the whole pass, once a pass for each program that is used. Uniforms
// stay with their program, so coming back to it later in the pass costs nothing. The program must
// be bound.
void RenderSystem::Impl::UsePassUniforms(MeshProgram& program) {
    if (program.pass == passSerial) return;
    program.pass = passSerial;
    const MeshUniforms& mu = program.u;
    glUniformMatrix4fv(mu.viewProjection, 1, GL_FALSE, glm::value_ptr(passViewProjection));
    glUniform3f(mu.cameraPosition, passEye.x, passEye.y, passEye.z);
    const RenderSettings* settings = gatherer.Settings();
    static const RenderSettings c_Defaults;
    const RenderSettings& env = settings ? *settings : c_Defaults;
    const auto toLinear = [](float v) { return std::pow(std::max(v, 0.0f), 2.2f); };
    const Color& ambient = env.AmbientLight();
    glUniform3f(mu.ambient, toLinear(ambient.r), toLinear(ambient.g), toLinear(ambient.b));
    glUniform3f(mu.fog, env.Fog() ? 1.0f : 0.0f, env.FogStart(), env.FogEnd());
    glUniform3f(mu.fogColor, toLinear(env.FogColor().r), toLinear(env.FogColor().g), toLinear(env.FogColor().b));
    glUniform1f(mu.exposure, env.Exposure());
    glUniform1i(mu.lightCount, lightCount);
    glUniform4fv(mu.lightPosition, shaders::c_MaxLights, lightPosition);
    glUniform4fv(mu.lightDirection, shaders::c_MaxLights, lightDirection);
    glUniform4fv(mu.lightColor, shaders::c_MaxLights, lightColor);
    glUniform1i(mu.shadowedLights, static_cast<int>(shadows.size()));
    // Matches the full set sent just above: three lights give binary 111. A run that needs just
    // that set then makes UseLights return at once.
    program.lights = static_cast<std::uint8_t>((1u << lightCount) - 1);
    glUniformMatrix4fv(mu.shadowMatrix, shaders::c_MaxShadows, GL_FALSE, shadowMatrices);
    glUniform4fv(mu.shadowRect, shaders::c_MaxShadows, shadowRects);
}

// Draws the solid surfaces and then the see-through ones into the bound framebuffer, which the
// caller has cleared. With `tonemapHere` the mesh programs turn linear light into display colours
// themselves, as no composite will follow.
void RenderSystem::Impl::DrawMeshes(const glm::mat4& viewProjection, const Vector3& eye, bool tonemapHere,
                                    Stats& stats) {
    if (opaque.empty() && seeThrough.empty()) return;
    // Outdates the uniforms that programs hold from earlier passes, so that each is filled again
    // when it is first used.
    ++passSerial;
    passViewProjection = viewProjection;
    passEye = eye;
    passFeatures = tonemapHere ? shaders::c_Tonemap : 0u;
    currentProgram = nullptr;
    glActiveTexture(GL_TEXTURE6);
    // Unit 6 is where BuildProgram points the shadow sampler. Bound even when no light has a map
    // this pass.
    glBindTexture(GL_TEXTURE_2D, shadowDepth);
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    for (std::size_t i = 0; i < opaque.size();) {
        std::size_t j = i + 1;
        while (j < opaque.size() && SameRun(opaque[j], opaque[i]))
            ++j;
        DrawRun(opaque[i], i, j - i, true, stats, LightsOf(opaque, i, j));
        ++stats.worldDrawCalls;
        i = j;
    }
    // See-through surfaces back to front, in runs of one mesh and material.
    glEnable(GL_BLEND);
    // Alpha is blended by its own rule so that an opaque picture stays opaque: 0.3 over 1 gives
    // 0.3 + 1 * 0.7 = 1. With the colour's rule it would drop to 0.79.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // See-through surfaces are still hidden by solid ones in front, but write no depth, so they do
    // not hide each other.
    glDepthMask(GL_FALSE);
    // Their instances come right after the solid ones in the buffer.
    const std::size_t first = opaque.size();
    for (std::size_t i = 0; i < seeThrough.size();) {
        std::size_t j = i + 1;
        while (j < seeThrough.size() && SameRun(seeThrough[j], seeThrough[i]))
            ++j;
        DrawRun(seeThrough[i], first + i, j - i, true, stats, LightsOf(seeThrough, i, j));
        ++stats.worldDrawCalls;
        i = j;
    }
    // A later clear of the depth buffer would do nothing while the mask is off.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

// Makes sure the linear-light target is at least this large; false means the pass must draw
// straight into the output. It grows each side by itself and does not shrink: having 1920 by 1080
// and being asked for 1080 by 1920, it becomes 1920 by 1920. Views of different shapes can then
// take turns without allocating.
bool RenderSystem::Impl::PrepareSceneTarget(int width, int height) {
    if (!floatTargets) return false;
    if (width <= sceneWidth && height <= sceneHeight && sceneFramebuffer) return true;
    const int w = std::max(width, sceneWidth), h = std::max(height, sceneHeight);
    for (unsigned* t : {&sceneColor, &sceneDepth})
        if (*t) glDeleteTextures(1, t), *t = 0;
    if (!sceneFramebuffer) glGenFramebuffers(1, &sceneFramebuffer);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    sceneColor = MakeTexture(w, h, GL_RGBA16F, GL_HALF_FLOAT, GL_LINEAR);
    sceneDepth = MakeTexture(w, h, GL_DEPTH_COMPONENT24, GL_UNSIGNED_INT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sceneDepth, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        Log::Warning("The graphics device cannot draw into float targets; the view is drawn without bloom");
        // Having the extension did not help, so later passes do not try again; they tonemap in the
        // mesh programs.
        floatTargets = false;
        return false;
    }
    sceneWidth = w;
    sceneHeight = h;
    return true;
}

// Like PrepareSceneTarget, for the two bloom textures, which the blur reads and writes in turn. A
// false result costs the bloom alone: the composite still runs.
bool RenderSystem::Impl::PrepareBloomTarget(int width, int height) {
    if (width <= bloomWidth && height <= bloomHeight && bloomFramebuffer[0]) return true;
    const int w = std::max(width, bloomWidth), h = std::max(height, bloomHeight);
    for (unsigned* t : {&bloomColor[0], &bloomColor[1]})
        if (*t) glDeleteTextures(1, t), *t = 0;
    if (!bloomFramebuffer[0]) glGenFramebuffers(2, bloomFramebuffer);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    bool complete = true;
    for (int i = 0; i < 2; ++i) {
        bloomColor[i] = MakeTexture(w, h, GL_RGBA16F, GL_HALF_FLOAT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, bloomFramebuffer[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, bloomColor[i], 0);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) return false;
    bloomWidth = w;
    bloomHeight = h;
    return true;
}

// Takes the linear picture in the lower left part of the scene target to the output: the bright
// light goes into a small grid, is blurred across and then down, and is added while the composite
// tonemaps. `width` and `height` are the part the pass used, not the size allocated.
void RenderSystem::Impl::DrawBloomAndComposite(const RenderTarget& target, int width, int height, Stats& stats) {
    // The share of the scene texture in use: a pass 960 wide in a target of 1920 gives 0.5.
    // Texture coordinates are scaled by it so the leftover of larger passes is not read.
    const float partX = static_cast<float>(width) / static_cast<float>(sceneWidth);
    const float partY = static_cast<float>(height) / static_cast<float>(sceneHeight);
    // The grid: a fixed number of rows over the view, as many columns as its
    // shape asks, so the blur below reaches the same share of any view.
    const int bloomH = shaders::c_BloomRows;
    const int bloomW =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(bloomH * width) / static_cast<float>(height))));
    // With a strength of 0 the targets are not even made, and the composite below is given
    // strength 0.
    const bool bloom = bloomStrength > 0.0f && PrepareBloomTarget(bloomW, bloomH);
    const float bloomPartX = bloom ? static_cast<float>(bloomW) / static_cast<float>(bloomWidth) : 1.0f;
    const float bloomPartY = bloom ? static_cast<float>(bloomH) / static_cast<float>(bloomHeight) : 1.0f;
    glBindVertexArray(fullViewArray);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glActiveTexture(GL_TEXTURE0);
    if (bloom) {
        glBindFramebuffer(GL_FRAMEBUFFER, bloomFramebuffer[0]);
        glViewport(0, 0, bloomW, bloomH);
        glUseProgram(brightProgram.Id());
        glUniform1i(pu.brightSource, 0);
        glUniform4f(pu.brightParams, partX, partY, bloomThreshold, exposure);
        // A grid texel covers `ratio` scene texels along each axis; a
        // bilinear tap reads two, so half as many taps cover them.
        const float ratio = static_cast<float>(height) / static_cast<float>(bloomH);
        // Scene rows at four to a grid row give ratio 4 and ceil(2 - 0.001) = 2 taps; a ratio of 5
        // gives 3. The small subtraction keeps rounding noise from turning an exact 2 into 3.
        const int taps = std::clamp(static_cast<int>(std::ceil(ratio * 0.5f - 1e-3f)), 1, shaders::c_MaxBloomTaps);
        glUniform1i(pu.brightTaps, taps);
        // The size of one grid texel in scene texture coordinates, then half a scene texel each
        // way.
        glUniform4f(pu.brightFootprint, partX / static_cast<float>(bloomW), partY / static_cast<float>(bloomH),
                    0.5f / static_cast<float>(sceneWidth), 0.5f / static_cast<float>(sceneHeight));
        glBindTexture(GL_TEXTURE_2D, sceneColor);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glUseProgram(blurProgram.Id());
        glUniform1i(pu.blurSource, 0);
        glUniform2f(pu.blurTexel, 1.0f / static_cast<float>(bloomWidth), 1.0f / static_cast<float>(bloomHeight));
        // The first turn blurs along x from texture 0 into 1, the second along y from 1 back into
        // 0. The result therefore ends in bloomColor[0], which the composite binds. A further blur
        // step would have to keep that in mind.
        for (int axis = 0; axis < 2; ++axis) {
            glBindFramebuffer(GL_FRAMEBUFFER, bloomFramebuffer[1 - axis]);
            glBindTexture(GL_TEXTURE_2D, bloomColor[axis]);
            glUniform4f(pu.blurParams, bloomPartX, bloomPartY, axis == 0 ? 1.0f / static_cast<float>(bloomWidth) : 0.0f,
                        axis == 1 ? 1.0f / static_cast<float>(bloomHeight) : 0.0f);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        stats.drawCalls += 3;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target.Framebuffer());
    glViewport(0, 0, target.Width(), target.Height());
    glUseProgram(compositeProgram.Id());
    glUniform1i(pu.scene, 0);
    glUniform1i(pu.depth, 1);
    glUniform1i(pu.bloom, 2);
    glUniform4f(pu.params, partX, partY, exposure, bloom ? bloomStrength : 0.0f);
    glUniform2f(pu.bloomPart, bloomPartX, bloomPartY);
    glUniform4f(pu.halfTexels, 0.5f / static_cast<float>(sceneWidth), 0.5f / static_cast<float>(sceneHeight),
                0.5f / static_cast<float>(std::max(bloomWidth, 1)), 0.5f / static_cast<float>(std::max(bloomHeight, 1)));
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sceneDepth);
    glActiveTexture(GL_TEXTURE2);
    // The sampler needs a texture even with bloom off; the strength of 0 sent above makes its
    // content irrelevant.
    glBindTexture(GL_TEXTURE_2D, bloom ? bloomColor[0] : whiteTexture);
    glActiveTexture(GL_TEXTURE0);
    // GL writes depth only while the depth test is on, so it is on with a test that passes for
    // each pixel. The output's depth was not cleared on this path: it is replaced here, and world
    // canvases drawn next are tested against it.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    ++stats.triangles;
    glDepthFunc(GL_LEQUAL);
    glBindVertexArray(0);
}

// Brings the glyph texture up to date, sending just the changed rectangle when it can. The change
// count makes the usual case, no new glyphs, cost one comparison.
void RenderSystem::Impl::UploadAtlas() {
    GlyphAtlas& atlas = texts.Atlas();
    if (atlas.ChangeCount() == atlasChanges) return;
    atlasChanges = atlas.ChangeCount();
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    // Glyph pixels are one byte each, so a row can have a length that is no multiple of the
    // default alignment of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (atlas.Width() != atlasWidth || atlas.Height() != atlasHeight) {
        atlasWidth = atlas.Width();
        atlasHeight = atlas.Height();
        // The whole picture is sent below, so the pending rectangle is taken and dropped;
        // otherwise it would be sent a second time later.
        atlas.TakeDirtyRect();
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasWidth, atlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                     atlas.Pixels());
        return;
    }
    const GlyphAtlas::Rect dirty = atlas.TakeDirtyRect();
    if (dirty.Empty()) return;
    // The rectangle is cut out of full-width rows, so GL must step by the atlas's width from row
    // to row. For a rectangle at (10, 3) in an atlas 512 wide, the first byte is 3 * 512 + 10 =
    // 1546. Reset afterwards, as the setting is global.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, atlasWidth);
    glTexSubImage2D(GL_TEXTURE_2D, 0, dirty.x, dirty.y, dirty.width, dirty.height, GL_RED, GL_UNSIGNED_BYTE,
                    atlas.Pixels() +
                        static_cast<std::size_t>(dirty.y) * static_cast<std::size_t>(atlasWidth) +
                        static_cast<std::size_t>(dirty.x));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void RenderSystem::Impl::DrawCanvases(const glm::mat4& viewProjection, const PassView& view, int targetHeight,
                                      Stats& stats) {
    // The view's height one metre from the eye. With 45 degrees up and down it is 2, so on 1080
    // rows a metre seen from one metre away covers 540 pixels. The painter gets that figure along
    // with the eye.
    const float span = std::tan(view.fov.angleUp) - std::tan(view.fov.angleDown);
    painter.Paint(gatherer, {view.eye, static_cast<float>(targetHeight) / std::max(span, 1e-3f)});
    stats.missingGlyphs = painter.MissingGlyphs();
    DrawBatches(painter.Vertices(), painter.Batches(), viewProjection, stats);
}

// Draws batches from either painter over what is already in the bound framebuffer. The painter
// must have run before: it lays its texts out through the cache whose atlas is uploaded here.
void RenderSystem::Impl::DrawBatches(const std::vector<CanvasPainter::Vertex>& vertices,
                                     const std::vector<CanvasPainter::Batch>& batches,
                                     const glm::mat4& viewProjection, Stats& stats) {
    if (vertices.empty()) return;
    UploadAtlas();

    glBindVertexArray(canvasArray);
    glBindBuffer(GL_ARRAY_BUFFER, canvasBuffer);
    const std::size_t bytes = vertices.size() * sizeof(CanvasPainter::Vertex);
    if (bytes > canvasCapacity) {
        canvasCapacity = std::max(bytes, canvasCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(canvasCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());

    glUseProgram(canvasProgram.Id());
    glUniform1i(cu.picture, 0);
    glUniform1i(cu.glyphs, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    const glm::mat4 identity(1.0f);
    // Matches no layer, so the first batch sets the depth test and the matrix. After that they
    // change just where the layer does.
    int layer = -1;
    for (const CanvasPainter::Batch& batch : batches) {
        if (static_cast<int>(batch.layer) != layer) {
            layer = static_cast<int>(batch.layer);
            // Canvases in the world can be hidden by it; the other layers are drawn over
            // everything. The Screen layer's vertices are already in clip space and take the
            // identity.
            if (batch.layer == CanvasPainter::Layer::World)
                glEnable(GL_DEPTH_TEST);
            else
                glDisable(GL_DEPTH_TEST);
            const glm::mat4& m = batch.layer == CanvasPainter::Layer::Screen ? identity : viewProjection;
            glUniformMatrix4fv(cu.viewProjection, 1, GL_FALSE, glm::value_ptr(m));
        }
        // A batch without a picture samples the white pixel, so one program serves plain fills,
        // pictures and texts.
        glBindTexture(GL_TEXTURE_2D, batch.picture ? batch.picture : whiteTexture);
        glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
        ++stats.drawCalls;
        stats.triangles += batch.count / 3;
    }
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

// Draws a caption over the target's present content: nothing is cleared and no scene is needed.
// The vertices come in clip space, hence the identity matrix.
bool RenderSystem::Impl::Caption(const ScreenCaption& caption, RenderTarget& target, Stats& stats) {
    stats = {};
    if (!ready || !target.IsReady()) return false;
    const GLuint previous = BindTarget(target);
    captions.Paint(caption, target.Width(), target.Height());
    stats.missingGlyphs = captions.MissingGlyphs();
    DrawBatches(captions.Vertices(), captions.Batches(), glm::mat4(1.0f), stats);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    return true;
}

// Draws one view of the scene into `target`; false when the device objects or the target are not
// ready. `stats` starts afresh even then. The framebuffer that was bound for drawing is bound
// again at the end, while other GL state is left as the last step set it.
bool RenderSystem::Impl::Pass(const Scene& scene, const PassView& view, RenderTarget& target, Stats& stats) {
    stats = {};
    if (!ready || !target.IsReady()) return false;
    if (target.Height() < c_LeastRows && !fineNow) {
        // A small picture: drawn whole at twice its size and filtered down
        // (a bilinear read halfway between four pixels is their mean), so
        // its edges, thin lines and texts average as a large picture's do
        // when it is made small.
        const int w = target.Width() * 2, h = target.Height() * 2;
        if (!fine || fine->Width() != w || fine->Height() != h) {
            fine = std::make_unique<RenderTexture>(w, h, 24);
            // Without the larger picture the pass goes on below and draws the small one directly.
            if (!fine->Create()) fine.reset();
        }
        if (fine) {
            fineNow = true;
            // Calls itself for the large picture, which counts its draws into the same stats. The
            // blit adds one.
            const bool drawn = Pass(scene, view, *fine, stats);
            fineNow = false;
            if (!drawn) return false;
            GLint previous = 0;
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fine->Framebuffer());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.Framebuffer());
            // Copies colour alone: GL does not allow a linear filter when depth is copied too, so
            // the target's depth is left as it was.
            glBlitFramebuffer(0, 0, w, h, 0, 0, target.Width(), target.Height(), GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
            ++stats.drawCalls;
            return true;
        }
    }
    const GLuint previous = BindTarget(target);

    // The far plane is kept at twice the near one or more, since the projection divides by their
    // difference. A camera with both at 0.3 gets 0.6.
    const float n = view.nearPlane, f = std::max(view.farPlane, view.nearPlane * 2);
    const glm::mat4 projection =
        Frustum(n * std::tan(view.fov.angleLeft), n * std::tan(view.fov.angleRight),
                n * std::tan(view.fov.angleDown), n * std::tan(view.fov.angleUp), n, f);
    // The camera's pose takes view space to the world; its inverse takes the world into view
    // space.
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), view.eye) * glm::mat4_cast(view.rotation);
    const glm::mat4 viewProjection = projection * glm::inverse(pose);

    // Comes before the steps below, which read the renderers, emitters, lights and settings it
    // collects.
    gatherer.Gather(scene);
    static const RenderSettings c_Defaults;
    const RenderSettings& env = gatherer.Settings() ? *gatherer.Settings() : c_Defaults;
    exposure = std::max(env.Exposure(), 0.0f);
    bloomStrength = std::max(env.BloomStrength(), 0.0f);
    bloomThreshold = std::max(env.BloomThreshold(), 1e-3f);
    // The world is drawn at the render scale (the frame-rate guard's), into
    // the linear-light target, and tonemapped up to the output's full size;
    // what is drawn over it (texts, the reticle) stays at full sharpness.
    const int width = target.Width(), height = target.Height();
    const float scale = std::clamp(renderScale, ResolutionGuard::c_MinScale, ResolutionGuard::c_MaxScale);
    // At least one pixel each way, so that no later division by these sizes meets a zero.
    const int scaledW = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    const int scaledH = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    const float span = std::tan(view.fov.angleUp) - std::tan(view.fov.angleDown);

    // These must be ready before BuildInstances: it tests each renderer against the view planes
    // and against the shadow maps and lights that SetLights picks.
    FrustumPlanes(viewProjection, viewPlanes);
    SetLights(view.eye);
    // The pixel size follows the scaled height, because the meshes are drawn at that size. A view
    // 2 high from one metre away on 1000 rows gives 0.002.
    BuildInstances(view.eye, span / static_cast<float>(scaledH));
    UploadInstances();
    // Unit 1 is the mesh programs' bone sampler, but the composite and the canvases use the same
    // unit for scene depth and glyphs. So it is bound again in each pass, before the shadows, as
    // skinned casters read it too.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, boneTexture);
    glActiveTexture(GL_TEXTURE0);
    DrawShadows(stats);

    const auto toLinear = [](float v) { return std::pow(std::max(v, 0.0f), 2.2f); };
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    // Asked for at full size although just the scaled part is drawn, so a render scale that
    // changes from frame to frame does not allocate new textures.
    if (PrepareSceneTarget(width, height)) {
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
        // DrawShadows left the viewport on one of its maps, so both branches set it again. Here it
        // is the scaled part of the target.
        glViewport(0, 0, scaledW, scaledH);
        // This target holds linear light, so the background is converted. The other branch clears
        // the output itself and takes the colour as it is.
        glClearColor(toLinear(view.background.r), toLinear(view.background.g), toLinear(view.background.b), 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawMeshes(viewProjection, view.eye, false, stats);
        DrawBloomAndComposite(target, scaledW, scaledH, stats);
    } else {
        BindTarget(target);
        glClearColor(view.background.r, view.background.g, view.background.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawMeshes(viewProjection, view.eye, true, stats);
    }
    // Comes after the composite, so texts keep the output's own resolution at any render scale.
    DrawCanvases(viewProjection, view, target.Height(), stats);

    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    // A pass the device refused is a fault in the renderer: said once.
    if (const GLenum glError = glGetError(); glError != GL_NO_ERROR && !reportedError) {
        reportedError = true;
        Log::Error(fmt::format("The device reported error 0x{:x} during a pass", glError));
    }
    return true;
}

RenderSystem::RenderSystem() : m_Impl(std::make_unique<Impl>()), m_Previous(g_Current) {
    g_Current = this;
}

// The device objects are released here, so their context must still be current. If another system
// has become current since, that choice is left alone.
RenderSystem::~RenderSystem() {
    Shutdown();
    if (g_Current == this) g_Current = m_Previous;
}

RenderSystem* RenderSystem::Current() {
    return g_Current;
}

std::uint64_t RenderSystem::DeviceGeneration() {
    return g_DeviceGeneration;
}

// Calling it again on a ready system does nothing. After a failure or a Shutdown it may be called
// anew.
bool RenderSystem::Initialise(std::string& error) {
    if (m_Impl->ready) return true;
    return m_Impl->Initialise(error);
}

bool RenderSystem::IsReady() const {
    return m_Impl->ready;
}

// The generation moves on just when there was something to release, so a second call does not make
// holders of current objects think theirs are gone.
void RenderSystem::Shutdown() {
    if (!m_Impl->ready) return;
    m_Impl->Release();
    ++g_DeviceGeneration;
}

bool RenderSystem::DrawCaption(const ScreenCaption& caption, RenderTarget& target) {
    return m_Impl->Caption(caption, target, m_LastCaption);
}

// Feeds a frame's times to the guard and takes over the scale it answers with. This replaces a
// value given to SetRenderScale, which therefore lasts until the next report.
void RenderSystem::ReportFrame(double workSeconds, double periodSeconds, double intervalSeconds) {
    m_Guard.Report(workSeconds, periodSeconds, intervalSeconds);
    m_Impl->renderScale = m_Guard.Scale();
}

void RenderSystem::SetRenderScale(float scale) {
    m_Impl->renderScale = std::clamp(scale, ResolutionGuard::c_MinScale, ResolutionGuard::c_MaxScale);
}

float RenderSystem::RenderScale() const {
    return m_Impl->renderScale;
}

// Blocks until the device has finished the commands given so far, so it stalls the caller and is
// no call for normal frames.
void RenderSystem::Finish() const {
    if (m_Impl->ready) glFinish();
}

// The cached scene is compared by address, and a new scene could be made at the address of the old
// one. Forgetting both here prevents a false match.
void RenderSystem::OnSceneUnloading(Scene&) {
    m_Impl->mainCamera = nullptr;
    m_Impl->mainCameraScene = nullptr;
    // The scene's texts go with it; their layouts would only pile up.
    m_Impl->ForgetTexts();
}

void RenderSystem::RunFrame(Scene& scene) {
    // What a call asks for in turn waits for the next frame's presentation.
    if (!m_Deferred.empty()) {
        std::vector<Deferred> due;
        // The waiting calls are swapped out before they run. A call that asks for another adds to
        // the emptied member list, so this loop's vector does not change under it and the new call
        // waits for the next frame.
        due.swap(m_Deferred);
        for (Deferred& deferred : due)
            deferred.call();
    }
    if (m_Screen && m_Screen->IsReady()) RenderMainCamera(scene, *m_Screen);
}

// `owner` is not used here except as the mark by which CancelPresentation finds the call again, so
// an owner that goes away before the next frame should cancel.
void RenderSystem::AtPresentation(const void* owner, std::function<void()> call) {
    m_Deferred.push_back({owner, std::move(call)});
}

void RenderSystem::CancelPresentation(const void* owner) {
    std::erase_if(m_Deferred, [owner](const Deferred& deferred) { return deferred.owner == owner; });
}

// Uses the camera found last as long as it belongs to this scene and is active, and otherwise
// searches the scene again. A scene without a main camera gives false, and the search is repeated
// on the next call.
bool RenderSystem::RenderMainCamera(Scene& scene, RenderTarget& target) {
    if (!m_Impl->ready || !target.IsReady()) return false;
    Camera* camera = m_Impl->mainCamera.Get();
    if (!camera || m_Impl->mainCameraScene != &scene || !camera->IsActiveAndEnabled()) {
        camera = Camera::Main(scene);
        m_Impl->mainCamera = camera;
        m_Impl->mainCameraScene = &scene;
    }
    return camera && RenderFromPose(*camera, target);
}

// The camera's own texture comes first, then the screen. With neither ready the last pass's stats
// are emptied, so they do not show an older picture's numbers.
bool RenderSystem::Render(const Camera& camera) {
    RenderTarget* target = camera.TargetTexture();
    if (!target) target = m_Screen;
    if (!target || !target->IsReady()) {
        m_LastPass = {};
        return false;
    }
    return RenderFromPose(camera, *target);
}

// The ordinary view: the camera's own transform and a symmetric field of view shaped by the
// target's width over its height. A caller with a pose and angles of its own uses the longer
// Render below.
bool RenderSystem::RenderFromPose(const Camera& camera, RenderTarget& target) {
    const Transform& t = camera.GetTransform();
    const float aspect = static_cast<float>(target.Width()) / static_cast<float>(target.Height());
    return Render(camera, {t.Position(), t.Rotation()}, ViewFov::Symmetric(camera.FieldOfView(), aspect),
                  target);
}

// The other ways to draw a camera end here. The pose and the angles come from the caller; the clip
// planes, the background and the scene come from the camera. The count goes up only for passes
// that were drawn.
bool RenderSystem::Render(const Camera& camera, const ViewPose& pose, const ViewFov& fov,
                          RenderTarget& target) {
    const PassView view{pose.position,          pose.rotation,         fov,
                        camera.NearClipPlane(), camera.FarClipPlane(), camera.BackgroundColor()};
    const bool drawn = m_Impl->Pass(camera.GetScene(), view, target, m_LastPass);
    if (drawn) ++m_PassCount;
    return drawn;
}

}  // namespace platform
