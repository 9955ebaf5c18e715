// Vertex stage of the full-screen passes drawn as the unit quad under
// glOrtho(0, 1, 0, 1, -1, 1): texture coordinates 0..1 across the target.
out vec2 uv;

void main()
{
    uv = gl_MultiTexCoord0.xy;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
