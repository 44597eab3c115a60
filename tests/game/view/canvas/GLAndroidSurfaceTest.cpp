#include "game/view/canvas/GLAndroidSurface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CanvasFixture.h"
#include "base/NotificationCenter.h"
#include "game/view/canvas/RenderTextureDoubleBuffer.h"

using namespace cocos2d;

namespace {

constexpr unsigned kBlack = 0x0000;
constexpr unsigned kWhite = 0xFFFF;

class GLAndroidSurfaceTest : public CanvasFixture {
protected:
    // A stroke from a pen-down to a pen-up, as a tool queues it, and the frames it takes to land in
    // the canvas: the strokes, the flush, the clean-up.
    void stroke(GLAndroidSurface* s, std::initializer_list<Vec2> points) {
        auto it = points.begin();
        s->moveTo(it->x, it->y);
        for (++it; it != points.end(); ++it) s->lineTo(it->x, it->y);
        s->flush();
        frames(3);
    }

    // The darkness of a column of the canvas, summed: a black stroke's width in pixels.
    static double darkWidth(const cctest::RgbaImage& image, int x) {
        double sum = 0;
        for (int y = 0; y < image.height; ++y) sum += (255 - image.at(x, y)[0]) / 255.0;
        return sum;
    }
};

TEST_F(GLAndroidSurfaceTest, AFreshCanvasIsAllWhite) {
    GLAndroidSurface* s = makeSurface(1);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->getColorCoverage(-1), 1.0f);
    EXPECT_FLOAT_EQ(s->getColorCoverage(0x000000FF), 0.0f);
}

TEST_F(GLAndroidSurfaceTest, CoverageSeesTheCanvasAsDrawnSoFar) {
    GLAndroidSurface* s = makeSurface(1);
    s->setToolColor(kBlack);
    s->setToolSize(10);
    s->moveTo(0, 40);
    s->lineTo(120, 40);
    s->flush();
    frames(3);
    const float white = s->getColorCoverage(-1);
    EXPECT_LT(white, 0.92f);
    EXPECT_GT(white, 0.85f);
    // A clear queued and run in this frame is seen before the frame is drawn.
    s->clear(kWhite);
    s->update(0);
    EXPECT_FLOAT_EQ(s->getColorCoverage(-1), 1.0f);
}

struct WidthCase {
    const char* name;
    float scale;
    float size;
};

class StrokeWidth : public GLAndroidSurfaceTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(StrokeWidth, FollowsThePenSizeTimesTheContentScale) {
    const WidthCase& c = GetParam();
    GLAndroidSurface* s = makeSurface(c.scale);
    ASSERT_NE(s, nullptr);
    s->setToolColor(kBlack);
    s->setToolSize(c.size);
    stroke(s, {Vec2(10, 40), Vec2(110, 40)});
    const cctest::RgbaImage canvas = read(s->getCanvas());
    ASSERT_EQ(canvas.width, static_cast<int>(120 * c.scale));
    EXPECT_NEAR(darkWidth(canvas, canvas.width / 2), c.size * c.scale, 0.1);
    // Row 0 of the buffer is the top of the canvas: the stroke is centred on surface y 40.
    const int centre = static_cast<int>(40 * c.scale);
    EXPECT_EQ(canvas.at(canvas.width / 2, centre)[0], 0);
    EXPECT_EQ(canvas.at(canvas.width / 2, centre - static_cast<int>(c.size * c.scale))[0], 255);

    // A dot of the same size has a radius of half the width (its polygon lies just inside the circle).
    s->drawCircle(60, 20);
    s->flush();
    frames(3);
    const cctest::RgbaImage dotted = read(s->getCanvas());
    EXPECT_NEAR(darkWidth(dotted, static_cast<int>(60 * c.scale)) - darkWidth(canvas, static_cast<int>(60 * c.scale)),
                c.size * c.scale, 0.4);
}

INSTANTIATE_TEST_SUITE_P(Canvas, StrokeWidth,
                         ::testing::Values(WidthCase{"Size4Scale1", 1, 4}, WidthCase{"Size10Scale1", 1, 10},
                                           WidthCase{"Size4Scale2", 2, 4}, WidthCase{"Size10Scale2", 2, 10}),
                         [](const ::testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

// The darkness-weighted centre of a column, in pixels from the top: where a horizontal stroke lies.
double darkCentreRow(const cctest::RgbaImage& image, int x) {
    double sum = 0;
    double weighted = 0;
    for (int y = 0; y < image.height; ++y) {
        const double dark = (255 - image.at(x, y)[0]) / 255.0;
        sum += dark;
        weighted += dark * (y + 0.5);
    }
    return sum > 0 ? weighted / sum : -1;
}

struct SizeCase {
    const char* name;
    float scale;
    Size size;
};

class CanvasSize : public GLAndroidSurfaceTest, public ::testing::WithParamInterface<SizeCase> {};

// Sizes in points that are not whole numbers of pixels: a stroke shows where it was drawn.
TEST_P(CanvasSize, StrokesShowWhereTheyWereDrawn) {
    const SizeCase& c = GetParam();
    GLAndroidSurface* s = makeSurface(c.scale, c.size);
    ASSERT_NE(s, nullptr);
    s->setToolColor(kBlack);
    s->setToolSize(4);
    stroke(s, {Vec2(5, 30), Vec2(100, 30)});
    stroke(s, {Vec2(60, 50), Vec2(60, 70)});
    const cctest::RgbaImage canvas = read(s->getCanvas());
    const int column = static_cast<int>(40 * c.scale);
    EXPECT_NEAR(darkCentreRow(canvas, column), 30 * c.scale, 0.25);
    EXPECT_NEAR(darkWidth(canvas, column), 4 * c.scale, 0.25);
    // The vertical stroke, read along a row.
    const int row = static_cast<int>(60 * c.scale);
    double sum = 0;
    double weighted = 0;
    for (int x = 0; x < canvas.width; ++x) {
        const double dark = (255 - canvas.at(x, row)[0]) / 255.0;
        sum += dark;
        weighted += dark * (x + 0.5);
    }
    ASSERT_GT(sum, 0);
    EXPECT_NEAR(weighted / sum, 60 * c.scale, 0.25);
}

INSTANTIATE_TEST_SUITE_P(Canvas, CanvasSize,
                         ::testing::Values(SizeCase{"WholePixels", 2, Size(120, 80)},
                                           SizeCase{"HalfPointWidth", 2, Size(120.5f, 80)},
                                           SizeCase{"HalfPointHeight", 2, Size(120, 80.5f)},
                                           SizeCase{"FractionalScaleHeight", 2.1333f, Size(120, 90)},
                                           SizeCase{"FractionalScaleBoth", 2.1333f, Size(117.3f, 89.6f)}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             return std::string(info.param.name);
                         });

struct FarCase {
    const char* name;
    Vec2 from;
    Vec2 to;
    // A point of the canvas on the line from `from` to `to`, and one off it.
    Vec2 on;
    Vec2 off;
};

class FarPoints : public GLAndroidSurfaceTest, public ::testing::WithParamInterface<FarCase> {};

// Points millions of pixels away, as a crafted track can give: the stroke still heads for them.
TEST_P(FarPoints, StrokesTowardsFarPointsKeepTheirDirection) {
    const FarCase& c = GetParam();
    GLAndroidSurface* s = makeSurface(2);
    s->setToolColor(kBlack);
    s->setToolSize(4);
    stroke(s, {c.from, c.to});
    const cctest::RgbaImage canvas = read(s->getCanvas());
    EXPECT_EQ(canvas.at(static_cast<int>(c.on.x * 2), static_cast<int>(c.on.y * 2))[0], 0);
    EXPECT_EQ(canvas.at(static_cast<int>(c.off.x * 2), static_cast<int>(c.off.y * 2))[0], 255);
}

INSTANTIATE_TEST_SUITE_P(
    Canvas, FarPoints,
    ::testing::Values(FarCase{"Right", Vec2(10, 40), Vec2(5e6f, 40), Vec2(100, 40), Vec2(5, 40)},
                      FarCase{"Left", Vec2(110, 40), Vec2(-5e6f, 40), Vec2(20, 40), Vec2(115, 40)},
                      FarCase{"Down", Vec2(60, 10), Vec2(60, 5e6f), Vec2(60, 70), Vec2(60, 5)},
                      FarCase{"Diagonal", Vec2(10, 10), Vec2(5e6f, 5e6f), Vec2(60, 60), Vec2(5, 5)},
                      FarCase{"FarToFarAcross", Vec2(-4e7f, 40), Vec2(4e7f, 40), Vec2(60, 40), Vec2(60, 20)}),
    [](const ::testing::TestParamInfo<FarCase>& info) { return std::string(info.param.name); });

// A stroke far longer than the rasteriser takes in one pass: eight thousand points back and forth
// across the canvas, then off to a corner of its own. Its end shows.
TEST_F(GLAndroidSurfaceTest, TheEndOfAVeryLongStrokeShows) {
    GLAndroidSurface* s = makeSurface(2);
    s->setToolColor(kBlack);
    s->setToolSize(2);
    s->moveTo(5, 5);
    for (int i = 0; i <= 8000; ++i) (i % 2) ? s->lineTo(5, 5) : s->lineTo(115, 75);
    s->lineTo(115, 10);
    s->flush();
    frames(3);
    const cctest::RgbaImage canvas = read(s->getCanvas());
    EXPECT_EQ(canvas.at(230, 24)[0], 0);
    EXPECT_EQ(canvas.at(120, 20)[0], 255);
}

TEST_F(GLAndroidSurfaceTest, HighlighterIsAQuarterOpaqueButWhiteStaysOpaque) {
    GLAndroidSurface* s = makeSurface(1);
    s->setToolColor(kBlack);
    s->setToolSize(10);
    stroke(s, {Vec2(10, 20), Vec2(110, 20)});
    s->highlighterModeEnabled(true);
    stroke(s, {Vec2(10, 60), Vec2(110, 60)});
    s->setToolColor(kWhite);
    stroke(s, {Vec2(60, 5), Vec2(60, 75)});
    const cctest::RgbaImage canvas = read(s->getCanvas());
    // Black at alpha 63 over white.
    EXPECT_NEAR(canvas.at(30, 60)[0], 192, 1);
    EXPECT_EQ(canvas.at(30, 20)[0], 0);
    // The white highlighter covers the black stroke completely.
    for (int channel = 0; channel < 3; ++channel) EXPECT_EQ(canvas.at(60, 20)[channel], 255);
}

TEST_F(GLAndroidSurfaceTest, OverlappingPiecesOfATranslucentStrokeAreNotDarker) {
    GLAndroidSurface* s = makeSurface(1);
    s->setToolColor(kBlack);
    s->setToolSize(10);
    s->highlighterModeEnabled(true);
    // One stroke drawn over three frames, doubling back over itself, with a dot on it.
    s->moveTo(10, 40);
    s->lineTo(110, 40);
    stepFrame();
    s->lineTo(20, 42);
    stepFrame();
    s->drawCircle(60, 40);
    s->lineTo(60, 10);  // from (20, 42)
    s->flush();
    frames(4);
    const cctest::RgbaImage canvas = read(s->getCanvas());
    EXPECT_NEAR(canvas.at(60, 41)[0], 192, 1);
    EXPECT_NEAR(canvas.at(100, 40)[0], 192, 1);
    EXPECT_NEAR(canvas.at(40, 26)[0], 192, 1);
}

TEST_F(GLAndroidSurfaceTest, AFlushBehindStrokesWaitsForTheNextFrame) {
    GLAndroidSurface* s = makeSurface(1);
    s->setToolColor(kBlack);
    s->setToolSize(10);
    s->moveTo(10, 40);
    s->lineTo(110, 40);
    s->flush();
    stepFrame();
    ASSERT_FALSE(s->getQueue().empty());
    EXPECT_EQ(s->getQueue().front().kind, GLSurfaceCommand::Flush);
    // The stroke is in the stroke layer, not yet in the canvas.
    EXPECT_EQ(readUploaded(s->getStrokeLayer()).at(60, 40)[3], 255);
    EXPECT_EQ(read(s->getCanvas()).at(60, 40)[0], 255);

    stepFrame();
    EXPECT_EQ(read(s->getCanvas()).at(60, 40)[0], 0);
    EXPECT_EQ(read(s->getCommittedCopy()).at(60, 40)[0], 0);
    // The layer is empty again, and the clean-up comes next.
    EXPECT_EQ(readUploaded(s->getStrokeLayer()).at(60, 40)[3], 0);
    ASSERT_EQ(s->getQueue().size(), 1u);
    EXPECT_EQ(s->getQueue().front().kind, GLSurfaceCommand::Cleanup);
    stepFrame();
    EXPECT_TRUE(s->getQueue().empty());
    EXPECT_EQ(s->getChildren().back(), s->getStrokeLayer());
}

TEST_F(GLAndroidSurfaceTest, StrokesQueuedAfterAClearInOneFrameStay) {
    GLAndroidSurface* s = makeSurface(1);
    s->setToolColor(kBlack);
    s->setToolSize(6);
    s->moveTo(10, 20);
    s->lineTo(110, 20);
    s->clear(kWhite);
    s->moveTo(10, 60);
    s->lineTo(110, 60);
    s->flush();
    frames(3);
    const cctest::RgbaImage canvas = read(s->getCanvas());
    EXPECT_EQ(canvas.at(60, 20)[0], 255);
    EXPECT_EQ(canvas.at(60, 60)[0], 0);
}

TEST_F(GLAndroidSurfaceTest, DirtyBandUploadsAddUpToTheWholeBuffer) {
    GLAndroidSurface* s = makeSurface(2);
    s->setToolColor(0x07E0);
    s->setToolSize(5);
    s->highlighterModeEnabled(true);
    // Several frames, each uploading only its own band.
    s->moveTo(5, 5);
    const Vec2 path[] = {Vec2(100, 10), Vec2(20, 30), Vec2(115, 75), Vec2(40, 70), Vec2(60, 2)};
    for (const Vec2& p : path) {
        s->lineTo(p.x, p.y);
        stepFrame();
    }
    s->drawCircle(30, 50, 8);
    stepFrame();
    const StrokeRasterizer& raster = s->getRasterizer();
    const cctest::RgbaImage uploaded = readUploaded(s->getStrokeLayer());
    ASSERT_EQ(uploaded.width, raster.getUploadWidth());
    ASSERT_EQ(uploaded.height, raster.getUploadHeight());
    EXPECT_EQ(0, memcmp(uploaded.pixels.data(), raster.getBuffer(), uploaded.pixels.size()));
}

TEST_F(GLAndroidSurfaceTest, UndoScreensAlternateAndRestore) {
    GLAndroidSurface* s = makeSurface(1);
    s->setToolColor(kBlack);
    s->setToolSize(6);
    s->saveScreen();
    stepFrame();
    ASSERT_EQ(s->getSavedScreens().size(), 2u);
    EXPECT_EQ(s->getScreenIndex(), 1);
    EXPECT_EQ(s->getScreenTextureIndex(), 0);

    stroke(s, {Vec2(10, 20), Vec2(110, 20)});
    s->saveScreen();
    stepFrame();
    EXPECT_EQ(s->getScreenIndex(), 0);
    EXPECT_EQ(s->getScreenTextureIndex(), 1);
    stroke(s, {Vec2(10, 60), Vec2(110, 60)});
    s->saveScreen();
    stepFrame();
    EXPECT_EQ(s->getScreenIndex(), 1);

    // Undo: back to the screen saved before the latest, with the first stroke only.
    s->applyScreenAtIndex(s->getScreenTextureIndex());
    stepFrame();
    EXPECT_EQ(s->getScreenIndex(), 0);
    for (RenderTexture* target : {s->getCanvas(), s->getCommittedCopy()}) {
        const cctest::RgbaImage image = read(target);
        EXPECT_EQ(image.at(60, 20)[0], 0);
        EXPECT_EQ(image.at(60, 60)[0], 255);
        EXPECT_EQ(image.at(60, 60)[3], 255);
    }
    // Outside the saved screens nothing happens.
    s->applyScreenAtIndex(2);
    s->applyScreenAtIndex(-1);
    EXPECT_EQ(s->getScreenIndex(), 0);
}

TEST_F(GLAndroidSurfaceTest, AClearIsAnUndoScreenToo) {
    GLAndroidSurface* s = makeSurface(1);
    s->setToolColor(kBlack);
    s->setToolSize(6);
    stroke(s, {Vec2(10, 20), Vec2(110, 20)});
    s->saveScreen();
    stepFrame();
    const int beforeClear = s->getScreenIndex();
    s->clear(kWhite);
    stepFrame();
    EXPECT_FLOAT_EQ(s->getColorCoverage(-1), 1.0f);
    EXPECT_EQ(s->getScreenTextureIndex(), beforeClear);
    s->applyScreenAtIndex(s->getScreenTextureIndex());
    stepFrame();
    EXPECT_EQ(read(s->getCanvas()).at(60, 20)[0], 0);
}

TEST_F(GLAndroidSurfaceTest, EveryUpdateThatEmptiesTheQueueSaysTheDrawingWasPlayed) {
    GLAndroidSurface* s = makeSurface(1);
    struct Counter : Ref {
        int count = 0;
        void onPlayed(Ref*) { ++count; }
    };
    Counter counter;
    __NotificationCenter::getInstance()->addObserver(&counter, callfuncO_selector(Counter::onPlayed),
                                                     GLDrawingSurface::kPlayedCompleteDrawing, nullptr);
    s->moveTo(1, 1);
    s->lineTo(50, 50);
    s->flush();
    stepFrame();  // strokes: the flush waits
    stepFrame();  // flush: the clean-up waits
    EXPECT_EQ(counter.count, 0);
    stepFrame();  // clean-up
    stepFrame();  // empty
    EXPECT_EQ(counter.count, 1);
    __NotificationCenter::getInstance()->removeObserver(&counter, GLDrawingSurface::kPlayedCompleteDrawing);
}

// The whole queue runs in one frame; each ended stroke goes into the canvas, and the one still in
// progress shows on the stroke layer until its end comes.
TEST_F(GLAndroidSurfaceTest, FastPlayDrawsTheWholeQueueInOneFrame) {
    GLAndroidSurface* s = makeSurface(1);
    __NotificationCenter::getInstance()->postNotification(GLDrawingSurface::kStartFastPlay);
    EXPECT_TRUE(s->isFastPlay());
    s->setToolColor(kBlack);
    s->setToolSize(6);
    s->moveTo(10, 20);
    s->lineTo(110, 20);
    s->flush();
    s->clear(kWhite);
    s->moveTo(10, 60);
    s->lineTo(110, 60);
    s->flush();
    s->saveScreen();
    s->moveTo(60, 5);
    s->lineTo(60, 75);
    stepFrame();
    EXPECT_TRUE(s->getQueue().empty());
    const cctest::RgbaImage canvas = read(s->getCanvas());
    EXPECT_EQ(canvas.at(30, 20)[0], 255);
    EXPECT_EQ(canvas.at(30, 60)[0], 0);
    EXPECT_EQ(canvas.at(60, 10)[0], 255);
    EXPECT_EQ(readUploaded(s->getStrokeLayer()).at(60, 10)[3], 255);
    s->flush();
    s->saveScreen();
    stepFrame();
    EXPECT_EQ(read(s->getCanvas()).at(60, 10)[0], 0);

    s->setSurfaceSize(Size(120, 80));
    EXPECT_FALSE(s->isFastPlay());
    EXPECT_FLOAT_EQ(s->getCanvasScaleX(), 1);
}

// A replay's strokes, each ended as the board ends one, in bands far apart: the rows of every one
// reach the canvas, the translucent ones too, and so does a shape drawn on the GPU among them.
TEST_F(GLAndroidSurfaceTest, FastPlayShowsEveryStrokeOfTheReplay) {
    GLAndroidSurface* s = makeSurface(2);
    __NotificationCenter::getInstance()->postNotification(GLDrawingSurface::kStartFastPlay);
    s->setToolColor(kBlack);
    s->setToolSize(4);
    const float rows[] = {6, 40, 74};
    for (float y : rows) {
        s->moveTo(10, y);
        s->lineTo(50, y);
        s->flush();
        s->saveScreen();
    }
    s->highlighterModeEnabled(true);
    for (float y : rows) {
        s->moveTo(60, y);
        s->lineTo(110, y);
        s->flush();
        s->saveScreen();
    }
    s->highlighterModeEnabled(false);
    s->drawRect(70, 50, 10, 10);
    s->flush();
    s->saveScreen();
    frames(3);
    EXPECT_TRUE(s->getQueue().empty());
    const cctest::RgbaImage canvas = read(s->getCanvas());
    for (float y : rows) {
        SCOPED_TRACE(y);
        EXPECT_EQ(canvas.at(60, static_cast<int>(y * 2))[0], 0);
        EXPECT_NEAR(canvas.at(200, static_cast<int>(y * 2))[0], 192, 1);
    }
    EXPECT_EQ(canvas.at(150, 110)[0], 0);
}

// Where strokes cross, a fast replay shows what the strokes drawn one after the other showed: each
// is laid over the ones before it, translucent ink darkening where it crosses, anti-aliased rims
// rounded stroke by stroke.
TEST_F(GLAndroidSurfaceTest, CrossingStrokesLookTheSameInFastPlay) {
    auto draw = [this](GLAndroidSurface* s, bool frameEach) {
        s->setToolColor(kBlack);
        auto strokeOf = [&](float size, bool translucent, Vec2 from, Vec2 to) {
            s->setToolSize(size);
            s->highlighterModeEnabled(translucent);
            s->moveTo(from.x, from.y);
            s->lineTo(to.x, to.y);
            s->flush();
            s->saveScreen();
            if (frameEach) frames(3);
        };
        strokeOf(10, true, Vec2(10, 40), Vec2(110, 40));
        strokeOf(10, true, Vec2(90, 5), Vec2(90, 75));
        strokeOf(7, false, Vec2(5, 5), Vec2(115, 77));
        strokeOf(5, false, Vec2(5, 75), Vec2(115, 3));
        frames(3);
    };
    GLAndroidSurface* live = makeSurface(1);
    draw(live, true);
    const cctest::RgbaImage drawn = read(live->getCanvas());
    GLAndroidSurface* fast = makeSurface(1);
    __NotificationCenter::getInstance()->postNotification(GLDrawingSurface::kStartFastPlay);
    draw(fast, false);
    const cctest::RgbaImage replayed = read(fast->getCanvas());
    // Where the translucent strokes cross, one darkens the other: 255 x 0.75 x 0.75.
    EXPECT_NEAR(drawn.at(90, 40)[0], 144, 1);
    int differing = 0;
    for (size_t i = 0; i < drawn.pixels.size(); i += 4) {
        differing += std::memcmp(&drawn.pixels[i], &replayed.pixels[i], 4) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(GLAndroidSurfaceTest, QueuingRecordsTheToolStateOfTheMoment) {
    GLAndroidSurface* s = makeSurface(1);
    s->setToolSize(20);
    s->setToolColor(0x1234);
    s->drawCircle(5, 6);
    s->highlighterModeEnabled(true);
    s->lineTo(7, 8);
    s->drawRect(1, 2, 3, 4);
    s->clear(kWhite);
    const std::vector<GLSurfaceCommand> queued(s->getQueue().begin(), s->getQueue().end());
    ASSERT_EQ(queued.size(), 4u);
    EXPECT_EQ(queued[0].kind, GLSurfaceCommand::Dot);
    EXPECT_FLOAT_EQ(queued[0].size, 20);
    EXPECT_FLOAT_EQ(queued[0].opacity, 1.0f);
    EXPECT_EQ(queued[0].color, 0x1234u);
    EXPECT_FLOAT_EQ(queued[1].opacity, 0.25f);
    EXPECT_EQ(queued[2].kind, GLSurfaceCommand::Rectangle);
    EXPECT_FLOAT_EQ(queued[2].height, 4);
    EXPECT_EQ(s->getClearColor(), kWhite);
    s->reset();
    EXPECT_TRUE(s->getQueue().empty());

    const Color4F colour = GLDrawingSurface::getFloatColor(queued[1]);
    EXPECT_FLOAT_EQ(colour.r, 0x10 / 255.0f);
    EXPECT_FLOAT_EQ(colour.g, 0x44 / 255.0f);
    EXPECT_FLOAT_EQ(colour.b, 0xA0 / 255.0f);
    EXPECT_FLOAT_EQ(colour.a, 0.25f);
}

TEST_F(GLAndroidSurfaceTest, InteractiveStrokesShowWithinTheTouch) {
    GLAndroidSurface* s = makeSurface(1);
    s->isInteractive(true);
    s->setToolColor(kBlack);
    s->setToolSize(6);
    s->moveTo(10, 20);
    s->lineTo(110, 20);
    // No frame has passed: the line was run and uploaded at once.
    EXPECT_TRUE(s->getQueue().empty());
    Director::getInstance()->getRenderer()->render();
    EXPECT_EQ(readUploaded(s->getStrokeLayer()).at(60, 20)[3], 255);
}

TEST_F(GLAndroidSurfaceTest, GoldenStrokeSetAtTwoContentScales) {
    for (float scale : {1.0f, 2.0f}) {
        GLAndroidSurface* s = makeSurface(scale);
        ASSERT_NE(s, nullptr);
        s->setToolSize(8);
        s->setToolColor(0xF800);
        stroke(s, {Vec2(10, 10), Vec2(60, 40), Vec2(110, 12)});
        s->setToolColor(0x001F);
        s->setToolSize(3);
        stroke(s, {Vec2(5, 70), Vec2(115, 50)});
        s->drawCircle(20, 40, 6);
        s->flush();
        frames(3);
        s->highlighterModeEnabled(true);
        s->setToolColor(0x07E0);
        s->setToolSize(14);
        stroke(s, {Vec2(15, 55), Vec2(100, 30), Vec2(30, 20)});
        s->setToolColor(kWhite);
        s->setToolSize(4);
        stroke(s, {Vec2(60, 0), Vec2(60, 80)});
        const std::string name = scale == 1.0f ? "canvas_strokes_scale1" : "canvas_strokes_scale2";
        EXPECT_TRUE(cctest::matchesGoldenImage(read(s->getCanvas()), name));
    }
}

}  // namespace
