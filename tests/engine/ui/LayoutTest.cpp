/*
 * Checks how layouts arrange their children, draw backgrounds, clip content and pass focus along.
 * Small helpers build widgets, layouts and layout parameters, and a test then either calls
 * forceDoLayout and reads positions at once, or steps a frame and samples the pixels drawn.
 * Parameterized suites hold the tables for gravity, relative alignment, clipping kinds and
 * placements. Expected positions are those of the child's anchor point, measured from the layout's
 * lower left corner, so half the child's size is part of many of the numbers.
 */
#include "ui/Layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "2d/LayerColor.h"
#include "2d/LayerGradient.h"
#include "2d/SpriteFrameCache.h"
#include "UIFixture.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"
#include "ui/LayoutComponent.h"
#include "ui/LayoutManager.h"
#include "ui/LayoutParameter.h"
#include "ui/Scale9Sprite.h"

using namespace cocos2d;
using cocos2d::ui::Layout;
using cocos2d::ui::LayoutComponent;
using cocos2d::ui::LinearLayoutParameter;
using cocos2d::ui::Margin;
using cocos2d::ui::RelativeLayoutParameter;
using cocos2d::ui::Widget;

namespace {

using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

// Ignoring of the size is turned off before the size is set, so that the widget keeps the given
// width and height and does not take its renderer's.
Widget* box(float width, float height) {
    Widget* widget = Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(width, height));
    return widget;
}

Layout* layoutOf(Layout::Type type, const Size& size) {
    Layout* layout = Layout::create();
    layout->setLayoutType(type);
    layout->setContentSize(size);
    return layout;
}

// Margins are given in the order left, top, right, bottom throughout.
LinearLayoutParameter* linear(Gravity gravity, const Margin& margin) {
    LinearLayoutParameter* parameter = LinearLayoutParameter::create();
    parameter->setGravity(gravity);
    parameter->setMargin(margin);
    return parameter;
}

class LayoutTest : public UIFixture {};

// --- Linear managers -----------------------------------------------------------------------------

TEST_F(LayoutTest, HorizontalRowOfThreeWithMargins) {
    Layout* row = layoutOf(Layout::Type::HORIZONTAL, Size(300, 100));
    std::vector<Widget*> children;
    for (int i = 0; i < 3; ++i) {
        Widget* child = box(20, 10);
        child->setLayoutParameter(linear(Gravity::NONE, Margin(4, 5, 4, 5)));
        row->addChild(child);
        children.push_back(child);
    }
    // Arranges at once, with no frame drawn. The first centre is at 4 + 10 = 14; its right edge 24
    // plus the right margin 4 and the next left margin 4 puts the second centre at 32 + 10 = 42,
    // so the step is 28. Vertically 100 - 5 - 5 = 90.
    row->forceDoLayout();
    EXPECT_EQ(children[0]->getPosition(), Vec2(14, 90));
    EXPECT_EQ(children[1]->getPosition(), Vec2(42, 90));
    EXPECT_EQ(children[2]->getPosition(), Vec2(70, 90));
}

// One gravity in a row or a column, with the position the child's centre should get.
struct LinearCase {
    std::string name;
    Layout::Type type;
    Gravity gravity;
    Vec2 position;
};

class LinearGravityTest : public LayoutTest, public ::testing::WithParamInterface<LinearCase> {};

// A 20 x 10 child, anchor (0.5, 0.5), margin (4, 5, 4, 5) in a 200 x 100 layout: the top margin is
// taken off whatever the gravity.
TEST_P(LinearGravityTest, GravityPlacesTheChildAcrossTheLine) {
    // The first child of a line is enough here, because gravity acts across the line and not along
    // it.
    const LinearCase& c = GetParam();
    Layout* layout = layoutOf(c.type, Size(200, 100));
    Widget* child = box(20, 10);
    child->setLayoutParameter(linear(c.gravity, Margin(4, 5, 4, 5)));
    layout->addChild(child);
    layout->forceDoLayout();
    EXPECT_EQ(child->getPosition(), c.position);
}

// In a row the bottom gives 5 - 5 = 0 and the centre 50 - 5 = 45, since the top margin still comes
// off. In a column the left margin is added in the same way: right gives 200 - 10 + 4 = 194 and
// the centre 100 + 4 = 104. A gravity that belongs to the other axis acts like none, which is the
// top in a row and the left in a column.
INSTANTIATE_TEST_SUITE_P(
    Gravities, LinearGravityTest,
    ::testing::Values(LinearCase{"RowNone", Layout::Type::HORIZONTAL, Gravity::NONE, Vec2(14, 90)},
                      LinearCase{"RowTop", Layout::Type::HORIZONTAL, Gravity::TOP, Vec2(14, 90)},
                      LinearCase{"RowBottom", Layout::Type::HORIZONTAL, Gravity::BOTTOM, Vec2(14, 0)},
                      LinearCase{"RowCenterVertical", Layout::Type::HORIZONTAL, Gravity::CENTER_VERTICAL, Vec2(14, 45)},
                      LinearCase{"RowRightMeansTop", Layout::Type::HORIZONTAL, Gravity::RIGHT, Vec2(14, 90)},
                      LinearCase{"ColumnNone", Layout::Type::VERTICAL, Gravity::NONE, Vec2(14, 90)},
                      LinearCase{"ColumnRight", Layout::Type::VERTICAL, Gravity::RIGHT, Vec2(194, 90)},
                      LinearCase{"ColumnCenterHorizontal", Layout::Type::VERTICAL, Gravity::CENTER_HORIZONTAL, Vec2(104, 90)},
                      LinearCase{"ColumnBottomMeansLeft", Layout::Type::VERTICAL, Gravity::BOTTOM, Vec2(14, 90)}),
    [](const ::testing::TestParamInfo<LinearCase>& info) { return info.param.name; });

TEST_F(LayoutTest, ColumnStacksFromTheTopWithBothMarginsBetweenChildren) {
    Layout* column = layoutOf(Layout::Type::VERTICAL, Size(200, 100));
    Widget* first = box(20, 10);
    first->setLayoutParameter(linear(Gravity::NONE, Margin(0, 5, 0, 3)));
    Widget* second = box(20, 10);
    second->setLayoutParameter(linear(Gravity::NONE, Margin(0, 7, 0, 0)));
    column->addChild(first);
    column->addChild(second);
    column->forceDoLayout();
    // The first child starts at 100 - 5 = 95 and ends at 85; its bottom margin 3 and the next top
    // margin 7 both count, so the second starts at 75.
    EXPECT_FLOAT_EQ(first->getTopBoundary(), 95);
    EXPECT_FLOAT_EQ(second->getTopBoundary(), first->getBottomBoundary() - 3 - 7);
}

TEST_F(LayoutTest, RowAndColumnChildrenGetLinearParametersAndKeepTheirOwn) {
    Layout* layout = Layout::create();
    Widget* before = box(10, 10);
    Widget* own = box(10, 10);
    LinearLayoutParameter* ownParameter = linear(Gravity::BOTTOM, Margin(1, 1, 1, 1));
    own->setLayoutParameter(ownParameter);
    layout->addChild(before);
    layout->addChild(own);
    EXPECT_EQ(before->getLayoutParameter(), nullptr);  // absolute layouts supply nothing
    // Changing the type also supplies parameters to children already present. One that is already
    // of the right kind is kept as the same object, so its gravity and margin survive.
    layout->setLayoutType(Layout::Type::HORIZONTAL);
    Widget* after = box(10, 10);
    layout->addChild(after);
    EXPECT_NE(dynamic_cast<LinearLayoutParameter*>(before->getLayoutParameter()), nullptr);
    EXPECT_NE(dynamic_cast<LinearLayoutParameter*>(after->getLayoutParameter()), nullptr);
    EXPECT_EQ(own->getLayoutParameter(), ownParameter);
    // A linear parameter is of no use to a relative layout, so here even the child's own one is
    // replaced.
    layout->setLayoutType(Layout::Type::RELATIVE);
    EXPECT_NE(dynamic_cast<RelativeLayoutParameter*>(own->getLayoutParameter()), nullptr);
}

TEST_F(LayoutTest, ArrangesOncePerChangeInTheVisitAndNotWhileInvisible) {
    Layout* row = layoutOf(Layout::Type::HORIZONTAL, Size(200, 100));
    Widget* child = box(20, 10);
    row->addChild(child);
    row->setVisible(false);
    scene()->addChild(row);
    // An invisible layout is not arranged, and it stays dirty so that the work is done in the
    // first frame after it is shown.
    stepFrame();
    EXPECT_TRUE(row->isLayoutDirty());
    EXPECT_EQ(child->getPosition(), Vec2::ZERO);

    row->setVisible(true);
    stepFrame();
    EXPECT_FALSE(row->isLayoutDirty());
    // Without margins the child's centre is half its width from the left, 10, and half its height
    // below the top, 100 - 5 = 95.
    EXPECT_EQ(child->getPosition(), Vec2(10, 95));
    // Moving a child does not mark the layout dirty, so the hand-set position lasts until a layout
    // is requested.
    child->setPosition(Vec2(1, 1));
    stepFrame();
    EXPECT_EQ(child->getPosition(), Vec2(1, 1));  // nothing changed in the layout
    row->requestDoLayout();
    stepFrame();
    EXPECT_EQ(child->getPosition(), Vec2(10, 95));
}

TEST_F(LayoutTest, LayoutParameterClonesCopyTheirKindsFields) {
    LinearLayoutParameter* source = linear(Gravity::CENTER_VERTICAL, Margin(1, 2, 3, 4));
    // clone() returns the base type, so the cast also proves that the copy is of the same kind as
    // its source.
    auto* copy = dynamic_cast<LinearLayoutParameter*>(source->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getGravity(), Gravity::CENTER_VERTICAL);
    EXPECT_TRUE(copy->getMargin().equals(Margin(1, 2, 3, 4)));

    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    relative->setAlign(Align::LOCATION_BELOW_CENTER);
    relative->setRelativeName("me");
    relative->setRelativeToWidgetName("other");
    auto* relativeCopy = dynamic_cast<RelativeLayoutParameter*>(relative->clone());
    ASSERT_NE(relativeCopy, nullptr);
    EXPECT_EQ(relativeCopy->getAlign(), Align::LOCATION_BELOW_CENTER);
    EXPECT_EQ(relativeCopy->getRelativeName(), "me");
    EXPECT_EQ(relativeCopy->getRelativeToWidgetName(), "other");
}

// --- Relative manager ----------------------------------------------------------------------------

RelativeLayoutParameter* relative(Align align, const std::string& name, const std::string& to,
                                  const Margin& margin = Margin()) {
    // The name is what siblings use to refer to this child, and the other name is the sibling it
    // is placed against. Alignments against the parent leave the latter empty.
    RelativeLayoutParameter* parameter = RelativeLayoutParameter::create();
    parameter->setAlign(align);
    parameter->setRelativeName(name);
    parameter->setRelativeToWidgetName(to);
    parameter->setMargin(margin);
    return parameter;
}

// The alignment is held as the enum's plain number, which also names the test. Reordering the enum
// would therefore shift the meaning of the rows below.
struct AlignCase {
    int align;
    Vec2 position;
};

class RelativeAlignTest : public LayoutTest, public ::testing::WithParamInterface<AlignCase> {};

// A 20 x 10 child with margin (1, 2, 3, 4) in a 200 x 100 layout, placed against the layout or
// against a 40 x 20 sibling centred in it (edges left 80, right 120, bottom 40, top 60). The sibling
// comes later in the child list, so every child that refers to it waits a pass.
TEST_P(RelativeAlignTest, PlacesTheChildByAlignAndMargin) {
    const AlignCase& c = GetParam();
    Layout* layout = layoutOf(Layout::Type::RELATIVE, Size(200, 100));
    Widget* child = box(20, 10);
    // The child refers to "ref" even in the rows that align to the parent, where the reference
    // does not affect the result.
    child->setLayoutParameter(relative(static_cast<Align>(c.align), "", "ref", Margin(1, 2, 3, 4)));
    Widget* sibling = box(40, 20);
    sibling->setLayoutParameter(relative(Align::CENTER_IN_PARENT, "ref", ""));
    layout->addChild(child);
    layout->addChild(sibling);
    layout->forceDoLayout();
    EXPECT_EQ(sibling->getPosition(), Vec2(100, 50));
    EXPECT_EQ(child->getPosition(), c.position);
}

// Rows 0 to 9 use the layout's edges, as x = 1 + 10 = 11 at the left, 200 - 3 - 10 = 187 at the
// right, y = 100 - 2 - 5 = 93 at the top and 4 + 5 = 9 at the bottom. Rows 10 to 21 use the
// sibling's: above is 60 + 4 + 5 = 69, below 40 - 2 - 5 = 33, left of it 80 - 3 - 10 = 67 and
// right of it 120 + 1 + 10 = 131. Centred axes take no margin.
INSTANTIATE_TEST_SUITE_P(
    Aligns, RelativeAlignTest,
    ::testing::Values(AlignCase{0, Vec2(11, 93)}, AlignCase{1, Vec2(11, 93)}, AlignCase{2, Vec2(100, 93)},
                      AlignCase{3, Vec2(187, 93)}, AlignCase{4, Vec2(11, 50)}, AlignCase{5, Vec2(100, 50)},
                      AlignCase{6, Vec2(187, 50)}, AlignCase{7, Vec2(11, 9)}, AlignCase{8, Vec2(100, 9)},
                      AlignCase{9, Vec2(187, 9)}, AlignCase{10, Vec2(91, 69)}, AlignCase{11, Vec2(100, 69)},
                      AlignCase{12, Vec2(107, 69)}, AlignCase{13, Vec2(67, 53)}, AlignCase{14, Vec2(67, 50)},
                      AlignCase{15, Vec2(67, 49)}, AlignCase{16, Vec2(131, 53)}, AlignCase{17, Vec2(131, 50)},
                      AlignCase{18, Vec2(131, 49)}, AlignCase{19, Vec2(91, 33)}, AlignCase{20, Vec2(100, 33)},
                      AlignCase{21, Vec2(107, 33)}),
    [](const ::testing::TestParamInfo<AlignCase>& info) { return "Align" + std::to_string(info.param.align); });

TEST_F(LayoutTest, RelativeChainsResolveAndAMissingNameGivesTheOriginPlusMargin) {
    Layout* layout = layoutOf(Layout::Type::RELATIVE, Size(200, 100));
    Widget* third = box(20, 10);
    third->setLayoutParameter(relative(Align::LOCATION_RIGHT_OF_CENTER, "c", "b"));
    Widget* second = box(20, 10);
    second->setLayoutParameter(relative(Align::LOCATION_RIGHT_OF_CENTER, "b", "a"));
    Widget* first = box(20, 10);
    first->setLayoutParameter(relative(Align::PARENT_LEFT_CENTER_VERTICAL, "a", ""));
    Widget* lost = box(20, 10);
    lost->setLayoutParameter(relative(Align::LOCATION_ABOVE_LEFTALIGN, "", "nobody", Margin(1, 2, 3, 4)));
    // Added with the dependents first, so the layout cannot settle the chain in one pass: third
    // waits for second, which waits for first.
    for (Widget* w : {third, second, first, lost}) layout->addChild(w);
    layout->forceDoLayout();
    EXPECT_EQ(first->getPosition(), Vec2(10, 50));
    // The first child's right edge is at 20, so the second's centre is at 20 + 10 = 30, and the
    // third follows from the second's edge at 40.
    EXPECT_EQ(second->getPosition(), Vec2(30, 50));
    EXPECT_EQ(third->getPosition(), Vec2(50, 50));
    // With no sibling of that name the starting point stays at the origin, and the alignment then
    // adds its left margin 1 and bottom margin 4.
    EXPECT_EQ(lost->getPosition(), Vec2(1, 4));
}

TEST_F(LayoutTest, RelativeChildWhoseParameterWasReplacedStaysWhereItIs) {
    Layout* layout = layoutOf(Layout::Type::RELATIVE, Size(200, 100));
    Widget* replaced = box(20, 10);
    Widget* placed = box(20, 10);
    layout->addChild(replaced);
    layout->addChild(placed);
    replaced->setPosition(Vec2(33, 44));
    // Replacing the parameter after the child was added leaves a kind the relative manager cannot
    // use. It passes over this child and still places the others.
    replaced->setLayoutParameter(linear(Gravity::BOTTOM, Margin()));
    // The cast relies on the layout having given the child a relative parameter when it was added.
    static_cast<RelativeLayoutParameter*>(placed->getLayoutParameter())->setAlign(Align::CENTER_IN_PARENT);
    layout->forceDoLayout();
    EXPECT_EQ(replaced->getPosition(), Vec2(33, 44));
    EXPECT_EQ(placed->getPosition(), Vec2(100, 50));
}

// --- Layout component ----------------------------------------------------------------------------

TEST_F(LayoutTest, CentredStretchWithMarginsWiderThanTheParentIsZeroWide) {
    // The stretched width is the parent's less both margins, 100 - 70 - 60 = -30, which is held at
    // zero. The left edge still honours its margin, and with no width the anchor adds nothing to
    // 70.
    Widget* parent = box(100, 100);
    Widget* child = box(50, 50);
    parent->addChild(child);
    LayoutComponent* component = child->getOrCreateLayoutComponent();
    // Asking again returns the component already attached, so settings made through one pointer
    // are seen through the other.
    EXPECT_EQ(child->getOrCreateLayoutComponent(), component);
    component->setHorizontalEdge(LayoutComponent::HorizontalEdge::Center);
    component->setStretchWidthEnabled(true);
    component->setLeftMargin(70);
    component->setRightMargin(60);
    component->refreshLayout();
    EXPECT_EQ(child->getContentSize().width, 0);
    EXPECT_EQ(child->getPositionX(), 70);
}

TEST_F(LayoutTest, PercentSizeThroughTheLayoutComponent) {
    Widget* parent = box(200, 100);
    scene()->addChild(parent);
    Widget* child = box(10, 10);
    // Must come before setSizePercent, which hands the percentages to the component only when this
    // is on. The size is then 200 * 0.5 = 100 by 100 * 0.25 = 25.
    child->setUsingLayoutComponent(true);
    child->setAnchorPoint(Vec2::ZERO);
    parent->addChild(child);
    child->setSizePercent(Vec2(0.5f, 0.25f));
    EXPECT_EQ(child->getContentSize(), Size(100, 25));
    EXPECT_EQ(child->getSizePercent(), Vec2::ZERO);  // the widget's own bookkeeping is skipped
}

// --- Background ----------------------------------------------------------------------------------

int countProtected(Layout* layout, bool gradient) {
    int count = 0;
    for (Node* child : layout->getProtectedChildren()) {
        // A gradient layer is also a colour layer by inheritance, so the cast to LayerColor alone
        // would count both kinds. The flag tells them apart.
        const bool isGradient = dynamic_cast<LayerGradient*>(child) != nullptr;
        if (dynamic_cast<LayerColor*>(child) && isGradient == gradient) ++count;
    }
    return count;
}

TEST_F(LayoutTest, GradientToSolidLeavesOneColourLayerBehindEverything) {
    Layout* layout = layoutOf(Layout::Type::ABSOLUTE, Size(50, 40));
    // The form with two colours sets the gradient's ends; the form with one, used further down,
    // sets the solid colour.
    layout->setBackGroundColor(Color3B(10, 20, 30), Color3B(40, 50, 60));
    layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    EXPECT_EQ(countProtected(layout, true), 1);
    EXPECT_EQ(layout->getGradientRender()->getEndColor(), Color3B(40, 50, 60));

    layout->setBackGroundColor(Color3B(200, 0, 0));
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    // Changing the type must remove the gradient's layer, or it would go on being drawn together
    // with the solid one.
    EXPECT_EQ(countProtected(layout, true), 0);
    ASSERT_EQ(countProtected(layout, false), 1);
    LayerColor* colour = layout->getColorRender();
    // Order -2 puts the colour behind a background image, which sits at -1, and both behind
    // children at the default order 0.
    EXPECT_EQ(colour->getLocalZOrder(), -2);
    EXPECT_EQ(colour->getColor(), Color3B(200, 0, 0));
    EXPECT_EQ(colour->getContentSize(), Size(50, 40));

    // Setting the type it already has keeps the same layer object, so the pointer taken above
    // stays valid for the size checks.
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(layout->getColorRender(), colour);
    layout->setContentSize(Size(80, 20));
    EXPECT_EQ(colour->getContentSize(), Size(80, 20));
    layout->setBackGroundColorType(Layout::BackGroundColorType::NONE);
    EXPECT_EQ(countProtected(layout, false), 0);
}

TEST_F(LayoutTest, NineSliceBackgroundBeforeAnyImageIsReadyForOne) {
    Layout* layout = layoutOf(Layout::Type::ABSOLUTE, Size(100, 40));
    // An empty name makes no sprite, whereas turning nine-slice on makes one straight away,
    // already in slicing mode and at its place in the drawing order.
    layout->setBackGroundImage("");
    EXPECT_EQ(layout->getBackGroundImage(), nullptr);
    layout->setBackGroundImageScale9Enabled(true);
    ASSERT_NE(layout->getBackGroundImage(), nullptr);
    EXPECT_EQ(layout->getBackGroundImage()->getRenderingType(), ui::Scale9Sprite::RenderingType::SLICE);
    EXPECT_EQ(layout->getBackGroundImage()->getLocalZOrder(), -1);
}

// With the standard sprite sheet loaded ("plain.png" is 24 x 16).
class LayoutImageTest : public LayoutTest {
protected:
    // The sheet has to be registered before a test body names a frame; the rest of the preparation
    // is the plain layout tests'.
    void SetUp() override {
        LayoutTest::SetUp();
        const cctest::SpriteSheet sheet = cctest::makeSpriteSheet(cctest::standardFrames());
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(cctest::writeSpriteSheet(_folder, "sheet", sheet, 2));
    }
    cctest::TempFolder _folder;
};

TEST_F(LayoutImageTest, BackgroundImageIsSlicedToTheLayoutOrShownAtItsOwnSize) {
    Layout* layout = layoutOf(Layout::Type::ABSOLUTE, Size(100, 40));
    // Nine-slice is on before the image is loaded, so loading must keep the slicing mode and fit
    // the sprite to the layout.
    layout->setBackGroundImageScale9Enabled(true);
    layout->setBackGroundImage("plain.png", Widget::TextureResType::PLIST);
    ui::Scale9Sprite* image = layout->getBackGroundImage();
    EXPECT_EQ(image->getRenderingType(), ui::Scale9Sprite::RenderingType::SLICE);
    EXPECT_EQ(image->getPreferredSize(), Size(100, 40));
    EXPECT_EQ(image->getPosition(), Vec2(50, 20));
    EXPECT_EQ(layout->getBackGroundImageTextureSize(), Size(24, 16));

    layout->setPosition(Vec2(100, 100));
    scene()->addChild(layout);
    // The layout covers x 100 to 200 and y 100 to 140. The first two pixels are near opposite
    // corners, where the unstretched 24 x 16 image, centred on (150, 120), would not reach; the
    // third is 3 beyond the right edge.
    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    EXPECT_FALSE(isColor(frame, 102, 102, 0, 0, 0));
    EXPECT_FALSE(isColor(frame, 197, 137, 0, 0, 0));
    EXPECT_TRUE(isColor(frame, 203, 120, 0, 0, 0));

    layout->setBackGroundImageScale9Enabled(false);
    EXPECT_EQ(image->getRenderingType(), ui::Scale9Sprite::RenderingType::SIMPLE);
    EXPECT_EQ(image->getPreferredSize(), Size(24, 16));
    // Without slicing a new layout size only moves the image to the new middle, 60 / 2 = 30, and
    // leaves its own size alone.
    layout->setContentSize(Size(60, 60));
    EXPECT_EQ(image->getPosition(), Vec2(30, 30));
    EXPECT_EQ(image->getPreferredSize(), Size(24, 16));
}

// --- Clipping ------------------------------------------------------------------------------------

Layout* clipping(Node* parent, const Rect& rect, Layout::ClippingType type) {
    // The rectangle is in the parent's coordinates. The kind is set before clipping is enabled, so
    // enabling acts on the kind the test asked for.
    Layout* layout = layoutOf(Layout::Type::ABSOLUTE, rect.size);
    layout->setPosition(rect.origin);
    layout->setClippingType(type);
    layout->setClippingEnabled(true);
    parent->addChild(layout);
    return layout;
}

TEST_F(LayoutTest, NestedScissorRectanglesIntersectAndOneOutsideIsEmpty) {
    Layout* outer = clipping(scene(), Rect(100, 100, 200, 100), Layout::ClippingType::SCISSOR);
    Layout* overlapping = clipping(outer, Rect(150, 50, 100, 100), Layout::ClippingType::SCISSOR);
    Layout* outside = clipping(outer, Rect(250, 0, 100, 100), Layout::ClippingType::SCISSOR);
    Layout* below = clipping(outer, Rect(0, -150, 100, 100), Layout::ClippingType::SCISSOR);
    // In window points the outer layout spans x 100 to 300 and y 100 to 200. The overlapping one
    // spans x 250 to 350 and y 150 to 250, which leaves 50 x 50 in common. The next starts at x =
    // 350, past the right edge, and the last ends at y = 50, under the bottom, so each has no
    // extent on that axis.
    EXPECT_TRUE(outer->getClippingRect().equals(Rect(100, 100, 200, 100)));
    EXPECT_TRUE(overlapping->getClippingRect().equals(Rect(250, 150, 50, 50)));
    EXPECT_EQ(outside->getClippingRect().size.width, 0);
    EXPECT_EQ(below->getClippingRect().size.height, 0);
}

// The clipping kinds of a layout and of the one nested in it.
struct ClipCase {
    std::string name;
    Layout::ClippingType outer;
    Layout::ClippingType inner;
};

class ClippingPixelTest : public LayoutTest, public ::testing::WithParamInterface<ClipCase> {};

// Full-window green content inside a layout at (100, 100, 200, 100) shows only inside it; inside a
// nested layout at local (150, 50) only inside both.
TEST_P(ClippingPixelTest, ContentShowsOnlyInsideTheLayouts) {
    const ClipCase& c = GetParam();
    Layout* outer = clipping(scene(), Rect(100, 100, 200, 100), c.outer);
    outer->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 480, 320));
    stepFrame();
    cctest::RgbaImage frame = readFrame();
    // The layout covers pixels 100 to 299 across and 100 to 199 up, so the first two samples are
    // its extreme corners and the other four lie one pixel beyond an edge.
    EXPECT_TRUE(isColor(frame, 100, 100, 0, 255, 0));
    EXPECT_TRUE(isColor(frame, 299, 199, 0, 255, 0));
    EXPECT_TRUE(isColor(frame, 99, 150, 0, 0, 0));
    EXPECT_TRUE(isColor(frame, 300, 150, 0, 0, 0));
    EXPECT_TRUE(isColor(frame, 150, 200, 0, 0, 0));
    EXPECT_TRUE(isColor(frame, 150, 99, 0, 0, 0));

    // The green layer goes first, so that any pixel left uncovered by the nested layout shows the
    // black background and not the outer content.
    outer->removeAllChildren();
    Layout* inner = clipping(outer, Rect(150, 50, 100, 100), c.inner);
    LayerColor* content = LayerColor::create(Color4B(0, 0, 255, 255), 480, 320);
    // The nested layout's origin is at (250, 150) in the window. Shifting back by that much makes
    // the blue layer cover the whole window, so whatever is missing from it was clipped.
    content->setPosition(Vec2(-250, -150));
    inner->addChild(content);
    stepFrame();
    frame = readFrame();
    EXPECT_TRUE(isColor(frame, 250, 150, 0, 0, 255));
    EXPECT_TRUE(isColor(frame, 299, 199, 0, 0, 255));
    // This pixel and the next are inside the nested layout but outside the outer one; the third is
    // the reverse. Together they show that both clips apply.
    EXPECT_TRUE(isColor(frame, 300, 180, 0, 0, 0));
    EXPECT_TRUE(isColor(frame, 280, 200, 0, 0, 0));
    EXPECT_TRUE(isColor(frame, 249, 180, 0, 0, 0));
    // Both GL tests must be off again after the frame, or they would cut whatever is drawn next.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

// The mixed pairs matter as much as the matching ones, because there a scissor and a stencil have
// to work at the same time.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ClippingPixelTest,
    ::testing::Values(ClipCase{"Stencil", Layout::ClippingType::STENCIL, Layout::ClippingType::STENCIL},
                      ClipCase{"Scissor", Layout::ClippingType::SCISSOR, Layout::ClippingType::SCISSOR},
                      ClipCase{"StencilInScissor", Layout::ClippingType::SCISSOR, Layout::ClippingType::STENCIL},
                      ClipCase{"ScissorInStencil", Layout::ClippingType::STENCIL, Layout::ClippingType::SCISSOR}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return info.param.name; });

// A 100 x 60 clipping layout placed in several ways must show its green content exactly over the window
// rectangle it covers, with either kind of clipping: the stencil follows the drawn shape, so the two
// kinds agree for any placement that keeps the rectangle upright.
struct PlacementCase {
    // A placement is a function and not a ready layout, so nodes are made when the test body calls
    // it with its scene and not while the table is being built.
    std::string name;
    Layout::ClippingType type;
    std::function<Layout*(Node* scene)> place;
    Rect covered;  // in window points
};

class ClipPlacementTest : public LayoutTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(ClipPlacementTest, ContentShowsExactlyOverTheLayout) {
    const PlacementCase& c = GetParam();
    Layout* layout = c.place(scene());
    layout->setClippingType(c.type);
    layout->setClippingEnabled(true);
    // Large and centred on the layout's origin, so that it covers the window however the parent
    // turns or mirrors it.
    LayerColor* content = LayerColor::create(Color4B(0, 255, 0, 255), 2000, 2000);
    content->setPosition(Vec2(-1000, -1000));
    layout->addChild(content);
    stepFrame();
    // The name decides this step: cases with "Moved" in it are drawn once, shifted by (150, 50)
    // and drawn again, so a clip area kept from the first frame would show. Renaming such a case
    // would drop the move and make its expected rectangle wrong.
    if (c.name.find("Moved") != std::string::npos) {
        layout->setPosition(layout->getPosition() + Vec2(150, 50));
        stepFrame();
    }
    const cctest::RgbaImage frame = readFrame();
    const Rect& r = c.covered;
    // The upper limits are exclusive, hence the 1 taken off. A layout from x = 250 that is 100
    // wide has its last pixel at 349.
    const int left = static_cast<int>(r.getMinX()), right = static_cast<int>(r.getMaxX()) - 1;
    const int bottom = static_cast<int>(r.getMinY()), top = static_cast<int>(r.getMaxY()) - 1;
    for (const auto& [x, y] : {std::pair{left, bottom}, {right, bottom}, {left, top}, {right, top}}) {
        EXPECT_TRUE(isColor(frame, x, y, 0, 255, 0)) << "inside at " << x << "," << y;
    }
    // One sample a single pixel beyond each of the four edges, left, right, bottom and top.
    for (const auto& [x, y] : {std::pair{left - 1, bottom}, {right + 1, top}, {left, bottom - 1}, {right, top + 1}}) {
        EXPECT_TRUE(isColor(frame, x, y, 0, 0, 0)) << "outside at " << x << "," << y;
    }
}

Layout* plainAt(Node* parent, const Vec2& position, const Vec2& anchor) {
    Layout* layout = layoutOf(Layout::Type::ABSOLUTE, Size(100, 60));
    layout->setAnchorPoint(anchor);
    layout->setPosition(position);
    parent->addChild(layout);
    return layout;
}

// The transform sits on a plain node above the layout, so the layout's own position, rotation and
// scale are neutral and clipping has to take its ancestors into account.
Layout* underParent(Node* scene, const Vec2& parentPosition, float rotation, float scaleX) {
    Node* parent = Node::create();
    parent->setPosition(parentPosition);
    parent->setRotation(rotation);
    parent->setScaleX(scaleX);
    scene->addChild(parent);
    return plainAt(parent, Vec2::ZERO, Vec2::ZERO);
}

std::vector<PlacementCase> placementCases() {
    // The empty braces leave the clipping kind to be filled in by the loop below. Rectangles are
    // final window positions: (100, 100) moved by (150, 50) gives (250, 150), the centred anchor
    // gives 200 - 50 = 150 and 150 - 30 = 120, and mirroring makes the layout run from x = 300
    // back to 200.
    const std::vector<PlacementCase> shapes = {
        {"Moved", {}, [](Node* s) { return plainAt(s, Vec2(100, 100), Vec2::ZERO); }, Rect(250, 150, 100, 60)},
        {"CentredAnchor", {}, [](Node* s) { return plainAt(s, Vec2(200, 150), Vec2(0.5f, 0.5f)); },
         Rect(150, 120, 100, 60)},
        // A quarter turn clockwise: the layout's x axis points down the window.
        {"RotatedParent", {}, [](Node* s) { return underParent(s, Vec2(240, 160), 90, 1); }, Rect(240, 60, 60, 100)},
        {"MirroredParent", {}, [](Node* s) { return underParent(s, Vec2(300, 100), 0, -1); },
         Rect(200, 100, 100, 60)},
    };
    std::vector<PlacementCase> cases;
    for (const auto& [kind, type] : {std::pair{"Scissor", Layout::ClippingType::SCISSOR},
                                     std::pair{"Stencil", Layout::ClippingType::STENCIL}}) {
        // Taken by value, because the name and kind are changed here and the same shape is used
        // again for the other kind.
        for (PlacementCase shape : shapes) {
            shape.name = shape.name + kind;
            shape.type = type;
            cases.push_back(shape);
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Placements, ClipPlacementTest, ::testing::ValuesIn(placementCases()),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST_F(LayoutTest, AResizedStencilLayoutRedrawsItsRectangle) {
    Layout* layout = clipping(scene(), Rect(100, 100, 100, 100), Layout::ClippingType::STENCIL);
    layout->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 480, 320));
    stepFrame();
    // The layout ends at x = 200 for now, so this pixel is black. At 200 x 50 it reaches x = 300
    // but only y = 150, which brings this pixel in and puts (150, 160) out.
    EXPECT_TRUE(isColor(readFrame(), 250, 120, 0, 0, 0));
    layout->setContentSize(Size(200, 50));
    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    EXPECT_TRUE(isColor(frame, 250, 120, 0, 255, 0));
    EXPECT_TRUE(isColor(frame, 150, 160, 0, 0, 0));
}

TEST_F(LayoutTest, SwitchingClippingKindMakesOrDropsTheStencil) {
    Layout* layout = clipping(scene(), Rect(0, 0, 10, 10), Layout::ClippingType::STENCIL);
    EXPECT_NE(layout->getClippingStencil(), nullptr);
    // The stencil node exists only while clipping is enabled and of the stencil kind. Changing the
    // kind leaves clipping itself enabled, and changing back makes a stencil again.
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    EXPECT_EQ(layout->getClippingStencil(), nullptr);
    EXPECT_TRUE(layout->isClippingEnabled());
    layout->setClippingType(Layout::ClippingType::STENCIL);
    EXPECT_NE(layout->getClippingStencil(), nullptr);
    layout->setClippingEnabled(false);
    EXPECT_EQ(layout->getClippingStencil(), nullptr);
}

// --- Focus ---------------------------------------------------------------------------------------

TEST_F(LayoutTest, AccumulatedSizeSharesTheCrossLengthAndNeverDividesByZero) {
    Layout* row = layoutOf(Layout::Type::HORIZONTAL, Size(200, 100));
    for (int i = 0; i < 2; ++i) {
        Widget* child = box(20, 10);
        child->setLayoutParameter(linear(Gravity::NONE, Margin(4, 5, 4, 5)));
        row->addChild(child);
    }
    // Half of the margins count: each child adds 20 + 8 / 2 = 24 across and 10 + 10 / 2 = 15 up. A
    // row sums the widths to 48 and divides the summed height 30 by its two children.
    EXPECT_EQ(row->getLayoutAccumulatedSize(), Size(48, 15));

    // Children of an absolute layout carry no parameter: no margin, and no sharing.
    Layout* absolute = layoutOf(Layout::Type::ABSOLUTE, Size(200, 100));
    absolute->addChild(box(20, 10));
    absolute->addChild(box(30, 10));
    // Both axes are plain sums here, 20 + 30 and 10 + 10.
    EXPECT_EQ(absolute->getLayoutAccumulatedSize(), Size(50, 20));

    // A row holding only a column: the column's own size, no division by a count of zero.
    Layout* column = layoutOf(Layout::Type::VERTICAL, Size(100, 100));
    column->addChild(box(20, 10));
    column->addChild(box(30, 10));
    Layout* outer = layoutOf(Layout::Type::HORIZONTAL, Size(100, 100));
    outer->addChild(column);
    // A column shares the other axis: the widths 20 + 30 are divided by two, and the heights add
    // up to 20.
    EXPECT_EQ(column->getLayoutAccumulatedSize(), Size(25, 20));
    const Size size = outer->getLayoutAccumulatedSize();
    EXPECT_EQ(size, Size(25, 20));
    EXPECT_FALSE(std::isnan(size.width) || std::isnan(size.height));
    // A row with no children at all reports zero and not a division by its empty count.
    EXPECT_EQ(layoutOf(Layout::Type::HORIZONTAL, Size(10, 10))->getLayoutAccumulatedSize(), Size::ZERO);
}

// Exposes the searching rule of a layout.
class SearchLayout : public Layout {
public:
    // Follows the engine's create pattern: the object is initialised and autoreleased, so the
    // caller holds no reference of its own and the scene keeps it alive once added.
    static SearchLayout* create() {
        auto* layout = new SearchLayout();
        layout->init();
        layout->autorelease();
        return layout;
    }
    // The first call chooses a rule for the direction and stores it in onPassFocusToChild; the
    // second runs that rule to get a child's index.
    int indexFor(FocusDirection direction, Widget* base) {
        findProperSearchingFunctor(direction, base);
        return onPassFocusToChild(direction, base);
    }
};

TEST_F(LayoutTest, SearchingRuleWithoutAnyPlainWidgetFallsBackToTheNearestChild) {
    SearchLayout* layout = SearchLayout::create();
    layout->setContentSize(Size(400, 100));
    scene()->addChild(layout);
    Layout* far = layoutOf(Layout::Type::ABSOLUTE, Size(10, 10));
    far->setPosition(Vec2(300, 0));
    Layout* near = layoutOf(Layout::Type::ABSOLUTE, Size(10, 10));
    near->setPosition(Vec2(20, 0));
    layout->addChild(far);
    layout->addChild(near);
    Widget* base = box(10, 10);
    base->setPosition(Vec2(305, 5));
    scene()->addChild(base);
    // With no focusable leaf anywhere inside, every nested distance is the largest float, so the
    // nearest-child rule settles on the first child whatever the direction.
    for (auto direction : {Widget::FocusDirection::LEFT, Widget::FocusDirection::RIGHT, Widget::FocusDirection::UP,
                           Widget::FocusDirection::DOWN}) {
        // With two children 7 cannot be a real index, so a result of 0 proves that the stored rule
        // was replaced for this direction. It is set again in each round because the previous
        // round left its own rule behind.
        layout->onPassFocusToChild = [](Widget::FocusDirection, Widget*) { return 7; };
        EXPECT_EQ(layout->indexFor(direction, base), 0);
    }
}

TEST_F(LayoutTest, FocusMovesAlongARowAndStopsAtItsEnd) {
    Layout* row = layoutOf(Layout::Type::HORIZONTAL, Size(300, 50));
    scene()->addChild(row);
    std::vector<Widget*> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(box(20, 10));
        row->addChild(items.back());
    }
    // A child that cannot take focus is stepped over in both directions, so moving right from the
    // first lands on the third.
    items[1]->setFocusEnabled(false);
    stepFrame();
    // Gives the first item the focus to start from. The searches below move the focus themselves,
    // so their order matters: each starts from the item the one before it ended on.
    row->dispatchFocusEvent(nullptr, items[0]);
    EXPECT_EQ(row->findNextFocusedWidget(Widget::FocusDirection::RIGHT, items[0]), items[2]);
    EXPECT_TRUE(items[2]->isFocused());
    // There is nothing beyond the last item and the row does not loop, so the same item comes
    // back.
    EXPECT_EQ(row->findNextFocusedWidget(Widget::FocusDirection::RIGHT, items[2]), items[2]);
    EXPECT_EQ(row->findNextFocusedWidget(Widget::FocusDirection::LEFT, items[2]), items[0]);
    // Up runs across the row, which has no neighbour to offer there, so focus stays put. With no
    // current widget the answer is null.
    EXPECT_EQ(row->findNextFocusedWidget(Widget::FocusDirection::UP, items[0]), items[0]);
    EXPECT_EQ(row->findNextFocusedWidget(Widget::FocusDirection::LEFT, nullptr), nullptr);
}

}  // namespace
