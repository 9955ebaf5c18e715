// What the G-buffer programs hand their fragment stage: view-space position
// and normal and the texture coordinates, from an object-space vertex.
out vec3 viewPosition;
out vec3 viewNormal;
out vec2 texCoord;

void setViewSpaceOutputs(vec3 objectPosition, vec3 objectNormal, vec2 uv)
{
    vec4 p = vec4(objectPosition, 1.0);
    viewPosition = (gl_ModelViewMatrix * p).xyz;
    viewNormal = gl_NormalMatrix * objectNormal;
    texCoord = uv;
    gl_Position = gl_ModelViewProjectionMatrix * p;
}
