/*
 * Drives a list popup through a drawn scene with synthetic touches and checks what the owner hears
 * and what appears. A test calls make(), adds its rows and then calls show(), which builds the
 * popup node, attaches it and runs a frame; after that rows are found by tag, counted from 1 at
 * the top. Touches come back as entries in the owner's reports and in the recorded sounds, while
 * child nodes and pixels show what was drawn. The list is a raw pointer shared by fixture and
 * tests, deleted in TearDown unless an owner's handler dropped it earlier.
 */
#include "game/ui/MenuPopup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Menu.h"
#include "DisplaySettings.h"
#include "GameSettings.h"
#include "SoundManager.h"
#include "game/ui/ArtFixture.h"
#include "game/ui/ProgressBarV2.h"
#include "ui/ScrollView.h"

using namespace cocos2d;

namespace {

// One call of the owner's handler, flattened to plain values so that whole sequences can be
// compared with ==. The touch itself is not kept, since its pointer may be stale by the time a
// test looks; withTouch only tells whether a touch or an event came along. A row tap gives {1,
// 1001, true}, the delete button {1, 1015, false}.
struct Report {
    int tag;
    int action;
    bool withTouch;
    bool operator==(const Report& o) const { return tag == o.tag && action == o.action && withTouch == o.withTouch; }
};

// Stands in for the screen that owns the list. It is a member of the fixture and not of the list,
// so it survives a handler that deletes the list.
class Owner : public IMenuCallback {
public:
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, Touch* touch, Event* event) override {
        // The report is stored before onReport runs, because onReport may destroy the list that is
        // making this call. Nothing after it touches the list.
        reports.push_back({tag, static_cast<int>(action), touch != nullptr || event != nullptr});
        if (onReport) onReport();
    }
    std::vector<Report> reports;
    // What the owner does next, inside its handler.
    std::function<void()> onReport;
};

// Lists in the 480 x 320 frame: rows 456 points wide from x 12; streak rows 36.4 high. Backgrounds are
// white, carats blue (8 x 20), the delete button red (30 x 24).
class MenuPopupTest : public gametest::ArtFixture {
protected:
    // The base fixture comes first because the art helpers and the scene belong to it. The frames
    // have distinct saturated colours so that one pixel tells them apart, and their sizes feed the
    // numbers expected below: the 6-wide corner piece, for example, is what narrows a clipped row
    // by 2 * 6.
    void SetUp() override {
        ArtFixture::SetUp();
        DisplaySettings::init();
        DisplaySettings::GlobalIconWidth = DisplaySettings::GlobalIconHeight = 0;
        // The hook captures this fixture, so TearDown has to clear it before the fixture goes
        // away; otherwise a later sound would write into a dead vector.
        SoundManager::SetPlayHook([this](SoundTrack track) { sounds.push_back(track); });
        file("MenuItem.png", 10, 10);
        file("bot_left_corner.png", 6, 6, 200, 200, 200);
        file("bot_rectangle.png", 6, 4, 200, 200, 200);
        frame("carat.png", 8, 20, 0, 0, 255);
        frame("other.png", 8, 20, 0, 0, 255);
        frame("option.png", 20, 20, 0, 255, 0);
        frame("delete_red_small.png", 30, 24, 255, 0, 0);
        frame("avatar.png", 20, 20, 255, 255, 0);
        frame("frame.png", 20, 20, 255, 0, 255);
        frame("user_img_flag.png", 12, 8);
        frame("main_shadow_stretcher.png", 10, 4);
        frame("main_shadow_corner.png", 6, 6);
        font("Gotham-Black.ttf");
        texts.line1 = "Ann";
        texts.line1Style = _textProperties("Gotham-Black.ttf", 8, Color3B::BLACK);
        texts.line2Style = texts.line3Style = texts.line1Style;
    }
    // Puts back the process-wide settings that this fixture or a test may have changed, such as
    // the tablet flag, so that the order of tests does not matter.
    void TearDown() override {
        SoundManager::SetPlayHook(nullptr);
        GameSettings::SetSoundEnabled(true);
        DisplaySettings::isIPad = false;
        // The list goes while the scene and the engine are still up. When a handler has already
        // deleted it the pointer is null, and deleting null does nothing.
        delete list;
        DisplaySettings::GlobalIconWidth = DisplaySettings::GlobalIconHeight = 0;
        ArtFixture::TearDown();
    }

    // Creates the list with its upper edge at the given height and the recording owner as its
    // callback. The old pointer is overwritten without a delete, so a second call in one test is
    // fine only after the first list was dropped and the pointer nulled.
    MenuPopup* make(float top = 300) {
        list = new MenuPopup(nullptr, &owner, Vec2(0, top));
        return list;
    }
    // Adds the standard swipeable row: avatar, text and the carat image, with no streak text. A
    // new avatar sprite is made for each call, because a node can have only one parent. The result
    // is the tag of the new row.
    int streakRow(_typeClip clip = kClipNone) {
        return list->AddItemWithMultiTextAndIconsAndStreakCount("MenuItem.png", texts, Sprite::createWithSpriteFrameName("avatar.png"),
                                                                "", "carat.png", "", clip);
    }
    // Rows must be added before this call, since the popup node is built from them here. The frame
    // that follows brings the scene up to date, including the order of children that the lookups
    // by index rely on.
    void show(Node* parent = nullptr) {
        list->CreatePopup();
        (parent != nullptr ? parent : scene())->addChild(list->GetPopup(), 1);
        stepFrame();
    }
    // The row item's first child in front of the shadow strips.
    Sprite* rowSprite(int tag) {
        // Tags start at 1 and children at 0, so tag 2 reads child 1. The shadow strips sit at z
        // order -1 and are skipped, which makes the lookup work for the first and last row as well
        // as for those between.
        for (Node* child : list->GetPopup()->getChildren().at(tag - 1)->getChildren())
            if (child->getLocalZOrder() >= 0) return static_cast<Sprite*>(child);
        return nullptr;
    }
    static Vec2 worldCentre(const Node* node) {
        // A bounding box is given in the parent's space, so the parent and not the node itself has
        // to convert it. Converting through the node would apply its offset twice.
        const Rect box = node->getBoundingBox();
        return node->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
    }
    bool deleteShown(int tag) { return rowSprite(tag)->getChildByName(MenuPopup::kDeleteButton) != nullptr; }
    // The lower part of the carat of a row, below the button's title.
    Vec2 caratSpot(int tag) {
        // The point lies 2 above the lower edge of the 20-high carat. It serves both as the pixel
        // to read and as the place to tap the delete button once that covers the carat.
        const Node* carat = rowSprite(tag)->getChildByName(MenuPopup::caratChild);
        const Rect box = carat->getBoundingBox();
        return rowSprite(tag)->convertToWorldSpace(Vec2(box.getMidX(), box.getMinY() + 2));
    }
    // Steps a frame first so that the pixel shows the state after the latest touch. Pure red
    // appears in this fixture's art only in the delete button, so a red pixel means that the
    // button is drawn there.
    bool redAt(const Vec2& p) {
        stepFrame();
        return isColor(readFrame(), static_cast<int>(p.x), static_cast<int>(p.y), 255, 0, 0);
    }
    // Row 1 of a list at top 300 spans y 263.6 .. 300; row 2 227.2 .. 263.6.
    static float rowY(int tag) { return 300 - 36.4f * (tag - 1) - 18; }

    Owner owner;
    // Owned by the fixture. A handler that deletes the list must set this to null, or TearDown
    // would delete it again.
    MenuPopup* list = nullptr;
    _multiLineItemText texts;
    std::vector<SoundTrack> sounds;
};

// --- Swipe to delete ---

struct SwipeCase {
    const char* name;
    // The steps are relative and add up: {2, 60} starting from x 30 moves the touch to 32 and then
    // to 92.
    std::vector<float> moves;  // x steps of the touch, in order
    bool swipeToDelete;
    bool shown;
};

// Combines the list fixture with a case table, so each case gets a fresh scene, list and owner.
class MenuPopupSwipe : public MenuPopupTest, public ::testing::WithParamInterface<SwipeCase> {};

// The threshold is strict and is judged on the first move alone. A first step of 4 shows the
// button and one of exactly 3 does not; in {2, 60} the first step is too short and the later jump
// to 92 cannot make up for it. A leftward move of 20 shows nothing either, so the direction counts
// and not just the distance.
TEST_P(MenuPopupSwipe, OnlyAFirstMoveOfMoreThan3PointsRightShowsTheButtonOverTheCarat) {
    const SwipeCase& c = GetParam();
    make();
    streakRow();
    list->setSwipeToDelete(c.swipeToDelete);
    show();
    const Vec2 spot = caratSpot(1);
    // Checked before the touch so that red found later must come from the button and not from the
    // row or its carat.
    EXPECT_FALSE(redAt(spot));
    // Near x 30 the engine turns window points into scene points without rounding, so 33 lies exactly
    // 3 points further (around the middle of the frame the unprojection is off by a few millionths).
    float x = 30;
    down(x, rowY(1));
    for (float step : c.moves) move(x += step, rowY(1));
    up(x, rowY(1));
    // The node lookup and the pixel check complement each other: a button could exist as a child
    // and still be hidden behind the carat.
    EXPECT_EQ(deleteShown(1), c.shown);
    EXPECT_EQ(redAt(spot), c.shown);
    EXPECT_TRUE(owner.reports.empty()) << "a moved touch reports nothing";
}

INSTANTIATE_TEST_SUITE_P(FirstMoves, MenuPopupSwipe,
                         ::testing::Values(SwipeCase{"four_right", {4}, true, true},
                                           SwipeCase{"exactly_three_right", {3}, true, false},
                                           SwipeCase{"left", {-20}, true, false},
                                           SwipeCase{"two_right_then_far", {2, 60}, true, false},
                                           SwipeCase{"four_right_with_swipe_off", {4}, false, false}),
                         [](const ::testing::TestParamInfo<SwipeCase>& info) { return std::string(info.param.name); });

TEST_F(MenuPopupTest, TheDeleteButtonReportsItsRowWithNoTouchAndOnlyThatRowsNextTouchRemovesIt) {
    make();
    streakRow();
    streakRow();
    show();
    // A first move of 10 points exceeds the 3-point threshold, so this drag opens the button on
    // row 1. Because the touch moved, its release adds no report, and the list of reports is still
    // empty when the button is tapped.
    down(100, rowY(1));
    move(110, rowY(1));
    up(110, rowY(1));
    ASSERT_TRUE(deleteShown(1));
    tap(caratSpot(1).x, caratSpot(1).y);
    // The button reports its own action, 1015, with neither touch nor event. An owner therefore
    // has to tell it from a row tap by the action and must not rely on the touch being there.
    EXPECT_EQ(owner.reports, (std::vector<Report>{{1, 1015, false}}));
    // This tap may add a report of its own for row 2; from here on the test looks only at whether
    // the button is still there.
    tap(100, rowY(2));
    EXPECT_TRUE(deleteShown(1)) << "a touch on another row leaves it";
    tap(100, rowY(1));
    EXPECT_FALSE(deleteShown(1)) << "a new touch on its own row removes it";
}

// The button used to report whichever row a touch pressed last: after a drag on another row the
// player's tap deleted that other game.
TEST_F(MenuPopupTest, AfterADragOnAnotherRowTheDeleteButtonStillReportsItsOwnRow) {
    make();
    streakRow();
    streakRow();
    show();
    down(100, rowY(1));
    move(110, rowY(1));
    up(110, rowY(1));
    // A purely vertical drag on row 2. It makes row 2 the row pressed last without opening a
    // button there, and because the touch moves it leaves the reports empty.
    down(100, rowY(2));
    move(100, rowY(2) - 10);
    up(100, rowY(2) - 10);
    ASSERT_TRUE(owner.reports.empty());
    tap(caratSpot(1).x, caratSpot(1).y);
    // The tag must be 1, the row carrying the button, although row 2 was pressed in between.
    EXPECT_EQ(owner.reports, (std::vector<Report>{{1, 1015, false}}));
}

// The owner deletes the game from inside its handler and drops the list with it: the scene held the
// list's only node, and the tap that reported it must still finish.
TEST_F(MenuPopupTest, AnOwnerThatDropsTheListFromItsHandlerEndsTheTapCleanly) {
    // Both ways into the handler are run, the delete button and a plain row tap. Each round needs
    // its own list, which works because the handler of the previous round set the pointer to null.
    for (bool viaDelete : {true, false}) {
        make();
        streakRow();
        streakRow();
        show();
        owner.reports.clear();
        owner.onReport = [this] {
            // The popup node is reached through the list, so it has to leave the scene before the
            // list is deleted. Nulling the pointer then keeps TearDown from deleting it a second
            // time.
            list->GetPopup()->removeFromParent();
            delete list;
            list = nullptr;
        };
        if (viaDelete) {
            down(100, rowY(1));
            move(110, rowY(1));
            up(110, rowY(1));
            ASSERT_TRUE(deleteShown(1));
            tap(caratSpot(1).x, caratSpot(1).y);
        } else {
            // Row 2 is tapped here, so in this round the list is dropped from inside an ordinary
            // row report with the action's touch still in progress.
            tap(100, rowY(2));
        }
        EXPECT_EQ(owner.reports.size(), 1u) << (viaDelete ? "delete" : "row");
        EXPECT_EQ(list, nullptr);
        // Cleared after the tap has returned, not inside the handler, since a function object
        // should not be replaced while it runs. Had it stayed, a stray report from the next tap
        // would call GetPopup() on a null list.
        owner.onReport = nullptr;
        stepFrame();
        tap(100, rowY(1));
        EXPECT_EQ(owner.reports.size(), 1u) << "a dropped list takes no touch";
    }
}

// --- Touches ---

TEST_F(MenuPopupTest, AStillTapReportsTheRowAndAnyMovementReportsNothing) {
    make();
    streakRow();
    show();
    tap(100, rowY(1));
    EXPECT_EQ(owner.reports, (std::vector<Report>{{1, 1001, true}}));
    down(100, rowY(1));
    move(100, rowY(1) + 1);
    move(100, rowY(1));
    up(100, rowY(1));
    EXPECT_EQ(owner.reports.size(), 1u);
}

// Whether the list takes a touch is settled where it begins. Row 1 starts at y 263.6, so a press
// at y 100 misses it, and sliding onto the row afterwards does not bring the list in.
TEST_F(MenuPopupTest, TouchesOutsideTheRowsAreNotClaimed) {
    make();
    streakRow();
    show();
    down(100, 100);  // below the list
    move(100, rowY(1));
    up(100, rowY(1));
    EXPECT_TRUE(owner.reports.empty()) << "an unclaimed touch gets no release";
}

// The list lives inside the scroll view's content here, so the same drag reaches both. The list
// must take the touch to notice taps, yet leave it to the view behind.
TEST_F(MenuPopupTest, ATouchOnARowIsClaimedAndAScrollViewBehindStillScrolls) {
    auto* view = ui::ScrollView::create();
    view->setDirection(ui::ScrollView::Direction::VERTICAL);
    view->setContentSize(Size(480, 200));
    view->setPosition(Vec2(0, 100));
    view->setInnerContainerSize(Size(480, 400));
    scene()->addChild(view);
    make(390);  // in the content: the first row spans 353.6 .. 390, shown at 253.6 .. 290 before scrolling
    streakRow();
    show(view->getInnerContainer());
    // Must follow show(), which attaches the list to the inner container. At the top the 400-high
    // content sits at 200 - 400 = -200 in a view placed at y 100, so content height 390 appears at
    // 390 - 200 + 100 = 290.
    view->jumpToTop();
    stepFrame();
    const float before = view->getInnerContainerPosition().y;
    down(100, 270);
    move(100, 280);
    move(100, 290);
    up(100, 290);
    // The drag goes from 270 to 290, and the content has to follow by the full 20 points. The
    // position is read right after the release, before another frame could add any further
    // scrolling.
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, before + 20) << "the list did not swallow the drag";
    EXPECT_TRUE(owner.reports.empty());
    tap(100, 290);  // the row moved up with the content: a still tap on it reports it
    EXPECT_EQ(owner.reports, (std::vector<Report>{{1, 1001, true}}));
}

// The flag governs row sounds, while an option button plays its press sound regardless. The
// release differs by row type: type 8 stays silent with the flag off, and the header of type 1
// still plays it.
TEST_F(MenuPopupTest, WithTheSoundFlagOffRowsAreSilentExceptTheOptionButton) {
    make();
    streakRow();                                                                                     // type 2
    list->AddItemWithMultiTextAndOptionsAndStreakCount("MenuItem.png", texts, Sprite::createWithSpriteFrameName("avatar.png"),
                                                       "frame.png", "", "option.png", "", kClipNone);  // type 8
    list->AddHeaderWithTextAndOptions("MenuItem.png", "bot_rectangle.png", "Head", texts.line1Style, "", "option.png",
                                      kClipNone, Color3B::WHITE);                                      // type 1
    // Set before the popup is built here and switched back after it is shown further down, so the
    // flag has to take effect on rows that already exist.
    list->setIsSoundEnabled(false);
    show();
    tap(100, rowY(1));
    EXPECT_TRUE(sounds.empty());
    const Vec2 option8 = worldCentre(rowSprite(2)->getChildByTag(1003));
    tap(option8.x, option8.y);
    EXPECT_EQ(sounds, std::vector<SoundTrack>{SoundTrackButtonPressed}) << "type 8: the release stays silent";
    sounds.clear();
    // The header's option hangs partly past the row's hit box: touch its left part.
    const Node* headerOption = rowSprite(3)->getChildByTag(1003);
    const Vec2 option1 = rowSprite(3)->convertToWorldSpace(
        Vec2(headerOption->getBoundingBox().getMinX() + 2, headerOption->getBoundingBox().getMidY()));
    tap(option1.x, option1.y);
    EXPECT_EQ(sounds, (std::vector<SoundTrack>{SoundTrackButtonPressed, SoundTrackButtonReleased}));
    // One report for each tap: index 0 is the plain row, 1 the option of the type 8 row and 2 the
    // option of the header. Asserted so that the indexing below stays in range.
    ASSERT_EQ(owner.reports.size(), 3u);
    EXPECT_EQ(owner.reports[1].action, 1003);
    EXPECT_EQ(owner.reports[2].action, 1003);

    sounds.clear();
    list->setIsSoundEnabled(true);
    tap(100, rowY(1));
    EXPECT_EQ(sounds, (std::vector<SoundTrack>{SoundTrackButtonPressed, SoundTrackButtonReleased}));
}

TEST_F(MenuPopupTest, AReleaseInTheEnlargedMarginOfTheOptionButtonReports1001) {
    make();
    list->AddItemWithMultiTextAndOptionsAndStreakCount("MenuItem.png", texts, Sprite::createWithSpriteFrameName("avatar.png"),
                                                       "frame.png", "", "option.png", "", kClipNone);
    show();
    Node* option = rowSprite(1)->getChildByTag(1003);
    const Rect box = option->getBoundingBox();
    // One point left of the option's own box. The press there still plays the press sound, but the
    // release counts for the row, so the owner gets 1001 and not the option's 1003.
    const Vec2 margin = rowSprite(1)->convertToWorldSpace(Vec2(box.getMinX() - 1, box.getMidY()));
    tap(margin.x, margin.y);
    EXPECT_EQ(sounds.front(), SoundTrackButtonPressed);
    EXPECT_EQ(owner.reports, (std::vector<Report>{{1, 1001, true}}));
}

// With no row there is neither a first nor a last one to hang a shadow on. The width stays at 480
// - 2 * 12 = 456 even though the height is 0.
TEST_F(MenuPopupTest, AnEmptyListHasNoShadowStripsAndNoHeight) {
    make();
    show();
    EXPECT_EQ(list->GetPopupSize(), Size(456, 0));
    EXPECT_EQ(list->GetPopup()->getChildrenCount(), 0);
}

// A row item's position is its lower edge. From a top of 250 the two rows land at 213.6 and 177.2.
// The shadow is the same strip twice, near the upper edge of the first row and, flipped by a y
// scale of -1, near the lower edge of the last.
TEST_F(MenuPopupTest, RowsStackDownFromTheTopWithAShadowOnTheFirstAndLast) {
    make(250);
    streakRow();
    streakRow();
    show();
    EXPECT_FLOAT_EQ(list->GetPopupSize().height, 2 * 36.4f);
    MenuItem* first = static_cast<MenuItem*>(list->GetPopup()->getChildren().at(0));
    MenuItem* last = static_cast<MenuItem*>(list->GetPopup()->getChildren().at(1));
    EXPECT_FLOAT_EQ(first->getPositionX(), 12);
    EXPECT_NEAR(first->getPositionY(), 250 - 36.4f, 1e-4);
    EXPECT_NEAR(last->getPositionY(), 250 - 2 * 36.4f, 1e-4);
    // The strip's z order of -1 puts it ahead of the row sprite in the sorted children, hence
    // index 0.
    const Node* topStrip = first->getChildren().at(0);
    EXPECT_EQ(topStrip->getLocalZOrder(), -1);
    EXPECT_FLOAT_EQ(topStrip->getPositionX(), 3);
    EXPECT_NEAR(topStrip->getPositionY(), 36.4f - 1, 1e-4);
    const Node* bottomStrip = last->getChildren().at(0);
    EXPECT_EQ(bottomStrip->getPosition(), Vec2(3, 1));
    EXPECT_FLOAT_EQ(bottomStrip->getScaleY(), -1);
}

// --- Rows ---

TEST_F(MenuPopupTest, ABottomClippedStreakRowHasFourPiecesIsNarrowerAndShiftsItsAvatarAndCarat) {
    make();
    streakRow(kClipNone);
    streakRow(kClipBottom);
    show();
    Sprite* plain = rowSprite(1);
    Sprite* clipped = rowSprite(2);
    // Clip pieces are recognised by their name, because the row sprite also holds the avatar, the
    // texts and the carat.
    auto pieces = [](Node* row) {
        int n = 0;
        for (Node* child : row->getChildren()) n += child->getName() == MenuPopup::menuItemSpritePiece ? 1 : 0;
        return n;
    };
    EXPECT_EQ(pieces(plain), 0);
    EXPECT_EQ(pieces(clipped), 4);
    EXPECT_FLOAT_EQ(plain->getContentSize().width, 456);
    // The clipped row gives up 6 on each side: 456 - 12 = 444 wide, starting at x 6. The avatar
    // and the carat move 3 to the left inside the sprite, which itself starts 6 further right, so
    // within the list they end up 3 to the right.
    EXPECT_FLOAT_EQ(clipped->getContentSize().width, 456 - 2 * 6);
    EXPECT_FLOAT_EQ(clipped->getPositionX(), 6);
    EXPECT_FLOAT_EQ(plain->getPositionX(), 0);
    const Node* caratPlain = plain->getChildByName(MenuPopup::caratChild);
    const Node* caratClipped = clipped->getChildByName(MenuPopup::caratChild);
    EXPECT_FLOAT_EQ(caratPlain->getPositionX() - caratClipped->getPositionX(), 3);
    // the avatar is the first child that is neither a piece nor the carat
    auto avatarX = [](Node* row) {
        // Names rule out the pieces and the carat, and the cast rules out the labels. If no avatar
        // is found both rows give -1, their difference is 0, and the expected 3 fails.
        for (Node* child : row->getChildren())
            if (dynamic_cast<Sprite*>(child) && child->getName().empty()) return child->getPositionX();
        return -1.0f;
    };
    EXPECT_FLOAT_EQ(avatarX(plain) - avatarX(clipped), 3);
    // The item around the row sprite has no size of its own, so a row's extent has to be read from
    // the sprite.
    EXPECT_EQ(plain->getParent()->getContentSize(), Size::ZERO);
}

struct CaratCase {
    const char* name;
    const char* option;
    bool deletable;
};

class MenuPopupCaratOption : public MenuPopupTest, public ::testing::WithParamInterface<CaratCase> {};

// carat.png and other.png are registered with the same size and colour, so the two cases differ by
// the image name alone. That name decides whether an options row can be swiped.
TEST_P(MenuPopupCaratOption, AnOptionsRowSwipesOnlyWithTheCaratImage) {
    make();
    list->AddItemWithMultiTextAndOptionsAndStreakCount("MenuItem.png", texts, Sprite::createWithSpriteFrameName("avatar.png"),
                                                       "frame.png", "", GetParam().option, "", kClipNone);
    show();
    down(100, rowY(1));
    move(110, rowY(1));
    up(110, rowY(1));
    EXPECT_EQ(deleteShown(1), GetParam().deletable);
}

INSTANTIATE_TEST_SUITE_P(Options, MenuPopupCaratOption,
                         ::testing::Values(CaratCase{"carat", "carat.png", true}, CaratCase{"other", "other.png", false}),
                         [](const ::testing::TestParamInfo<CaratCase>& info) { return std::string(info.param.name); });

TEST_F(MenuPopupTest, ALeaderboardRowWithoutTheScoreKeepsBadgeAndArrowHidden) {
    frame("rank.png", 20, 20);
    frame("badge.png", 20, 20);
    frame("arrow.png", 8, 8);
    make();
    list->AddItemWithMultiTextAndOptionsForLeaderBoard("MenuItem.png", texts, Sprite::createWithSpriteFrameName("avatar.png"),
                                                       "rank.png", "arrow.png", "badge.png", "12", "", kClipNone,
                                                       Color3B::WHITE, Color3B::WHITE, false, true);
    show();
    Node* badge = rowSprite(1)->getChildByTag(1003);
    Node* arrow = rowSprite(1)->getChildByTag(1002);
    // The badge and the arrow must exist and merely be invisible, so presence is asserted before
    // visibility is read.
    ASSERT_NE(badge, nullptr);
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(badge->isVisible());
    EXPECT_FALSE(arrow->isVisible());
    EXPECT_NE(rowSprite(1)->getChildByTag(9123), nullptr);
}

struct FlagCase {
    const char* name;
    Color4B badge;
    Color3B flag;
};

class MenuPopupFlag : public MenuPopupTest, public ::testing::WithParamInterface<FlagCase> {};

// The flag's colour depends on one exact badge colour. The other green, ColorHeaderGreen, leaves
// the flag white just as a white badge does.
TEST_P(MenuPopupFlag, TheLeaderboardFlagTurnsGreenOnlyForTheDarkGreenBadge) {
    make();
    list->AddItemWithMultiTextAndOptionsForLeaderBoard("MenuItem.png", texts, nullptr, "", "", "", "", "7", kClipNone,
                                                       Color3B::WHITE, Color3B(GetParam().badge), true, true);
    show();
    MenuItem* item = static_cast<MenuItem*>(list->GetPopup()->getChildren().at(0));
    Node* flag = nullptr;
    // The flag is a child of the row item at z order 2 and not of the row sprite, so rowSprite()
    // would not lead to it.
    for (Node* child : item->getChildren())
        if (child->getLocalZOrder() == 2) flag = child;
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->getColor(), GetParam().flag);
}

INSTANTIATE_TEST_SUITE_P(
    Badges, MenuPopupFlag,
    ::testing::Values(FlagCase{"dark_green", DisplaySettings::ColorDarkGreen, Color3B::GREEN},
                      FlagCase{"header_green", DisplaySettings::ColorHeaderGreen, Color3B::WHITE},
                      FlagCase{"white", DisplaySettings::ColorWhite, Color3B::WHITE}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

struct DeviceCase {
    const char* name;
    bool tablet;
    // The flag's height as a share of the 36.4-high row: 0.7 gives 25.48 on a tablet, 0.75 gives
    // 27.3 on a phone.
    float share;
};

class MenuPopupFlagHeight : public MenuPopupTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(MenuPopupFlagHeight, TheStreakFlagSitsLowerOnATablet) {
    // Has to be set before the row is added, so that the row is laid out for this device. TearDown
    // sets it back.
    DisplaySettings::isIPad = GetParam().tablet;
    make();
    list->AddItemWithMultiTextAndIconsAndStreakCount("MenuItem.png", texts, Sprite::createWithSpriteFrameName("avatar.png"), "",
                                                     "carat.png", "3", kClipNone);
    show();
    MenuItem* item = static_cast<MenuItem*>(list->GetPopup()->getChildren().at(0));
    // Children are sorted by z order once a frame has run, so the flag at 2 comes last.
    Node* flag = item->getChildren().back();
    EXPECT_FLOAT_EQ(flag->getPositionY(), 36.4f * GetParam().share);
    EXPECT_EQ(flag->getLocalZOrder(), 2);
}

INSTANTIATE_TEST_SUITE_P(Devices, MenuPopupFlagHeight,
                         ::testing::Values(DeviceCase{"tablet", true, 0.7f}, DeviceCase{"phone", false, 0.75f}),
                         [](const ::testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

struct FlaggedRowCase {
    const char* name;
    // Holds the whole call, because the row builders differ in the order and types of their
    // arguments. It returns the tag of the new row.
    std::function<int(MenuPopup*, const _multiLineItemText&)> add;
};

class MenuPopupFlaggedRow : public MenuPopupTest, public ::testing::WithParamInterface<FlaggedRowCase> {};

// The streak flag hangs from the row's left edge at the height of the picture's upper half: the picture
// and the texts after it start where the flag ends, clip or no clip.
TEST_P(MenuPopupFlaggedRow, KeepsThePictureAndTextsClearOfTheFlag) {
    make();
    ASSERT_EQ(GetParam().add(list, texts), 1);
    show();
    Node* item = list->GetPopup()->getChildren().at(0);
    const Node* flag = nullptr;
    for (Node* child : item->getChildren())
        if (child->getLocalZOrder() == 2) flag = child;
    ASSERT_NE(flag, nullptr);
    // The flag belongs to the item and the picture and texts to the row sprite, which starts at x
    // 6 when clipped. Only in world space can their edges be compared.
    const float flagEnd = item->convertToWorldSpace(Vec2(flag->getBoundingBox().getMaxX(), 0)).x;
    // Both start far to the right. If no picture were found, pictureStart would stay at 1e9 and
    // the last check would fail, so the test cannot pass on an empty search.
    float pictureStart = 1e9f, textStart = 1e9f;
    for (Node* child : rowSprite(1)->getChildren()) {
        // The clip pieces line the edges of the row and the carat has its own place, so neither
        // may count as the picture.
        if (child->getName() == MenuPopup::caratChild || child->getName() == MenuPopup::menuItemSpritePiece) continue;
        const float left = rowSprite(1)->convertToWorldSpace(Vec2(child->getBoundingBox().getMinX(), 0)).x;
        if (dynamic_cast<Label*>(child) != nullptr) {
            textStart = std::min(textStart, left);
        } else if (child->getBoundingBox().getMaxX() < 100) {
            pictureStart = std::min(pictureStart, left);
        }
    }
    EXPECT_GE(pictureStart, flagEnd - 0.01f) << "the flag over the picture";
    EXPECT_GT(textStart, pictureStart);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MenuPopupFlaggedRow,
    ::testing::Values(
        FlaggedRowCase{"icons_avatar",
                       [](MenuPopup* list, const _multiLineItemText& texts) {
                           return list->AddItemWithMultiTextAndIconsAndStreakCount(
                               "MenuItem.png", texts, Sprite::createWithSpriteFrameName("avatar.png"), "frame.png",
                               "carat.png", "3", kClipBottom);
                       }},
        FlaggedRowCase{"icons_frame_name",
                       [](MenuPopup* list, const _multiLineItemText& texts) {
                           return list->AddItemWithMultiTextAndIconsAndStreakCount(
                               "MenuItem.png", texts, "avatar.png", "frame.png", "carat.png", "3", kClipNone);
                       }},
        FlaggedRowCase{"options_avatar_first",
                       [](MenuPopup* list, const _multiLineItemText& texts) {
                           return list->AddItemWithMultiTextAndOptionsAndStreakCount(
                               "MenuItem.png", texts, Sprite::createWithSpriteFrameName("avatar.png"), "frame.png", "",
                               "carat.png", "", kClipBottom);
                       }},
        FlaggedRowCase{"options_frame_first",
                       [](MenuPopup* list, const _multiLineItemText& texts) {
                           return list->AddItemWithMultiTextAndOptionsAndStreakCount(
                               "MenuItem.png", texts, "frame.png", Sprite::createWithSpriteFrameName("avatar.png"),
                               "", "option.png", "3", kClipNone);
                       }}),
    [](const ::testing::TestParamInfo<FlaggedRowCase>& info) { return std::string(info.param.name); });

TEST_F(MenuPopupTest, IconFitDrawsASquareAsAKHSquareAndAWideImageKHHigh) {
    frame("wide.png", 40, 20, 255, 255, 0);
    make();
    list->AddItemWithMultiTextAndIconsAndStreakCount("MenuItem.png", texts, Sprite::createWithSpriteFrameName("avatar.png"), "",
                                                     "", "", kClipNone);
    list->AddItemWithMultiTextAndIconsAndStreakCount("MenuItem.png", texts, Sprite::createWithSpriteFrameName("wide.png"), "",
                                                     "", "", kClipNone);
    show();
    const float kH = 0.7f * 36.4f;
    // The expected height is 0.7 * 36.4 = 25.48. The 20 x 20 avatar becomes 25.48 on both sides;
    // the 40 x 20 image keeps that height and gets 25.48 * 20 / 40 = 12.74 as its width.
    const Rect square = rowSprite(1)->getChildren().at(0)->getBoundingBox();
    EXPECT_NEAR(square.size.width, kH, 0.01f);
    EXPECT_NEAR(square.size.height, kH, 0.01f);
    const Rect wide = rowSprite(2)->getChildren().at(0)->getBoundingBox();
    EXPECT_NEAR(wide.size.height, kH, 0.01f);
    EXPECT_NEAR(wide.size.width, kH * 20 / 40, 0.01f);
}

TEST_F(MenuPopupTest, MissingArtLeavesPiecesOutOrTheRowWithoutBreakingTheLists) {
    make();
    // Without its background a row is refused with -1 and uses up no tag, so the next row still
    // becomes 1. Missing icons merely leave gaps, and that row goes on answering taps.
    EXPECT_EQ(list->AddItemWithMultiTextAndIconsAndStreakCount("no_such.png", texts, nullptr, "", "", "", kClipNone), -1);
    EXPECT_EQ(list->AddItemWithMultiTextAndIconsAndStreakCount("MenuItem.png", texts, nullptr, "nope.png", "nope.png", "",
                                                               kClipNone),
              1);
    show();
    tap(100, rowY(1));
    EXPECT_EQ(owner.reports, (std::vector<Report>{{1, 1001, true}}));
}

// The two rows differ in their spinner and in the last flag: with a spinner and true the row is 36
// high, with null and false it is 28.
TEST_F(MenuPopupTest, TheSpinnerRowWithoutAnIconStartsItsTextAt1Point5) {
    make();
    Sprite* spinner = Sprite::createWithSpriteFrameName("option.png");
    list->AddItemWithMultiTextAndSpinner("MenuItem.png", texts, "", "", spinner, kClipNone, Color3B::WHITE, true, true);
    list->AddItemWithMultiTextAndSpinner("MenuItem.png", texts, "", "", nullptr, kClipNone, Color3B::WHITE, true, false);
    show();
    const Label* first = nullptr;
    for (Node* child : rowSprite(1)->getChildren())
        if (!first) first = dynamic_cast<Label*>(child);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->getPositionX(), 1.5f);
    EXPECT_EQ(first->getOpacity(), 100);
    EXPECT_FLOAT_EQ(rowSprite(1)->getContentSize().height, 36);
    EXPECT_FLOAT_EQ(rowSprite(2)->getContentSize().height, 28);
    EXPECT_EQ(spinner->getOpacity(), 100);
}

TEST_F(MenuPopupTest, EveryRowBuilderMarksItsRowType) {
    frame("GREY_BAR_BIG_side.png", 10, 20);
    frame("GREY_BAR_BIG_middle.png", 10, 20);
    file("left_rounded_edge_yellow.png", 6, 10);
    file("MenuItem_yellow.png", 10, 10);
    make();
    _textProperties style("Gotham-Black.ttf", 8, Color3B::BLACK);
    // Sprites and bars are made anew for each row, because a node that already has a parent cannot
    // be added to another.
    auto avatar = [] { return Sprite::createWithSpriteFrameName("avatar.png"); };
    auto bar = [] { return ProgressBarV2::create(1, 2, {}, {}, 200, Color4B::RED); };
    list->AddItemWithProgressbarAndIcons("MenuItem.png", "T", "S", style, bar(), avatar(), "carat.png", kClipNone,
                                         Color3B::WHITE, true);
    list->AddItemWithTextAndProgressBar("MenuItem.png", "T", style, bar(), kClipTop, true);
    list->AddItemWithMultiTextAndOptionsForLeaderBoard("MenuItem.png", texts, avatar(), "frame.png", "", "", "", "",
                                                       kClipBottom, Color3B::WHITE, Color3B::WHITE, true, true);
    list->AddItemWithMultiTextAndIconsAndStreakCount("MenuItem.png", texts, "avatar.png", "frame.png", "carat.png", "",
                                                     kClipNone);
    streakRow();
    list->AddItemWithMultiTextAndOptionsAndStreakCount("MenuItem.png", texts, "avatar.png", "frame.png", "option.png",
                                                       "option.png", "", kClipNone);
    list->AddItemWithMultiTextAndOptionsAndStreakCount("MenuItem.png", texts, "frame.png", avatar(), "option.png",
                                                       "carat.png", "", kClipNone);
    list->AddItemWithMultiTextAndSpinner("MenuItem.png", texts, "avatar.png", "", nullptr, kClipNone, Color3B::WHITE,
                                         true, false);
    show();
    // Expected types in the order in which the rows were added, so row 3, the leaderboard row, is
    // types[2] = 8. The type is stored as a plain integer in the user data pointer and is cast
    // back, never dereferenced.
    const std::vector<int> types = {4, 4, 8, 2, 2, 8, 8, 2};
    for (int tag = 1; tag <= 8; ++tag)
        EXPECT_EQ(reinterpret_cast<intptr_t>(rowSprite(tag)->getUserData()), types[tag - 1]) << "row " << tag;
    // The row is given carat.png, but in this overload that does not produce a carat child, the
    // node other rows show their delete button over.
    EXPECT_EQ(rowSprite(7)->getChildByName(MenuPopup::caratChild), nullptr) << "the frame-first row never swipes";

    // Builds a background directly, without a row around it, to check the yellow variant: type 4,
    // two pieces, and 456 - 12 = 444 wide. The tint goes to the sprite alone and must not spread
    // to its pieces.
    Sprite* yellow = list->CreateMenuSprite("MenuItem_yellow.png", 30, 0, Color3B::RED, kClipAll);
    ASSERT_NE(yellow, nullptr);
    EXPECT_EQ(reinterpret_cast<intptr_t>(yellow->getUserData()), 4);
    EXPECT_EQ(yellow->getColor(), Color3B::RED);
    EXPECT_FLOAT_EQ(yellow->getContentSize().width, 456 - 2 * 6);
    ASSERT_EQ(yellow->getChildrenCount(), 2);
    EXPECT_EQ(yellow->getChildren().at(0)->getColor(), Color3B::WHITE) << "the pieces keep their own colours";
}

TEST_F(MenuPopupTest, ProgressRowsCarryTheirBar) {
    frame("GREY_BAR_BIG_side.png", 10, 20);
    frame("GREY_BAR_BIG_middle.png", 10, 20);
    make();
    _textProperties style("Gotham-Black.ttf", 8, Color3B::BLACK);
    ProgressBarV2* bar = ProgressBarV2::create(1, 2, {}, {}, 200, Color4B::RED);
    const int tag = list->AddItemWithTextAndProgressBar("MenuItem.png", "Progress", style, bar, kClipNone, true);
    EXPECT_EQ(tag, 1);
    // A row without a bar is refused with -1, like a row without its background.
    EXPECT_EQ(list->AddItemWithTextAndProgressBar("MenuItem.png", "x", style, nullptr, kClipNone, true), -1);
    show();
    // The bar hangs from the row item beside the row sprite, not inside the sprite.
    EXPECT_EQ(bar->getParent(), list->GetPopup()->getChildren().at(0));
    EXPECT_EQ(reinterpret_cast<intptr_t>(rowSprite(1)->getUserData()), 4);
}

}  // namespace
