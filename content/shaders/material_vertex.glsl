// The vertex stage of the plain G-buffer programs.
#include <geometry_vertex.glsl>

void main()
{
    emitGeometryVertex(POSITION, NORMAL, TEXCOORD);
}
