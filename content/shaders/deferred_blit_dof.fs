#version 150 compatibility
// The final picture with depth of field. "CameraRange" = (near, far,
// far - near, -near * far) turns the depth buffer into distances;
// "DOFParams" = (strength, focus distance, distance of full blur, their
// difference): sharp at the focus, blurred more and more away from it, fully
// at the given distance on either side. The blur reads coarser mipmap levels
// of the accumulated light around the pixel.
uniform sampler2D light_accumulation;
uniform sampler2D ssao_buffer;
uniform sampler2D depth;
uniform sampler2D lightstreaks;
uniform vec4 CameraRange;
uniform vec4 DOFParams;

in vec2 uv;

const vec3 kHaze = vec3(0.035, 0.028, 0.022);
const float kMaxLevel = 4.0;

void main()
{
    float d = texture(depth, uv).r;
    float distance = CameraRange.w / (d * CameraRange.z - CameraRange.y);
    float blur = DOFParams.x * clamp(abs(distance - DOFParams.y) / max(abs(DOFParams.w), 1.0e-3), 0.0, 1.0);
    float level = blur * kMaxLevel;
    vec2 texel = 1.0 / vec2(textureSize(light_accumulation, 0));
    vec2 reach = texel * exp2(level) * 0.75;
    vec3 light = textureLod(light_accumulation, uv, level).rgb * 0.4;
    light += textureLod(light_accumulation, uv + vec2(reach.x, reach.y), level).rgb * 0.15;
    light += textureLod(light_accumulation, uv + vec2(-reach.x, reach.y), level).rgb * 0.15;
    light += textureLod(light_accumulation, uv + vec2(reach.x, -reach.y), level).rgb * 0.15;
    light += textureLod(light_accumulation, uv + vec2(-reach.x, -reach.y), level).rgb * 0.15;
    vec4 occlusion = texture(ssao_buffer, uv);
    vec3 colour = kHaze;
    if (d < 1.0) {
        colour = (light + occlusion.rgb * 0.5) * mix(occlusion.a, 1.0, blur);
        colour = mix(colour, kHaze, 1.0 - exp(-distance * 0.012));
    }
    gl_FragColor = vec4(colour + texture(lightstreaks, uv).rgb, 1.0);
}
