#include "platform/render/shader_sources.h"

namespace platform::shaders {

#ifdef __EMSCRIPTEN__
const char* const c_Preamble = R"(#version 300 es
precision highp float;
precision highp int;
precision highp sampler2D;
)";
#else
const char* const c_Preamble = "#version 330 core\n";
#endif

const char* const c_MeshVertex = R"(layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in float a_Stretch;
layout(location = 3) in vec4 i_Model0;
layout(location = 4) in vec4 i_Model1;
layout(location = 5) in vec4 i_Model2;
layout(location = 6) in vec4 i_Model3;
layout(location = 7) in vec3 i_Normal0;
layout(location = 8) in vec3 i_Normal1;
layout(location = 9) in vec3 i_Normal2;
layout(location = 10) in vec4 i_Color;
layout(location = 11) in vec4 i_Emission;
layout(location = 12) in vec4 i_Scale;
layout(location = 13) in vec4 i_Surface;

uniform mat4 u_ViewProjection;

out vec3 v_World;
out vec3 v_Normal;
out vec3 v_Local;
out vec3 v_LocalNormal;
flat out vec4 v_Color;
flat out vec3 v_Emission;
flat out vec3 v_Surface;

void main() {
    mat4 model = mat4(i_Model0, i_Model1, i_Model2, i_Model3);
    vec3 local = a_Position * i_Scale.xyz + vec3(0.0, a_Stretch * i_Scale.w, 0.0);
    vec4 world = model * vec4(local, 1.0);
    vec3 localNormal = a_Normal / i_Scale.xyz;
    v_World = world.xyz;
    v_Normal = mat3(i_Normal0, i_Normal1, i_Normal2) * localNormal;
    v_Local = local;
    v_LocalNormal = a_Normal;
    v_Color = i_Color;
    v_Emission = i_Emission.rgb * i_Emission.a;
    v_Surface = i_Surface.xyz;
    gl_Position = u_ViewProjection * world;
}
)";

const char* const c_MeshFragment = R"(in vec3 v_World;
in vec3 v_Normal;
in vec3 v_Local;
in vec3 v_LocalNormal;
flat in vec4 v_Color;
flat in vec3 v_Emission;
flat in vec3 v_Surface;

uniform vec3 u_CameraPosition;
uniform vec3 u_Ambient;
uniform int u_LightCount;
// xyz position, w type (0 spot, 1 directional, 2 point)
uniform vec4 u_LightPosition[8];
// xyz direction the light shines along, w cosine of the cone's half angle
uniform vec4 u_LightDirection[8];
// rgb colour times intensity (linear), w range
uniform vec4 u_LightColor[8];
// x fog on, y start, z end
uniform vec3 u_Fog;
uniform vec3 u_FogColor;

out vec4 o_Color;

vec3 ToLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 ToSrgb(vec3 c) { return pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)); }

float Hash(float n) { return fract(sin(n * 12.9898) * 43758.5453); }

// The two surface coordinates across the face a fragment lies on.
vec2 FaceCoordinates(vec3 p, vec3 n) {
    vec3 a = abs(n);
    if (a.y >= a.x && a.y >= a.z) return p.xz;
    if (a.x >= a.z) return vec2(p.z, p.y);
    return p.xy;
}

void main() {
    vec3 albedo = ToLinear(v_Color.rgb);
    float metallic = clamp(v_Surface.x, 0.0, 1.0);
    float smoothness = clamp(v_Surface.y, 0.0, 1.0);
    int pattern = int(v_Surface.z + 0.5);
    vec2 face = FaceCoordinates(v_Local, v_LocalNormal);
    float specularScale = 1.0;
    if (pattern == 1) {
        // Brushed metal: fine horizontal streaks of slightly different tone.
        float line = Hash(floor(face.y * 260.0)) * 0.6 + Hash(floor(face.y * 45.0) + 7.0) * 0.4;
        albedo *= 0.88 + 0.2 * line;
        specularScale = 0.75 + 0.5 * line;
    } else if (pattern == 2) {
        // Floor tiles: 40 cm squares with dark joints.
        vec2 cell = abs(fract(face / 0.4 + 0.5) - 0.5);
        float joint = step(0.47, max(cell.x, cell.y));
        float tone = Hash(dot(floor(face / 0.4 + 0.5), vec2(7.0, 113.0)));
        albedo *= mix(0.9 + 0.15 * tone, 0.35, joint);
    } else if (pattern == 3) {
        // Wall panels: 60 cm wide with thin seams.
        float seam = step(0.485, abs(fract(face.x / 0.6 + 0.5) - 0.5));
        albedo *= mix(1.0, 0.55, seam);
    }

    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    vec3 toEye = u_CameraPosition - v_World;
    float eyeDistance = length(toEye);
    vec3 v = toEye / max(eyeDistance, 1e-5);

    float shininess = exp2(2.0 + 9.0 * smoothness);
    vec3 f0 = mix(vec3(0.04), albedo, metallic);
    vec3 diffuseColor = albedo * (1.0 - metallic);
    vec3 lit = u_Ambient * (diffuseColor + f0 * (0.5 + 1.5 * metallic));
    for (int i = 0; i < u_LightCount; ++i) {
        int type = int(u_LightPosition[i].w + 0.5);
        vec3 l;
        float attenuation = 1.0;
        if (type == 1) {
            l = -u_LightDirection[i].xyz;
        } else {
            vec3 d = u_LightPosition[i].xyz - v_World;
            float dist = length(d);
            l = d / max(dist, 1e-5);
            float range = max(u_LightColor[i].w, 1e-3);
            float fall = clamp(1.0 - pow(dist / range, 4.0), 0.0, 1.0);
            attenuation = fall * fall / (1.0 + 0.2 * dist * dist);
            if (type == 0) {
                float cosOuter = u_LightDirection[i].w;
                float cosInner = mix(cosOuter, 1.0, 0.6);
                attenuation *= smoothstep(cosOuter, cosInner, dot(-l, u_LightDirection[i].xyz));
            }
        }
        float ndl = max(dot(n, l), 0.0);
        if (ndl <= 0.0 || attenuation <= 0.0) continue;
        vec3 h = normalize(l + v);
        float glint = pow(max(dot(n, h), 0.0), shininess) * (shininess + 8.0) / 25.0;
        vec3 radiance = u_LightColor[i].rgb * attenuation;
        lit += radiance * ndl * (diffuseColor + f0 * glint * specularScale * (0.3 + 0.7 * smoothness));
    }
    lit += ToLinear(v_Emission);

    vec3 color = ToSrgb(lit);
    if (u_Fog.x > 0.5) {
        float f = clamp((eyeDistance - u_Fog.y) / max(u_Fog.z - u_Fog.y, 1e-3), 0.0, 1.0);
        color = mix(color, u_FogColor, f);
    }
    o_Color = vec4(color, clamp(v_Color.a, 0.0, 1.0));
}
)";

const char* const c_CanvasVertex = R"(layout(location = 0) in vec3 a_Position;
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

const char* const c_CanvasFragment = R"(in vec2 v_Uv;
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
