// Vertex stage of the passes drawn as the clip-space quad: the vertices are
// already in clip space, whatever matrices are loaded.
out vec2 uv;

void main()
{
    uv = gl_MultiTexCoord0.xy;
    gl_FrontColor = gl_Color;
    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);
}
