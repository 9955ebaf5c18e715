#version 150 compatibility
// One direction of a separable Gaussian blur: nine taps "TexelSize" apart.
uniform sampler2D tex;
uniform vec2 TexelSize;

in vec2 uv;

void main()
{
    const float weights[5] = float[5](0.2270, 0.1946, 0.1216, 0.0541, 0.0162);
    vec3 sum = texture(tex, uv).rgb * weights[0];
    for (int i = 1; i < 5; ++i)
        sum += (texture(tex, uv + TexelSize * float(i)).rgb + texture(tex, uv - TexelSize * float(i)).rgb) * weights[i];
    gl_FragColor = vec4(sum, 1.0);
}
