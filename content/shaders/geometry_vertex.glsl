// The vertex stage of the G-buffer programs: object-space POSITION, NORMAL
// and TEXCOORD in, view-space position and normal out.
#include <position_attribute.glsl>
in vec3 NORMAL;
in vec2 TEXCOORD;

#include <view_space_outputs.glsl>

void emitGeometryVertex(vec3 objectPosition, vec3 objectNormal, vec2 uv)
{
    setViewSpaceOutputs(objectPosition, objectNormal, uv);
}
