/*
 * A value type of three floats with constexpr arithmetic. Operators work component by component,
 * except dot and cross; length and normalized are built on dot.
 */
#pragma once

#include <cmath>

namespace corvane {

// Three floats: positions, directions, rotations (heading, pitch, bank in
// radians), scales, pivots and linear RGB colours.
struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // Index 0 gives x, 1 gives y and 2 gives z, through the members' consecutive layout; the index
    // is not range-checked.
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vector3& o) const { return !(*this == o); }

    constexpr float dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    // Right-handed: (1,0,0) × (0,1,0) = (0,0,1), and swapping the operands negates the result.
    constexpr Vector3 cross(const Vector3& o) const
    {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    // Component-wise product (colours, scales).
    constexpr Vector3 scaled(const Vector3& o) const { return {x * o.x, y * o.y, z * o.z}; }
    float lengthSquared() const { return dot(*this); }
    float length() const { return std::sqrt(lengthSquared()); }
    // Unit vector in the same direction; the zero vector stays zero.
    Vector3 normalized() const
    {
        float l = length();
        // A length of exactly zero, or NaN, fails the test and gives the zero vector; any positive
        // length, however tiny, is divided by.
        return l > 0.0f ? *this / l : Vector3();
    }
};

// Lets the scalar stand on the left, as in 0.5f * v.
constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

} // namespace corvane
