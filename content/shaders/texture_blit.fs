#version 150 compatibility
// A texture over the whole target, times the vertex colour.
uniform sampler2D texture;

in vec2 uv;

void main()
{
    gl_FragColor = texture2D(texture, uv) * gl_Color;
}
