#version 150 compatibility
// A glow sprite for every point light, facing the camera, sized by the
// light's radius. XAxis and YAxis are the sprite's axes in view space.
uniform vec3 XAxis;
uniform vec3 YAxis;
uniform vec4 NearPlane;
uniform vec2 CameraRange;

in vec3 vLightPosition[];
in vec3 vLightParameters[];
in vec3 vLightColour[];

out vec2 spriteCoord;
flat out vec3 glowColour;
flat out float glowDepth;
flat out float glowSize;
flat out vec2 noiseOffset;

#include <light_quad.glsl>

void main()
{
    vec3 centre = vLightPosition[0];
    vec3 colour = vLightColour[0];
    float size = clamp(vLightParameters[0].x * 0.06, 0.05, 0.6);
    float depth = -centre.z;
    if (max(colour.r, max(colour.g, colour.b)) <= 0.0 || centre.z + 0.25 * size >= nearPlaneZ(NearPlane))
        return;
    // Fade sprites that come close to the camera, and at the far plane.
    float fade = smoothstep(CameraRange.x, CameraRange.x + 4.0 * size, depth)
        * (1.0 - smoothstep(0.85 * CameraRange.y, CameraRange.y, depth));
    if (fade <= 0.0)
        return;
    vec2 offset = fract(vec2(0.371, 0.613) * float(gl_PrimitiveIDIn) + colour.rg * 0.13);
    for (int i = 0; i < 4; ++i) {
        vec2 corner = vec2((i == 1 || i == 3) ? 1.0 : 0.0, i < 2 ? 0.0 : 1.0);
        vec3 p = centre + (XAxis * (corner.x * 2.0 - 1.0) + YAxis * (corner.y * 2.0 - 1.0)) * size;
        spriteCoord = corner;
        glowColour = colour * fade;
        glowDepth = depth;
        glowSize = size;
        noiseOffset = offset;
        gl_Position = gl_ProjectionMatrix * vec4(p, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
