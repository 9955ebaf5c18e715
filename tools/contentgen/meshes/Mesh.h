#pragma once

// The generator's mesh toolkit: triangle meshes built from primitives and
// operations (bevelled boxes, cylinders, cones, spheres, tori, lathes,
// extruded outlines and text, sweeps, instancing, merging, mirroring), with
// normals that are smooth on round surfaces and split at hard edges,
// tangents from the texture coordinates, and texture projections in world
// units so that a texture keeps its scale from object to object.
//
// Conventions: +y is up, the front face is counter-clockwise seen from
// outside, lengths are scene units. A primitive is built around the origin
// as its comment says; place it with transform().

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace contentgen::meshes {

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec4 tangent{1.0f, 0.0f, 0.0f, 1.0f}; // xyz along +u, w = handedness
    glm::vec2 uv{0.0f};
    glm::u8vec4 color{255, 255, 255, 255};
};

struct Bounds {
    glm::vec3 min{0.0f}, max{0.0f};
    glm::vec3 size() const { return max - min; }
    glm::vec3 centre() const { return (min + max) * 0.5f; }
};

// How texture coordinates are laid onto a surface; `unitsPerRepeat` scene
// units map to one repeat of the texture.
enum class Projection {
    Box,       // each face from the axis plane it faces most (world x, y, z)
    PlanarXZ,  // u = x, v = z (grounds, floors)
    PlanarXY,  // u = x, v = -y (walls facing +z/-z, text)
    PlanarZY,  // u = z, v = -y (walls facing +x/-x)
    CylinderY, // u = angle around +y times the radius (the mesh's largest
               // distance from the y axis), v = -y
};

// A triangle list: every three indices make a counter-clockwise triangle.
class Mesh {
public:
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;

    bool empty() const { return indices.empty(); }
    uint32_t addVertex(const Vertex& v);
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);
    // Two triangles a-b-c and a-c-d.
    void addQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

    // Appends another mesh (merging).
    Mesh& append(const Mesh& other);
    // Moves positions by m, normals by its inverse transpose and tangents
    // (directions in the surface) by m, made orthogonal to the new normal;
    // a mirroring matrix (negative determinant) also reverses the winding
    // and the tangents' handedness, so faces stay front-facing. A singular
    // matrix is refused (std::invalid_argument).
    Mesh& transform(const glm::mat4& m);
    Mesh& translate(const glm::vec3& offset);
    Mesh& rotate(float radians, const glm::vec3& axis);
    Mesh& scale(const glm::vec3& factors);
    // Mirrors across the plane through the origin with the given axis
    // (0 = x, 1 = y, 2 = z) as its normal.
    Mesh& mirror(int axis);
    Mesh& flipWinding();
    // Sets the colour of every vertex.
    Mesh& paint(glm::u8vec4 color);

    // Recomputes normals: faces meeting at less than `creaseDegrees` share a
    // smooth normal; sharper edges split the vertices (a hard edge).
    Mesh& computeNormals(float creaseDegrees = 40.0f);
    // Tangents (with handedness) from positions, normals and texture
    // coordinates, Gram-Schmidt orthogonalised per vertex.
    Mesh& computeTangents();
    // Texture coordinates from a projection in the mesh's current frame
    // (`offset` is added in repeats); tangents are recomputed. Vertices
    // shared by faces that the projection lays apart (box sides, the seam
    // of a cylinder) are split.
    Mesh& project(Projection projection, float unitsPerRepeat, glm::vec2 offset = glm::vec2(0.0f));

    Bounds bounds() const;
};

// --- primitives ---

// A box of `size` centred on the origin, faces flat-shaded; with bevel > 0
// every edge is chamfered (segments = 1) or rounded (segments > 1, the
// number of bands across each rounded edge) by that radius, at most just
// under half the shortest side. Box-projected texture coordinates, one
// repeat per unit.
Mesh box(const glm::vec3& size, float bevel = 0.0f, int bevelSegments = 1);
// A cylinder along +y from y = 0 to y = height; caps closed when asked.
// Smooth sides, hard rims (or a bevel of `bevel` at both rims).
Mesh cylinder(float radius, float height, int segments, bool caps = true, float bevel = 0.0f);
// A truncated cone along +y from radius r0 at y = 0 to r1 at y = height
// (r1 = 0 gives a pointed cone).
Mesh cone(float r0, float r1, float height, int segments, bool caps = true);
// A sphere centred on the origin.
Mesh sphere(float radius, int segments, int rings);
// A torus around the y axis: ring radius R, tube radius r.
Mesh torus(float ringRadius, float tubeRadius, int segments, int sides);
// Revolves a profile of (radius, y) points, in order from bottom to top,
// about the y axis over `sweep` radians from `start`. Profile corners
// sharper than the crease angle stay hard.
Mesh lathe(const std::vector<glm::vec2>& profile, int segments, float start = 0.0f,
           float sweep = 6.2831853f, float creaseDegrees = 40.0f);
// A flat quad grid over x in [-w/2, w/2], z in [-d/2, d/2] at y = 0,
// facing +y, with height(x, z) added to y when given; smooth normals.
Mesh grid(float width, float depth, int columnsX, int rowsZ,
          float (*height)(float x, float z) = nullptr);

// --- outlines, extrusion, text ---

// Closed 2-D contours in the xy plane. Outer contours counter-clockwise,
// holes clockwise (the tessellator also accepts either, by the odd rule).
using Contour = std::vector<glm::vec2>;
using Outline = std::vector<Contour>;

// Fills an outline with triangles (GLU tessellator, odd winding rule) in
// the plane z = 0, facing +z.
Mesh fill(const Outline& outline);
// Extrudes an outline from z = 0 to z = depth (front face at +z facing +z,
// back at z = 0 facing -z, hard side walls); bevel > 0 insets the front
// rim by that much with a 45-degree band (halved until the inset outline
// does not fold over itself at thin strokes).
Mesh extrude(const Outline& outline, float depth, float bevel = 0.0f);
// The outline of `text` (UTF-8) set in a DejaVu font (Sans Bold unless
// `font` names another file of fonts-dejavu-core), cap height = `height`,
// baseline on y = 0, starting at x = 0; curves flattened into `curveSteps`
// segments; letters that overlap are merged. A missing font throws
// std::runtime_error.
Outline textOutline(const std::string& text, float height, const std::string& font = "DejaVuSans-Bold.ttf",
                    int curveSteps = 6);
// Width of a text outline's advance (for centring).
float textWidth(const std::string& text, float height, const std::string& font = "DejaVuSans-Bold.ttf");

// --- sweeps and instancing ---

// Sweeps a closed profile (in the path frame's x/y plane) along a path of
// points, with a rotation-minimising frame; caps the ends when asked.
// `up` picks the frame's starting orientation.
Mesh sweep(const Contour& profile, const std::vector<glm::vec3>& path, bool capEnds = true,
           glm::vec3 up = glm::vec3(0.0f, 1.0f, 0.0f));
// A circular tube of `radius` along the path.
Mesh tube(const std::vector<glm::vec3>& path, float radius, int sides, bool capEnds = true);
// A circle of n points (counter-clockwise), for profiles.
Contour circle(float radius, int points);
// A rectangle of w x h centred on the origin, optionally with rounded
// corners, counter-clockwise.
Contour rectangle(float width, float height, float cornerRadius = 0.0f, int cornerPoints = 4);
// Copies of one mesh under each transform, merged.
Mesh instance(const Mesh& mesh, const std::vector<glm::mat4>& transforms);

// Vertex cache and fetch order (meshoptimizer), in place.
void optimize(Mesh& mesh);

} // namespace contentgen::meshes
