#version 150 compatibility
#include <geometry_vertex.glsl>

void main()
{
    emitGeometryVertex(POSITION, NORMAL, TEXCOORD);
}
