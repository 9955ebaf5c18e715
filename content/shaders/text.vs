#version 150 compatibility
// Text drawn over the picture in immediate mode: glyph quads with texture
// coordinates into "font" and the vertex colour.
out vec2 uv;
out vec4 colour;

void main()
{
    uv = gl_MultiTexCoord0.xy;
    colour = gl_Color;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
