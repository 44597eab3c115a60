// The anti-aliased Euclidean distance transform (edtaa3) behind distance-field glyphs: edge pixels
// (partial coverage) get a sub-pixel distance from their gradient, and the distances spread by
// repeated sweeps until nothing changes.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "2d/FontFreeType.h"

NS_CC_BEGIN

namespace {

constexpr double kSqrt2 = 1.4142136;
// Stands for no edge found yet; real distances have to stay below it.
constexpr double kFar = 1000000.0;

void computeGradient(const double* img, int w, int h, double* gx, double* gy) {
    for (int i = 1; i < h - 1; ++i) {
        for (int j = 1; j < w - 1; ++j) {
            const int k = i * w + j;
            // Only partly covered pixels hold an edge. The rest keep the zeros they came with, and
            // the outermost rows and columns are left out because the kernel reads all eight
            // neighbours.
            if (img[k] <= 0.0 || img[k] >= 1.0) continue;
            // Right column minus left column, so the gradient points towards higher coverage. With
            // 0 on the left, 0.5 in the middle and 1 on the right, gx is about 3.41 and gy is 0,
            // which normalises to (1, 0).
            gx[k] = -img[k - w - 1] - kSqrt2 * img[k - 1] - img[k + w - 1] + img[k - w + 1] + kSqrt2 * img[k + 1] +
                    img[k + w + 1];
            gy[k] = -img[k - w - 1] - kSqrt2 * img[k - w] - img[k - w + 1] + img[k + w - 1] + kSqrt2 * img[k + w] +
                    img[k + w + 1];
            double length = gx[k] * gx[k] + gy[k] * gy[k];
            if (length > 0.0) {
                length = std::sqrt(length);
                gx[k] /= length;
                gy[k] /= length;
            }
        }
    }
}

// Distance from a pixel's centre to the edge through it, from its coverage a and the edge direction.
double edgeDistance(double gx, double gy, double a) {
    // For an edge along an axis, or without a direction, coverage gives the distance directly:
    // 0.25 puts the centre 0.25 outside, 0.75 gives -0.25, inside.
    if (gx == 0 || gy == 0) return 0.5 - a;
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0) {
        gx /= length;
        gy /= length;
    }
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    // Symmetry folds each direction into one octant, leaving three cases below: the edge cuts off
    // a covered corner, crosses two opposite sides, or leaves one corner uncovered.
    if (gx < gy) std::swap(gx, gy);
    // Coverage at which the first case turns into the second. For direction (0.8, 0.6) it is
    // 0.375, where both formulas give 0.1, so the result has no jump.
    const double a1 = 0.5 * gy / gx;
    if (a < a1) return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1) return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

// State of one transform. distX and distY hold the offset from the nearest known edge pixel to
// each pixel, as shorts, which limits the image size; dist belongs to the caller.
struct Field {
    const double* img;
    const double* gx;
    const double* gy;
    int w;
    int h;
    std::vector<short> distX;
    std::vector<short> distY;
    double* dist;
    bool changed = false;

    double candidate(int c, int cdx, int cdy, int dx, int dy) const {
        // Steps back from c by its offset to the edge pixel it relies on. Zero coverage there
        // means that c has found no edge yet.
        const int closest = c - cdx - cdy * w;
        double a = img[closest];
        if (a > 1.0) a = 1.0;
        if (a < 0.0) a = 0.0;
        if (a == 0.0) return kFar;
        const double di = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
        // The edge pixel's own part is added to the distance between centres. One pixel away from
        // a full pixel this gives 1 + (0.5 - 1) = 0.5, the border between them.
        const double df = di == 0 ? edgeDistance(gx[closest], gy[closest], a) : edgeDistance(dx, dy, a);
        return di + df;
    }

    // Tries the neighbour at index i + offset (at (ox, oy) from pixel i) as the way to the nearest edge.
    void relax(int i, int offset, int ox, int oy) {
        const double epsilon = 1e-3;
        const int c = i + offset;
        // Extends the neighbour's offset by one step: a left neighbour (ox = -1) that is 1 from
        // its edge pixel puts this one at 2. The offset and (ox, oy) must name the same neighbour.
        const int newX = distX[c] - ox;
        const int newY = distY[c] - oy;
        const double value = candidate(c, distX[c], distY[c], newX, newY);
        // Asking for a gain above epsilon keeps rounding noise from setting changed again and
        // again, which would hold up the end of the loop in transform.
        if (value < dist[i] - epsilon) {
            distX[i] = static_cast<short>(newX);
            distY[i] = static_cast<short>(newY);
            dist[i] = value;
            changed = true;
        }
    }

    void init() {
        for (int i = 0; i < w * h; ++i) {
            distX[i] = 0;
            distY[i] = 0;
            if (img[i] <= 0.0) dist[i] = kFar;
            else if (img[i] < 1.0) dist[i] = edgeDistance(gx[i], gy[i], img[i]);
            else dist[i] = 0.0;
        }
    }

    // Carries distances downwards from the row above, so it starts at row 1; row 0 is left to
    // sweepUp. The tests on x keep reads inside the row.
    void sweepDown() {
        for (int y = 1; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int i = y * w + x;
                // On or inside the edge already, so there is nothing to look for.
                if (dist[i] <= 0) continue;
                if (x > 0) relax(i, -1, -1, 0);
                if (x > 0) relax(i, -w - 1, -1, -1);
                relax(i, -w, 0, -1);
                if (x < w - 1) relax(i, -w + 1, 1, -1);
            }
            // The first walk takes values from the left within the row; this one brings in those
            // from the right.
            for (int x = w - 2; x >= 0; --x) {
                const int i = y * w + x;
                if (dist[i] > 0) relax(i, 1, 1, 0);
            }
        }
    }

    void sweepUp() {
        for (int y = h - 2; y >= 0; --y) {
            for (int x = w - 1; x >= 0; --x) {
                const int i = y * w + x;
                if (dist[i] <= 0) continue;
                if (x < w - 1) relax(i, 1, 1, 0);
                if (x < w - 1) relax(i, w + 1, 1, 1);
                relax(i, w, 0, 1);
                if (x > 0) relax(i, w - 1, -1, 1);
            }
            for (int x = 1; x < w; ++x) {
                const int i = y * w + x;
                if (dist[i] > 0) relax(i, -1, -1, 0);
            }
        }
    }
};

void transform(const double* img, const double* gx, const double* gy, int w, int h, double* dist) {
    Field field{img, gx, gy, w, h, std::vector<short>(static_cast<size_t>(w) * h),
                std::vector<short>(static_cast<size_t>(w) * h), dist};
    field.init();
    // One pair of sweeps may leave a better path unused, so they repeat until a full pair changes
    // nothing.
    do {
        field.changed = false;
        field.sweepDown();
        field.sweepUp();
    } while (field.changed);
}

}  // namespace

// Returns a malloc buffer that the caller frees, or nullptr when allocation fails. The map is
// larger than the input by the spread on each side, so the caller has to use the padded size. The
// input is read as tightly packed rows of one byte per pixel and is not freed.
unsigned char* makeDistanceMap(unsigned char* img, long width, long height) {
    const int spread = FontFreeType::DistanceMapSpread;
    const int w = static_cast<int>(width) + 2 * spread;
    const int h = static_cast<int>(height) + 2 * spread;
    const size_t count = static_cast<size_t>(w) * h;
    std::vector<double> data(count, 0.0), gx(count, 0.0), gy(count, 0.0), outside(count), inside(count);
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) data[(y + spread) * w + spread + x] = img[y * width + x] / 255.0;
    }

    computeGradient(data.data(), w, h, gx.data(), gy.data());
    transform(data.data(), gx.data(), gy.data(), w, h, outside.data());
    // Edge pixels more than half covered come out negative here; the inverted transform supplies
    // their distance instead.
    for (double& d : outside)
        if (d < 0.0) d = 0.0;

    for (double& d : data) d = 1.0 - d;
    // The arrays need no clearing: inverting leaves the same pixels partly covered, so the earlier
    // gradients are overwritten.
    computeGradient(data.data(), w, h, gx.data(), gy.data());
    transform(data.data(), gx.data(), gy.data(), w, h, inside.data());
    for (double& d : inside)
        if (d < 0.0) d = 0.0;

    auto* out = static_cast<unsigned char*>(malloc(count));
    if (!out) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        // The edge maps to 128 and each pixel of distance changes the value by 16, so 1.5 pixels
        // outside gives 104. An edge pixel with coverage 0.75 and an upright edge has outside 0
        // and inside 0.25, giving 132. From 8 pixels on, the value is clamped to 0 or 255, and an
        // empty glyph becomes 0 throughout.
        double value = 128.0 - 16.0 * (outside[i] - inside[i]);
        if (value < 0) value = 0;
        if (value > 255) value = 255;
        out[i] = static_cast<unsigned char>(value);
    }
    return out;
}

NS_CC_END
