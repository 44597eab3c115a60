#pragma once

#include "math/Rect.h"

NS_CC_BEGIN

class Mat4;

// A 2D affine map: (x, y) -> (a*x + c*y + tx, b*x + d*y + ty). Left uninitialised by default.
struct AffineTransform {
    float a, b, c, d;
    float tx, ty;
};

// t1 applied first, then t2.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// A singular transform (a*d - b*c == 0) yields non-finite values.
AffineTransform AffineTransformInvert(const AffineTransform& t);
// The axis-aligned bounding box of the rectangle's four corners after the transform.
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t);
// The same with a 4x4 matrix, corners taken at z = 0, w = 1.
Rect RectApplyTransform(const Rect& rect, const Mat4& m);

NS_CC_END
