#pragma once

#include "math/MathBase.h"

NS_CC_BEGIN

class Vec3;
class Vec4;
class Quaternion;

// A 4x4 matrix in OpenGL's convention: column-major storage (row r of column c at m[4c + r], the
// translation at m[12..14]) acting on column vectors, so a point p maps to M x p and A x B applies B first.
class Mat4 {
public:
    float m[16];

    // The identity.
    constexpr Mat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // Sixteen values in storage order.
    explicit Mat4(const float* values);

    // this = this x mat.
    void multiply(const Mat4& mat) { multiply(*this, mat, this); }
    // out = m1 x m2; out may be either operand.
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* out);
    Mat4 operator*(const Mat4& mat) const {
        Mat4 r(*this);
        r.multiply(mat);
        return r;
    }
    Mat4& operator*=(const Mat4& mat) {
        multiply(mat);
        return *this;
    }

    // this = this x translation(x, y, z).
    void translate(float x, float y, float z);
    void transpose();
    float determinant() const;
    // False, leaving the matrix as it was, when it is singular (|determinant| <= 2e-37).
    bool inverse();
    // An inverted copy; a singular matrix comes back unchanged.
    Mat4 getInversed() const {
        Mat4 r(*this);
        r.inverse();
        return r;
    }

    // out = the first three components of M x (x, y, z, w).
    void transformVector(float x, float y, float z, float w, Vec3* out) const;
    // A direction: w = 0, so the translation is ignored.
    void transformVector(const Vec3& v, Vec3* out) const;
    void transformVector(Vec4* v) const;
    void transformVector(const Vec4& v, Vec4* out) const;

    // Scale, rotation and translation of an affine matrix; any output may be null. False when a rotation
    // is asked of a matrix whose scale is (nearly) zero on an axis; translation and scale are still stored.
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
    bool getRotation(Quaternion* rotation) const { return decompose(nullptr, rotation, nullptr); }

    static void createTranslation(float x, float y, float z, Mat4* out);
    static void createRotation(const Quaternion& q, Mat4* out);
    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* out);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                             float upX, float upY, float upZ, Mat4* out);
    // fieldOfView in degrees. A half-angle that is a multiple of a right angle has no finite tangent
    // ratio, so the output is then left untouched.
    static void createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* out);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                            float zFar, Mat4* out);

    static const Mat4 IDENTITY;
};

NS_CC_END
