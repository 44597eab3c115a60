/*
 * Implements 4x4 matrix arithmetic on sixteen floats stored column by column, so m[12] to m[14]
 * hold the translation. Products and vector transforms share mulColumns, which works on four lanes
 * at once, while the determinant and the inverse share the Minors struct. The remaining functions
 * split a matrix into scale, rotation and translation, or fill an output matrix for a rotation, a
 * camera or a projection. Vectors are columns, so in a product the right-hand matrix acts first.
 */
#include "math/Mat4.h"

#include <cmath>
#include <cstring>

#include "math/Quaternion.h"
#include "math/Simd.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

NS_CC_BEGIN

const Mat4 Mat4::IDENTITY;

namespace {

using simd::f4;

// M x v for a vector held in four lanes: the weighted sum of M's columns.
f4 mulColumns(const float* m, f4 v) {
    // Each v[i] is a single number that scales a whole column; for v = (0, 0, 0, 1) the result is
    // the fourth column, the translation.
    return simd::load(m) * v[0] + simd::load(m + 4) * v[1] + simd::load(m + 8) * v[2] +
           simd::load(m + 12) * v[3];
}

void setZero(Mat4* out) {
    std::memset(out->m, 0, sizeof out->m);
}

}  // namespace

Mat4::Mat4(const float* values) {
    // Copies the whole array, so values must point to at least sixteen floats in the same column
    // order.
    std::memcpy(m, values, sizeof m);
}

// Each column of the result is m1 applied to the matching column of m2, which is why the product
// applies m2 to a vector before m1.
void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* out) {
    // All four result columns are computed before any is stored, so out may alias m1 or m2.
    const f4 c0 = mulColumns(m1.m, simd::load(m2.m));
    const f4 c1 = mulColumns(m1.m, simd::load(m2.m + 4));
    const f4 c2 = mulColumns(m1.m, simd::load(m2.m + 8));
    const f4 c3 = mulColumns(m1.m, simd::load(m2.m + 12));
    simd::store(out->m, c0);
    simd::store(out->m + 4, c1);
    simd::store(out->m + 8, c2);
    simd::store(out->m + 12, c3);
}

void Mat4::translate(float x, float y, float z) {
    Mat4 t;
    createTranslation(x, y, z, &t);
    multiply(t);
}

// Works in two rounds of interleaving. Shuffle indices 0 to 3 pick from the first operand and 4 to
// 7 from the second, so lo01 is c0[0], c1[0], c0[1], c1[1]. Joining its first half with that of
// lo23 gives c0[0], c1[0], c2[0], c3[0], the old first row as the new first column. The columns
// are loaded before the first store, so working in place loses nothing.
void Mat4::transpose() {
    const f4 c0 = simd::load(m);
    const f4 c1 = simd::load(m + 4);
    const f4 c2 = simd::load(m + 8);
    const f4 c3 = simd::load(m + 12);
    const f4 lo01 = __builtin_shufflevector(c0, c1, 0, 4, 1, 5);
    const f4 lo23 = __builtin_shufflevector(c2, c3, 0, 4, 1, 5);
    const f4 hi01 = __builtin_shufflevector(c0, c1, 2, 6, 3, 7);
    const f4 hi23 = __builtin_shufflevector(c2, c3, 2, 6, 3, 7);
    simd::store(m, __builtin_shufflevector(lo01, lo23, 0, 1, 4, 5));
    simd::store(m + 4, __builtin_shufflevector(lo01, lo23, 2, 3, 6, 7));
    simd::store(m + 8, __builtin_shufflevector(hi01, hi23, 0, 1, 4, 5));
    simd::store(m + 12, __builtin_shufflevector(hi01, hi23, 2, 3, 6, 7));
}

namespace {

// The 2x2 minors of the first two columns (a) and of the last two (b), shared by the determinant and the
// adjugate (Laplace expansion along column pairs).
struct Minors {
    // The suffixes 0 to 5 stand for the row pairs 01, 02, 03, 12, 13 and 23, in both the a and the
    // b set.
    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;

    explicit Minors(const float* m)
        : a0(m[0] * m[5] - m[1] * m[4]),
          a1(m[0] * m[6] - m[2] * m[4]),
          a2(m[0] * m[7] - m[3] * m[4]),
          a3(m[1] * m[6] - m[2] * m[5]),
          a4(m[1] * m[7] - m[3] * m[5]),
          a5(m[2] * m[7] - m[3] * m[6]),
          b0(m[8] * m[13] - m[9] * m[12]),
          b1(m[8] * m[14] - m[10] * m[12]),
          b2(m[8] * m[15] - m[11] * m[12]),
          b3(m[9] * m[14] - m[10] * m[13]),
          b4(m[9] * m[15] - m[11] * m[13]),
          b5(m[10] * m[15] - m[11] * m[14]) {}

    // Each minor is multiplied by the one over the two remaining rows, so the suffixes add up to
    // 5. For the identity only a0 and b5 are non-zero, which gives 1.
    float determinant() const { return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0; }
};

}  // namespace

float Mat4::determinant() const {
    return Minors(m).determinant();
}

bool Mat4::inverse() {
    const Minors k(m);
    const float det = k.determinant();
    // Nothing has been written yet, so a false result leaves the matrix unchanged. The limit
    // applies to the raw determinant, which shrinks with the cube of a uniform scale: 0.01 gives
    // 0.000001.
    if (std::fabs(det) <= MATH_TOLERANCE) return false;

    // Built in a separate array because each entry still reads the original m.
    float adj[16];
    adj[0] = m[5] * k.b5 - m[6] * k.b4 + m[7] * k.b3;
    adj[1] = -m[1] * k.b5 + m[2] * k.b4 - m[3] * k.b3;
    adj[2] = m[13] * k.a5 - m[14] * k.a4 + m[15] * k.a3;
    adj[3] = -m[9] * k.a5 + m[10] * k.a4 - m[11] * k.a3;
    adj[4] = -m[4] * k.b5 + m[6] * k.b2 - m[7] * k.b1;
    adj[5] = m[0] * k.b5 - m[2] * k.b2 + m[3] * k.b1;
    adj[6] = -m[12] * k.a5 + m[14] * k.a2 - m[15] * k.a1;
    adj[7] = m[8] * k.a5 - m[10] * k.a2 + m[11] * k.a1;
    adj[8] = m[4] * k.b4 - m[5] * k.b2 + m[7] * k.b0;
    adj[9] = -m[0] * k.b4 + m[1] * k.b2 - m[3] * k.b0;
    adj[10] = m[12] * k.a4 - m[13] * k.a2 + m[15] * k.a0;
    adj[11] = -m[8] * k.a4 + m[9] * k.a2 - m[11] * k.a0;
    adj[12] = -m[4] * k.b3 + m[5] * k.b1 - m[6] * k.b0;
    adj[13] = m[0] * k.b3 - m[1] * k.b1 + m[2] * k.b0;
    adj[14] = -m[12] * k.a3 + m[13] * k.a1 - m[14] * k.a0;
    adj[15] = m[8] * k.a3 - m[9] * k.a1 + m[10] * k.a0;

    // The inverse is the adjugate divided by the determinant; one reciprocal serves the sixteen
    // entries.
    const f4 s = simd::splat(1.0f / det);
    for (int c = 0; c < 16; c += 4) simd::store(m + c, simd::load(adj + c) * s);
    return true;
}

void Mat4::transformVector(float x, float y, float z, float w, Vec3* out) const {
    // The transformed w is dropped and no division by it takes place.
    const f4 r = mulColumns(m, f4{x, y, z, w});
    out->x = r[0];
    out->y = r[1];
    out->z = r[2];
}

void Mat4::transformVector(const Vec3& v, Vec3* out) const {
    // w = 0 cancels the translation column, so v is treated as a direction and not as a position.
    transformVector(v.x, v.y, v.z, 0.0f, out);
}

void Mat4::transformVector(Vec4* v) const {
    // Input and output are the same object here, which works because the result is complete before
    // out is set.
    transformVector(*v, v);
}

void Mat4::transformVector(const Vec4& v, Vec4* out) const {
    const f4 r = mulColumns(m, f4{v.x, v.y, v.z, v.w});
    out->set(r[0], r[1], r[2], r[3]);
}

// A null output is skipped. Translation and scale are written before the test for a degenerate
// axis, so they hold values even when the rotation fails and the result is false.
bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const {
    if (translation) translation->set(m[12], m[13], m[14]);
    if (!scale && !rotation) return true;

    // The first three columns are the images of the x, y and z axes, and their lengths are the
    // scales.
    Vec3 xa(m[0], m[1], m[2]);
    Vec3 ya(m[4], m[5], m[6]);
    Vec3 za(m[8], m[9], m[10]);
    const float sx = xa.length();
    const float sy = ya.length();
    float sz = za.length();
    // A mirrored basis is reported as a negative z scale.
    if (determinant() < 0) sz = -sz;
    if (scale) scale->set(sx, sy, sz);

    if (!rotation) return true;
    if (sx < MATH_TOLERANCE || sy < MATH_TOLERANCE || std::fabs(sz) < MATH_TOLERANCE) return false;

    xa = xa * (1.0f / sx);
    ya = ya * (1.0f / sy);
    // Dividing by a negative sz also flips the z axis, which turns a mirrored basis back into a
    // proper rotation. A mirror in x therefore comes out as scale (1, 1, -1) with a half turn
    // about y.
    za = za * (1.0f / sz);

    // For a rotation this sum equals 4 * w * w, so the identity gives 4, then s = 0.25 and w = 1.
    const float trace = xa.x + ya.y + za.z + 1.0f;
    if (trace > MATH_EPSILON) {
        const float s = 0.5 / std::sqrt(double(trace));
        rotation->w = 0.25f / s;
        rotation->x = (ya.z - za.y) * s;
        rotation->y = (za.x - xa.z) * s;
        rotation->z = (xa.y - ya.x) * s;
    } else if (xa.x > ya.y && xa.x > za.z) {
        // Here w is close to zero and dividing by it would lose precision, so the largest diagonal
        // entry picks the component to solve for first. The root is twice the size of x, and the
        // others follow from sums and differences of mirrored entries.
        const float s = 0.5f / std::sqrt(1.0f + xa.x - ya.y - za.z);
        rotation->w = (ya.z - za.y) * s;
        rotation->x = 0.25f / s;
        rotation->y = (ya.x + xa.y) * s;
        rotation->z = (za.x + xa.z) * s;
    } else if (ya.y > za.z) {
        const float s = 0.5f / std::sqrt(1.0f + ya.y - xa.x - za.z);
        rotation->w = (za.x - xa.z) * s;
        rotation->x = (ya.x + xa.y) * s;
        rotation->y = 0.25f / s;
        rotation->z = (za.y + ya.z) * s;
    } else {
        const float s = 0.5f / std::sqrt(1.0f + za.z - xa.x - ya.y);
        rotation->w = (xa.y - ya.x) * s;
        rotation->x = (za.x + xa.z) * s;
        rotation->y = (za.y + ya.z) * s;
        rotation->z = 0.25f / s;
    }
    return true;
}

void Mat4::createTranslation(float x, float y, float z, Mat4* out) {
    *out = Mat4();
    // Only the translation is set; the rest stays as the default matrix has it, the same value as
    // IDENTITY.
    out->m[12] = x;
    out->m[13] = y;
    out->m[14] = z;
}

// Expects a unit quaternion, since no length is divided out. With z = w = 0.7071, a quarter turn
// about z, d[0] is 0 and d[1] is 1, so the x axis maps to y.
void Mat4::createRotation(const Quaternion& q, Mat4* out) {
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;
    float* d = out->m;
    d[0] = 1.0f - q.y * y2 - q.z * z2;
    d[1] = q.x * y2 + q.w * z2;
    d[2] = q.x * z2 - q.w * y2;
    d[3] = 0.0f;
    d[4] = q.x * y2 - q.w * z2;
    d[5] = 1.0f - q.x * x2 - q.z * z2;
    d[6] = q.y * z2 + q.w * x2;
    d[7] = 0.0f;
    d[8] = q.x * z2 + q.w * y2;
    d[9] = q.y * z2 - q.w * x2;
    d[10] = 1.0f - q.x * x2 - q.y * y2;
    d[11] = 0.0f;
    d[12] = 0.0f;
    d[13] = 0.0f;
    d[14] = 0.0f;
    d[15] = 1.0f;
}

void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* out) {
    Vec3 upN(up);
    upN.normalize();
    Vec3 z;
    // The z axis points from the target back to the eye, so the camera looks along negative z. Eye
    // and target must differ.
    Vec3::subtract(eye, target, &z);
    z.normalize();
    Vec3 x;
    // An up vector parallel to the view direction makes this product zero and leaves no side axis,
    // so the two must not line up.
    Vec3::cross(upN, z, &x);
    x.normalize();
    Vec3 y;
    Vec3::cross(z, x, &y);
    y.normalize();

    float* d = out->m;
    // The axes go into the rows, which inverts the camera's rotation, and the dot products below
    // move the eye to the origin. With the eye at (0, 0, 5) looking at the origin with y up, d[14]
    // is -5 and the origin lands at z = -5.
    d[0] = x.x;
    d[1] = y.x;
    d[2] = z.x;
    d[3] = 0.0f;
    d[4] = x.y;
    d[5] = y.y;
    d[6] = z.y;
    d[7] = 0.0f;
    d[8] = x.z;
    d[9] = y.z;
    d[10] = z.z;
    d[11] = 0.0f;
    d[12] = -Vec3::dot(x, eye);
    d[13] = -Vec3::dot(y, eye);
    d[14] = -Vec3::dot(z, eye);
    d[15] = 1.0f;
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                        float upX, float upY, float upZ, Mat4* out) {
    createLookAt(Vec3(eyeX, eyeY, eyeZ), Vec3(targetX, targetY, targetZ), Vec3(upX, upY, upZ), out);
}

void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* out) {
    // Converts degrees to radians and halves the angle.
    const float theta = fieldOfView * 0.017453292f * 0.5f;
    // At a multiple of a quarter turn the tangent is zero or unbounded. The call then returns
    // without writing out, as for a field of view of 0, so out should already hold something
    // usable.
    if (std::fabs(std::fmod(double(theta), double(MATH_PIOVER2))) < MATH_EPSILON) return;

    const float factor = 1.0f / std::tan(theta);
    const float fn = 1.0f / (zFar - zNear);
    setZero(out);
    out->m[0] = (1.0f / aspectRatio) * factor;
    out->m[5] = factor;
    out->m[10] = -(zFar + zNear) * fn;
    // Copies -z into w, so the later division by w shrinks distant points. With m[10] and m[14], z
    // = -zNear ends at -1 and z = -zFar at 1.
    out->m[11] = -1.0f;
    out->m[14] = -2.0f * zFar * zNear * fn;
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                       float zFar, Mat4* out) {
    // The assignments below set just the non-zero entries, so the rest must be cleared first.
    setZero(out);
    // Maps left to -1 and right to 1: for 0 and 800 the factor is 0.0025 and m[12] is -1. Each
    // pair of limits must differ, or the division has a zero divisor.
    out->m[0] = 2.0f / (right - left);
    out->m[5] = 2.0f / (top - bottom);
    out->m[10] = 2.0f / (zNear - zFar);
    out->m[12] = (left + right) / (left - right);
    out->m[13] = (bottom + top) / (bottom - top);
    out->m[14] = (zNear + zFar) / (zNear - zFar);
    // Keeps w at 1, so depth does not change the size of what is drawn.
    out->m[15] = 1.0f;
}

NS_CC_END
