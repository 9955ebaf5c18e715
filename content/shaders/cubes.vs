#version 150 compatibility
// Coloured geometry into the G-buffer: the material colour is the vertex
// colour (COLOR), tinting "diffuse".
#include <geometry_vertex.glsl>
in vec4 COLOR;

out vec4 vertexColour;

void main()
{
    emitGeometryVertex(POSITION, NORMAL, TEXCOORD);
    vertexColour = COLOR;
}
