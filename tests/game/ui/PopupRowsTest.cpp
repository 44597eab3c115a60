/*
 * Checks how a popup builds its header, icon, node and button rows and what those rows report when
 * tapped. A popup test creates a ProbePopup on the fixture's callback, adds rows, and then either
 * measures the nodes that were built or shows the popup and sends touches. Touches leave reports
 * in the callback and entries in the sounds list, which are compared with exact expectations.
 * Headers listed in a table run through one parameterised test; other rows have tests of their
 * own. The last two tests need no popup: they check the row wrapper and the copying of style
 * records.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PopupFixture.h"
#include "game/ui/CustomButton.h"
#include "game/ui/Popup.h"
#include "game/ui/UIClipper.h"
#include "game/ui/_multiLineItemText.h"

using namespace cocos2d;
using popuptest::ProbePopup;
using popuptest::Report;

namespace {

class PopupRowsTest : public popuptest::PopupFixture {
protected:
    // Looks at direct children only, in child order, and returns the first label with exactly this
    // text, or null if there is none. A caller must pass the node the builder really hung the
    // label on: the item for some headers, the row sprite for others.
    static Label* labelWithText(Node* root, const std::string& text) {
        for (Node* child : root->getChildren()) {
            auto* label = dynamic_cast<Label*>(child);
            if (label && label->getString() == text) return label;
        }
        return nullptr;
    }
    // Only the second text varies between callers, so two headers built from this differ by their
    // subtitle alone.
    static _multiLineItemText twoLines(const std::string& second) {
        _multiLineItemText texts;
        texts.line1 = "Title";
        texts.line1Style = style(14);
        texts.line2 = second;
        texts.line2Style = style(10);
        return texts;
    }
};

struct HeaderCase {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores
    // and must be unique in the table.
    const char* name;
    // Runs inside the test body, after the fixture is set up, and returns the tag the builder gave
    // the row.
    std::function<int(ProbePopup&)> add;
    // The tag the callback receives. It can differ from the one add returns: every header here
    // returns 2, yet some report 1.
    int reportedTag;
};

class HeaderTagTest : public PopupRowsTest, public ::testing::WithParamInterface<HeaderCase> {};

// Each header stands second, below an empty row: some report their own tag, some always 1. None
// clicks or tints on its body.
TEST_P(HeaderTagTest, AHeaderBodyReportsItsTagSilently) {
    ProbePopup popup(nullptr, &callback);
    popup.AddEmptyItem("row.png", kClipNone, true);
    // The empty row took tag 1, so the header must get 2. Standing second is what separates the
    // two kinds: in first place, a header that reports its own tag and one that reports 1
    // everywhere would look the same.
    ASSERT_EQ(GetParam().add(popup), 2);
    show(popup);
    const Vec2 centre = popup.rowCentre(1);
    // Press and release are sent apart so that the colour can be read while the row is still held.
    down(centre.x, centre.y);
    EXPECT_FALSE(tinted(popup.rowSprite(1)));
    up(centre.x, centre.y);
    // The first number is the row's tag, the second the action; 1001 is the action for a tap on
    // the row's body.
    EXPECT_EQ(callback.reports, (std::vector<Report>{{GetParam().reportedTag, 1001}}));
    EXPECT_TRUE(sounds.empty());
}

// The table is filled before any test runs, so each entry wraps its builder call in a lambda and
// makes its style there, at the time the test body calls it.
const HeaderCase kHeaders[] = {
    {"TextReportsItsTag",
     [](ProbePopup& p) {
         _textProperties s = popuptest::PopupFixture::style();
         return p.AddHeaderWithText("36x96_blue.png", "Title", s, kClipTop, Color3B::WHITE);
     },
     2},
    {"TextAndOptionsReportsOne",
     [](ProbePopup& p) {
         _textProperties s = popuptest::PopupFixture::style();
         return p.AddHeaderWithTextAndOptions("36x96_blue.png", "edge_narrow.png", "Title", s,
                                              "small_icon.png", "option.png", kClipTop, Color3B::WHITE);
     },
     1},
    {"TextAndImageReportsOne",
     [](ProbePopup& p) {
         _textProperties s = popuptest::PopupFixture::style();
         return p.AddHeaderWithTextAndImage("36x96_blue.png", "edge_narrow.png", "Title", s, "small_icon.png",
                                            "", kClipTop, Color3B::WHITE, Vec2(0.1f, 0.5f));
     },
     1},
    {"ImageReportsItsTag",
     [](ProbePopup& p) {
         return p.AddHeaderWithImage("36x96_blue.png", "edge_narrow.png", "small_icon.png", "", kClipTop,
                                     Color3B::WHITE, kAlignImageLeft);
     },
     2},
    {"MultilineWithoutOptionReportsOne",
     [](ProbePopup& p) {
         _multiLineItemText texts;
         texts.line1 = "Title";
         texts.line1Style = popuptest::PopupFixture::style();
         return p.AddHeaderWithMultilineText("36x96_blue.png", "edge_narrow.png", "edge_narrow.png", "",
                                             texts, kClipTop, Color3B::WHITE, false);
     },
     1},
    {"MultilineWithIconsReportsItsTag",
     [](ProbePopup& p) {
         _multiLineItemText texts;
         texts.line1 = "Title";
         texts.line1Style = popuptest::PopupFixture::style();
         return p.AddHeaderWithMultilineTextAndIcons("36x96_blue.png", "edge_narrow.png", "small_icon.png",
                                                     "", texts, Vec2(0, 0.5f), Vec2(1, 0.5f), kClipTop,
                                                     Color3B::WHITE);
     },
     2},
};

// Names come from the table, so a failure shows the kind of header instead of an index.
INSTANTIATE_TEST_SUITE_P(Headers, HeaderTagTest, ::testing::ValuesIn(kHeaders),
                         [](const ::testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

TEST_F(PopupRowsTest, TheSecondHeaderNeverReactsAndAModalPopupSwallowsTheTap) {
    ProbePopup popup(nullptr, &callback);
    _textProperties s = style();
    popup.AddHeaderWithText2("36x96_blue.png", "36x96_blue_left.png", "Title", s, kClipTop, Color3B::WHITE);
    show(popup);
    tapAt(popup.rowCentre(0));
    // This is the difference from the headers in the table, which report action 1001 for the same
    // tap.
    EXPECT_TRUE(callback.reports.empty());
    EXPECT_TRUE(sounds.empty());
}

TEST_F(PopupRowsTest, AnOptionsHeaderSqueezesATooLongTitleToTheRowWidth) {
    ProbePopup popup(nullptr, &callback);
    _textProperties s = style(30);
    // Sixty wide letters at size 30 cannot fit in a row, which is 456 wide here.
    const std::string title(60, 'W');
    popup.AddHeaderWithTextAndOptions("36x96_blue.png", "edge_narrow.png", title, s, "", "", kClipTop,
                                      Color3B::WHITE);
    Label* label = labelWithText(popup.rowItem(0), title);
    ASSERT_NE(label, nullptr);
    // The content size leaves out the node's own scale, while the bounding box includes it. A
    // content wider than 456 in a box of exactly 456 shows that the title was shrunk by scaling.
    EXPECT_GT(label->getContentSize().width, 456);
    EXPECT_FLOAT_EQ(label->getBoundingBox().size.width, 456);
}

TEST_F(PopupRowsTest, ASubtitleOfOneSpaceMovesTheTitleDownByHalfItsHeight) {
    ProbePopup popup(nullptr, &callback);
    popup.AddHeaderWithMultilineText("36x96_blue.png", "edge_narrow.png", "edge_narrow.png", "",
                                     twoLines("x"), kClipTop, Color3B::WHITE, false);
    popup.AddHeaderWithMultilineText("36x96_blue.png", "edge_narrow.png", "edge_narrow.png", "",
                                     twoLines(" "), kClipTop, Color3B::WHITE, false);
    // This builder hangs its labels on the row sprite, not on the item, so the search starts
    // there.
    Label* plain = labelWithText(popup.rowSprite(0), "Title");
    Label* moved = labelWithText(popup.rowSprite(1), "Title");
    Label* space = labelWithText(popup.rowSprite(1), " ");
    ASSERT_TRUE(plain && moved && space);
    // Label positions count from the bottom of their own row sprite, so they can be compared only
    // when both rows are equally tall.
    ASSERT_EQ(popup.rowSprite(0)->getContentSize().height, popup.rowSprite(1)->getContentSize().height);
    // Y grows upwards, so a positive difference means the title above the blank subtitle sits
    // lower. A space label 12 high would move it by 6.
    EXPECT_FLOAT_EQ(plain->getPositionY() - moved->getPositionY(), space->getContentSize().height / 2);
}

TEST_F(PopupRowsTest, AHeaderWithIconsCentresOneLabelAndStacksThree) {
    ProbePopup popup(nullptr, &callback);
    _multiLineItemText one;
    one.line1 = "Only";
    one.line1Style = style(14);
    _multiLineItemText three = one;
    three.line2 = "Second";
    three.line2Style = style(10);
    three.line3 = "Third";
    three.line3Style = style(8);
    popup.AddHeaderWithMultilineTextAndIcons("36x96_blue.png", "edge_narrow.png", "", "", one, Vec2::ZERO,
                                             Vec2::ZERO, kClipNone, Color3B::WHITE);
    popup.AddHeaderWithMultilineTextAndIcons("36x96_blue.png", "edge_narrow.png", "", "", three, Vec2::ZERO,
                                             Vec2::ZERO, kClipNone, Color3B::WHITE);
    const float h0 = popup.rowSprite(0)->getContentSize().height;
    // Here the labels are children of the item, unlike those of the other multiline header.
    Label* only = labelWithText(popup.rowItem(0), "Only");
    ASSERT_NE(only, nullptr);
    EXPECT_NEAR(only->getPositionY(), h0 / 2, 0.5);
    // Half of the row width of 456.
    EXPECT_EQ(only->getPositionX(), 228);
    Label* labels[3] = {labelWithText(popup.rowItem(1), "Only"), labelWithText(popup.rowItem(1), "Second"),
                        labelWithText(popup.rowItem(1), "Third")};
    ASSERT_TRUE(labels[0] && labels[1] && labels[2]);
    for (int i = 0; i < 2; ++i) {
        // Labels that touch have centres half of each height apart: heights of 16 and 12 put them
        // 14 apart.
        const float gap = (labels[i]->getContentSize().height + labels[i + 1]->getContentSize().height) / 2;
        EXPECT_FLOAT_EQ(labels[i]->getPositionY() - labels[i + 1]->getPositionY(), gap) << i;
    }
    // The block is centred: as much room above the first as below the last.
    const float h1 = popup.rowSprite(1)->getContentSize().height;
    // Positions are label centres, so half a height leads to the edge. In a row 60 high, a block
    // reaching from 5 to 55 leaves 5 on both sides.
    const float top = labels[0]->getPositionY() + labels[0]->getContentSize().height / 2;
    const float bottom = labels[2]->getPositionY() - labels[2]->getContentSize().height / 2;
    EXPECT_NEAR(h1 - top, bottom, 0.5);
}

TEST_F(PopupRowsTest, AHiddenOptionStillAnswersInItsArea) {
    ProbePopup popup(nullptr, &callback);
    _textProperties s = style();
    popup.AddHeaderWithTextAndOptions("36x96_blue.png", "edge_narrow.png", "Title", s, "", "option.png",
                                      kClipTop, Color3B::WHITE);
    show(popup);
    // The icon's child tag is the same number as the action its taps report.
    Node* option = popup.rowSprite(0)->getChildByTag(1003);
    ASSERT_NE(option, nullptr);
    // The call goes by the tag this header reports, which is 1: passing 0 leaves the icon shown,
    // passing 1 hides it. The result is false both times, so it does not tell whether anything
    // changed.
    EXPECT_FALSE(popup.RemoveSubMenuItemOptions(0, true, true));
    EXPECT_TRUE(option->isVisible());
    EXPECT_FALSE(popup.RemoveSubMenuItemOptions(1, false, true));
    EXPECT_FALSE(option->isVisible());
    // The bounding box is in the row sprite's space, so its middle must be converted through that
    // sprite before it can be tapped.
    const Vec2 centre = popup.rowSprite(0)->convertToWorldSpace(
        Vec2(option->getBoundingBox().getMidX(), option->getBoundingBox().getMidY()));
    tap(centre.x, centre.y);
    // Hiding removes the picture but not the area, which still gives 1003 instead of the body's
    // 1001.
    EXPECT_EQ(callback.reports, (std::vector<Report>{{1, 1003}}));
}

TEST_F(PopupRowsTest, TheLastIconSizeComesOnlyFromRoundedNodesAndTheAddGameIcon) {
    ProbePopup popup(nullptr, &callback);
    _textProperties s = style();
    popup.AddItemWithTextAndIcons("row.png", "Text", "", s, "small_icon.png", "", kClipNone, Color3B::WHITE,
                                  true);
    // An ordinary icon leaves the shared size alone. The size belongs to no single popup, so this
    // check relies on it being zero when the test starts.
    EXPECT_EQ(DisplaySettings::GlobalIconWidth, 0);
    popup.AddItemWithTextAndIcons("row.png", "Text", "", s, "button_icon_addgame.png", "", kClipNone,
                                  Color3B::WHITE, true);
    // The icon is square, so width and height share one number: a menu height of 50 and a double
    // margin of 20 would give 30.
    const float side = DisplaySettings::MenuHeight - DisplaySettings::DoubleMarginX;
    EXPECT_FLOAT_EQ(DisplaySettings::GlobalIconWidth, side);
    EXPECT_FLOAT_EQ(DisplaySettings::GlobalIconHeight, side);
    Sprite* icon = Sprite::createWithSpriteFrameName("tall_icon.png");
    popup.AddSingleRoundedNode("row.png", "Text", "left_rounded_edge.png", s, icon, "", kClipNone,
                               Color3B::WHITE, true);
    // The rounded row replaces the size left by the row before it; both sides become ten times the
    // earlier value.
    EXPECT_FLOAT_EQ(DisplaySettings::GlobalIconWidth, 10 * side);
    EXPECT_FLOAT_EQ(DisplaySettings::GlobalIconHeight, 10 * side);
}

TEST_F(PopupRowsTest, ANodeRowHoldsItsNodeUnderTheRowTagAndANullNodeMakesNoRow) {
    ProbePopup popup(nullptr, &callback);
    // The null node is refused without using up a tag, so the next row still gets 1.
    EXPECT_EQ(popup.AddNodeItem("row.png", nullptr, kClipNone, Vec2::ZERO, Color3B::WHITE, true), -1);
    Node* node = Node::create();
    node->setContentSize(Size(30, 20));
    const int tag = popup.AddNodeItem("row.png", node, 50, kClipNone, Vec2(1, 1), Color3B::WHITE, true);
    ASSERT_EQ(tag, 1);
    EXPECT_EQ(popup.rowItem(0)->getChildByTag(tag), node);
    // The child under this tag is a plain node and not an edit box, so there is no text to return.
    EXPECT_EQ(popup.GetEditText(tag), "");
    // The height passed in is the whole row height; no margins are added to it.
    EXPECT_EQ(popup.rowSprite(0)->getBoundingBox().size, Size(456, 50));
    // Alignment (1, 1) means the right and top edges, each drawn in by the default margin: a
    // margin of 10 would give (446, 40).
    EXPECT_FLOAT_EQ(node->getPositionX(), 456 - DisplaySettings::DefaultMarginX);
    EXPECT_FLOAT_EQ(node->getPositionY(), 50 - DisplaySettings::DefaultMarginY);
}

TEST_F(PopupRowsTest, AButtonRowGivesTheButtonItsOwnTapsAndTheRestOfTheRowToThePopup) {
    int clicks = 0;
    CustomButton* button = CustomButton::create("option.png", "", "", ui::Widget::TextureResType::PLIST);
    ASSERT_NE(button, nullptr);
    // Counting here separates clicks that reach the button from taps that the popup reports.
    button->addClickEventListener([&clicks](Ref*) { ++clicks; });
    ProbePopup popup(nullptr, &callback);
    const int tag = popup.AddItemWithCustomButton("row.png", button, kClipTop, Vec2(0.5f, 0.5f), true);
    ASSERT_EQ(tag, 1);
    // The button counts as 20 high, with a double margin above and below. The cast drops any
    // fraction, as the row height is a whole number.
    EXPECT_EQ(popup.rowSprite(0)->getContentSize().height,
              static_cast<int>(20 + 2 * DisplaySettings::DoubleMarginY));
    show(popup);
    // (10, 10) is the middle of the button in its own space.
    const Vec2 centre = button->convertToWorldSpace(Vec2(10, 10));
    tap(centre.x, centre.y);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(callback.reports.empty());
    // The row starts at x = 12, so 40 lies inside it but well to the left of the centred button.
    tap(40, centre.y);
    EXPECT_EQ(callback.reports, (std::vector<Report>{{1, 1001}}));
}

TEST_F(PopupRowsTest, OneRowWrapperMakesTheSameItemForEveryClip) {
    EXPECT_EQ(UIClipper::GetInstance(), UIClipper::GetInstance());
    // The numbers are cast straight to the clip type, 7 and -1 included. The clip must have no
    // influence on the item that comes back.
    for (int clip : {0, 1, 2, 3, 7, -1}) {
        Sprite* row = Sprite::create();
        MenuItem* item = UIClipper::GetInstance()->CreateRoundedMenuNode(row, static_cast<_typeClip>(clip));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getChildrenCount(), 1);
        EXPECT_EQ(item->getChildren().at(0), row);
        // The item has no extent of its own, so a size has to be taken from the row sprite inside
        // it.
        EXPECT_EQ(item->getContentSize(), Size::ZERO);
    }
}

TEST(RowRecordsTest, AStyleCarriesAFaintShadowColourButNoShadowAndRecordsCopyApart) {
    const _textProperties style("GothamNarrow-Bold.ttf", 12, Color3B::WHITE);
    // The colour and the switch are separate: this constructor sets an alpha of 100 but leaves the
    // shadow off, while the default one gives an alpha of 0.
    EXPECT_FALSE(style.shadowEnabled);
    EXPECT_EQ(style.shadowColor, Color4B(0, 0, 0, 100));
    EXPECT_EQ(style.dimensions, Size::ZERO);
    const _textProperties plain;
    EXPECT_EQ(plain.shadowColor, Color4B(0, 0, 0, 0));
    EXPECT_EQ(plain.fontSize, 0);
    _multiLineItemText original;
    original.line2 = "two";
    original.line2Style = style;
    // The copy is changed both in a text and inside a nested style. The original keeps its values
    // only if the two records share nothing.
    _multiLineItemText copy = original;
    copy.line2 = "changed";
    copy.line2Style.fontSize = 3;
    EXPECT_EQ(original.line2, "two");
    EXPECT_EQ(original.line2Style.fontSize, 12);
}

}  // namespace
