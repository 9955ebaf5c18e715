// The G-buffer, written by the geometry programs and read by everything
// after them:
//   colour 0, "diffuse_specular": rgb material colour, a specular level 0..1
//   colour 1, "normal_depth":     rgb unit view-space normal,
//                                 a linear view depth (distance in front of the camera)
// A cleared "normal_depth" texel has the normal (0, 0, 0): no surface there.

bool hasSurface(vec4 normalDepth)
{
    return dot(normalDepth.xyz, normalDepth.xyz) > 0.25;
}

// Depth of the surface at a texel, "infinitely" far where there is none.
float surfaceDepth(vec4 normalDepth)
{
    return hasSurface(normalDepth) ? normalDepth.w : 1.0e6;
}

// The view-space position of the surface seen at window position uv (0..1
// across the target) and linear depth, through the projection in use.
vec3 viewPositionAt(vec2 uv, float depth)
{
    vec2 ndc = uv * 2.0 - 1.0;
    return vec3((ndc.x + gl_ProjectionMatrix[2][0]) * depth / gl_ProjectionMatrix[0][0],
                (ndc.y + gl_ProjectionMatrix[2][1]) * depth / gl_ProjectionMatrix[1][1],
                -depth);
}

float luminance(vec3 colour)
{
    return dot(colour, vec3(0.299, 0.587, 0.114));
}
