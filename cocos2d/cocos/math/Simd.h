#pragma once

// Four-lane single-precision helpers for the per-frame matrix and vector work. The vector type is the
// compiler's generic one, so the same code becomes SSE on x86-64 and NEON on ARM. Private to math/.

#include <cstring>

namespace cocos2d::simd {

typedef float f4 __attribute__((vector_size(16)));

inline f4 load(const float* p) {
    f4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store(float* p, f4 v) {
    std::memcpy(p, &v, sizeof v);
}

inline f4 splat(float s) {
    return f4{s, s, s, s};
}

inline f4 yzx(f4 v) {
    return __builtin_shufflevector(v, v, 1, 2, 0, 3);
}
inline f4 zxy(f4 v) {
    return __builtin_shufflevector(v, v, 2, 0, 1, 3);
}

}  // namespace cocos2d::simd
