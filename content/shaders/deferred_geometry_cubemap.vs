#version 150 compatibility
// Besides the view-space values, the object-space position and normal and
// the eye in object space, for a reflection that stays fixed to the world
// (the objects drawn with it sit in world coordinates).
#include <geometry_vertex.glsl>

out vec3 objectPosition;
out vec3 objectNormal;
out vec3 objectEye;

void main()
{
    emitGeometryVertex(POSITION, NORMAL, TEXCOORD);
    objectPosition = POSITION;
    objectNormal = NORMAL;
    objectEye = (gl_ModelViewMatrixInverse * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
}
