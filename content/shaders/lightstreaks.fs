#version 150 compatibility
// One step of the light streaks: seven taps on a line through the pixel,
// "B" texels apart ("TexelSize" is one texel), weighted by "Weights" from
// the centre outwards. With "BothDirections" at 1 the seven taps along
// "Direction2", weighted by "Weights2", are added in the same pass.
// Repeated with growing B the taps reach further each step and bright spots
// become long streaks.
uniform sampler2D light_accumulation;
uniform vec2 TexelSize;
uniform vec2 Direction;
uniform vec4 Weights;
uniform vec2 Direction2;
uniform vec4 Weights2;
uniform float BothDirections;
uniform float B;

in vec2 uv;

const float kGain = 1.2;

vec3 streak(vec2 direction, vec4 weights)
{
    vec2 step = direction * TexelSize * B;
    vec3 sum = texture(light_accumulation, uv).rgb * weights.x;
    sum += (texture(light_accumulation, uv + step).rgb + texture(light_accumulation, uv - step).rgb) * weights.y;
    sum += (texture(light_accumulation, uv + 2.0 * step).rgb + texture(light_accumulation, uv - 2.0 * step).rgb) * weights.z;
    sum += (texture(light_accumulation, uv + 3.0 * step).rgb + texture(light_accumulation, uv - 3.0 * step).rgb) * weights.w;
    return sum;
}

void main()
{
    vec3 sum = streak(Direction, Weights);
    if (BothDirections > 0.5)
        sum += streak(Direction2, Weights2);
    gl_FragColor = vec4(sum * kGain, 1.0);
}
