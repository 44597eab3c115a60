/*
 * Checks the 4x4 matrix: storage order, products, inverses, vector transforms, camera and
 * projection builders, and splitting into scale, rotation and translation. Matrices are stored
 * column by column, and the helpers at the top let tests write them by rows, compare them and
 * apply them to points. Expected values come from hand calculation or from a plain reference
 * computation. Random matrices use fixed seeds, so a failure can be repeated.
 */
#include "math/Mat4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

using cocos2d::Mat4;
using cocos2d::Quaternion;
using cocos2d::Vec3;
using cocos2d::Vec4;

namespace {

// Takes the matrix as written on paper and stores row r, column c at index 4 * c + r. The fourth
// value, x of a translation, thus lands in element 12. The list must hold 16 values, since all of
// them are read.
Mat4 fromRows(std::initializer_list<float> rowMajor) {
    const float* v = rowMajor.begin();
    float m[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[4 * c + r] = v[4 * r + c];
    return Mat4(m);
}

// A tolerance of 0 demands equal elements; the tests for untouched output use it that way.
void expectNear(const Mat4& a, const Mat4& b, float tol) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

// The vector is passed by value because the matrix overwrites it in place; the caller's copy stays
// as it was.
Vec4 apply(const Mat4& m, Vec4 v) {
    m.transformVector(&v);
    return v;
}

// Normalised device coordinates of a point.
Vec3 project(const Mat4& m, float x, float y, float z) {
    const Vec4 c = apply(m, Vec4(x, y, z, 1.0f));
    // After an orthographic matrix w is 1 and the division changes nothing. After a perspective
    // matrix w is -z, so a point must not have z = 0.
    return Vec3(c.x / c.w, c.y / c.w, c.z / c.w);
}

// All 16 elements are random, so the last row, which is fixed in plain 2D or 3D transforms, is
// tested as well.
Mat4 randomMatrix(std::mt19937& rng) {
    std::uniform_real_distribution<float> d(-10.0f, 10.0f);
    float m[16];
    for (float& v : m) v = d(rng);
    return Mat4(m);
}

}  // namespace

TEST(Mat4, DefaultIsIdentityAndStorageIsColumnMajor) {
    const Mat4 m;
    // Indices 0, 5, 10 and 15 form the diagonal, which is where i % 5 is 0.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f);
    Mat4 t;
    Mat4::createTranslation(1, 2, 3, &t);
    // The translation fills the fourth column. Row-major storage would put it at 3, 7 and 11.
    EXPECT_EQ(t.m[12], 1);
    EXPECT_EQ(t.m[13], 2);
    EXPECT_EQ(t.m[14], 3);
}

TEST(Mat4, MultiplyAppliesRightOperandFirst) {
    Mat4 t;
    Mat4::createTranslation(10, 0, 0, &t);
    const Mat4 s = fromRows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
    // T x S: scale first, then translate.
    const Vec4 p = apply(t * s, Vec4(1, 1, 1, 1));
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 2);
    // translate() post-multiplies, so the translation is scaled.
    Mat4 st(s);
    st.translate(10, 0, 0);
    // Here (1 + 10) * 2 = 22, against 1 * 2 + 10 = 12 for the other order.
    EXPECT_EQ(apply(st, Vec4(1, 1, 1, 1)).x, 22);
}

TEST(Mat4, MultiplyMatchesSchoolbookProductAndAllowsAliasing) {
    std::mt19937 rng(7);
    for (int n = 0; n < 20; ++n) {
        const Mat4 a = randomMatrix(rng);
        const Mat4 b = randomMatrix(rng);
        Mat4 expected;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                // The reference sums in double, so its own rounding is negligible beside the
                // tolerance.
                double sum = 0;
                for (int k = 0; k < 4; ++k) sum += double(a.m[4 * k + r]) * b.m[4 * c + k];
                expected.m[4 * c + r] = float(sum);
            }
        Mat4 out;
        Mat4::multiply(a, b, &out);
        expectNear(out, expected, 1e-3f);
        // The output is also an operand. A product that wrote its result while still reading would
        // use elements it had already replaced.
        Mat4 left(a);
        Mat4::multiply(left, b, &left);
        expectNear(left, expected, 1e-3f);
        Mat4 right(b);
        Mat4::multiply(a, right, &right);
        expectNear(right, expected, 1e-3f);
    }
}

TEST(Mat4, TransposeSwapsRowsAndColumns) {
    float v[16];
    // Each element gets its own value, so any misplaced one shows.
    for (int i = 0; i < 16; ++i) v[i] = float(i);
    Mat4 m(v);
    m.transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[4 * c + r], v[4 * r + c]);
}

TEST(Mat4, DeterminantOfKnownMatrices) {
    EXPECT_EQ(Mat4::IDENTITY.determinant(), 1);
    // Everything above the diagonal is zero, so the determinant is the product 2 * 3 * 4 * 1 = 24.
    EXPECT_FLOAT_EQ(fromRows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1}).determinant(), 24);
    // Swapping two rows negates the determinant.
    EXPECT_FLOAT_EQ(fromRows({1, 2, 3, 4, 0, 1, 5, 6, 2, 0, 1, 3, 1, 1, 1, 2}).determinant(),
                    -fromRows({0, 1, 5, 6, 1, 2, 3, 4, 2, 0, 1, 3, 1, 1, 1, 2}).determinant());
    // The swap check would also pass if both results were 0, so the value itself is checked as
    // well.
    EXPECT_FLOAT_EQ(fromRows({1, 2, 3, 4, 0, 1, 5, 6, 2, 0, 1, 3, 1, 1, 1, 2}).determinant(), 3);
}

TEST(Mat4, InverseTimesMatrixIsIdentity) {
    std::mt19937 rng(42);
    int inverted = 0;
    for (int n = 0; n < 50; ++n) {
        const Mat4 a = randomMatrix(rng);
        // Close to a singular matrix the inverse magnifies rounding errors beyond the tolerance,
        // so such samples are skipped.
        if (std::fabs(a.determinant()) < 1.0f) continue;
        Mat4 inv(a);
        ASSERT_TRUE(inv.inverse());
        // The product is checked from both sides.
        expectNear(a * inv, Mat4::IDENTITY, 2e-4f);
        expectNear(inv * a, Mat4::IDENTITY, 2e-4f);
        ++inverted;
    }
    // Makes sure the skip above did not remove so many samples that the test proves little.
    EXPECT_GT(inverted, 40);
}

TEST(Mat4, InverseOfNodeTransformUndoesIt) {
    Mat4 m;
    Mat4::createRotation(Quaternion(Vec3(0, 0, 1), 0.7f), &m);
    Mat4 t;
    Mat4::createTranslation(200, 100, 0, &t);
    m = t * m;
    // The last factor acts first: (5, 6) moves to (-25, -14), is turned by 0.7 radians and is then
    // shifted by (200, 100).
    m.translate(-30, -20, 0);
    const Vec4 p = apply(m, Vec4(5, 6, 0, 1));
    const Vec4 back = apply(m.getInversed(), p);
    EXPECT_NEAR(back.x, 5, 1e-4);
    EXPECT_NEAR(back.y, 6, 1e-4);
    EXPECT_NEAR(back.w, 1, 1e-6);
}

TEST(Mat4, SingularMatrixIsLeftUnchanged) {
    float zeros[16] = {};
    Mat4 z(zeros);
    // A failed inversion returns false and keeps the old elements, so the result must be checked
    // before the matrix is used as an inverse.
    EXPECT_FALSE(z.inverse());
    for (float v : z.m) EXPECT_EQ(v, 0);
    // This form returns only a matrix and cannot report the failure.
    for (float v : Mat4(zeros).getInversed().m) EXPECT_EQ(v, 0);

    // A node scaled to zero in x: getInversed hands back the forward matrix.
    const Mat4 flat = fromRows({0, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 0, 0, 0, 0, 1});
    Mat4 copy(flat);
    EXPECT_FALSE(copy.inverse());
    expectNear(copy, flat, 0);
    expectNear(flat.getInversed(), flat, 0);
}

TEST(Mat4, TransformVectorForms) {
    Mat4 t;
    Mat4::createTranslation(10, 20, 30, &t);
    Vec3 dir;
    // The form without w treats the vector as a direction, so the translation of (10, 20, 30) has
    // no effect.
    t.transformVector(Vec3(1, 2, 3), &dir);
    EXPECT_EQ(dir, Vec3(1, 2, 3));
    Vec3 point;
    // The fourth argument is w; with 1 the vector is a point and the translation is added.
    t.transformVector(1, 2, 3, 1, &point);
    EXPECT_EQ(point, Vec3(11, 22, 33));
    Vec4 v4;
    t.transformVector(Vec4(1, 2, 3, 1), &v4);
    EXPECT_EQ(v4, Vec4(11, 22, 33, 1));
    // With w = 0 the four-component form also ignores the translation, and w itself is kept.
    Vec4 inPlace(1, 2, 3, 0);
    t.transformVector(&inPlace);
    EXPECT_EQ(inPlace, Vec4(1, 2, 3, 0));
}

TEST(Mat4, RotationOfQuaternionTurnsCounterClockwise) {
    Mat4 r;
    // The axis has length 2 on purpose. It must be normalised on the way, or the matrix would not
    // be a pure rotation with determinant 1.
    Mat4::createRotation(Quaternion(Vec3(0, 0, 2), float(M_PI / 2)), &r);
    const Vec4 p = apply(r, Vec4(1, 0, 0, 1));
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);
    EXPECT_NEAR(r.determinant(), 1, 1e-6);
    Mat4::createRotation(Quaternion(Vec3(1, 0, 0), float(M_PI / 2)), &r);
    // A quarter turn about x carries the y axis onto z.
    const Vec4 q = apply(r, Vec4(0, 1, 0, 1));
    EXPECT_NEAR(q.z, 1, 1e-6);
}

TEST(Mat4, OrthographicMapsTheBoxOntoClipSpace) {
    Mat4 o;
    Mat4::createOrthographicOffCenter(0, 480, 0, 320, -1024, 1024, &o);
    // Near and far are distances along negative z. Near = -1024 is therefore the plane z = 1024
    // and maps to -1, while far = 1024 is z = -1024 and maps to 1.
    const Vec3 lo = project(o, 0, 0, 1024);
    const Vec3 hi = project(o, 480, 320, -1024);
    EXPECT_NEAR(lo.x, -1, 1e-6);
    EXPECT_NEAR(lo.y, -1, 1e-6);
    EXPECT_NEAR(lo.z, -1, 1e-6);
    EXPECT_NEAR(hi.x, 1, 1e-6);
    EXPECT_NEAR(hi.y, 1, 1e-6);
    EXPECT_NEAR(hi.z, 1, 1e-6);
    EXPECT_EQ(o.m[15], 1);
    EXPECT_EQ(o.m[1], 0);
    EXPECT_EQ(o.m[3], 0);
    EXPECT_EQ(o.m[11], 0);
}

TEST(Mat4, PerspectiveMapsNearAndFarPlanes) {
    Mat4 p;
    Mat4::createPerspective(60, 1.5f, 10, 1000, &p);
    // The angle of 60 degrees is the full vertical view, so its half, pi / 6, enters the tangent.
    // The factor is about 1.732 in y and, divided by the aspect ratio 1.5, about 1.155 in x.
    const float f = 1.0f / std::tan(float(M_PI / 6));
    EXPECT_NEAR(p.m[5], f, 1e-5);
    EXPECT_NEAR(p.m[0], f / 1.5f, 1e-5);
    // These two elements make w equal to -z, which gives the division by distance.
    EXPECT_EQ(p.m[11], -1);
    EXPECT_EQ(p.m[15], 0);
    EXPECT_NEAR(project(p, 0, 0, -10).z, -1, 1e-5);
    EXPECT_NEAR(project(p, 0, 0, -1000).z, 1, 1e-4);
    // The top edge of the view at distance d is d * tan(fov / 2).
    EXPECT_NEAR(project(p, 0, 100 * std::tan(float(M_PI / 6)), -100).y, 1, 1e-5);
}

TEST(Mat4, PerspectiveWithStraightAngleLeavesOutputUntouched) {
    // Half of 180 degrees has an unbounded tangent, and half of 0 or 360 has a tangent of 0, by
    // which the scale factor would be divided. No usable projection exists for these angles.
    for (float fov : {180.0f, 0.0f, 360.0f}) {
        Mat4 p;
        // A mark that differs from the identity, so a reset of the output would be noticed too.
        p.m[7] = 42;
        const Mat4 before = p;
        Mat4::createPerspective(fov, 1.5f, 1, 100, &p);
        expectNear(p, before, 0);
    }
}

TEST(Mat4, LookAtPutsEyeAtOriginLookingDownNegativeZ) {
    const Vec3 eye(240, 160, 277);
    const Vec3 target(240, 160, 0);
    Mat4 v;
    Mat4::createLookAt(eye, target, Vec3(0, 1, 0), &v);
    const Vec4 e = apply(v, Vec4(eye.x, eye.y, eye.z, 1));
    EXPECT_NEAR(e.x, 0, 1e-4);
    EXPECT_NEAR(e.y, 0, 1e-4);
    EXPECT_NEAR(e.z, 0, 1e-4);
    const Vec4 t = apply(v, Vec4(target.x, target.y, target.z, 1));
    EXPECT_NEAR(t.x, 0, 1e-4);
    EXPECT_NEAR(t.y, 0, 1e-4);
    // The eye is 277 in front of the target, and what lies ahead of the camera has negative view
    // z.
    EXPECT_NEAR(t.z, -277, 1e-3);
    // Up stays up and right stays right.
    const Vec4 up = apply(v, Vec4(240, 170, 0, 1));
    EXPECT_NEAR(up.y, 10, 1e-4);
    const Vec4 right = apply(v, Vec4(250, 160, 0, 1));
    EXPECT_NEAR(right.x, 10, 1e-4);

    Mat4 nine;
    // The up vector is five times as long here, yet the result must be identical, because only its
    // direction counts.
    Mat4::createLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0, 5, 0, &nine);
    expectNear(nine, v, 0);
}

TEST(Mat4, LookAtFromTheSideIsARotationPlusTranslation) {
    Mat4 v;
    Mat4::createLookAt(Vec3(10, 0, 0), Vec3(0, 0, 0), Vec3(0, 1, 0), &v);
    // Looking along -x with y up: world -x is view -z and world -z is view x (to the right).
    EXPECT_NEAR(apply(v, Vec4(0, 0, 0, 1)).z, -10, 1e-5);
    EXPECT_NEAR(apply(v, Vec4(10, 0, -3, 1)).x, 3, 1e-5);
    // A mirrored set of axes would give -1 here.
    EXPECT_NEAR(v.determinant(), 1, 1e-5);
}

namespace {

// The axis need not have unit length and the angle is in radians. The test builds a matrix from
// these values and expects decompose to recover them.
struct DecomposeCase {
    std::string name;
    Vec3 scale;
    Vec3 axis;
    float angle;
};

// A half turn about x has the diagonal 1, -1, -1 with trace -1, so x dominates; half turns about y
// and z reach the other two branches in the same way.
class Mat4Decompose : public testing::TestWithParam<DecomposeCase> {};

// The four branches of the rotation extraction: large trace, then x, y or z as the dominant diagonal.
const DecomposeCase kDecomposeCases[] = {
    {"NoRotation", {1, 1, 1}, {0, 0, 1}, 0.0f},
    {"ZSmallAngle", {2, 3, 4}, {0, 0, 1}, 0.5f},
    {"HalfTurnX", {1, 2, 1}, {1, 0, 0}, float(M_PI)},
    {"HalfTurnY", {3, 1, 1}, {0, 1, 0}, float(M_PI)},
    {"HalfTurnZ", {1, 1, 5}, {0, 0, 1}, float(M_PI)},
    {"NearHalfTurnOblique", {0.5f, 0.5f, 2}, {1, 2, 3}, 3.0f},
};

}  // namespace

TEST_P(Mat4Decompose, RecoversScaleRotationAndTranslation) {
    const DecomposeCase& c = GetParam();
    Quaternion q(c.axis, c.angle);
    Mat4 m;
    Mat4::createRotation(q, &m);
    // Each column is multiplied by its own factor, which means scale first, then rotate. The scale
    // can then be read back as the length of each column.
    for (int i = 0; i < 3; ++i) {
        m.m[i] *= c.scale.x;
        m.m[4 + i] *= c.scale.y;
        m.m[8 + i] *= c.scale.z;
    }
    m.m[12] = 7;
    m.m[13] = -8;
    m.m[14] = 9;

    Vec3 scale, translation;
    Quaternion rot;
    ASSERT_TRUE(m.decompose(&scale, &rot, &translation));
    EXPECT_EQ(translation, Vec3(7, -8, 9));
    EXPECT_NEAR(scale.x, c.scale.x, 1e-5);
    EXPECT_NEAR(scale.y, c.scale.y, 1e-5);
    EXPECT_NEAR(scale.z, c.scale.z, 1e-5);
    // q and -q are the same rotation.
    const float sign = (rot.w * q.w + rot.x * q.x + rot.y * q.y + rot.z * q.z) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(rot.x * sign, q.x, 1e-5);
    EXPECT_NEAR(rot.y * sign, q.y, 1e-5);
    EXPECT_NEAR(rot.z * sign, q.z, 1e-5);
    EXPECT_NEAR(rot.w * sign, q.w, 1e-5);

    Quaternion fromMatrix;
    // The matrix still contains the scale, so this route has to remove it as decompose does; the
    // two results must match exactly.
    Quaternion::createFromRotationMatrix(m, &fromMatrix);
    EXPECT_EQ(fromMatrix, rot);
}

INSTANTIATE_TEST_SUITE_P(Cases, Mat4Decompose, testing::ValuesIn(kDecomposeCases),
                         [](const testing::TestParamInfo<DecomposeCase>& info) { return info.param.name; });

TEST(Mat4, DecomposeReportsMirroringAsNegativeZScale) {
    // The determinant of -24 reveals a mirroring but not its axis. The minus sign is reported on
    // z, which leaves no rotation for this matrix.
    const Mat4 m = fromRows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, -4, 0, 0, 0, 0, 1});
    Vec3 scale;
    Quaternion rot;
    ASSERT_TRUE(m.decompose(&scale, &rot, nullptr));
    EXPECT_EQ(scale, Vec3(2, 3, -4));
    EXPECT_EQ(rot, Quaternion(0, 0, 0, 1));
}

TEST(Mat4, DecomposeOfZeroScaleFailsButStoresTranslationAndScale) {
    const Mat4 m = fromRows({0, 0, 0, 5, 0, 2, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1});
    // The outputs start with recognisable values, which shows which of them the failing call
    // writes.
    Vec3 scale(9, 9, 9), translation;
    Quaternion rot(0.1f, 0.2f, 0.3f, 0.4f);
    // The first column has length 0 and cannot be normalised, so no rotation can be found.
    // Translation and scale are still delivered, and the rotation keeps its old value.
    EXPECT_FALSE(m.decompose(&scale, &rot, &translation));
    EXPECT_EQ(translation, Vec3(5, 6, 7));
    EXPECT_EQ(scale, Vec3(0, 2, 1));
    EXPECT_EQ(rot, Quaternion(0.1f, 0.2f, 0.3f, 0.4f));
    // Without a rotation request nothing can fail.
    EXPECT_TRUE(m.decompose(&scale, nullptr, &translation));
    EXPECT_TRUE(m.decompose(nullptr, nullptr, nullptr));
    // Asking for the rotation alone meets the same zero column, so it fails too.
    EXPECT_FALSE(m.getRotation(&rot));
}
