#extension GL_ARB_explicit_attrib_location : require
// POSITION is generic attribute 0: without an enabled array 0 a
// compatibility context draws nothing, so it must never be another input.
layout(location = 0) in vec3 POSITION;
