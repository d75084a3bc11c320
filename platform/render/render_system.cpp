#include "platform/render/render_system.h"

#include "platform/render/gl_api.h"
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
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
#include "platform/render/render_settings.h"
#include "platform/render/render_target.h"
#include "platform/render/scene_gatherer.h"
#include "platform/render/screen_target.h"
#include "platform/render/shader_sources.h"
#include "platform/render/sprite_textures.h"
#include "platform/render/text_cache.h"
#include "platform/ui/renderer.h"

namespace platform {
namespace {

RenderSystem* g_Current = nullptr;
std::uint64_t g_DeviceGeneration = 0;

constexpr float c_MinScale = 1e-6f;

float NonZero(float v) {
    return std::fabs(v) < c_MinScale ? (v < 0 ? -c_MinScale : c_MinScale) : v;
}

// Where a pass looks from and what it draws into.
struct PassView {
    Vector3 eye;
    Quaternion rotation;
    ViewFov fov;
    float nearPlane;
    float farPlane;
    Color background;
};

// A left-handed perspective (view space looks along +z) onto GL's clip
// cube, for a frustum given by its sides on the near plane. (glm's
// frustumLH_NO shifts an off-centre frustum the wrong way.)
glm::mat4 Frustum(float left, float right, float bottom, float top, float nearPlane, float farPlane) {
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
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, target.Framebuffer());
    glViewport(0, 0, target.Width(), target.Height());
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    return static_cast<GLuint>(previous);
}

}  // namespace

class RenderSystem::Impl {
public:
    Impl() : painter(sprites, texts), captions(texts) {}

    bool Initialise(std::string& error);
    void Release();
    bool Pass(const Scene& scene, const PassView& view, RenderTarget& target, Stats& stats);
    bool Caption(const ScreenCaption& caption, RenderTarget& target, Stats& stats);
    void ForgetTexts() { texts.Clear(); }

    bool ready = false;
    bool reportedError = false;
    Ref<Camera> mainCamera;
    const Scene* mainCameraScene = nullptr;

private:
    // Opaque instances are grouped by shape and by whether their matrix
    // mirrors (which turns their triangles the other way round).
    static constexpr std::size_t c_Buckets = c_ShapeCount * 2;
    static std::size_t Bucket(Shape shape, bool mirrored) {
        return MeshLibrary::Index(shape) * 2 + (mirrored ? 1 : 0);
    }
    struct SeeThrough {
        float distance;
        std::size_t bucket;
        MeshInstance instance;
    };
    struct Solid {
        float distance;
        MeshInstance instance;
    };

    void BuildInstances(const Vector3& eye);
    void DrawMeshes(const glm::mat4& viewProjection, const Vector3& eye, Stats& stats);
    void SetLights(const Vector3& eye);
    void DrawCanvases(const glm::mat4& viewProjection, const PassView& view, int targetHeight, Stats& stats);
    void DrawBatches(const std::vector<CanvasPainter::Vertex>& vertices,
                     const std::vector<CanvasPainter::Batch>& batches, const glm::mat4& viewProjection,
                     Stats& stats);
    void UploadAtlas();
    void DrawRun(std::size_t bucket, std::size_t first, std::size_t count, Stats& stats);

    GlProgram meshProgram;
    GlProgram canvasProgram;
    MeshLibrary meshes;
    unsigned instanceBuffer = 0;
    std::size_t instanceCapacity = 0;
    unsigned canvasArray = 0;
    unsigned canvasBuffer = 0;
    std::size_t canvasCapacity = 0;
    unsigned whiteTexture = 0;
    unsigned atlasTexture = 0;
    int atlasWidth = 0;
    int atlasHeight = 0;
    std::uint64_t atlasChanges = ~std::uint64_t{0};

    SceneGatherer gatherer;
    SpriteTextures sprites;
    TextCache texts;
    CanvasPainter painter;
    CaptionPainter captions;

    std::array<std::vector<Solid>, c_Buckets> opaque;
    std::vector<SeeThrough> seeThrough;
    std::vector<MeshInstance> upload;
    std::vector<std::pair<float, const Light*>> lights;

    struct MeshUniforms {
        int viewProjection, cameraPosition, ambient, lightCount, lightPosition, lightDirection, lightColor,
            fog, fogColor;
    } mu{};
    struct CanvasUniforms {
        int viewProjection, picture, glyphs;
    } cu{};
};

bool RenderSystem::Impl::Initialise(std::string& error) {
    if (std::string version = GraphicsContext::CheckCurrentVersion(); !version.empty()) {
        error = std::move(version);
        return false;
    }
    if (!meshProgram.Build("mesh", shaders::c_MeshVertex, shaders::c_MeshFragment, error) ||
        !canvasProgram.Build("canvas", shaders::c_CanvasVertex, shaders::c_CanvasFragment, error)) {
        Release();
        return false;
    }
    mu = {meshProgram.Uniform("u_ViewProjection"), meshProgram.Uniform("u_CameraPosition"),
          meshProgram.Uniform("u_Ambient"),        meshProgram.Uniform("u_LightCount"),
          meshProgram.Uniform("u_LightPosition"),  meshProgram.Uniform("u_LightDirection"),
          meshProgram.Uniform("u_LightColor"),     meshProgram.Uniform("u_Fog"),
          meshProgram.Uniform("u_FogColor")};
    cu = {canvasProgram.Uniform("u_ViewProjection"), canvasProgram.Uniform("u_Picture"),
          canvasProgram.Uniform("u_Glyphs")};

    glGenBuffers(1, &instanceBuffer);
    meshes.Create(instanceBuffer);

    glGenVertexArrays(1, &canvasArray);
    glBindVertexArray(canvasArray);
    glGenBuffers(1, &canvasBuffer);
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

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    atlasWidth = atlasHeight = 0;
    atlasChanges = ~std::uint64_t{0};
    ready = true;
    return true;
}

void RenderSystem::Impl::Release() {
    meshProgram.Release();
    canvasProgram.Release();
    meshes.Release();
    sprites.Release();
    texts.Clear();
    if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
    if (canvasBuffer) glDeleteBuffers(1, &canvasBuffer);
    if (canvasArray) glDeleteVertexArrays(1, &canvasArray);
    if (whiteTexture) glDeleteTextures(1, &whiteTexture);
    if (atlasTexture) glDeleteTextures(1, &atlasTexture);
    instanceBuffer = canvasBuffer = canvasArray = whiteTexture = atlasTexture = 0;
    instanceCapacity = canvasCapacity = 0;
    ready = false;
}

void RenderSystem::Impl::BuildInstances(const Vector3& eye) {
    for (auto& bucket : opaque)
        bucket.clear();
    seeThrough.clear();
    static const Material c_Plain{};
    for (const Renderer* renderer : gatherer.Renderers()) {
        const Material& material = renderer->Materials().empty() ? c_Plain : renderer->Materials().front();
        const glm::mat4 world = renderer->GetTransform().LocalToWorld();
        const glm::mat3 basis(world);
        const float determinant = glm::determinant(basis);
        if (determinant == 0.0f) continue;
        const glm::mat3 normal = glm::transpose(glm::inverse(basis));
        const Vector3 size = renderer->Size();
        const Shape shape = renderer->GetShape();

        MeshInstance instance;
        std::memcpy(instance.model, glm::value_ptr(world), sizeof(instance.model));
        std::memcpy(instance.normal, glm::value_ptr(normal), sizeof(instance.normal));
        Vector3 scale = size;
        float stretch = 0;
        if (shape == Shape::Capsule) {
            scale = {size.x, size.x, size.z};
            stretch = std::max(size.y - size.x, 0.0f);
        } else if (shape == Shape::Quad) {
            scale.z = 1;
        }
        instance.scale[0] = NonZero(scale.x);
        instance.scale[1] = NonZero(scale.y);
        instance.scale[2] = NonZero(scale.z);
        instance.scale[3] = stretch;
        const Color& c = material.color;
        const Color& e = material.emission;
        instance.color[0] = c.r, instance.color[1] = c.g, instance.color[2] = c.b, instance.color[3] = c.a;
        instance.emission[0] = e.r, instance.emission[1] = e.g, instance.emission[2] = e.b;
        instance.emission[3] = e.a;
        instance.surface[0] = material.metallic;
        instance.surface[1] = material.smoothness;
        instance.surface[2] = static_cast<float>(material.pattern);
        instance.surface[3] = 0;

        const bool mirrored =
            (determinant < 0) != (instance.scale[0] * instance.scale[1] * instance.scale[2] < 0);
        const std::size_t bucket = Bucket(shape, mirrored);
        if (c.a < 0.999f)
            seeThrough.push_back({glm::length(Vector3(world[3]) - eye), bucket, instance});
        else
            opaque[bucket].push_back({glm::length(Vector3(world[3]) - eye), instance});
    }
    // Solid shapes nearest first, so the depth test spares the far ones'
    // shading; see-through ones farthest first, to blend in order.
    for (auto& bucket : opaque)
        std::sort(bucket.begin(), bucket.end(),
                  [](const Solid& a, const Solid& b) { return a.distance < b.distance; });
    std::sort(seeThrough.begin(), seeThrough.end(),
              [](const SeeThrough& a, const SeeThrough& b) { return a.distance > b.distance; });
}

void RenderSystem::Impl::SetLights(const Vector3& eye) {
    // Directional lights first, then the ones that reach the eye's
    // surroundings strongest.
    lights.clear();
    for (const Light* light : gatherer.Lights()) {
        if (light->Intensity() <= 0) continue;
        float score;
        if (light->GetType() == Light::Type::Directional) {
            score = 1e9f + light->Intensity();
        } else {
            const float d = glm::length(light->GetTransform().Position() - eye);
            score = light->Intensity() * light->Range() / (1.0f + d * d);
        }
        lights.emplace_back(score, light);
    }
    std::sort(lights.begin(), lights.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const int count = std::min<int>(static_cast<int>(lights.size()), shaders::c_MaxLights);
    float position[shaders::c_MaxLights * 4] = {};
    float direction[shaders::c_MaxLights * 4] = {};
    float color[shaders::c_MaxLights * 4] = {};
    for (int i = 0; i < count; ++i) {
        const Light& light = *lights[static_cast<std::size_t>(i)].second;
        const Transform& t = light.GetTransform();
        const Vector3 p = t.Position();
        const Vector3 f = glm::normalize(t.Forward());
        const float type = light.GetType() == Light::Type::Spot          ? 0.0f
                           : light.GetType() == Light::Type::Directional ? 1.0f
                                                                         : 2.0f;
        const auto toLinear = [](float v) { return std::pow(std::max(v, 0.0f), 2.2f); };
        const Color& c = light.GetColor();
        float* pos = position + i * 4;
        float* dir = direction + i * 4;
        float* col = color + i * 4;
        pos[0] = p.x, pos[1] = p.y, pos[2] = p.z, pos[3] = type;
        dir[0] = f.x, dir[1] = f.y, dir[2] = f.z;
        dir[3] = std::cos(glm::radians(std::clamp(light.SpotAngle(), 1.0f, 179.0f)) * 0.5f);
        col[0] = toLinear(c.r) * light.Intensity(), col[1] = toLinear(c.g) * light.Intensity();
        col[2] = toLinear(c.b) * light.Intensity(), col[3] = light.Range();
    }
    glUniform1i(mu.lightCount, count);
    glUniform4fv(mu.lightPosition, shaders::c_MaxLights, position);
    glUniform4fv(mu.lightDirection, shaders::c_MaxLights, direction);
    glUniform4fv(mu.lightColor, shaders::c_MaxLights, color);
}

void RenderSystem::Impl::DrawRun(std::size_t bucket, std::size_t first, std::size_t count, Stats& stats) {
    const auto shape = static_cast<Shape>(bucket / 2);
    const bool mirrored = bucket % 2 == 1;
    if (shape == Shape::Quad)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    glFrontFace(mirrored ? GL_CW : GL_CCW);
    meshes.Bind(shape, first);
    glDrawElementsInstanced(GL_TRIANGLES, meshes.IndexCount(shape), GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(count));
    ++stats.drawCalls;
    stats.triangles += static_cast<long>(meshes.TriangleCount(shape)) * static_cast<long>(count);
}

void RenderSystem::Impl::DrawMeshes(const glm::mat4& viewProjection, const Vector3& eye, Stats& stats) {
    upload.clear();
    for (const auto& bucket : opaque)
        for (const Solid& solid : bucket)
            upload.push_back(solid.instance);
    for (const SeeThrough& s : seeThrough)
        upload.push_back(s.instance);
    if (upload.empty()) return;

    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const std::size_t bytes = upload.size() * sizeof(MeshInstance);
    if (bytes > instanceCapacity) {
        instanceCapacity = std::max(bytes, instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload.data());

    glUseProgram(meshProgram.Id());
    glUniformMatrix4fv(mu.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3f(mu.cameraPosition, eye.x, eye.y, eye.z);
    const RenderSettings* settings = gatherer.Settings();
    static const RenderSettings c_Defaults;
    const RenderSettings& env = settings ? *settings : c_Defaults;
    const auto toLinear = [](float v) { return std::pow(std::max(v, 0.0f), 2.2f); };
    const Color& ambient = env.AmbientLight();
    glUniform3f(mu.ambient, toLinear(ambient.r), toLinear(ambient.g), toLinear(ambient.b));
    glUniform3f(mu.fog, env.Fog() ? 1.0f : 0.0f, env.FogStart(), env.FogEnd());
    glUniform3f(mu.fogColor, env.FogColor().r, env.FogColor().g, env.FogColor().b);
    SetLights(eye);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    std::size_t first = 0;
    for (std::size_t bucket = 0; bucket < c_Buckets; ++bucket) {
        const std::size_t count = opaque[bucket].size();
        if (count) DrawRun(bucket, first, count, stats);
        first += count;
    }
    // See-through shapes back to front, in runs of one bucket.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (std::size_t i = 0; i < seeThrough.size();) {
        std::size_t j = i + 1;
        while (j < seeThrough.size() && seeThrough[j].bucket == seeThrough[i].bucket)
            ++j;
        DrawRun(seeThrough[i].bucket, first + i, j - i, stats);
        i = j;
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void RenderSystem::Impl::UploadAtlas() {
    GlyphAtlas& atlas = texts.Atlas();
    if (atlas.ChangeCount() == atlasChanges) return;
    atlasChanges = atlas.ChangeCount();
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (atlas.Width() != atlasWidth || atlas.Height() != atlasHeight) {
        atlasWidth = atlas.Width();
        atlasHeight = atlas.Height();
        atlas.TakeDirtyRect();
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasWidth, atlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                     atlas.Pixels());
        return;
    }
    const GlyphAtlas::Rect dirty = atlas.TakeDirtyRect();
    if (dirty.Empty()) return;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, atlasWidth);
    glTexSubImage2D(GL_TEXTURE_2D, 0, dirty.x, dirty.y, dirty.width, dirty.height, GL_RED, GL_UNSIGNED_BYTE,
                    atlas.Pixels() +
                        static_cast<std::size_t>(dirty.y) * static_cast<std::size_t>(atlasWidth) +
                        static_cast<std::size_t>(dirty.x));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void RenderSystem::Impl::DrawCanvases(const glm::mat4& viewProjection, const PassView& view, int targetHeight,
                                      Stats& stats) {
    const float span = std::tan(view.fov.angleUp) - std::tan(view.fov.angleDown);
    painter.Paint(gatherer, {view.eye, static_cast<float>(targetHeight) / std::max(span, 1e-3f)});
    stats.missingGlyphs = painter.MissingGlyphs();
    DrawBatches(painter.Vertices(), painter.Batches(), viewProjection, stats);
}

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
    int layer = -1;
    for (const CanvasPainter::Batch& batch : batches) {
        if (static_cast<int>(batch.layer) != layer) {
            layer = static_cast<int>(batch.layer);
            if (batch.layer == CanvasPainter::Layer::World)
                glEnable(GL_DEPTH_TEST);
            else
                glDisable(GL_DEPTH_TEST);
            const glm::mat4& m = batch.layer == CanvasPainter::Layer::Screen ? identity : viewProjection;
            glUniformMatrix4fv(cu.viewProjection, 1, GL_FALSE, glm::value_ptr(m));
        }
        glBindTexture(GL_TEXTURE_2D, batch.picture ? batch.picture : whiteTexture);
        glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
        ++stats.drawCalls;
        stats.triangles += batch.count / 3;
    }
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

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

bool RenderSystem::Impl::Pass(const Scene& scene, const PassView& view, RenderTarget& target, Stats& stats) {
    stats = {};
    if (!ready || !target.IsReady()) return false;
    const GLuint previous = BindTarget(target);
    glDepthMask(GL_TRUE);
    glClearColor(view.background.r, view.background.g, view.background.b, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const float n = view.nearPlane, f = std::max(view.farPlane, view.nearPlane * 2);
    const glm::mat4 projection =
        Frustum(n * std::tan(view.fov.angleLeft), n * std::tan(view.fov.angleRight),
                n * std::tan(view.fov.angleDown), n * std::tan(view.fov.angleUp), n, f);
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), view.eye) * glm::mat4_cast(view.rotation);
    const glm::mat4 viewProjection = projection * glm::inverse(pose);

    gatherer.Gather(scene);
    BuildInstances(view.eye);
    DrawMeshes(viewProjection, view.eye, stats);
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

bool RenderSystem::Initialise(std::string& error) {
    if (m_Impl->ready) return true;
    return m_Impl->Initialise(error);
}

bool RenderSystem::IsReady() const {
    return m_Impl->ready;
}

void RenderSystem::Shutdown() {
    if (!m_Impl->ready) return;
    m_Impl->Release();
    ++g_DeviceGeneration;
}

bool RenderSystem::DrawCaption(const ScreenCaption& caption, RenderTarget& target) {
    return m_Impl->Caption(caption, target, m_LastCaption);
}

void RenderSystem::Finish() const {
    if (m_Impl->ready) glFinish();
}

void RenderSystem::OnSceneUnloading(Scene&) {
    m_Impl->mainCamera = nullptr;
    m_Impl->mainCameraScene = nullptr;
    // The scene's texts go with it; their layouts would only pile up.
    m_Impl->ForgetTexts();
}

void RenderSystem::RunFrame(Scene& scene) {
    if (m_Screen && m_Screen->IsReady()) RenderMainCamera(scene, *m_Screen);
}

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

bool RenderSystem::Render(const Camera& camera) {
    RenderTarget* target = camera.TargetTexture();
    if (!target) target = m_Screen;
    if (!target || !target->IsReady()) {
        m_LastPass = {};
        return false;
    }
    return RenderFromPose(camera, *target);
}

bool RenderSystem::RenderFromPose(const Camera& camera, RenderTarget& target) {
    const Transform& t = camera.GetTransform();
    const float aspect = static_cast<float>(target.Width()) / static_cast<float>(target.Height());
    return Render(camera, {t.Position(), t.Rotation()}, ViewFov::Symmetric(camera.FieldOfView(), aspect),
                  target);
}

bool RenderSystem::Render(const Camera& camera, const ViewPose& pose, const ViewFov& fov,
                          RenderTarget& target) {
    const PassView view{pose.position,          pose.rotation,         fov,
                        camera.NearClipPlane(), camera.FarClipPlane(), camera.BackgroundColor()};
    const bool drawn = m_Impl->Pass(camera.GetScene(), view, target, m_LastPass);
    if (drawn) ++m_PassCount;
    return drawn;
}

}  // namespace platform
