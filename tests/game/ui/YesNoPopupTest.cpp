/*
 * Builds a popup with a header row and a No/Yes button row, sends it touches and checks what its
 * owner is told, along with button colours, sounds and layout. Most tests go through build, which
 * adds the header first and the buttons second, then shows the popup. Answers arrive at an
 * IMenuCallback as a pair of tag and action: in these tests the tag is -1, and the action is 1014
 * for Yes, 1013 for No and 1003 for the right header icon.
 */
#include "game/ui/YesNoPopup.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AppWillEnterForegroundEvent.h"
#include "EventManager.h"
#include "PopupFixture.h"
#include "ui/Button.h"

using namespace cocos2d;
using popuptest::Report;

namespace {

using ProbeYesNo = popuptest::Probe<YesNoPopup>;

// A node's box in window points, both corners converted.
Rect worldRect(const Node* node) {
    const Size size = node->getContentSize();
    // Converting opposite corners takes in the scale of the node and its ancestors, which the
    // content size alone leaves out. A flipped node swaps the corners, hence the min and fabs
    // below.
    const Vec2 a = node->convertToWorldSpace(Vec2::ZERO);
    const Vec2 b = node->convertToWorldSpace(Vec2(size.width, size.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

int edgePieces(const Node* node) {
    int count = 0;
    // The comparison adds 1 or 0. Only direct children are looked at, so the node passed in must
    // be the row's sprite itself.
    for (const Node* child : node->getChildren()) count += child->getName() == "edgePiece";
    return count;
}

class YesNoPopupTest : public popuptest::PopupFixture {
protected:
    // Without an owner the reports go to the fixture's callback. The caller owns the popup and has
    // to keep it alive while it sends touches.
    std::unique_ptr<ProbeYesNo> build(const std::string& rightIcon, _typeClip buttonClip,
                                      IMenuCallback* owner = nullptr) {
        auto popup = std::make_unique<ProbeYesNo>(nullptr, owner ? owner : &callback, Vec2(100, 100));
        _multiLineItemText texts;
        texts.line1 = "Give up?";
        texts.line1Style = style(14);
        texts.line2 = "You lose your streak.";
        texts.line2Style = style(10);
        // The add calls return 1 and then 2, while rowSprite and rowItem count from 0: the header
        // is row 0 and the buttons are row 1. EXPECT is used because ASSERT cannot return from a
        // function with a result.
        EXPECT_EQ(popup->AddHeaderWithMultilineTextAndIcons("row.png", "edge_narrow.png", "small_icon.png",
                                                            rightIcon, texts, Vec2(0, 0.5f), Vec2(1, 0.5f),
                                                            kClipTop, Color3B::WHITE),
                  1);
        _textProperties s = style();
        EXPECT_EQ(popup->AddItemWithButtonsLeftRight("row.png", "No", "Yes", s, s, buttonClip), 2);
        show(*popup);
        return popup;
    }
    Vec2 centreOf(const Node* node) const {
        const Rect r = worldRect(node);
        return Vec2(r.getMidX(), r.getMidY());
    }
};

TEST_F(YesNoPopupTest, RowsStartAQuarterOfTheHeightBelowAPopupsTop) {
    ProbeYesNo popup(nullptr, &callback, Vec2(300, 300));
    EXPECT_EQ(popup.GetBeginTopPos(), 186);
}

TEST_F(YesNoPopupTest, TheEndOfTheTouchAloneDecides) {
    auto popup = build("", kClipBottom);
    const Vec2 yes = centreOf(popup->GetYesButton());
    // The touch starts away from both buttons, so no pressed sound is expected; lifting on Yes is
    // enough to answer.
    down(5, 5);
    up(yes.x, yes.y);
    EXPECT_EQ(callback.reports, (std::vector<Report>{{-1, 1014}}));
    EXPECT_EQ(sounds, std::vector<SoundTrack>{SoundTrackButtonReleased});
}

TEST_F(YesNoPopupTest, SlidingOffNoAndBackReportsNoWithTheButtonWhiteAgain) {
    auto popup = build("", kClipBottom);
    const Vec2 no = centreOf(popup->GetNoButton());
    down(no.x, no.y);
    EXPECT_EQ(popup->GetNoButton()->getColor(), Color3B::GRAY);
    // Leaving the button clears its grey. Coming back neither darkens it nor plays the pressed
    // sound again, yet lifting there still answers No.
    move(no.x, 5);
    EXPECT_EQ(popup->GetNoButton()->getColor(), Color3B::WHITE);
    move(no.x + 1, no.y);
    up(no.x + 1, no.y);
    EXPECT_EQ(popup->GetNoButton()->getColor(), Color3B::WHITE);
    EXPECT_EQ(callback.reports, (std::vector<Report>{{-1, 1013}}));
    EXPECT_EQ(sounds, (std::vector<SoundTrack>{SoundTrackButtonPressed, SoundTrackButtonReleased}));
}

TEST_F(YesNoPopupTest, OneReportPerPopupAndEmptyPartsSwallowTouchesWithoutReport) {
    int clicks = 0;
    ui::Button* below = ui::Button::create();
    // A button normally takes its size from its texture; this has to be off before setContentSize
    // for the full-screen size to hold.
    below->ignoreContentAdaptWithSize(false);
    below->setContentSize(Size(480, 320));
    below->setPosition(Vec2(240, 160));
    below->addClickEventListener([&clicks](Ref*) { ++clicks; });
    scene()->addChild(below);
    auto popup = build("", kClipBottom);
    tap(5, 5);
    // The header row's centre is inside the popup but holds nothing to press, so the touch is
    // swallowed just like the one at the screen's corner.
    tapAt(popup->rowCentre(0));
    EXPECT_TRUE(callback.reports.empty());
    EXPECT_EQ(clicks, 0);
    tapAt(centreOf(popup->GetYesButton()));
    // Yes has already been reported, so this second answer must add nothing.
    tapAt(centreOf(popup->GetNoButton()));
    EXPECT_EQ(callback.reports, (std::vector<Report>{{-1, 1014}}));
}

TEST_F(YesNoPopupTest, ATallHeaderIconShrinksToTheRowAndASmallOneKeepsItsSize) {
    auto popup = build("tall_icon.png", kClipBottom);
    const float rowHeight = popup->rowSprite(0)->getBoundingBox().size.height;
    const Rect tall = worldRect(popup->GetRightHeaderIcon());
    EXPECT_NEAR(tall.size.height, rowHeight, 0.01);
    // The icon is 20 x 200 and shrinks evenly: in a row 50 high it would become 5 wide.
    EXPECT_NEAR(tall.size.width, 20 * rowHeight / 200, 0.01);
    const Rect small = worldRect(popup->GetLeftHeaderIcon());
    EXPECT_NEAR(small.size.width, 10, 0.01);
    EXPECT_NEAR(small.size.height, 10, 0.01);

    tapAt(Vec2(tall.getMidX(), tall.getMidY()));
    EXPECT_EQ(callback.reports, (std::vector<Report>{{-1, 1003}}));
}

TEST_F(YesNoPopupTest, TheHeaderStacksItsLinesCentredTheThirdUnderTheSecond) {
    ProbeYesNo popup(nullptr, &callback, Vec2::ZERO);
    _multiLineItemText texts;
    texts.line1 = "One";
    texts.line1Style = style(14);
    texts.line2 = "Two";
    texts.line2Style = style(10);
    texts.line3 = "Three";
    texts.line3Style = style(8);
    popup.AddHeaderWithMultilineTextAndIcons("row.png", "edge_narrow.png", "", "", texts, Vec2::ZERO,
                                             Vec2::ZERO, kClipNone, Color3B::WHITE);
    std::vector<Label*> lines;
    for (Node* child : popup.rowItem(0)->getChildren()) {
        // The row may hold other children, so only labels are kept, in child order, which must be
        // first, second, third line for the sums below.
        if (auto* label = dynamic_cast<Label*>(child)) lines.push_back(label);
    }
    ASSERT_EQ(lines.size(), 3u);
    float sum = 0;
    for (Label* line : lines) {
        EXPECT_EQ(line->getPositionX(), 228);
        sum += line->getContentSize().height;
    }
    const float h = popup.rowSprite(0)->getBoundingBox().size.height;
    EXPECT_EQ(h, static_cast<int>(sum + 2 * DisplaySettings::DefaultMarginY));
    float top = sum + (h - sum) / 2;
    for (Label* line : lines) {
        EXPECT_FLOAT_EQ(line->getPositionY(), top - line->getContentSize().height / 2) << line->getString();
        top -= line->getContentSize().height;
    }
}

TEST_F(YesNoPopupTest, OnlyTheBottomClipGivesTheButtonRowCornerPieces) {
    auto rounded = build("", kClipBottom);
    EXPECT_EQ(edgePieces(rounded->rowSprite(1)), 4);
    auto plain = build("", kClipNone);
    EXPECT_EQ(edgePieces(plain->rowSprite(1)), 0);
}

TEST_F(YesNoPopupTest, ReturningToTheForegroundWhitensAPressedButton) {
    auto popup = build("", kClipBottom);
    const Vec2 yes = centreOf(popup->GetYesButton());
    down(yes.x, yes.y);
    ASSERT_EQ(popup->GetYesButton()->getColor(), Color3B::GRAY);
    AppWillEnterForegroundEvent event;
    EventManager::GetInstance()->FireEvent(&event);
    EXPECT_EQ(popup->GetYesButton()->getColor(), Color3B::WHITE);
    // Ends the touch that is still down, so it does not outlast the test.
    cancel(yes.x, yes.y);
}

// An owner that closes on the answer: it removes the menu and deletes the popup in its handler.
class ClosingOwner : public IMenuCallback {
public:
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, Touch*, Event*) override {
        reports.push_back({tag, static_cast<int>(action)});
        // The menu leaves the scene first because it is reached through the popup, which the next
        // line destroys. All this runs inside the popup's own call to its owner, so the popup must
        // not use its members once it has reported.
        popup->GetPopup()->removeFromParent();
        popup.reset();
    }
    std::unique_ptr<ProbeYesNo> popup;
    std::vector<Report> reports;
};

TEST_F(YesNoPopupTest, AnOwnerMayDeleteThePopupWhenItIsAnswered) {
    ClosingOwner owner;
    // The owner has to exist before build, which takes its address, and it then holds the popup
    // that reports to it.
    owner.popup = build("", kClipBottom, &owner);
    tapAt(centreOf(owner.popup->GetNoButton()));
    EXPECT_EQ(owner.popup, nullptr);
    EXPECT_EQ(owner.reports, (std::vector<Report>{{-1, 1013}}));
    // One more frame runs after the deletion, so anything still pointing at the popup would show
    // up here.
    stepFrame();
}

}  // namespace
