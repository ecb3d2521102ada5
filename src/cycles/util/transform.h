/*
 * Builds affine transforms by value, combines them and applies them to vectors. The translate and
 * rotate helpers fill the three rows, the product chains two transforms into one, and the point
 * and direction functions multiply the rows with a vector. Nothing here keeps state or changes an
 * argument.
 */
#pragma once

#include "cycles/util/types.h"

namespace ccl {

// Affine transform: three rows of a 4 x 4 matrix whose last row is (0, 0, 0, 1),
// applied to column vectors. x.w, y.w and z.w hold the translation.
struct Transform {
    float4 x;
    float4 y;
    float4 z;
};

inline Transform make_transform(float a, float b, float c, float d, float e, float f, float g, float h,
                                float i, float j, float k, float l) {
    return {{a, b, c, d}, {e, f, g, h}, {i, j, k, l}};
}

inline Transform transform_identity() { return make_transform(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0); }

inline Transform transform_translate(float3 t) {
    return make_transform(1, 0, 0, t.x, 0, 1, 0, t.y, 0, 0, 1, t.z);
}
inline Transform transform_translate(float x, float y, float z) {
    return transform_translate(make_float3(x, y, z));
}

// Rotation by `angle` radians about `axis` (normalised here), evaluated in single precision.
inline Transform transform_rotate(float angle, float3 axis) {
    // The axis must not be zero: normalize would return it unchanged, leaving c on the diagonal
    // and no rotation.
    const float3 a = normalize(axis);
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float t = 1.0f - c;
    return make_transform(a.x * a.x * t + c, a.x * a.y * t - s * a.z, a.x * a.z * t + s * a.y, 0.0f,
                          a.y * a.x * t + s * a.z, a.y * a.y * t + c, a.y * a.z * t - s * a.x, 0.0f,
                          a.z * a.x * t - s * a.y, a.z * a.y * t + s * a.x, a.z * a.z * t + c, 0.0f);
}

// The right operand acts first: a * b applied to a point equals a applied to the result of b. The
// implied last row of b adds r.w to the fourth column only. A scale by 2 times a translation by 3
// along x gives x.w = 2 * 3 + 0 = 6; the reverse order gives 3.
inline Transform operator*(const Transform& a, const Transform& b) {
    const auto row = [&b](const float4& r) {
        return make_float4(r.x * b.x.x + r.y * b.y.x + r.z * b.z.x, r.x * b.x.y + r.y * b.y.y + r.z * b.z.y,
                           r.x * b.x.z + r.y * b.y.z + r.z * b.z.z,
                           r.x * b.x.w + r.y * b.y.w + r.z * b.z.w + r.w);
    };
    return {row(a.x), row(a.y), row(a.z)};
}

// Exact comparison without a tolerance, so transforms that differ only by rounding are unequal.
inline bool operator==(const Transform& a, const Transform& b) {
    const auto same = [](const float4& p, const float4& q) {
        return p.x == q.x && p.y == q.y && p.z == q.z && p.w == q.w;
    };
    return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
}

inline float3 transform_point(const Transform* t, float3 p) {
    return {t->x.x * p.x + t->x.y * p.y + t->x.z * p.z + t->x.w,
            t->y.x * p.x + t->y.y * p.y + t->y.z * p.z + t->y.w,
            t->z.x * p.x + t->z.y * p.y + t->z.z * p.z + t->z.w};
}

// Leaves out the w terms, so a translation does not affect a direction.
inline float3 transform_direction(const Transform* t, float3 d) {
    return {t->x.x * d.x + t->x.y * d.y + t->x.z * d.z, t->y.x * d.x + t->y.y * d.y + t->y.z * d.z,
            t->z.x * d.x + t->z.y * d.y + t->z.z * d.z};
}

// The column must be 0 to 3, where 3 yields the translation. The indexing depends on float4
// declaring x, y, z, w in that order.
inline float3 transform_get_column(const Transform* t, int column) {
    const float* x = &t->x.x;
    const float* y = &t->y.x;
    const float* z = &t->z.x;
    return {x[column], y[column], z[column]};
}

} // namespace ccl
