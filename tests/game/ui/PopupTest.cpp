/*
 * Checks the popup builder from its rows to its reports: how tall and where rows are, which tags
 * they get, and what tint, sound and report a touch brings. A test adds rows to a ProbePopup,
 * shows it and sends touches, then reads the fixture's callback and sounds, the nodes themselves
 * or the pixels of a rendered frame. A report pairs a row's tag with an action number. Row heights
 * and edit box placement are driven by tables, with the expected height worked out from display
 * settings, labels or fixed numbers. Other tests cover ownership, touch capture by modal popups,
 * and typing through injected input.
 */
#include "game/ui/Popup.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AppWillEnterForegroundEvent.h"
#include "EventManager.h"
#include "PopupFixture.h"
#include "game/ui/PopupRowPieces.h"
#include "platform/linux/EditBoxImplLinux.h"
#include "support/InjectedInput.h"
#include "ui/Button.h"
#include "ui/Scale9Sprite.h"

using namespace cocos2d;
using popuptest::ProbePopup;
using popuptest::Report;

namespace {

class PopupTest : public popuptest::PopupFixture {
protected:
    // The row's label that the builder hung on its item.
    static Label* itemLabel(ProbePopup& popup, ssize_t row) {
        for (Node* child : popup.rowItem(row)->getChildren()) {
            if (auto* label = dynamic_cast<Label*>(child)) return label;
        }
        return nullptr;
    }
    // A child's box in window points.
    static Rect worldBox(const Node* child) {
        // The bounding box is in the parent's space. Only its origin is converted and the size is
        // kept, so the result holds as long as no ancestor is scaled or rotated.
        const Rect box = child->getBoundingBox();
        const Vec2 origin = child->getParent()->convertToWorldSpace(box.origin);
        return Rect(origin, box.size);
    }
    // The complete sound list of one tap on a row that clicks, in order. Comparing whole lists
    // also catches a sound that is played twice.
    std::vector<SoundTrack> pressAndRelease() { return {SoundTrackButtonPressed, SoundTrackButtonReleased}; }
};

TEST_F(PopupTest, At480x320RowsAre456WideFromX12WithTheFirstTopAt266) {
    ProbePopup popup(nullptr, &callback);
    // The design width of 480 less 12 on each side gives 456; taking the same off once more gives
    // the inner width of 432.
    EXPECT_EQ(popup.GetPopupWidth(), 456);
    EXPECT_EQ(popup.GetBeginLeftPos(), 12);
    EXPECT_EQ(popup.GetBeginTopPos(), 266);
    EXPECT_EQ(popup.GetInnerWidth(), 432);
    EXPECT_EQ(popup.GetEditBoxUnit(), 50);
    _textProperties s = style();
    popup.AddEmptyItem("row.png", kClipNone, true);
    popup.AddItemWithText("row.png", "Second", s, kClipNone, Color3B::WHITE, true);
    show(popup);

    // The fraction is dropped, so the row is a whole number of points tall and the pixel checks
    // below can name an exact line.
    const int second = static_cast<int>(1.2 * static_cast<double>(DisplaySettings::MenuHeight));
    // The empty row adds 40 and the text row the height worked out above.
    EXPECT_EQ(popup.GetPopupSize(), Size(456, static_cast<float>(40 + second)));
    const cctest::RgbaImage frame = readFrame();
    // The row fills columns 12 to 467, as 12 + 456 = 468 is the first column past it. Columns 11
    // and 468 must therefore show something other than white.
    EXPECT_TRUE(isColor(frame, 12, 245, 255, 255, 255));
    EXPECT_TRUE(isColor(frame, 467, 245, 255, 255, 255));
    EXPECT_FALSE(isColor(frame, 11, 245, 255, 255, 255));
    EXPECT_FALSE(isColor(frame, 468, 245, 255, 255, 255));
    EXPECT_TRUE(isColor(frame, 100, 265, 255, 255, 255));
    // The first row ends at 226, and the second covers the lines from 226 - second up to 225. This
    // samples its lowest line.
    EXPECT_TRUE(isColor(frame, 100, 226 - second, 255, 255, 255));
}

// --- Row heights ---

struct HeightCase {
    const char* name;
    float designWidth;
    // Must add exactly one row: the test expects tag 1 and compares the height of the whole popup
    // with that single row.
    std::function<int(ProbePopup&)> add;
    // The height the row must have, from what the builder made.
    std::function<int(ProbePopup&)> expected;
};

class RowHeightTest : public PopupTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(RowHeightTest, EachBuilderMakesItsRowAsTallAsItsRuleSays) {
    const HeightCase& c = GetParam();
    // Set before the popup is constructed, so that it is built for the width under test.
    glView()->setDesignResolutionSize(c.designWidth, 320, ResolutionPolicy::EXACT_FIT);
    ProbePopup popup(nullptr, &callback);
    ASSERT_EQ(c.add(popup), 1);
    show(popup);
    EXPECT_EQ(popup.rowSprite(0)->getBoundingBox().size.height, c.expected(popup));
    // With a single row the popup must be exactly as tall as the row. This catches a total that
    // was counted differently from the sprite that was made.
    EXPECT_EQ(popup.GetPopupSize().height, c.expected(popup));
}

// A factor of zero or below acts as 2. With a label 17 high, 0 and -1 both give a row of 34, and 3
// gives 51.
int labelRow(ProbePopup& popup, float factor) {
    _textProperties s = popuptest::PopupFixture::style(14);
    return popup.AddText("row.png", "Words", s, kClipNone, Color3B::WHITE, true, factor);
}

// Measures the label that the builder hung on the item and drops the fraction: 3 times 16.5 gives
// 49. The -1 matches no row height, so a missing label makes the test fail.
int labelTimes(ProbePopup& popup, float factor) {
    for (Node* child : popup.rowItem(0)->getChildren()) {
        if (auto* label = dynamic_cast<Label*>(child))
            return static_cast<int>(factor * label->getContentSize().height);
    }
    return -1;
}

// Builds a separate label instead of searching the row for one. Its text and size must stay the
// same as in the table entries that use it, or the two heights drift apart.
int measuredLabel(float factor) {
    _textProperties s = popuptest::PopupFixture::style(14);
    Label* label = PopupRowPieces::RowLabel("Words", s, Size::ZERO, 0, 0.2f);
    return static_cast<int>(factor * label->getContentSize().height);
}

// The product is cut, not rounded: 1.2 times 44 is 52.8 and gives 52.
int menuHeightTimes(double factor) {
    return static_cast<int>(factor * DisplaySettings::MenuHeight);
}

// Each entry pairs a builder with the rule for its height: a multiple of the menu height, a
// multiple of the label's height, the content plus margins, or a fixed number. The empty row is
// listed at two design widths to show that its 40 does not depend on the width.
const HeightCase kHeights[] = {
    {"ItemWithTextIsOnePointTwoMenuHeights", 480,
     [](ProbePopup& p) {
         _textProperties s = popuptest::PopupFixture::style();
         return p.AddItemWithText("row.png", "Words", s, kClipBottom, Color3B::WHITE, true);
     },
     [](ProbePopup&) { return menuHeightTimes(1.2); }},
    {"WrapTextIsTwiceTwoLabelHeights", 480,
     [](ProbePopup& p) {
         // The row is twice a block that is itself two labels high, hence the factor 4 below: a
         // label 17 high gives 68.
         _textProperties s = popuptest::PopupFixture::style(14);
         return p.AddWrapText("row.png", "Words", s, kClipNone, Color3B::WHITE, true, 0);
     },
     [](ProbePopup&) { return measuredLabel(4); }},
    {"RadioIsThreeLabelHeights", 480,
     [](ProbePopup& p) {
         _textProperties s = popuptest::PopupFixture::style(14);
         return p.AddItemWithTextAndRadioCheckIcon("row.png", "Words", s, "check.png", true, kClipNone,
                                                   Color3B::WHITE, true, false);
     },
     [](ProbePopup&) { return measuredLabel(3); }},
    {"MultilineToggleIsAnActionButtonHeight", 480,
     [](ProbePopup& p) {
         _multiLineItemText texts;
         texts.line1 = "One";
         texts.line1Style = popuptest::PopupFixture::style();
         return p.AddItemWithMultilineTextAndToggleIcon("row.png", texts, "toggle_off.png", "toggle_on.png",
                                                        false, kClipAll, Color3B::WHITE, true);
     },
     [](ProbePopup&) { return static_cast<int>(DisplaySettings::MenuActionButtonHeight); }},
    {"IconRowIsAMenuHeight", 480,
     [](ProbePopup& p) {
         _textProperties s = popuptest::PopupFixture::style();
         return p.AddItemWithTextAndIcons("row.png", "Words", "Sub", s, "small_icon.png", "small_icon.png",
                                          kClipAll, Color3B::WHITE, true);
     },
     [](ProbePopup&) { return menuHeightTimes(1); }},
    {"SecondHeaderIsEightTenthsOfAMenuHeight", 480,
     [](ProbePopup& p) {
         _textProperties s = popuptest::PopupFixture::style();
         return p.AddHeaderWithText2("36x96_blue.png", "36x96_blue_left.png", "Title", s, kClipTop,
                                     Color3B::WHITE);
     },
     [](ProbePopup&) { return menuHeightTimes(0.8); }},
    {"NodeRowIsTheNodeAndTwoMargins", 480,
     [](ProbePopup& p) {
         Node* node = Node::create();
         // Only the height of 21 enters the rule; the width of 30 plays no part.
         node->setContentSize(Size(30, 21));
         return p.AddNodeItem("row.png", node, kClipNone, Vec2(0.5f, 0.5f), Color3B::WHITE, true);
     },
     [](ProbePopup&) { return static_cast<int>(21 + 2 * DisplaySettings::DefaultMarginY); }},
    {"EmptyItemAt480", 480, [](ProbePopup& p) { return p.AddEmptyItem("row.png", kClipNone, true); },
     [](ProbePopup&) { return 40; }},
    {"EmptyItemAt960", 960, [](ProbePopup& p) { return p.AddEmptyItem("row.png", kClipBottom, true); },
     [](ProbePopup&) { return 40; }},
    {"TextFactorZeroIsTwiceTheLabel", 480, [](ProbePopup& p) { return labelRow(p, 0); },
     [](ProbePopup& p) { return labelTimes(p, 2); }},
    {"TextFactorBelowZeroIsTwiceTheLabel", 480, [](ProbePopup& p) { return labelRow(p, -1); },
     [](ProbePopup& p) { return labelTimes(p, 2); }},
    {"TextFactorThreeIsThreeTimesTheLabel", 480, [](ProbePopup& p) { return labelRow(p, 3); },
     [](ProbePopup& p) { return labelTimes(p, 3); }},
};

// The name function puts the entry's own name into the test's name, so names in the table must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Rows, RowHeightTest, ::testing::ValuesIn(kHeights),
                         [](const ::testing::TestParamInfo<HeightCase>& info) { return info.param.name; });

struct EditCase {
    const char* name;
    // Scales the room around the box. Zero and negative values act as 1 here, unlike in a text
    // row, where they act as 2.
    float factor;
    // Kept as a plain number and cast later, so that a value such as 7 can be passed as well.
    int placement;
    float height;
    // The height of the box's centre above the bottom of the row: at 25, a box 50 high stands on
    // the bottom edge.
    float boxY;
};

class EditRowHeightTest : public PopupTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditRowHeightTest, ThePlacementAndFactorSetTheRowHeightAndWhereTheBoxSits) {
    const EditCase& c = GetParam();
    ProbePopup popup(nullptr, &callback);
    _textProperties s = style();
    const int tag = popup.AddEditControl("row.png", "", "Name", s, kClipNone,
                                         ui::EditBox::InputMode::SINGLE_LINE, Color3B::WHITE, Color3B::WHITE,
                                         false, c.factor, static_cast<_typePadding>(c.placement));
    ASSERT_EQ(tag, 1);
    show(popup);
    EXPECT_EQ(popup.rowSprite(0)->getBoundingBox().size.height, c.height);
    Node* box = popup.rowItem(0)->getChildByTag(tag);
    ASSERT_NE(box, nullptr);
    // The box has this size in every case; the factor and the placement change only the row around
    // it.
    EXPECT_EQ(box->getContentSize(), Size(411, 50));
    // 228 is the middle of the row, which is 456 wide.
    EXPECT_EQ(box->getPosition(), Vec2(228, c.boxY));
}

// With a box of 50 and a factor of 2, centring gives a row of 100 with the box centre at 50.
// Bottom and top placement give 75: a centre at 25 covers 0 to 50, a centre at 50 covers 25 to 75.
// Without padding the factor has no effect and the row stays at 50.
const EditCase kEditRows[] = {
    {"NoPaddingIsTheBoxHeight", 2, 3, 50, 25},
    {"CentredAtFactorTwoIsTwiceTheBox", 2, 2, 100, 50},
    {"AboveThreeIsCentred", 2, 7, 100, 50},
    {"BottomAtFactorTwoIsOneAndAHalfBoxesBoxAtTheBottom", 2, 0, 75, 25},
    {"TopAtFactorTwoIsOneAndAHalfBoxesBoxAtTheTop", 2, 1, 75, 50},
    {"AFactorOfZeroActsAsOne", 0, 0, 50, 25},
    {"ANegativeFactorActsAsOne", -2, 1, 50, 25},
};

INSTANTIATE_TEST_SUITE_P(Placements, EditRowHeightTest, ::testing::ValuesIn(kEditRows),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

// --- Tags ---

TEST_F(PopupTest, SeparatorsCountRowsAsTold) {
    ProbePopup popup(nullptr, &callback);
    // Returns 0 but still uses up a number, so the next row gets 2 and not 1.
    EXPECT_EQ(popup.AddHeaderItemSeperator("left_stretcher.png", Color3B::WHITE), 0);
    EXPECT_EQ(popup.AddEmptyItem("row.png", kClipNone, true), 2);
    _textProperties s = style();
    // Returns 3 and uses up 4 as well, so the next row gets 5. The four rows carry the tags 0, 2,
    // 3 and 5, which is why a tag cannot be turned into a row index by subtracting one.
    EXPECT_EQ(popup.AddItemSeperator("left_stretcher.png", Color3B::WHITE), 3);
    EXPECT_EQ(popup.AddItemWithText("row.png", "After", s, kClipNone, Color3B::WHITE, true), 5);
    show(popup);
    EXPECT_EQ(popup.rowCount(), 4);
    EXPECT_EQ(popup.rowSprite(0)->getBoundingBox().size.height, 1);
    // Rows are addressed by index here, 3 being the last one, while the report carries its tag, 5.
    tapAt(popup.rowCentre(3));
    EXPECT_EQ(callback.reports, (std::vector<Report>{{5, 1001}}));
}

TEST_F(PopupTest, AnImageThatIsNoFileOrFrameMakesNoRowAndUsesNoTag) {
    ProbePopup popup(nullptr, &callback);
    _textProperties s = style();
    EXPECT_EQ(popup.AddEmptyItem("missing.png", kClipNone, true), -1);
    EXPECT_EQ(popup.AddItemWithText("row.png", "Text", s, kClipNone, Color3B::WHITE, true), 1);
    // The row image exists and one of the icons does not, which is enough to refuse the whole row.
    // No tag is lost by it: the next row gets 2.
    EXPECT_EQ(popup.AddItemWithTextAndToggleIcon("row.png", "Toggle", s, "toggle_off.png", "no_such_icon.png",
                                                 true, kClipNone, Color3B::WHITE, true),
              -1);
    EXPECT_EQ(popup.AddEmptyItem("row.png", kClipNone, true), 2);
    EXPECT_EQ(popup.rowCount(), 2);
    show(popup);
    tapAt(popup.rowCentre(1));
    EXPECT_EQ(callback.reports, (std::vector<Report>{{2, 1001}}));
}

// --- Taps ---

class TwoRowPopupTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        popup = std::make_unique<ProbePopup>(nullptr, &callback);
        _textProperties s = style();
        popup->AddItemWithText("row.png", "One", s, kClipNone, Color3B::WHITE, true);
        popup->AddItemWithText("row.png", "Two", s, kClipBottom, Color3B::WHITE, true);
        show(*popup);
    }
    void TearDown() override {
        // The popup goes first, while the fixture is still set up. Left to the member's own
        // destructor, it would outlive the base class's TearDown.
        popup.reset();
        PopupTest::TearDown();
    }
    std::unique_ptr<ProbePopup> popup;
};

TEST_F(TwoRowPopupTest, TheRowUnderTheReleaseDecides) {
    const Vec2 one = popup->rowCentre(0);
    const Vec2 two = popup->rowCentre(1);
    // The first gesture jumps to the other row without a move, the second gets there through two
    // moves. In both, the row where the press began has no say.
    down(one.x, one.y);
    up(two.x, two.y);
    down(one.x, one.y);
    move(one.x, one.y - 5);
    move(two.x, two.y);
    up(two.x, two.y);
    EXPECT_EQ(callback.reports, (std::vector<Report>{{2, 1001}, {2, 1001}}));
}

TEST_F(TwoRowPopupTest, AModalPopupReportsARowReleasedOnAfterABeginOutsideButNothingAfterAMoveOutside) {
    const Vec2 two = popup->rowCentre(1);
    // (5, 5) is left of the rows, which begin at x = 12. The modal popup takes this touch all the
    // same and goes by where it is released.
    down(5, 5);
    up(two.x, two.y);
    EXPECT_EQ(callback.reports, (std::vector<Report>{{2, 1001}}));
    callback.reports.clear();
    // Two ways to leave a pressed row: a move outside before the release, and a release outside
    // without a move. Neither may count as a tap.
    down(two.x, two.y);
    move(5, 5);
    up(5, 5);
    down(two.x, two.y);
    up(5, 5);
    EXPECT_TRUE(callback.reports.empty());
}

TEST_F(TwoRowPopupTest, APressTintsTheRowAndItsCornersWithTheClickAndTheReleaseRestoresThem) {
    Sprite* row = popup->rowSprite(1);
    // Corner pieces are children of the row sprite and are recognised by name. The nodes are kept
    // so that the same four can be checked again after the release.
    std::vector<Node*> corners;
    for (Node* child : row->getChildren()) {
        if (child->getName() == "edgePiece") corners.push_back(child);
    }
    ASSERT_EQ(corners.size(), 4u);
    const Vec2 two = popup->rowCentre(1);
    down(two.x, two.y);
    EXPECT_TRUE(tinted(row));
    for (Node* corner : corners) EXPECT_TRUE(tinted(corner));
    // Read while the row is held: the click belongs to the press and does not wait for the
    // release.
    EXPECT_EQ(sounds, std::vector<SoundTrack>{SoundTrackButtonPressed});
    up(two.x, two.y);
    EXPECT_EQ(row->getColor(), Color3B::WHITE);
    for (Node* corner : corners) EXPECT_EQ(corner->getColor(), Color3B::WHITE);
    EXPECT_EQ(sounds, pressAndRelease());
    stepFrame();
    // The corner set narrows the row by a corner on each side; the corners fill the ends again.
    const cctest::RgbaImage frame = readFrame();
    // Columns 13 and 466 lie one pixel inside the ends of the full row, where the corners draw and
    // the narrowed sprite does not reach.
    EXPECT_TRUE(isColor(frame, 13, static_cast<int>(two.y), 255, 255, 255));
    EXPECT_TRUE(isColor(frame, 466, static_cast<int>(two.y), 255, 255, 255));
}

// The corner set moves the background a corner's width right inside its item: the row answers and
// clicks where the background is drawn, to both of its ends.
TEST_F(TwoRowPopupTest, ARowWithCornersAnswersAcrossTheWidthItsBackgroundIsDrawnAt) {
    const float y = popup->rowCentre(1).y;
    // A corner is 8 wide, so the background covers 20 to 460 and the taps land at 22 and 458.
    const float left = 12 + 8;
    const float right = 12 + 456 - 8;
    for (float x : {left + 2, right - 2}) {
        // Sounds are cleared on each round but reports are not, so the check after the loop sees
        // both taps.
        sounds.clear();
        tap(x, y);
        EXPECT_EQ(sounds, pressAndRelease()) << x;
    }
    EXPECT_EQ(callback.reports, (std::vector<Report>{{2, 1001}, {2, 1001}}));
}

TEST_F(TwoRowPopupTest, ReturningToTheForegroundUntintsAPressedRow) {
    const Vec2 one = popup->rowCentre(0);
    down(one.x, one.y);
    ASSERT_TRUE(tinted(popup->rowSprite(0)));
    AppWillEnterForegroundEvent event;
    // No release has come yet, so the event alone must restore the colour. It has to do so before
    // FireEvent returns, as the colour is read on the next line.
    EventManager::GetInstance()->FireEvent(&event);
    EXPECT_EQ(popup->rowSprite(0)->getColor(), Color3B::WHITE);
    // The touch is still down at this point; the cancel ends it before the popup is destroyed.
    cancel(one.x, one.y);
}

TEST_F(PopupTest, AHeaderIsSilentUnlessItsOptionButtonIsHitInItsBoxGrownLeftAndDown) {
    ProbePopup popup(nullptr, &callback);
    _multiLineItemText texts;
    texts.line1 = "Title";
    texts.line1Style = style(14);
    texts.line2 = "Subtitle";
    texts.line2Style = style(10);
    _textProperties s = style();
    popup.AddEmptyItem("row.png", kClipNone, true);
    // Narrow ends: the option icon sits inside the row (its place ignores the left end's width).
    ASSERT_EQ(popup.AddHeaderWithMultilineText("36x96_blue.png", "edge_narrow.png", "edge_narrow.png",
                                               "option.png", texts, kClipTop, Color3B::WHITE, false),
              2);
    show(popup);
    // The icon is a child of the row sprite, so its box is turned into window points once, before
    // the taps are aimed at it.
    const Rect option = worldBox(popup.rowSprite(1)->getChildByTag(1003));
    const Vec2 header = popup.rowCentre(1);

    // A hundred points left of the centre is the header's body, which reports but neither clicks
    // nor tints.
    tap(header.x - 100, header.y);
    EXPECT_TRUE(sounds.empty());
    EXPECT_FALSE(tinted(popup.rowSprite(1)));
    tap(option.getMidX(), option.getMidY());
    EXPECT_EQ(sounds, pressAndRelease());
    sounds.clear();
    // This point is a twentieth of the icon's size beyond its lower left corner: for an icon of 20
    // by 20, one point out on both sides. The answering area reaches that far.
    tap(option.getMinX() - 0.05f * option.size.width, option.getMinY() - 0.05f * option.size.height);
    EXPECT_EQ(sounds, pressAndRelease());
    sounds.clear();
    // The icon's own box answers up to its right edge, though the row sprite stands off its item.
    tap(option.getMaxX() - 1, option.getMidY());
    EXPECT_EQ(sounds, pressAndRelease());
    sounds.clear();
    // The same distance beyond the right edge, and then beyond the top, falls to the body. Both
    // taps must be silent, so one check after the pair is enough.
    tap(option.getMaxX() + 0.05f * option.size.width, option.getMidY());
    tap(option.getMidX(), option.getMaxY() + 0.05f * option.size.height);
    EXPECT_TRUE(sounds.empty());
    // This header reports tag 1 wherever it stands.
    EXPECT_EQ(callback.reports,
              (std::vector<Report>{{1, 1001}, {1, 1003}, {1, 1003}, {1, 1003}, {1, 1001}, {1, 1001}}));
}

TEST_F(PopupTest, RadioRowsReportTheirTagAndLeaveOnlyTheTappedMarkShown) {
    ProbePopup popup(nullptr, &callback);
    _textProperties s = style();
    // The first row starts with its mark shown, the other two without.
    for (int i = 0; i < 3; ++i) {
        popup.AddItemWithTextAndRadioCheckIcon("row.png", "Choice", s, "check.png", i == 0, kClipNone,
                                               Color3B::WHITE, true, false);
    }
    show(popup);
    tapAt(popup.rowCentre(1));
    EXPECT_EQ(callback.reports, (std::vector<Report>{{2, 1004}}));
    // The mark's child tag is also the reported action. Tapping the second row must show its own
    // mark and hide the one the first row started with.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(popup.rowSprite(i)->getChildByTag(1004)->isVisible(), i == 1) << i;
    EXPECT_EQ(sounds, pressAndRelease());
}

TEST_F(PopupTest, AToggleRowFlipsItsIconsOnEveryTap) {
    ProbePopup popup(nullptr, &callback);
    _textProperties s = style();
    // The off icon comes before the on icon in the arguments, and the flag after them starts the
    // row switched on.
    popup.AddItemWithTextAndToggleIcon("row.png", "Sound", s, "toggle_off.png", "toggle_on.png", true,
                                       kClipNone, Color3B::WHITE, true);
    show(popup);
    Node* on = popup.rowSprite(0)->getChildByTag(1006);
    Node* off = popup.rowSprite(0)->getChildByTag(1007);
    ASSERT_TRUE(on && off);
    EXPECT_TRUE(on->isVisible());
    EXPECT_FALSE(off->isVisible());
    tapAt(popup.rowCentre(0));
    EXPECT_FALSE(on->isVisible());
    EXPECT_TRUE(off->isVisible());
    // The second tap has to undo the first; a single tap could not tell flipping from plain
    // switching off.
    tapAt(popup.rowCentre(0));
    EXPECT_TRUE(on->isVisible());
    EXPECT_FALSE(off->isVisible());
    // The report is 1008 both times, not the 1006 or 1007 that tag the two icons, so an owner
    // cannot read the new state from the number.
    EXPECT_EQ(callback.reports, (std::vector<Report>{{1, 1008}, {1, 1008}}));
}

TEST_F(PopupTest, ALeftRightRowReportsTheCellIndexAndTheGapBetweenIsTheRowBody) {
    ProbePopup popup(nullptr, &callback);
    popup.AddItemWithButtonsLeftRight("unused", "No", "Yes", kClipBottom, Color4B::BLACK, Color4B::BLACK, 12,
                                      12, cctest::kDejaVuSans, cctest::kDejaVuSans, Color3B::WHITE);
    show(popup);
    MenuItem* item = popup.rowItem(0);
    ASSERT_EQ(item->getChildrenCount(), 3);
    // The cells are children 1 and 2, left before right; child 0 is not a cell.
    const Rect left = worldBox(item->getChildren().at(1));
    const Rect right = worldBox(item->getChildren().at(2));
    EXPECT_FLOAT_EQ(right.getMinX() - left.getMaxX(), 1);
    down(left.getMidX(), left.getMidY());
    // Checked while the touch is held: the tint stays on the pressed cell and does not spread to
    // its neighbour.
    EXPECT_TRUE(tinted(item->getChildren().at(1)));
    EXPECT_FALSE(tinted(item->getChildren().at(2)));
    up(left.getMidX(), left.getMidY());
    tap(right.getMidX(), right.getMidY());
    // The gap is one point wide, so half a point past the left cell is its middle.
    tap(left.getMaxX() + 0.5f, left.getMidY());
    // In this row the action is the index of the cell, 0 or 1, and only the gap gives the usual
    // 1001.
    EXPECT_EQ(callback.reports, (std::vector<Report>{{1, 0}, {1, 1}, {1, 1001}}));
}

TEST_F(PopupTest, ClickableTextReports1005OnlyOnTheTextAndMakesNoSound) {
    ProbePopup popup(nullptr, &callback);
    _textProperties s = style();
    popup.AddClickableText("row.png", "Forgot?", s, kClipNone, Color3B::WHITE, true, 2);
    show(popup);
    const Rect text = worldBox(popup.rowSprite(0)->getChildByTag(1005));
    tap(text.getMidX(), text.getMidY());
    // Twenty points left of the text is still inside the row, so this tap counts as one on the
    // body.
    tap(text.getMinX() - 20, text.getMidY());
    EXPECT_EQ(callback.reports, (std::vector<Report>{{1, 1005}, {1, 1001}}));
    EXPECT_TRUE(sounds.empty());
}

TEST_F(PopupTest, AModalPopupWithoutRowsSwallowsEveryTouchAndReportsNothing) {
    int clicks = 0;
    ui::Button* below = ui::Button::create();
    // Without this the button would take its size from its textures, of which it has none, and the
    // size set next would have no effect.
    below->ignoreContentAdaptWithSize(false);
    below->setContentSize(Size(480, 320));
    below->setPosition(Vec2(240, 160));
    below->addClickEventListener([&clicks](Ref*) { ++clicks; });
    // The button covers the whole window, so a touch that the popup lets through is counted
    // wherever it lands.
    scene()->addChild(below);
    ProbePopup popup(nullptr, &callback);
    show(popup);
    // With a height of zero there is no row area to hit, so it is the modal setting alone that
    // keeps the taps from the button.
    EXPECT_EQ(popup.GetPopupSize(), Size(456, 0));
    tap(240, 160);
    tap(5, 300);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(callback.reports.empty());
}

TEST_F(PopupTest, ANonModalPopupLetsTouchesOutsideItsRowsReachAButtonBelow) {
    int clicks = 0;
    ui::Button* below = ui::Button::create();
    below->ignoreContentAdaptWithSize(false);
    below->setContentSize(Size(480, 320));
    below->setPosition(Vec2(240, 160));
    below->addClickEventListener([&clicks](Ref*) { ++clicks; });
    scene()->addChild(below);
    ProbePopup popup(nullptr, &callback);
    _textProperties s = style();
    popup.AddItemWithText("row.png", "Row", s, kClipNone, Color3B::WHITE, true);
    // Lets go of touches outside the rows. Touches on a row are still kept from the button, as the
    // unchanged click count below shows.
    popup.SetModalEnabled(false);
    show(popup);
    // This point must lie below the single row, which hangs from the top of the popup.
    tap(240, 20);
    EXPECT_EQ(clicks, 1);
    tapAt(popup.rowCentre(0));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(callback.reports, (std::vector<Report>{{1, 1001}}));
}

// An owner that closes on the first tap: it removes the menu and deletes the builder in its handler.
class ClosingOwner : public IMenuCallback {
public:
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, Touch*, Event*) override {
        reports.push_back({tag, static_cast<int>(action)});
        // The menu is reached through the builder, so it has to be taken off the scene before the
        // builder is deleted.
        popup->GetPopup()->removeFromParent();
        delete popup;
        // Clearing the pointer lets the test see that the delete took place. It also means this
        // owner can handle one tap only.
        popup = nullptr;
    }
    // Owned by this class once set, as the handler deletes it. The builder needs the owner's
    // address in its constructor, so the pointer is filled in afterwards.
    Popup* popup = nullptr;
    std::vector<Report> reports;
};

TEST_F(PopupTest, AnOwnerMayDeleteTheBuilderInItsHandlerAndTheReleaseSoundStillPlays) {
    ClosingOwner owner;
    // Allocated with new because the handler deletes it. The local pointer must not be used once
    // the tap has been sent.
    auto* popup = new ProbePopup(nullptr, &owner);
    owner.popup = popup;
    _textProperties s = style();
    popup->AddItemWithText("row.png", "Close", s, kClipBottom, Color3B::WHITE, true);
    show(*popup);
    tapAt(popup->rowCentre(0));
    EXPECT_EQ(owner.popup, nullptr);
    EXPECT_EQ(owner.reports, (std::vector<Report>{{1, 1001}}));
    // The list holds the release click too, although the builder is gone by the time the tap has
    // finished.
    EXPECT_EQ(sounds, pressAndRelease());
    // One more frame runs after the deletion, so that work put off to the next frame is also
    // carried out within the test.
    stepFrame();
}

// --- The edit row ---

class EditRowTest : public PopupTest {
protected:
    // Factor 1 without padding makes the row exactly as tall as its box, so the centre of the row,
    // where typeInto taps, is inside the box.
    int addEditRow(ProbePopup& popup, bool password) {
        _textProperties s = style();
        return popup.AddEditControl("row.png", "", "Name", s, kClipNone, ui::EditBox::InputMode::SINGLE_LINE,
                                    Color3B::WHITE, Color3B::WHITE, password, 1, kPaddingNone);
    }
    // The tap starts the editing, the text follows, and Return ends it. A frame runs after each
    // step so that it takes effect before the next one is sent.
    void typeInto(ProbePopup& popup, ssize_t row, const std::string& text) {
        const Vec2 centre = popup.rowCentre(row);
        cctest::InjectedInput input(gl());
        input.tap(centre.x, centre.y);
        stepFrame();
        input.text(text);
        stepFrame();
        input.key(GLKey::Return);
        stepFrame();
    }
};

TEST_F(EditRowTest, TypedTextComesBackByTheRowTagAndTheHundredAndFirstCharacterIsRefused) {
    ProbePopup popup(nullptr, &callback);
    _textProperties s = style();
    popup.AddItemWithText("row.png", "Title", s, kClipNone, Color3B::WHITE, true);
    const int tag = addEditRow(popup, false);
    ASSERT_EQ(tag, 2);
    show(popup);
    typeInto(popup, 1, "Picasso");
    EXPECT_EQ(popup.GetEditText(tag), "Picasso");
    // Tag 1 is a text row and 0 belongs to no row. Both give an empty string, so an empty answer
    // does not prove that an edit row exists.
    EXPECT_EQ(popup.GetEditText(1), "");
    EXPECT_EQ(popup.GetEditText(0), "");
    EXPECT_TRUE(callback.reports.empty());

    // Empties the box so that the count starts at zero: with the seven letters of the first text
    // still there, a hundred more would not fit. The result is true for an edit row and false for
    // any other kind, as the next line shows.
    EXPECT_TRUE(popup.SetEditText(tag, ""));
    EXPECT_FALSE(popup.SetEditText(1, "x"));
    typeInto(popup, 1, std::string(100, 'a'));
    // The box already holds its limit of 100, so this letter must leave the text as it was.
    typeInto(popup, 1, "b");
    EXPECT_EQ(popup.GetEditText(tag), std::string(100, 'a'));
    // Editing began twice per typed text: a click and, a tenth of a second later, its release.
    stepFrame(0.2f);
    EXPECT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), SoundTrackButtonPressed);
}

TEST_F(EditRowTest, APasswordRowShowsDotsForWhatIsTyped) {
    ProbePopup popup(nullptr, &callback);
    const int tag = addEditRow(popup, true);
    show(popup);
    typeInto(popup, 0, "secret");
    // The row returns the text as typed. Only the label that is drawn is masked, with one dot per
    // character: six letters, six dots.
    EXPECT_EQ(popup.GetEditText(tag), "secret");
    auto* box = dynamic_cast<ui::EditBox*>(popup.rowItem(0)->getChildByTag(tag));
    ASSERT_NE(box, nullptr);
    // The drawn label is reached through the platform's own implementation, so this cast holds on
    // Linux only.
    auto* impl = static_cast<ui::EditBoxImplLinux*>(box->getImpl());
    EXPECT_EQ(impl->getTextLabel()->getString(), "\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF");
}

// --- Small pieces ---

TEST_F(PopupTest, ClippedBackgroundsAreCutFromTheirOwnFrameAndLeaveTheCachedOneWhole) {
    // The flags choose the corners to keep. From a frame of 24 by 24, one corner gives a quarter
    // of 12 by 12, four give the whole, and none gives a single point.
    ui::Scale9Sprite* corner = Popup::CreateClippedBg(true, false, false, false);
    ui::Scale9Sprite* none = Popup::CreateClippedBg(false, false, false, false);
    ui::Scale9Sprite* all = Popup::CreateClippedBg(true, true, true, true);
    ASSERT_TRUE(corner && none && all);
    EXPECT_EQ(corner->getContentSize(), Size(12, 12));
    EXPECT_EQ(none->getContentSize(), Size(1, 1));
    EXPECT_EQ(all->getContentSize(), Size(24, 24));
    // The cached frame is shared by later sprites, so cutting must not change it. It is read last,
    // after all three backgrounds have been made.
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("bg_round_white.png")->getRect().size,
              Size(24, 24));
}

}  // namespace
