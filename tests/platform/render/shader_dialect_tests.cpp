// Every program of the renderer compiles and links as GLSL ES 3.00 too, the
// dialect of WebGL 2, on an OpenGL ES 3.0 context of Mesa's surfaceless EGL
// (the desktop dialect is what every other render test runs).
#include <gtest/gtest.h>

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "platform/render/gl_program.h"
#include "platform/render/shader_sources.h"

namespace {

TEST(ShaderDialect, EveryProgramBuildsAsGlslEs300) {
    // The tests' shared desktop context, given back at the end.
    const EGLDisplay previousDisplay = eglGetCurrentDisplay();
    const EGLContext previousContext = eglGetCurrentContext();
    const EGLSurface previousDraw = eglGetCurrentSurface(EGL_DRAW);
    const EGLSurface previousRead = eglGetCurrentSurface(EGL_READ);
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    ASSERT_NE(display, EGL_NO_DISPLAY);
    ASSERT_TRUE(eglInitialize(display, nullptr, nullptr));
    ASSERT_TRUE(eglBindAPI(EGL_OPENGL_ES_API));
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    eglChooseConfig(display, configAttributes, &config, 1, &configs);
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context =
        eglCreateContext(display, configs > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
    ASSERT_NE(context, EGL_NO_CONTEXT) << "no OpenGL ES 3.0 context";
    ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context));
    ASSERT_FALSE(epoxy_is_desktop_gl());

    namespace s = platform::shaders;
    const struct {
        const char* name;
        const char* vertex;
        const char* fragment;
    } programs[] = {{"bright", s::c_FullViewVertex, s::c_BrightFragment},
                    {"blur", s::c_FullViewVertex, s::c_BlurFragment},
                    {"composite", s::c_FullViewVertex, s::c_CompositeFragment},
                    {"canvas", s::c_CanvasVertex, s::c_CanvasFragment}};
    for (const auto& p : programs) {
        platform::GlProgram program;
        std::string error;
        EXPECT_TRUE(program.Build(p.name, p.vertex, p.fragment, error)) << error;
    }
    // The mesh program's variants: none, each feature alone, all of them at
    // once, and the shadow maps' two.
    std::vector<unsigned> variants{0, s::c_AlphaMask | s::c_BaseMap | s::c_MetalRoughMap | s::c_NormalMap |
                                          s::c_EmissiveMap | s::c_Skinned | s::c_Tonemap,
                                   s::c_DepthOnly, s::c_DepthOnly | s::c_Skinned};
    for (unsigned feature = 1; feature < s::c_DepthOnly; feature <<= 1)
        variants.push_back(feature);
    for (const unsigned features : variants) {
        platform::GlProgram program;
        std::string error;
        const bool depth = (features & s::c_DepthOnly) != 0;
        EXPECT_TRUE(program.Build("mesh", s::c_MeshVertex, depth ? s::c_DepthFragment : s::c_MeshFragment, error,
                                  s::MeshDefines(features).c_str()))
            << "features " << features << ": " << error;
    }
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    if (previousContext != EGL_NO_CONTEXT)
        eglMakeCurrent(previousDisplay, previousDraw, previousRead, previousContext);
}

}  // namespace
