// Writing the G-buffer (layout in gbuffer.glsl).
void writeGBuffer(vec3 albedo, float specular, vec3 viewNormal, float viewDepth)
{
    vec3 n = normalize(viewNormal);
    // Two-sided geometry shows its back faces lit like its front.
    if (!gl_FrontFacing)
        n = -n;
    gl_FragData[0] = vec4(clamp(albedo, 0.0, 1.0), clamp(specular, 0.0, 1.0));
    gl_FragData[1] = vec4(n, viewDepth);
}
