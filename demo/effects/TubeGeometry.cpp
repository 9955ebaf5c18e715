#include "effects/TubeGeometry.h"

#include <cmath>

namespace orvo {

namespace {

constexpr float kTwoPi = 6.2831855f;

bool isFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The unit vector along v, or false when v has no direction (zero length,
// or not finite).
bool tryNormalize(const Vector3& v, Vector3& out)
{
    float len = std::sqrt(v.dot(v));
    if (!(len > 0.0f) || !std::isfinite(len))
        return false;
    Vector3 n = v / len;
    if (!isFinite(n))
        return false;
    out = n;
    return true;
}

Vector3 normalizedOrZero(const Vector3& v)
{
    Vector3 n;
    return tryNormalize(v, n) ? n : Vector3();
}

// Some unit vector perpendicular to the unit vector t: t crossed with the
// axis t is least aligned with.
Vector3 perpendicular(const Vector3& t)
{
    float ax = std::fabs(t.x), ay = std::fabs(t.y), az = std::fabs(t.z);
    Vector3 axis = ax <= ay && ax <= az ? Vector3(1, 0, 0)
                 : ay <= az            ? Vector3(0, 1, 0)
                                       : Vector3(0, 0, 1);
    return normalizedOrZero(t.cross(axis));
}

void normalize2(float& x, float& y)
{
    float len = std::sqrt(x * x + y * y);
    if (len > 0.0f) {
        x /= len;
        y /= len;
    } else {
        x = y = 0.0f;
    }
}

void appendProfilePoint(std::vector<ProfilePoint>& profile, const SuperformulaShape& shape,
                        float scale, float phi)
{
    ProfilePoint p;
    superformula(shape, phi, p.x, p.y);
    p.x *= scale;
    p.y *= scale;
    p.nx = p.x;
    p.ny = p.y;
    normalize2(p.nx, p.ny);
    profile.push_back(p);
}

// Vertex k's normal from the outward normals of edges k and k + 1 (edge k
// runs from point k to point k + 1, wrapping).
void smoothNormals(std::vector<ProfilePoint>& profile, const std::vector<float>& edges)
{
    size_t r = profile.size();
    for (size_t k = 0; k < r; ++k) {
        size_t next = (k + 1) % r;
        float nx = edges[2 * k] + edges[2 * next];
        float ny = edges[2 * k + 1] + edges[2 * next + 1];
        normalize2(nx, ny);
        profile[k].nx = nx;
        profile[k].ny = ny;
    }
}

// The outward normal (dy, -dx) of the edge from a to b.
void edgeNormal(const ProfilePoint& a, const ProfilePoint& b, float* out)
{
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    out[0] = dy;
    out[1] = -dx;
}

} // namespace

void superformula(const SuperformulaShape& shape, float phi, float& x, float& y)
{
    float t = shape.m * phi * 0.25f;
    float g = std::pow(std::pow(std::fabs(std::cos(t) / shape.a), shape.n2) +
                           std::pow(std::fabs(std::sin(t) / shape.b), shape.n3),
                       1.0f / shape.n1);
    if (g == 0.0f) {
        x = y = 0.0f;
        return;
    }
    float rho = 1.0f / g;
    x = rho * std::cos(phi);
    y = rho * std::sin(phi);
}

namespace {

// r profile points at angles i × 2π / divisor, with the normal of vertex k
// from edges k and k + 1. A seamed ring (divisor r - 1) ends where it
// starts: its last edge is taken to be its first, and its last vertex gets
// the first one's normal.
void buildProfile(std::vector<ProfilePoint>& profile, const SuperformulaShape& shape, float scale, int r,
                  bool seamed)
{
    profile.clear();
    if (r < (seamed ? 2 : 1))
        return;
    const float divisor = static_cast<float>(seamed ? r - 1 : r);
    for (int i = 0; i < r; ++i)
        appendProfilePoint(profile, shape, scale, static_cast<float>(i) * kTwoPi / divisor);
    std::vector<float> edges(2 * static_cast<size_t>(r));
    const int wrapped = seamed ? r - 1 : r;
    for (int k = 0; k < wrapped; ++k)
        edgeNormal(profile[k], profile[(k + 1) % r], &edges[2 * k]);
    if (seamed) {
        edges[2 * (r - 1)] = edges[0];
        edges[2 * (r - 1) + 1] = edges[1];
    }
    smoothNormals(profile, edges);
    if (seamed) {
        profile[r - 1].nx = profile[0].nx;
        profile[r - 1].ny = profile[0].ny;
    }
}

} // namespace

void buildSeamedProfile(std::vector<ProfilePoint>& profile, const SuperformulaShape& shape,
                        float scale, int r)
{
    buildProfile(profile, shape, scale, r, true);
}

void buildClosedProfile(std::vector<ProfilePoint>& profile, const SuperformulaShape& shape,
                        float scale, int r)
{
    buildProfile(profile, shape, scale, r, false);
}

void TubeFrame::start(const Vector3& p0, const Vector3& p1)
{
    // m is the point extrapolated ahead of p0, so that the first ring's
    // tangent continues the path's first step.
    Vector3 m = p0 - (p1 - p0);
    previous_ = m;
    if (!tryNormalize(p0 - m, tangent_))
        tangent_ = Vector3(1.0f, 0.0f, 0.0f);
    Vector3 up;
    if (!tryNormalize(p0 + m, up) || !tryNormalize(tangent_.cross(up), reference_))
        reference_ = perpendicular(tangent_);
    // Kept for the case the first ring's tangent turns parallel to the
    // reference.
    normal_ = normalizedOrZero(reference_.cross(tangent_));
    binormal_ = normalizedOrZero(tangent_.cross(normal_));
}

void TubeFrame::advance(const Vector3& q)
{
    Vector3 t;
    if (tryNormalize(q - previous_, t))
        tangent_ = t;
    Vector3 n, b;
    if (tryNormalize(reference_.cross(tangent_), n) && tryNormalize(tangent_.cross(n), b)) {
        normal_ = n;
    } else {
        // The tangent is parallel to the reference: the previous normal is
        // still across the tangent (it was across the reference), so the
        // frame turns about it.
        if (!tryNormalize(tangent_.cross(normal_), b)) {
            normal_ = perpendicular(tangent_);
            b = normalizedOrZero(tangent_.cross(normal_));
        }
        normal_ = normalizedOrZero(b.cross(tangent_));
    }
    binormal_ = b;
    previous_ = q;
    reference_ = b;
}

void writeTubeVertices(SurfaceVertex* out, CapRecord* capRing, const Vector3* points, int n,
                       const ProfilePoint* profile, const float* u, const float* v, int r)
{
    TubeFrame frame;
    frame.start(points[0], points[1]);
    for (int f = 0; f < n; ++f) {
        const Vector3& q = points[f];
        frame.advance(q);
        const Vector3& N = frame.normal();
        const Vector3& B = frame.binormal();
        SurfaceVertex* ring = out + f * r;
        // out may be a write-only mapping: it is written, never read.
        CapRecord* records = f == 0 ? capRing : f == n - 1 ? capRing + r : nullptr;
        for (int i = 0; i < r; ++i) {
            const ProfilePoint& p = profile[i];
            SurfaceVertex vertex;
            vertex.position = q + N * p.x + B * p.y;
            vertex.normal = normalizedOrZero(N * p.nx + B * p.ny);
            vertex.u = u[i];
            vertex.v = v[f];
            ring[i] = vertex;
            if (records)
                records[i] = CapRecord{vertex.position, frame.tangent(), vertex.u, vertex.v};
        }
    }

    // First ring's cap: its records in reverse order, facing back along
    // the tangent, then the centre.
    SurfaceVertex* cap = out + n * r;
    Vector3 sum;
    float sumU = 0.0f, sumV = 0.0f;
    for (int k = r - 1; k >= 0; --k) {
        const CapRecord& record = capRing[k];
        *cap++ = SurfaceVertex{record.position, -record.tangent, record.u, record.v};
        sum += record.position;
        sumU += record.u;
        sumV += record.v;
    }
    float count = static_cast<float>(r);
    *cap++ = SurfaceVertex{sum / count, -capRing[0].tangent, sumU / count, sumV / count};

    // Last ring's cap: its records in order, facing along the tangent.
    sum = Vector3();
    sumU = sumV = 0.0f;
    for (int k = r; k < 2 * r; ++k) {
        const CapRecord& record = capRing[k];
        *cap++ = SurfaceVertex{record.position, record.tangent, record.u, record.v};
        sum += record.position;
        sumU += record.u;
        sumV += record.v;
    }
    *cap = SurfaceVertex{sum / count, capRing[r].tangent, sumU / count, sumV / count};
}

namespace {

template <class Index>
void writeIndices(Index* out, int n, int r)
{
    for (int f = 0; f + 1 < n; ++f) {
        for (int i = 0; i < r; ++i) {
            int next = (i + 1) % r;
            Index a = static_cast<Index>(f * r + i);
            Index b = static_cast<Index>(f * r + next);
            Index c = static_cast<Index>((f + 1) * r + next);
            Index d = static_cast<Index>((f + 1) * r + i);
            *out++ = a;
            *out++ = b;
            *out++ = c;
            *out++ = a;
            *out++ = c;
            *out++ = d;
        }
    }
    int head = n * r;
    Index headCentre = static_cast<Index>(n * r + r);
    for (int k = r - 1; k >= 0; --k) {
        *out++ = headCentre;
        *out++ = static_cast<Index>(head + k);
        *out++ = static_cast<Index>(head + (k + 1) % r);
    }
    int tail = n * r + r + 1;
    Index tailCentre = static_cast<Index>(n * r + 2 * r + 1);
    for (int k = 0; k < r; ++k) {
        *out++ = tailCentre;
        *out++ = static_cast<Index>(tail + k);
        *out++ = static_cast<Index>(tail + (k + 1) % r);
    }
}

} // namespace

void writeTubeIndices(uint16_t* out, int n, int r)
{
    writeIndices(out, n, r);
}

void writeTubeIndices(uint32_t* out, int n, int r)
{
    writeIndices(out, n, r);
}

} // namespace orvo
