/*
 * Checks that a default quaternion is the identity, that a long axis still gives a unit rotation,
 * and that normalising leaves unit and near-zero input unchanged.
 */
#include "math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "math/Vec3.h"

using cocos2d::Quaternion;
using cocos2d::Vec3;

TEST(Quaternion, DefaultIsNoRotation) {
    EXPECT_EQ(Quaternion(), Quaternion(0, 0, 0, 1));
}

TEST(Quaternion, AxisAngleNormalisesTheAxis) {
    // The half angle is pi/6, so z is its sine, 0.5, and w its cosine, 0.866.
    const Quaternion q(Vec3(0, 0, 10), float(M_PI / 3));
    EXPECT_NEAR(q.x, 0, 1e-7);
    EXPECT_NEAR(q.y, 0, 1e-7);
    EXPECT_NEAR(q.z, 0.5f, 1e-6);
    EXPECT_NEAR(q.w, std::sqrt(3.0f) / 2, 1e-6);
}

TEST(Quaternion, NormalizeLeavesUnitAndTinyQuaternionsAlone) {
    Quaternion q(0, 3, 0, 4);
    q.normalize();
    EXPECT_NEAR(q.y, 0.6f, 1e-6);
    EXPECT_NEAR(q.w, 0.8f, 1e-6);

    Quaternion tiny(1e-7f, 0, 0, 0);
    tiny.normalize();
    EXPECT_EQ(tiny, Quaternion(1e-7f, 0, 0, 0));
    Quaternion unit(0, 0, 0, 1);
    unit.normalize();
    EXPECT_EQ(unit, Quaternion(0, 0, 0, 1));
}
