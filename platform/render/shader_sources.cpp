/*
 * Holds the GLSL text of the mesh, depth, full-view and canvas programs, and turns feature bits
 * into the define lines that pick a mesh variant. The mesh stages place and light an instance,
 * giving linear light, or display colour under TONEMAP. Linear light then goes through the bright
 * pass, a blur run once per axis, and the composite, which adds the bloom, tonemaps and writes
 * depth. Both stages of a mesh variant need the same defines, since their in and out variables
 * come and go with them.
 */
#include "platform/render/shader_sources.h"

#include <string>

namespace platform::shaders {

// Attribute locations 0 to 15 are all taken, and 16 is the least GL guarantees, so new instance
// data has to share a slot. The stretch is added after scaling: 0.5 with a straight length of 2
// lifts a vertex by 1 whatever the scale. Bones wrap by texture width: at 768 texels, bone 256
// starts at texel 768, column 0 of row 1. The three fetches step only sideways, so the width must
// divide by 3. Joint weights must sum to 1, as the skinned position is not divided by w. Normals
// divide by the scale, so none of its xyz may be zero.
const char* const c_MeshVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in float a_Stretch;
layout(location = 3) in vec4 i_Model0;
layout(location = 4) in vec4 i_Model1;
layout(location = 5) in vec4 i_Model2;
layout(location = 6) in vec4 i_Model3;
layout(location = 7) in uvec4 a_Joints;
layout(location = 8) in vec4 a_Weights;
layout(location = 9) in vec4 a_Tangent;
layout(location = 10) in vec4 i_Color;
layout(location = 11) in vec4 i_Emission;
layout(location = 12) in vec4 i_Scale;
layout(location = 13) in vec4 i_Surface;
layout(location = 14) in vec2 a_Uv;
layout(location = 15) in vec4 i_Uv;

uniform mat4 u_ViewProjection;

#ifdef SKINNED
// Three texels per bone: the rows of its 3x4 matrix, from the skinned
// renderer's own frame to where its joint has it now.
uniform sampler2D u_Bones;

mat4 Bone(int index) {
    int texel = index * 3;
    int width = textureSize(u_Bones, 0).x;
    ivec2 at = ivec2(texel % width, texel / width);
    vec4 r0 = texelFetch(u_Bones, at, 0);
    vec4 r1 = texelFetch(u_Bones, at + ivec2(1, 0), 0);
    vec4 r2 = texelFetch(u_Bones, at + ivec2(2, 0), 0);
    return mat4(vec4(r0.x, r1.x, r2.x, 0.0), vec4(r0.y, r1.y, r2.y, 0.0), vec4(r0.z, r1.z, r2.z, 0.0),
                vec4(r0.w, r1.w, r2.w, 1.0));
}
#endif

#ifndef DEPTH_ONLY
out vec3 v_World;
out vec3 v_Normal;
#ifdef NORMAL_MAP
out vec4 v_Tangent;
#endif
#ifdef USES_UV
out vec2 v_Uv;
#endif
flat out vec4 v_Color;
flat out vec3 v_Emission;
flat out vec2 v_Surface;
#endif

void main() {
    mat4 model = mat4(i_Model0, i_Model1, i_Model2, i_Model3);
    vec3 local = a_Position * i_Scale.xyz + vec3(0.0, a_Stretch * i_Scale.w, 0.0);
#ifdef SKINNED
    int first = int(i_Surface.w + 0.5);
    mat4 skin = Bone(first + int(a_Joints.x)) * a_Weights.x + Bone(first + int(a_Joints.y)) * a_Weights.y +
                Bone(first + int(a_Joints.z)) * a_Weights.z + Bone(first + int(a_Joints.w)) * a_Weights.w;
    local = (skin * vec4(local, 1.0)).xyz;
#endif
    vec4 world = model * vec4(local, 1.0);
    gl_Position = u_ViewProjection * world;
#ifndef DEPTH_ONLY
    vec3 localNormal = a_Normal / i_Scale.xyz;
#ifdef SKINNED
    localNormal = mat3(skin) * localNormal;
#endif
    // The normals' matrix is the cofactor matrix of the model's 3x3 (the
    // inverse transpose up to its determinant), turned round for a mirror.
    mat3 m = mat3(model);
    float handed = dot(m[0], cross(m[1], m[2])) < 0.0 ? -1.0 : 1.0;
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    v_World = world.xyz;
    v_Normal = cofactor * localNormal * handed;
#ifdef NORMAL_MAP
    vec3 localTangent = a_Tangent.xyz * i_Scale.xyz;
#ifdef SKINNED
    localTangent = mat3(skin) * localTangent;
#endif
    v_Tangent = vec4(m * localTangent, a_Tangent.w * handed);
#endif
#ifdef USES_UV
    v_Uv = a_Uv + i_Uv.xy;
#endif
    v_Color = vec4(pow(max(i_Color.rgb, vec3(0.0)), vec3(2.2)), i_Color.a);
    v_Emission = pow(max(i_Emission.rgb, vec3(0.0)), vec3(2.2)) * i_Emission.a;
    v_Surface = i_Surface.xy;
#endif
}
)";

// Shadowed lights must come first, at most two, because the light's index also picks its matrix
// and atlas rectangle. Clamping to that rectangle keeps a lookup out of the neighbouring map;
// points behind the light or past its far plane count as lit. Attenuation falls to exactly 0 at
// the range: at distance 5 of range 10 it is 0.9375 squared over 6, about 0.146. A spot with an
// outer cosine of 0.5 is at full strength from 0.8 inwards. A tangent with almost no length leaves
// the geometric normal in use. Fog from 10 to 30 is half mixed at 20.
const char* const c_MeshFragment = R"(
in vec3 v_World;
in vec3 v_Normal;
#ifdef NORMAL_MAP
in vec4 v_Tangent;
#endif
#ifdef USES_UV
in vec2 v_Uv;
#endif
flat in vec4 v_Color;
flat in vec3 v_Emission;
flat in vec2 v_Surface;

uniform vec3 u_CameraPosition;
uniform vec3 u_Ambient;
// The lights of this run, those with a shadow map first (u_ShadowedLights
// of them, each with the map of the same index).
uniform int u_LightCount;
uniform int u_ShadowedLights;
// xyz position, w type (0 spot, 1 directional, 2 point)
uniform vec4 u_LightPosition[8];
// xyz direction the light shines along, w cosine of the cone's half angle
uniform vec4 u_LightDirection[8];
// rgb colour times intensity (linear), w range
uniform vec4 u_LightColor[8];
uniform mat4 u_ShadowMatrix[2];
// The part of the shadow atlas each map holds: min xy, max xy.
uniform vec4 u_ShadowRect[2];
uniform sampler2DShadow u_ShadowMap;
// x fog on, y start, z end; the colour linear
uniform vec3 u_Fog;
uniform vec3 u_FogColor;
#ifdef BASE_MAP
uniform sampler2D u_BaseMap;
#endif
#ifdef METAL_ROUGH_MAP
uniform sampler2D u_MetalRoughMap;
#endif
#ifdef NORMAL_MAP
uniform sampler2D u_NormalMap;
#endif
#ifdef EMISSIVE_MAP
uniform sampler2D u_EmissiveMap;
#endif
// x alpha cut-off (masked materials), y normal map scale
uniform vec2 u_Material;
// The exposure, for a pass that tonemaps here (no float target).
uniform float u_Exposure;

out vec4 o_Color;

#ifdef TONEMAP
vec3 ToSrgb(vec3 c) { return pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)); }
// A filmic curve (the fitted ACES one): a soft toe, a long shoulder, so
// bright lamps roll off instead of burning white.
vec3 Filmic(vec3 x) { return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0); }
#endif

// The share of light a shadow map lets through: one lookup, the device's
// own filtering comparing the four texels around the point.
float Shadow(int map, vec3 world, vec3 n) {
    vec4 p = u_ShadowMatrix[map] * vec4(world + n * 0.015, 1.0);
    if (p.w <= 0.0) return 1.0;
    vec3 c = p.xyz / p.w;
    if (c.z >= 1.0) return 1.0;
    vec4 rect = u_ShadowRect[map];
    return texture(u_ShadowMap, vec3(clamp(c.xy, rect.xy, rect.zw), c.z - 0.0015));
}

// One light's share at a surface point: its direction and its attenuation
// (distance, cone).
float Reach(int i, out vec3 l) {
    int type = int(u_LightPosition[i].w + 0.5);
    if (type == 1) {
        l = -u_LightDirection[i].xyz;
        return 1.0;
    }
    vec3 d = u_LightPosition[i].xyz - v_World;
    float dist = length(d);
    l = d / max(dist, 1e-5);
    float range = max(u_LightColor[i].w, 1e-3);
    float r = dist / range;
    float fall = clamp(1.0 - r * r * r * r, 0.0, 1.0);
    float attenuation = fall * fall / (1.0 + 0.2 * dist * dist);
    if (type == 0) {
        float cosOuter = u_LightDirection[i].w;
        float cosInner = mix(cosOuter, 1.0, 0.6);
        attenuation *= smoothstep(cosOuter, cosInner, dot(-l, u_LightDirection[i].xyz));
    }
    return attenuation;
}

// What the surface gives back of one light arriving at `attenuation`.
vec3 Shade(int i, float attenuation, vec3 l, vec3 n, vec3 v, vec3 diffuseColor, vec3 f0, float shininess,
           float gloss) {
    float ndl = max(dot(n, l), 0.0);
    vec3 h = normalize(l + v);
    float glint = pow(max(dot(n, h), 0.0), shininess) * (shininess + 8.0) / 25.0;
    return u_LightColor[i].rgb * (attenuation * ndl) * (diffuseColor + f0 * (glint * gloss));
}

void main() {
#ifdef USES_UV
    vec2 uv = v_Uv;
#endif
#ifdef BASE_MAP
    vec4 base = texture(u_BaseMap, uv);
    vec3 albedo = v_Color.rgb * base.rgb;
    float alpha = clamp(v_Color.a, 0.0, 1.0) * base.a;
#else
    vec3 albedo = v_Color.rgb;
    float alpha = clamp(v_Color.a, 0.0, 1.0);
#endif
#ifdef ALPHA_MASK
    if (alpha < u_Material.x) discard;
    alpha = 1.0;
#endif
#ifdef METAL_ROUGH_MAP
    vec4 metalRough = texture(u_MetalRoughMap, uv);
    float metallic = clamp(v_Surface.x * metalRough.b, 0.0, 1.0);
    float smoothness = clamp(1.0 - (1.0 - v_Surface.y) * metalRough.g, 0.0, 1.0);
#else
    float metallic = clamp(v_Surface.x, 0.0, 1.0);
    float smoothness = clamp(v_Surface.y, 0.0, 1.0);
#endif

    vec3 geometric = normalize(v_Normal);
    vec3 n = geometric;
#ifdef NORMAL_MAP
    vec3 t = v_Tangent.xyz - n * dot(n, v_Tangent.xyz);
    if (dot(t, t) > 1e-12) {
        t = normalize(t);
        vec3 b = cross(n, t) * v_Tangent.w;
        vec3 m = texture(u_NormalMap, uv).xyz * 2.0 - 1.0;
        m.xy *= u_Material.y;
        n = normalize(t * m.x + b * m.y + n * max(m.z, 1e-3));
    }
#endif
    if (!gl_FrontFacing) n = -n;
    vec3 toEye = u_CameraPosition - v_World;
    float eyeDistance = length(toEye);
    vec3 v = toEye / max(eyeDistance, 1e-5);

    float shininess = exp2(2.0 + 9.0 * smoothness);
    float gloss = 0.3 + 0.7 * smoothness;
    vec3 f0 = mix(vec3(0.04), albedo, metallic);
    vec3 diffuseColor = albedo * (1.0 - metallic);
    vec3 lit = u_Ambient * (diffuseColor + f0 * (0.5 + 1.5 * metallic));
    // The lights with a shadow map, then the others: the shadow's lookup
    // only where there is a map.
    for (int i = 0; i < u_ShadowedLights; ++i) {
        vec3 l;
        float attenuation = Reach(i, l) * Shadow(i, v_World, geometric);
        lit += Shade(i, attenuation, l, n, v, diffuseColor, f0, shininess, gloss);
    }
    for (int i = u_ShadowedLights; i < u_LightCount; ++i) {
        vec3 l;
        float attenuation = Reach(i, l);
        lit += Shade(i, attenuation, l, n, v, diffuseColor, f0, shininess, gloss);
    }
    vec3 emissive = v_Emission;
#ifdef EMISSIVE_MAP
    emissive *= texture(u_EmissiveMap, uv).rgb;
#endif
    lit += emissive;

    if (u_Fog.x > 0.5) {
        float f = clamp((eyeDistance - u_Fog.y) / max(u_Fog.z - u_Fog.y, 1e-3), 0.0, 1.0);
        lit = mix(lit, u_FogColor, f);
    }
#ifdef TONEMAP
    o_Color = vec4(ToSrgb(Filmic(lit * u_Exposure)), alpha);
#else
    o_Color = vec4(max(lit, vec3(0.0)), alpha);
#endif
}
)";

// Takes no inputs, which matches a vertex stage built with DEPTH_ONLY and so without outputs. The
// depth stored is the rasterised one, since gl_FragDepth is not written; the constant colour
// carries no information.
const char* const c_DepthFragment = R"(
out vec4 o_Color;
void main() { o_Color = vec4(1.0); }
)";

// Appends one line for each set bit, in a fixed order, so equal feature sets give equal text and 0
// gives an empty string. For example c_BaseMap | c_Skinned, 2 + 32 = 34, defines BASE_MAP, SKINNED
// and USES_UV. The lines belong after the version line, which GLSL wants first, and before the
// source they steer.
std::string MeshDefines(unsigned features) {
    std::string defines;
    // Captures by reference so that each call adds to the same string. The newline is needed
    // because a GLSL directive runs to the end of its line.
    const auto define = [&](unsigned feature, const char* name) {
        if (features & feature) defines += std::string("#define ") + name + " 1\n";
    };
    // These names must match the shaders' ifdef tests letter for letter: a misspelt one raises no
    // error and merely leaves its branch out.
    define(c_AlphaMask, "ALPHA_MASK");
    define(c_BaseMap, "BASE_MAP");
    define(c_MetalRoughMap, "METAL_ROUGH_MAP");
    define(c_NormalMap, "NORMAL_MAP");
    define(c_EmissiveMap, "EMISSIVE_MAP");
    define(c_Skinned, "SKINNED");
    define(c_Tonemap, "TONEMAP");
    define(c_DepthOnly, "DEPTH_ONLY");
    // USES_UV is derived rather than a bit of its own: texture coordinates are passed between the
    // stages only when some map is sampled. A new map feature has to join this mask, or the
    // fragment stage would use uv without declaring it. ALPHA_MASK is not in it, because without a
    // base map the cut-off tests the instance colour's alpha alone.
    if (features & (c_BaseMap | c_MetalRoughMap | c_NormalMap | c_EmissiveMap)) defines += "#define USES_UV 1\n";
    return defines;
}

// Builds its triangle from gl_VertexID, so it reads no vertex attributes and wants a draw of three
// vertices. Vertices 0, 1 and 2 give p = (0,0), (2,0) and (0,2), which land at (-1,-1), (3,-1) and
// (-1,3) in clip space. The view is the part of that triangle where v_Uv runs from 0 to 1; the
// rest is clipped away. A single triangle also has no diagonal seam across the picture.
const char* const c_FullViewVertex = R"(
out vec2 v_Uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_Uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The bright pass, into the bloom's grid: each texel of the grid averages
// the scene over its footprint, tap by tap (each tap a bilinear read of four
// texels) less the threshold with a soft knee, so the light above the
// threshold that a share of the view holds is the same at any size.
const char* const c_BrightFragment = R"(
in vec2 v_Uv;
uniform sampler2D u_Source;
// xy the scene's part of its target, z threshold, w exposure
uniform vec4 u_Params;
// xy one grid texel's footprint in the scene's texture coordinates, zw half
// a texel of the scene
uniform vec4 u_Footprint;
// taps across each axis of the footprint
uniform int u_Taps;
out vec4 o_Color;
void main() {
    vec2 centre = v_Uv * u_Params.xy;
    vec2 limit = u_Params.xy - u_Footprint.zw;
    float knee = u_Params.z * 0.2;
    float taps = float(u_Taps);
    vec3 sum = vec3(0.0);
    for (int y = 0; y < u_Taps; ++y) {
        for (int x = 0; x < u_Taps; ++x) {
            vec2 offset = ((vec2(float(x), float(y)) + 0.5) / taps - 0.5) * u_Footprint.xy;
            vec3 c = texture(u_Source, clamp(centre + offset, u_Footprint.zw, limit)).rgb * u_Params.w;
            float brightness = max(c.r, max(c.g, c.b));
            float soft = clamp(brightness - u_Params.z + knee, 0.0, 2.0 * knee);
            soft = soft * soft / (4.0 * knee + 1e-4);
            sum += c * (max(soft, brightness - u_Params.z) / max(brightness, 1e-4));
        }
    }
    o_Color = vec4(sum / (taps * taps), 1.0);
}
)";

// Nine taps of a Gaussian along one axis, read as five bilinear fetches.
const char* const c_BlurFragment = R"(
in vec2 v_Uv;
uniform sampler2D u_Source;
// xy the part of the target in use, zw one texel along the blur's axis
uniform vec4 u_Params;
// one texel of the target
uniform vec2 u_Texel;
out vec4 o_Color;
void main() {
    // Never past the part in use: beyond it lies an older, larger pass.
    vec2 limit = u_Params.xy - u_Texel * 0.5;
    vec2 uv = min(v_Uv * u_Params.xy, limit);
    vec3 c = texture(u_Source, uv).rgb * 0.2270270;
    c += texture(u_Source, clamp(uv + u_Params.zw * 1.3846154, vec2(0.0), limit)).rgb * 0.3162162;
    c += texture(u_Source, clamp(uv - u_Params.zw * 1.3846154, vec2(0.0), limit)).rgb * 0.3162162;
    c += texture(u_Source, clamp(uv + u_Params.zw * 3.2307692, vec2(0.0), limit)).rgb * 0.0702703;
    c += texture(u_Source, clamp(uv - u_Params.zw * 3.2307692, vec2(0.0), limit)).rgb * 0.0702703;
    o_Color = vec4(c, 1.0);
}
)";

// Exposure multiplies only the scene here, as the bright pass has already applied it to the bloom.
// Filmic and the 2.2 power repeat the mesh stage's TONEMAP branch, so a change to one needs the
// other for both routes to keep the same look: an exposed value of 1 becomes 2.54 / 3.16, about
// 0.80, and is stored as about 0.91. GL writes depth only while the depth test is enabled, so this
// draw needs it on, with a comparison that lets the scene's depth through.
const char* const c_CompositeFragment = R"(
in vec2 v_Uv;
uniform sampler2D u_Scene;
uniform sampler2D u_Depth;
uniform sampler2D u_Bloom;
// xy the scene's part of its target, z exposure, w bloom strength
uniform vec4 u_Params;
// xy the bloom's part of its target, zw half a texel of each target
uniform vec2 u_BloomPart;
uniform vec4 u_HalfTexels;
out vec4 o_Color;
vec3 Filmic(vec3 x) { return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0); }
void main() {
    // Never past the parts in use: beyond them lies an older, larger pass.
    vec2 uv = min(v_Uv * u_Params.xy, u_Params.xy - u_HalfTexels.xy);
    vec3 hdr = texture(u_Scene, uv).rgb * u_Params.z;
    hdr += texture(u_Bloom, min(v_Uv * u_BloomPart, u_BloomPart - u_HalfTexels.zw)).rgb * u_Params.w;
    o_Color = vec4(pow(Filmic(hdr), vec3(1.0 / 2.2)), 1.0);
    gl_FragDepth = texture(u_Depth, uv).r;
}
)";

// The mode travels as a float attribute and is rounded by adding a half, so 1.9999 still gives 2.
// It is flat, taken from one vertex of the triangle, so the three vertices should carry the same
// mode. Positions already in clip space need an identity u_ViewProjection.
const char* const c_CanvasVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec2 a_Uv;
layout(location = 2) in vec4 a_Color;
layout(location = 3) in float a_Mode;

uniform mat4 u_ViewProjection;

out vec2 v_Uv;
out vec4 v_Color;
flat out int v_Mode;

void main() {
    v_Uv = a_Uv;
    v_Color = a_Color;
    v_Mode = int(a_Mode + 0.5);
    gl_Position = u_ViewProjection * vec4(a_Position, 1.0);
}
)";

// Choosing by mode lets plain shapes, pictures and glyphs share one draw call as long as they use
// the same two textures. Glyph coverage scales alpha alone, so text keeps its vertex colour up to
// its edges. Colour is not premultiplied, so blending has to use the source alpha. Pixels at or
// below 0.002, about half a step of an 8-bit channel, are discarded and so leave depth untouched
// too.
const char* const c_CanvasFragment = R"(
in vec2 v_Uv;
in vec4 v_Color;
flat in int v_Mode;

uniform sampler2D u_Picture;
uniform sampler2D u_Glyphs;

out vec4 o_Color;

void main() {
    vec4 color = clamp(v_Color, 0.0, 1.0);
    if (v_Mode == 1) {
        color *= texture(u_Picture, v_Uv);
    } else if (v_Mode == 2) {
        color.a *= texture(u_Glyphs, v_Uv).r;
    }
    if (color.a <= 0.002) discard;
    o_Color = color;
}
)";

}  // namespace platform::shaders
