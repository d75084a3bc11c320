// The GLSL programs of the renderer: lit shapes and flat user-interface
// quads. Kept as text in one place so that the attribute locations in
// MeshLibrary and CanvasBatch match them.
//
// Each source is written in the language GLSL 3.30 core and GLSL ES 3.00 share,
// and starts after the version line: GlProgram puts c_Preamble in front, the
// desktop's "#version 330 core" or, in the browser (WebGL 2), "#version 300 es"
// with the precisions ES asks for.
#pragma once

namespace platform::shaders {

extern const char* const c_Preamble;

// Per vertex: position, normal, capsule stretch. Per instance: world matrix
// (4 columns), normal matrix (3 columns), colour, emission, unit-mesh scale
// (w: the capsule's straight length), surface (metallic, smoothness, pattern).
extern const char* const c_MeshVertex;
extern const char* const c_MeshFragment;

// Per vertex: world (or clip) position, texture coordinates, colour and the
// sampling mode (0 colour only, 1 picture, 2 glyph coverage).
extern const char* const c_CanvasVertex;
extern const char* const c_CanvasFragment;

inline constexpr int c_MaxLights = 8;

}  // namespace platform::shaders
