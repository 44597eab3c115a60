/*
 * Drives the drawing tools with touches and checks the calls they make on a fake surface, which
 * records each operation with its position, size and colour. No pixels are compared, only which
 * calls were made and with what arguments. Cell sizes depend on the shared static table of pen
 * sizes, so the grid tests compute it during set-up. The last test builds the tools through the
 * shared manager instead of one by one.
 */
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "EventManager.h"
#include "FakeDrawingSurface.h"
#include "Helpers/TRQJson.h"
#include "Helpers/TRQJsonObject.h"
#include "game/view/drawingtools/DrawingToolManager.h"
#include "game/view/drawingtools/DrawingToolSize.h"
#include "game/view/drawingtools/HighlighterTool.h"
#include "game/view/drawingtools/LiteBriteTool.h"
#include "game/view/drawingtools/PencilTool.h"
#include "game/view/drawingtools/PixelTool.h"
#include "game/view/drawingtools/ScatterTool.h"
#include "game/view/drawingtools/TextureBrushTool.h"
#include "game/view/drawingtools/ToolSizeChangeEvent.h"
#include "support/EngineGLTest.h"

namespace {

// Collects the sizes announced while it exists. The destructor has to unregister the same object
// and method, or the event manager would go on calling a destroyed listener.
class SizeListener {
public:
    SizeListener() { EventManager::GetInstance()->RegisterForEvent(this, &SizeListener::onSize); }
    ~SizeListener() { EventManager::GetInstance()->UnRegisterForEvent(this, &SizeListener::onSize); }
    void onSize(ToolSizeChangeEvent* event) { sizes.push_back(event->size); }
    std::vector<int> sizes;
};

TEST(DrawingToolSizes, RecomputingTheSizesOffersTheSecondAsThePen) {
    SizeListener listener;
    DrawingToolSize::ComputeMinMaxPenSize(320);
    EXPECT_EQ(DrawingToolSize::getToolSizeAt(0), 47);
    EXPECT_EQ(DrawingToolSize::getToolSizeAt(1), 266);
    EXPECT_EQ(DrawingToolSize::getToolSizeAt(2), 494);
    EXPECT_EQ(DrawingToolSize::getToolSizeAt(3), 722);
    // The listener was registered before the sizes were computed, and it hears exactly one event,
    // with the second size.
    EXPECT_EQ(listener.sizes, std::vector<int>{266});
}

// The pencil's curve runs one move behind the finger.
TEST(BasicToolSmoothing, TheFirstMoveDrawsOnlyTheDotAndTheSecondTheSegmentToTheFirstAveragedPoint) {
    std::unique_ptr<PencilTool> pencil(PencilTool::create(""));
    FakeDrawingSurface surface;
    pencil->onTouchDown(10, 10, &surface);
    ASSERT_EQ(surface.calls.size(), 2u);
    EXPECT_EQ(surface.calls[0].op, "drawCircle");
    EXPECT_EQ(surface.calls[0].x, 10);
    EXPECT_EQ(surface.calls[1].op, "moveTo");

    pencil->onTouchMove(20, 10, &surface);
    EXPECT_TRUE(surface.only("lineTo").empty());

    pencil->onTouchMove(30, 20, &surface);
    const auto lines = surface.only("lineTo");
    ASSERT_FALSE(lines.empty());
    // The first averaged point: 20 * 0.345 + 10 * 0.655.
    EXPECT_FLOAT_EQ(lines.back().x, 13.45f);
    // The finger is already at y = 20, but the line ends at y = 10: the averaged point is made
    // from the touch and the first move alone.
    EXPECT_FLOAT_EQ(lines.back().y, 10.0f);
    // The curve is drawn as short lines. Each must end between the touch and the averaged point,
    // so it may neither run back nor overshoot.
    for (const auto& p : lines) {
        EXPECT_GE(p.x, 10.0f);
        EXPECT_LE(p.x, 13.45f);
    }

    // The segment towards the last averaged point is never drawn.
    const size_t before = surface.calls.size();
    pencil->onTouchUp();
    pencil->onTouchDown(50, 50, &surface);
    EXPECT_EQ(surface.only("lineTo").size(), lines.size());
    // The two new calls are the dot and the moveTo of the second touch, so lifting the finger drew
    // nothing.
    EXPECT_EQ(surface.calls.size(), before + 2);
}

// The eraser rubs out fully, also with the highlighter selected.
TEST(HighlighterTool, TheEraserLeavesHighlighterModeUntilItIsTurnedOff) {
    std::unique_ptr<HighlighterTool> highlighter(HighlighterTool::create(""));
    FakeDrawingSurface surface;
    highlighter->start(&surface);
    EXPECT_TRUE(surface.highlighter);
    highlighter->setEraserEnabled(true, &surface);
    EXPECT_FALSE(surface.highlighter);
    // Erasing means drawing in the surface's clear colour, which is why the highlighter's mode
    // must be off for it to cover fully.
    EXPECT_EQ(surface.toolColour, surface.clearColour);
    highlighter->setEraserEnabled(false, &surface);
    EXPECT_TRUE(surface.highlighter);
    // The mode belongs to the surface and not to the tool, so end has to switch it off or the next
    // tool would draw with it.
    highlighter->end(&surface);
    EXPECT_FALSE(surface.highlighter);
}

// The grid tools read the window size, which needs a director.
class GridToolTest : public cctest::EngineGLTest {
protected:
    // The base class runs first to bring up the engine. The size table is static and may still
    // hold another test's width, so it is computed anew.
    void SetUp() override {
        cctest::EngineGLTest::SetUp();
        DrawingToolSize::ComputeMinMaxPenSize(320);
    }
};

TEST_F(GridToolTest, APixelFillsTheCellUnderTheTouch) {
    std::unique_ptr<PixelTool> pixel(PixelTool::create(""));
    FakeDrawingSurface surface;
    surface.toolSize = 10;
    // A size other than the smallest, 47, so that a cell is as wide as the tool size, 10, and not
    // doubled.
    pixel->setNormalizedSize(160);
    pixel->onTouchDown(25, 7, &surface);
    const auto rects = surface.only("drawRect");
    ASSERT_EQ(rects.size(), 1u);
    // The touch at x = 25 lies in column 2 and y = 7 in row 0, so the rectangle starts at the
    // cell's corner (20, 0) and not at the touch.
    EXPECT_EQ(rects[0].x, 20);
    EXPECT_EQ(rects[0].y, 0);
    EXPECT_EQ(rects[0].w, 10);
    EXPECT_EQ(rects[0].h, 10);
}

TEST_F(GridToolTest, APixelLineFillsTheCellsBetweenItsEnds) {
    std::unique_ptr<PixelTool> pixel(PixelTool::create(""));
    FakeDrawingSurface surface;
    surface.toolSize = 10;
    pixel->setNormalizedSize(160);
    BasicTool::Point from(5, 5);
    BasicTool::Point to(35, 15);
    pixel->drawGridLine(from, to, &surface);
    std::vector<std::pair<float, float>> cells;
    for (const auto& r : surface.only("drawRect")) cells.emplace_back(r.x, r.y);
    // The ends lie in the cells (0, 0) and (3, 1). The line fills one cell in each column and
    // changes row halfway, at the third.
    EXPECT_EQ(cells, (std::vector<std::pair<float, float>>{{0, 0}, {10, 0}, {20, 10}, {30, 10}}));
}

// The smallest pen makes cells of twice its size.
TEST_F(GridToolTest, TheSmallestPenMakesDoubleCells) {
    std::unique_ptr<PixelTool> pixel(PixelTool::create(""));
    FakeDrawingSurface surface;
    surface.toolSize = 5;
    pixel->setNormalizedSize(DrawingToolSize::getNormalizedSize(0));
    EXPECT_FLOAT_EQ(pixel->getPixelWidth(&surface), 10);
}

struct PegCase {
    const char* name;
    bool squareGrid;
    float touchX;
    float touchY;
    // The expected corner of the stamp, not its centre: a touch at (12, 5) gives (10, 0).
    float pegX;
    float pegY;
};

class LightPegs : public GridToolTest, public ::testing::WithParamInterface<PegCase> {};

// Cells of 10 points (radius 5): odd rows shift half a cell towards the side of the touch.
TEST_P(LightPegs, SnapToTheBoard) {
    const PegCase& c = GetParam();
    std::unique_ptr<LiteBriteTool> pegs(LiteBriteTool::create("", c.squareGrid));
    FakeDrawingSurface surface;
    surface.toolSize = 5;
    surface.toolColour = 0xF800;
    pegs->onTouchDown(c.touchX, c.touchY, &surface);
    const auto clears = surface.only("drawRect");
    const auto stamps = surface.only("drawTexture");
    ASSERT_EQ(stamps.size(), 1u);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(stamps[0].x, c.pegX);
    EXPECT_EQ(stamps[0].y, c.pegY);
    EXPECT_EQ(stamps[0].colour, 0xF800u);
    EXPECT_EQ(clears[0].x, c.pegX);
    EXPECT_EQ(clears[0].colour, surface.clearColour) << "the cell is cleared first";
}

// A touch at (12, 15) is in row 1, in the cell from 10 to 20 with its centre at 15. Since 12 is
// left of the centre, the peg moves from 10 to 5; a touch at 18 moves it to 15. On the square grid
// it stays at 10.
INSTANTIATE_TEST_SUITE_P(Grid, LightPegs,
                         ::testing::Values(PegCase{"EvenRow", false, 12, 5, 10, 0},
                                           PegCase{"OddRowTouchLeftOfCentre", false, 12, 15, 5, 10},
                                           PegCase{"OddRowTouchRightOfCentre", false, 18, 15, 15, 10},
                                           PegCase{"SquareGridNeverShifts", true, 12, 15, 10, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridToolTest, ThePegBoardIsBlackWhileSelected) {
    std::unique_ptr<LiteBriteTool> pegs(LiteBriteTool::create("", false));
    FakeDrawingSurface surface;
    pegs->start(&surface);
    pegs->end(&surface);
    const auto clears = surface.only("clear");
    ASSERT_EQ(clears.size(), 2u);
    // Only the low 16 bits, the RGB565 colour, are compared: start clears to black and end clears
    // back to white.
    EXPECT_EQ(clears[0].colour & 0xFFFF, 0u);
    EXPECT_EQ(clears[1].colour & 0xFFFF, 0xFFFFu);
}

TEST(TextureBrush, StampsAtEvenStepsCarryingTheRest) {
    std::unique_ptr<TextureBrushTool> brush(TextureBrushTool::create(""));
    FakeDrawingSurface surface;
    // With 4 of the step of 10 already travelled, the first stamp comes after another 6 points.
    brush->setCarriedDistance(4);
    EXPECT_TRUE(brush->stampWalk(BasicTool::Point(0, 0), BasicTool::Point(25, 0), 2, 10, &surface));
    const auto stamps = surface.only("drawTexture");
    ASSERT_EQ(stamps.size(), 2u);
    // Centres at 6 and 16, stamps of size 2.
    EXPECT_FLOAT_EQ(stamps[0].x, 5);
    EXPECT_FLOAT_EQ(stamps[1].x, 15);
    // The next stamp would be at 26, beyond the end at 25, so the 25 - 16 = 9 points since the
    // last one are carried into the next move.
    EXPECT_FLOAT_EQ(brush->getCarriedDistance(), 9);
}

// Builds a configuration with a single brush for the given tool. Its step scale is 1, so a step of
// 0 can come only from the brush size scale of 0.
boost::shared_ptr<TRQJsonObject> zeroSizeBrush(int toolId) {
    return TRQJson::parseJsonStringWithRootObject(
        R"({"tools": [{"toolId": )" + std::to_string(toolId) +
        R"(, "identifier": "dust", "assetId": "dust.png", "stepSizeScale": 1, "brushSizeScale": 0}]})");
}

// A brush scaled to nothing has a step of 0, which the walk could never step past.
TEST(TextureBrush, ABrushScaledToNothingDrawsNothingForAMove) {
    std::unique_ptr<TextureBrushTool> brush(TextureBrushTool::create(zeroSizeBrush(3), ""));
    ASSERT_NE(brush->getModule("dust"), nullptr);
    std::string id = "dust";
    brush->setVisualId(id);
    FakeDrawingSurface surface;
    brush->onTouchDown(10, 10, &surface);
    // The touch itself may draw, so the count is taken after it and only the moves must add
    // nothing.
    const size_t afterDown = surface.calls.size();
    brush->onTouchMove(60, 10, &surface);
    brush->onTouchMove(90, 30, &surface);
    EXPECT_EQ(surface.calls.size(), afterDown);
    EXPECT_FLOAT_EQ(brush->getCarriedDistance(), 0);
}

TEST(ScatterBrush, ABrushScaledToNothingDrawsNothingForAMove) {
    std::unique_ptr<ScatterTool> scatter(ScatterTool::create(zeroSizeBrush(12), ""));
    ASSERT_NE(scatter, nullptr);
    std::string id = "dust";
    scatter->setVisualId(id);
    FakeDrawingSurface surface;
    scatter->onTouchDown(10, 10, &surface);
    const size_t afterDown = surface.calls.size();
    scatter->onTouchMove(60, 10, &surface);
    EXPECT_EQ(surface.calls.size(), afterDown);
}

TEST(DrawingToolManager, AnObjectConfigurationBuildsAllSevenTools) {
    DrawingToolManager* manager = DrawingToolManager::sharedToolManager();
    // An empty object is enough to build the tools. Their ids are not contiguous, so an id in a
    // gap, such as 5, gives null and callers have to check for it.
    manager->initializeTools("{}");
    for (int id : {1, 2, 3, 4, 10, 11, 12}) EXPECT_NE(manager->getTool(id), nullptr) << "tool " << id;
    EXPECT_EQ(manager->getTool(5), nullptr);
    // The manager is shared, so it is destroyed here to keep its tools from outliving the test.
    DrawingToolManager::destroy();
}

}  // namespace
