// The renderer's programs, as text in one place so that the attribute
// locations in MeshLibrary, ModelMeshes and the canvas batch match them.
//
// Every source is written for two dialects at once, desktop GLSL 3.30 core
// and GLSL ES 3.00 (WebGL 2): GlProgram puts the version line and the ES
// precisions in front, and the sources use nothing either lacks (no geometry
// stages, no texture buffers; bones come from a float texture read with
// texelFetch).
#pragma once

#include <string>

namespace platform::shaders {

// Per vertex: position, normal, capsule stretch (0 for models), joints,
// weights, tangent, texture coordinates. Per instance: world matrix (4
// columns), colour, emission, unit-mesh scale (w: the capsule's straight
// length), surface (metallic, smoothness, unused, first bone). The fragment
// stage lights with up to c_MaxLights lights, two of them with a shadow map,
// and writes linear light (an HDR target) or, where the device has no float
// target, the tonemapped sRGB colour itself.
//
// The mesh program is built in variants, one for each set of the features
// below a run uses (MeshDefines): a software device runs every branch a
// program has for every pixel, so work a material does not need is left
// out of its program rather than skipped at run time.
extern const char* const c_MeshVertex;
extern const char* const c_MeshFragment;
// The shadow maps' depth: the mesh vertex stage, positions only (DEPTH_ONLY),
// with an empty fragment stage.
extern const char* const c_DepthFragment;

inline constexpr unsigned c_AlphaMask = 1u << 0;      // cut out below the material's cut-off
inline constexpr unsigned c_BaseMap = 1u << 1;        // a base colour map
inline constexpr unsigned c_MetalRoughMap = 1u << 2;  // a metal and roughness map
inline constexpr unsigned c_NormalMap = 1u << 3;      // a normal map
inline constexpr unsigned c_EmissiveMap = 1u << 4;    // an emission map
inline constexpr unsigned c_Skinned = 1u << 5;        // vertices moved by bones
inline constexpr unsigned c_Tonemap = 1u << 6;        // tonemapped here, no float target
inline constexpr unsigned c_DepthOnly = 1u << 7;      // the vertex stage's position alone
inline constexpr unsigned c_MeshFeatureCount = 8;
// The #define lines of a variant's features.
std::string MeshDefines(unsigned features);

// Full-view passes over one triangle: the bright part of the scene into the
// bloom's grid (c_BloomRows rows, as wide as the view's shape makes them, at
// any size of the view), a blur along one axis, and the composite that
// tonemaps the scene and its bloom into the output and writes the scene's
// depth there for what is drawn over it.
extern const char* const c_FullViewVertex;
extern const char* const c_BrightFragment;
extern const char* const c_BlurFragment;
extern const char* const c_CompositeFragment;

// Per vertex: world (or clip) position, texture coordinates, colour and the
// sampling mode (0 colour only, 1 picture, 2 glyph coverage).
extern const char* const c_CanvasVertex;
extern const char* const c_CanvasFragment;

inline constexpr int c_MaxLights = 8;
// The bloom's grid: its rows span the view's height whatever the target's
// size, so its blur reaches the same share of the view in any picture.
inline constexpr int c_BloomRows = 180;
// The most taps across each axis of a grid texel's footprint in the scene
// (a bilinear tap reads two texels along each): every texel of a view up to
// 2160 rows.
inline constexpr int c_MaxBloomTaps = 6;
inline constexpr int c_MaxShadows = 2;
// Texels across one row of the bone texture: a multiple of 3, so that a
// bone's three rows never straddle two lines.
inline constexpr int c_BoneTextureWidth = 768;

}  // namespace platform::shaders
