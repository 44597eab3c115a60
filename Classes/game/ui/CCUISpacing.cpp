/*
 * Sets the sides of a spacing from a variable argument list, collecting at most four values before
 * spreading them by count.
 */
#include "game/ui/CCUISpacing.h"

#include <cstdarg>

void CCUISpacing::setValues(int count, ...) {
    if (count < 1) return;
    const int read = count < 4 ? count : 4;
    float v[4] = {};
    va_list args;
    va_start(args, count);
    // Floats passed through an ellipsis arrive as double; callers must write 5.0f, not 5, since
    // reading an int this way is undefined.
    for (int i = 0; i < read; ++i) v[i] = static_cast<float>(va_arg(args, double));
    va_end(args);
    switch (count) {
    case 1:
        top = right = bottom = left = v[0];
        break;
    case 2:
        top = bottom = v[0];
        right = left = v[1];
        break;
    case 3:
        top = v[0];
        right = left = v[1];
        bottom = v[2];
        break;
    default:
        top = v[0];
        right = v[1];
        bottom = v[2];
        left = v[3];
        break;
    }
}
