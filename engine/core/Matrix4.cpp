/*
 * Implements Matrix4 on the row-major array m, where entry (row, col) is m[row*4+col] and the
 * translation is m[3], m[7], m[11]. Products, transforms and both inverses index that layout
 * directly. The factories start from the identity and overwrite a few entries, while the
 * projections fill in the glFrustum and glOrtho forms whole.
 */
#include "core/Matrix4.h"

#include <cmath>
#include <cstring>

namespace corvane {

Matrix4::Matrix4()
    : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
{
}

// The 16 floats are taken as given, so a column-major array from GL must be transposed first.
Matrix4::Matrix4(const float rowMajor[16]) { std::memcpy(m, rowMajor, sizeof m); }

Matrix4::Matrix4(float m00, float m01, float m02, float m03,
                 float m10, float m11, float m12, float m13,
                 float m20, float m21, float m22, float m23,
                 float m30, float m31, float m32, float m33)
    : m{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33}
{
}

// Row i of this meets column j of o, so (A*B)·v equals A·(B·v); for example, translation(t) *
// scaling(s) scales first and then moves by t.
Matrix4 Matrix4::operator*(const Matrix4& o) const
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i * 4 + j] = m[i * 4 + 0] * o.m[0 * 4 + j] + m[i * 4 + 1] * o.m[1 * 4 + j] +
                             m[i * 4 + 2] * o.m[2 * 4 + j] + m[i * 4 + 3] * o.m[3 * 4 + j];
    return r;
}

// Compares floats exactly: -0 equals +0, and a NaN entry makes two matrices unequal.
bool Matrix4::operator==(const Matrix4& o) const
{
    for (int i = 0; i < 16; ++i)
        if (m[i] != o.m[i])
            return false;
    return true;
}

Vector3 Matrix4::transformPoint(const Vector3& p) const
{
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
            m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

Vector3 Matrix4::transformVector(const Vector3& v) const
{
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z,
            m[4] * v.x + m[5] * v.y + m[6] * v.z,
            m[8] * v.x + m[9] * v.y + m[10] * v.z};
}

// Entry (i, j) goes to (j, i): m[1] swaps with m[4], and the diagonal stays.
Matrix4 Matrix4::transposed() const
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[j * 4 + i] = m[i * 4 + j];
    return r;
}

Matrix4 Matrix4::inverse() const
{
    // Cofactor expansion in double precision.
    double a[16], inv[16];
    for (int i = 0; i < 16; ++i)
        a[i] = m[i];
    // inv is filled with the adjugate (transposed cofactors), so inv[0], inv[4], inv[8], inv[12]
    // are the cofactors of the first row.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // The determinant reuses those first-row cofactors instead of being computed separately.
    double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // A zero, infinite or NaN determinant returns the identity without dividing; a tiny but
    // nonzero determinant still divides.
    if (det == 0.0 || !std::isfinite(det))
        return Matrix4();
    Matrix4 r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = static_cast<float>(inv[i] / det);
    return r;
}

// For M = [R | t] the inverse is [Rᵀ | -Rᵀt]. Example: rotationZ(90°) with t = (1,0,0) gives Rᵀt =
// (0,-1,0), so the new translation is (0,1,0). The bottom row stays identity, so any projective
// part of M is dropped.
Matrix4 Matrix4::rigidInverse() const
{
    Matrix4 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i * 4 + j] = m[j * 4 + i];
    Vector3 t = r.transformVector(translation());
    r.setTranslation(-t);
    return r;
}

Matrix4 Matrix4::translation(const Vector3& t)
{
    Matrix4 r;
    r.setTranslation(t);
    return r;
}

// Only the diagonal is set, so there is no translation; a zero component makes the matrix
// singular, and inverse() then returns the identity.
Matrix4 Matrix4::scaling(const Vector3& s)
{
    Matrix4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

Matrix4 Matrix4::rotationX(float a)
{
    float c = std::cos(a), s = std::sin(a);
    return {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1};
}

Matrix4 Matrix4::rotationY(float a)
{
    float c = std::cos(a), s = std::sin(a);
    return {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
}

Matrix4 Matrix4::rotationZ(float a)
{
    float c = std::cos(a), s = std::sin(a);
    // Each rotation acts on column vectors. rotationZ(π/2) sends (1,0,0) to its first column (c,
    // s, 0) = (0,1,0).
    return {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix4 Matrix4::perspective(float fovYDegrees, float aspect, float zNear, float zFar)
{
    // f is the cotangent of half the vertical field, since degrees × π/360 is that half-angle in
    // radians. A 90° field gives f = 1, and x is further divided by aspect.
    double f = 1.0 / std::tan(fovYDegrees * 3.14159265358979323846 / 360.0);
    // After the divide by w = -z, the depth row maps z = -zNear to -1 and z = -zFar to +1.
    Matrix4 r(static_cast<float>(f / aspect), 0, 0, 0,
              0, static_cast<float>(f), 0, 0,
              0, 0, (zFar + zNear) / (zNear - zFar), 2.0f * zFar * zNear / (zNear - zFar),
              0, 0, -1, 0);
    return r;
}

Matrix4 Matrix4::frustum(float l, float r, float b, float t, float n, float f)
{
    // The (r+l)/(r-l) term shears an off-centre view. With l = -1 and r = 3, the centre x = 1 at z
    // = -n lands at x = 0.
    return {2 * n / (r - l), 0, (r + l) / (r - l), 0,
            0, 2 * n / (t - b), (t + b) / (t - b), 0,
            0, 0, -(f + n) / (f - n), -2 * f * n / (f - n),
            0, 0, -1, 0};
}

Matrix4 Matrix4::orthographic(float l, float r, float b, float t, float n, float f)
{
    // w stays 1 and x runs from l..r to -1..1. For example, l = 0 and r = 800 give scale 2/800 and
    // offset -1, so x = 400 lands at 0.
    return {2 / (r - l), 0, 0, -(r + l) / (r - l),
            0, 2 / (t - b), 0, -(t + b) / (t - b),
            0, 0, -2 / (f - n), -(f + n) / (f - n),
            0, 0, 0, 1};
}

} // namespace corvane
