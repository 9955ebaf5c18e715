#pragma once

#include "core/Vector3.h"

namespace corvane {

// Sixteen floats, row-major, used with column vectors: a point is
// transformed as M·v and the translation sits in the fourth column.
// Products compose right to left (world = parent × local). GL receives the
// matrix through glLoadTransposeMatrixf(data()).
struct Matrix4 {
    float m[16];

    // Identity.
    Matrix4();
    explicit Matrix4(const float rowMajor[16]);
    Matrix4(float m00, float m01, float m02, float m03,
            float m10, float m11, float m12, float m13,
            float m20, float m21, float m22, float m23,
            float m30, float m31, float m32, float m33);

    float& operator()(int row, int col) { return m[row * 4 + col]; }
    float operator()(int row, int col) const { return m[row * 4 + col]; }
    const float* data() const { return m; }
    float* data() { return m; }

    Matrix4 operator*(const Matrix4& o) const;
    Matrix4& operator*=(const Matrix4& o) { return *this = *this * o; }
    bool operator==(const Matrix4& o) const;
    bool operator!=(const Matrix4& o) const { return !(*this == o); }

    // M·(p, 1) without the projective divide.
    Vector3 transformPoint(const Vector3& p) const;
    // M·(v, 0): the upper 3×3 only.
    Vector3 transformVector(const Vector3& v) const;
    Vector3 translation() const { return {m[3], m[7], m[11]}; }
    void setTranslation(const Vector3& t) { m[3] = t.x; m[7] = t.y; m[11] = t.z; }

    Matrix4 transposed() const;
    // General inverse; the identity when the matrix is singular.
    Matrix4 inverse() const;
    // Inverse of a matrix whose upper 3×3 is a rotation (no scale).
    Matrix4 rigidInverse() const;

    static Matrix4 identity() { return Matrix4(); }
    static Matrix4 translation(const Vector3& t);
    static Matrix4 scaling(const Vector3& s);
    // Right-handed rotations about the axes, angle in radians.
    static Matrix4 rotationX(float a);
    static Matrix4 rotationY(float a);
    static Matrix4 rotationZ(float a);
    // Projections as glFrustum / gluPerspective and glOrtho build them.
    static Matrix4 perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Matrix4 frustum(float l, float r, float b, float t, float n, float f);
    static Matrix4 orthographic(float l, float r, float b, float t, float n, float f);
};

} // namespace corvane
