#pragma once

#include "core/Vector3.h"

#include <cstdint>
#include <vector>

// The geometry shared by worms and pipes: a closed profile from the Gielis
// superformula, swept along a sequence of path points with a frame that is
// carried from ring to ring, and closed with flat caps at both ends.
//
// For n rings of r vertices the vertex order is: ring F (ring 0 first)
// vertex i at F r + i; the first ring's cap (its vertices in reverse order)
// at n r ... n r + r - 1 and its centre at n r + r; the last ring's cap at
// n r + r + 1 ... n r + 2r and its centre at n r + 2r + 1. That makes
// r (n + 2) + 2 vertices and 6 r n indices.

namespace orvo {

using corvane::Vector3;

// The vertex of every generated surface (tubes and the road): 32 bytes,
// "POSITION" at 0, "NORMAL" at 12, "TEXCOORD" at 24.
struct SurfaceVertex {
    Vector3 position;
    Vector3 normal;
    float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(SurfaceVertex) == 32, "SurfaceVertex is the 32-byte vertex layout");

// A profile vertex: position and unit normal in the profile plane.
struct ProfilePoint {
    float x = 0.0f, y = 0.0f, nx = 0.0f, ny = 0.0f;
};

// A vertex of the first or last ring kept for its cap.
struct CapRecord {
    Vector3 position;
    Vector3 tangent;
    float u = 0.0f, v = 0.0f;
};

// Parameters a, b, m, n1, n2, n3 of the superformula.
struct SuperformulaShape {
    float a = 1.0f, b = 1.0f, m = 1.0f, n1 = 1.0f, n2 = 1.0f, n3 = 1.0f;
};

// The configuration worms and pipes share. Set it before building.
struct TubeSettings {
    float uScale = 1.0f; // texture u once around the ring
    float vScale = 4.0f; // texture v along the tube (a worm: its longest)
    float shapeA = 1.0f, shapeB = 1.0f, shapeM = 1.0f; // the superformula's
    float shapeN1 = 1.0f, shapeN2 = 1.0f, shapeN3 = 1.0f;
    float profileScale = 1.0f; // the tube's radius
    int ringVertices = 8;
    int segmentsPerUnit = 4; // rings per unit of length (of path parameter)

    SuperformulaShape shape() const { return {shapeA, shapeB, shapeM, shapeN1, shapeN2, shapeN3}; }
};

// The superformula's point at angle phi: (cos phi, sin phi) / g, or the
// origin when g is 0.
void superformula(const SuperformulaShape& shape, float phi, float& x, float& y);

// A worm's profile: r points from angle 0 to 2π inclusive, so the last
// repeats the first (the texture seam) and shares its normal.
void buildSeamedProfile(std::vector<ProfilePoint>& profile, const SuperformulaShape& shape,
                        float scale, int r);
// A pipe's profile: r distinct points closing the ring without a repeat.
void buildClosedProfile(std::vector<ProfilePoint>& profile, const SuperformulaShape& shape,
                        float scale, int r);

// The frame carried along the path. start() sets it up from the first two
// path points; advance() moves it to the next ring: the tangent points
// from the previous ring to this one, and the normal and binormal follow
// from the previous binormal, so the frame twists as little as the path.
//
// Where the path gives no tangent (two equal points) the previous tangent
// is kept; where the tangent is parallel to the carried reference the
// previous normal is kept. The frame is therefore always finite and
// orthonormal.
class TubeFrame {
public:
    void start(const Vector3& p0, const Vector3& p1);
    void advance(const Vector3& q);

    const Vector3& tangent() const { return tangent_; }
    const Vector3& normal() const { return normal_; }
    const Vector3& binormal() const { return binormal_; }
    const Vector3& reference() const { return reference_; }

private:
    Vector3 tangent_{1.0f, 0.0f, 0.0f};
    Vector3 normal_{0.0f, 1.0f, 0.0f};
    Vector3 binormal_{0.0f, 0.0f, 1.0f};
    Vector3 reference_{0.0f, 0.0f, 1.0f};
    Vector3 previous_;
};

// Sweeps the profile along points[0 .. n-1] (n >= 2) and writes the
// r (n + 2) + 2 vertices of the tube with its caps. u[i] is the texture u
// of profile vertex i, v[F] the texture v of ring F. capRing receives the
// 2r records of the first and last ring.
void writeTubeVertices(SurfaceVertex* out, CapRecord* capRing, const Vector3* points, int n,
                       const ProfilePoint* profile, const float* u, const float* v, int r);

// Writes the 6 r n triangle indices of a tube of n rings of r vertices.
void writeTubeIndices(uint16_t* out, int n, int r);
void writeTubeIndices(uint32_t* out, int n, int r);

inline int tubeVertexCount(int n, int r) { return r * (n + 2) + 2; }
inline int tubeIndexCount(int n, int r) { return 6 * r * n; }

} // namespace orvo
