// Variance shadow maps. A texel holds the first two moments of the depth
// seen from the light, depth normalised by "DepthRange" to 0..1 and stored
// relative to the middle of that range (where the light sits for
// directional lights), which keeps half floats precise near the light.
// Cleared texels (1, 1) read as lit.

float shadowDepth(float windowDepth, vec2 range)
{
    return (windowDepth - range.x) / max(range.y - range.x, 1.0e-6) - 0.5;
}

// The two moments of the fragment being rendered into the map; the slope
// term widens the variance across a texel.
vec2 shadowMoments(float depth)
{
    float dx = dFdx(depth), dy = dFdy(depth);
    return vec2(depth, depth * depth + 0.25 * (dx * dx + dy * dy));
}

// Share of light reaching depth, from the Chebyshev bound on averaged
// moments; the tail below "bleed" is cut off against light bleeding.
float shadowVisibility(vec2 moments, float depth)
{
    if (depth <= moments.x)
        return 1.0;
    float variance = max(moments.y - moments.x * moments.x, 2.0e-6);
    float d = depth - moments.x;
    float p = variance / (variance + d * d);
    const float bleed = 0.3;
    return clamp((p - bleed) / (1.0 - bleed), 0.0, 1.0);
}
