/*
 * Supplies small vector types and the arithmetic that the transform code builds on. The structs
 * are aggregates whose members default to zero, so brace lists fill them in declaration order and
 * reordering members would change every such list.
 */
#pragma once

#include <cmath>
#include <cstdint>

namespace ccl {

using uint = unsigned int;
using uchar = unsigned char;

struct float2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct float3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct float4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

struct int2 {
    int x = 0;
    int y = 0;

    bool operator==(const int2&) const = default;
};

inline float2 make_float2(float x, float y) { return {x, y}; }
inline float3 make_float3(float x, float y, float z) { return {x, y, z}; }
inline float3 make_float3(float v) { return {v, v, v}; }
inline float4 make_float4(float x, float y, float z, float w) { return {x, y, z, w}; }
inline int2 make_int2(int x, int y) { return {x, y}; }

inline float3 operator+(float3 a, float3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline float3 operator-(float3 a, float3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline float3 operator-(float3 a) { return {-a.x, -a.y, -a.z}; }
inline float3 operator*(float3 a, float3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float3 operator*(float3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float3 operator*(float s, float3 a) { return a * s; }
// Multiplies by the reciprocal, so a result may differ in the last bit from dividing each
// component. A zero s yields infinities or NaN.
inline float3 operator/(float3 a, float s) { return a * (1.0f / s); }
inline float3& operator+=(float3& a, float3 b) { return a = a + b; }
inline bool operator==(float3 a, float3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

inline float dot(float3 a, float3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Order matters: swapping the operands negates the result. (1, 0, 0) with (0, 1, 0) gives (0, 0,
// 1).
inline float3 cross(float3 a, float3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float len(float3 a) { return std::sqrt(dot(a, a)); }
// A zero vector comes back unchanged instead of being divided by zero. (3, 0, 4) has length 5 and
// becomes about (0.6, 0, 0.8).
inline float3 normalize(float3 a) {
    const float l = len(a);
    return l > 0.0f ? a / l : a;
}

} // namespace ccl
