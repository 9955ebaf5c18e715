#version 150 compatibility
// A mesh that is a light. Its colour comes from "lightcolor" (shifted by
// Params.w across and Params.z along, which steps through frames of a
// strip and makes it flicker). It lights the surface it touches, Params.x
// times that surface's colour, and glows by itself, Params.y times. Where
// it passes behind geometry of the G-buffer it fades out over a depth of
// 1 / "Smoothness"; the same measure decides how closely it must touch a
// surface to light it. "AlphaTest" scales the whole.
#include <gbuffer.glsl>

uniform sampler2D normal_depth;
uniform sampler2D diffuse_specular;
uniform sampler2D lightcolor;
uniform vec2 viewport;
uniform float Smoothness;
uniform float AlphaTest;
uniform vec4 Params;

in vec3 viewPosition;
in vec2 texCoord;

void main()
{
    vec4 shape = texture(lightcolor, texCoord + vec2(Params.w, Params.z));
    vec3 light = shape.rgb * shape.a;
    vec2 uv = gl_FragCoord.xy * viewport;
    vec4 nd = texture(normal_depth, uv);
    float gap = surfaceDepth(nd) - (-viewPosition.z); // > 0: in front of the surface
    float sharpness = max(Smoothness, 1.0e-3);
    float visible = clamp(1.0 + gap * sharpness, 0.0, 1.0);
    float contact = hasSurface(nd) ? exp(-max(gap, 0.0) * sharpness) : 0.0;
    vec3 surface = texture(diffuse_specular, uv).rgb;
    vec3 colour = light * (Params.x * contact * surface + vec3(Params.y));
    gl_FragColor = vec4(max(colour, 0.0) * visible * AlphaTest, 0.0);
}
