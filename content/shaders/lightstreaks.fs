#version 150 compatibility
// One direction of a light-streak step: seven taps on a line through the
// pixel, "B" texels apart ("TexelSize" is one texel), weighted by
// "Weights" from the centre outwards. Repeated with growing B the taps
// reach further each step and bright spots become long streaks.
uniform sampler2D light_accumulation;
uniform vec2 TexelSize;
uniform vec2 Direction;
uniform vec4 Weights;
uniform float B;

in vec2 uv;

const float kGain = 1.2;

void main()
{
    vec2 step = Direction * TexelSize * B;
    vec3 sum = texture(light_accumulation, uv).rgb * Weights.x;
    sum += (texture(light_accumulation, uv + step).rgb + texture(light_accumulation, uv - step).rgb) * Weights.y;
    sum += (texture(light_accumulation, uv + 2.0 * step).rgb + texture(light_accumulation, uv - 2.0 * step).rgb) * Weights.z;
    sum += (texture(light_accumulation, uv + 3.0 * step).rgb + texture(light_accumulation, uv - 3.0 * step).rgb) * Weights.w;
    gl_FragColor = vec4(sum * kGain, 1.0);
}
