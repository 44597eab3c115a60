/*
 * Adds rows of several text lines, icons, badges, options or spinners to a Popup, then checks the
 * built nodes and the taps reported to an Owner. The cases are named functions in one table, each
 * run on a fresh fixture by a single parameterised test. A case adds its rows first, calls show()
 * to build the menu and draw a frame, and only then looks up sprites or taps them. The size of an
 * icon can depend on a row added earlier, so the order of adding matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "DisplaySettings.h"
#include "game/ui/ArtFixture.h"
#include "game/ui/Popup.h"

using namespace cocos2d;

namespace {

class Owner : public IMenuCallback {
public:
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, Touch*, Event*) override {
        reports.push_back({tag, static_cast<int>(action)});
    }
    std::vector<std::pair<int, int>> reports;
};

// The multi-line rows of the popup builder in the 480 x 320 frame: rows 456 wide from x 12, the
// first row's top at 266.
class PopupMultiLineRowsTest : public gametest::ArtFixture {
public:
    // The cases of the table below reach the fixture through this interface.
    void SetUp() override {
        ArtFixture::SetUp();
        DisplaySettings::init();
        // These are globals that outlive a popup; a size left by another test would spoil the case
        // that expects an icon of zero size.
        DisplaySettings::GlobalIconWidth = DisplaySettings::GlobalIconHeight = 0;
        file("MenuItem.png", 10, 10);
        for (const char* name : {"icon.png", "icon_coin_amount4.png", "button_icon_addgame.png",
                                 "button_icon_invite_friend.png", "icon_coin_small.png", "extra.png", "optA.png"}) {
            frame(name, 20, 20, 0, 0, 255);
        }
        // Narrow: the second option, unscaled, then sits well left of the first.
        frame("optB.png", 4, 20, 0, 0, 255);
        font("Gotham-Black.ttf");
        style = _textProperties("Gotham-Black.ttf", 8, Color3B::BLACK);
        texts.line1 = "One";
        texts.line2 = "Two";
        texts.line3 = "Three";
        texts.line1Style = texts.line2Style = texts.line3Style = style;
        // Owned by the fixture and deleted in TearDown before the base takes the scene down;
        // owner, a member, outlives it.
        popup = new Popup(nullptr, &owner);
    }
    void TearDown() override {
        delete popup;
        DisplaySettings::GlobalIconWidth = DisplaySettings::GlobalIconHeight = 0;
        ArtFixture::TearDown();
    }

    void show() {
        popup->CreatePopup();
        scene()->addChild(popup->GetPopup(), 1);
        stepFrame();
    }
    // A child's index equals its row's index only because this fixture provides no shadow art,
    // which would add children to the menu.
    Node* item(int index) { return popup->GetPopup()->getChildren().at(index); }
    Sprite* row(int index) {
        // Children with a negative z order are passed over, and the first other child is taken to
        // be the row's background sprite. The result is nullptr if there is none.
        for (Node* child : item(index)->getChildren())
            if (child->getLocalZOrder() >= 0) return static_cast<Sprite*>(child);
        return nullptr;
    }
    Sprite* childWithFrame(Node* parent, const char* name) {
        // Frames are compared by pointer, so a match needs a sprite that uses the very frame
        // cached under this name, not one that merely looks the same. Only direct children are
        // searched.
        SpriteFrame* wanted = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        for (Node* child : parent->getChildren()) {
            auto* sprite = dynamic_cast<Sprite*>(child);
            if (sprite && sprite->getSpriteFrame() == wanted) return sprite;
        }
        return nullptr;
    }
    int iconRow(const std::string& left, const std::string& extra = "") {
        return popup->AddItemWithMultiTextAndIcons("MenuItem.png", texts, left, extra, "", kClipNone, Color3B::WHITE,
                                                   true, false, ui::Widget::TextureResType::PLIST, false);
    }
    // A tap at a share of the node's width (the middle by default).
    void tapOn(const Node* node, float share = 0.5f) {
        // The box is in the parent's space, hence the conversion through the parent. With a left
        // edge at 100 and a width of 40, a share of 0.5 taps at x 120 in that space.
        const Rect box = node->getBoundingBox();
        const Vec2 p = node->getParent()->convertToWorldSpace(
            Vec2(box.getMinX() + share * box.size.width, box.getMidY()));
        tap(p.x, p.y);
    }

    Owner owner;
    Popup* popup = nullptr;
    _textProperties style;
    _multiLineItemText texts;
};

struct EdgeCase {
    // Also becomes the GoogleTest case name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::function<void(PopupMultiLineRowsTest&)> run;
};

class PopupMultiLineEdgeCases : public PopupMultiLineRowsTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(PopupMultiLineEdgeCases, Hold) { GetParam().run(*this); }

INSTANTIATE_TEST_SUITE_P(
    Rows, PopupMultiLineEdgeCases,
    ::testing::Values(
        EdgeCase{"icon_before_any_add_game_row_is_invisible",
                 [](PopupMultiLineRowsTest& t) {
                     t.iconRow("icon.png");
                     t.show();
                     // SetUp zeroed the shared icon size and no add-game row came before, so the
                     // icon is present but has no extent.
                     EXPECT_EQ(t.childWithFrame(t.row(0), "icon.png")->getBoundingBox().size, Size::ZERO);
                 }},
        EdgeCase{"coin_amount4_keeps_its_own_size",
                 [](PopupMultiLineRowsTest& t) {
                     t.iconRow("icon_coin_amount4.png");
                     t.show();
                     // The shared size is zero here too, yet this coin is not fitted to it.
                     EXPECT_GT(t.childWithFrame(t.row(0), "icon_coin_amount4.png")->getBoundingBox().size.width, 0);
                 }},
        EdgeCase{"after_an_add_game_row_icons_take_its_size",
                 [](PopupMultiLineRowsTest& t) {
                     t.popup->AddItemWithTextAndIcons("MenuItem.png", "Add", "", t.style, "button_icon_addgame.png", "",
                                                      kClipNone, Color3B::WHITE, true);
                     t.iconRow("icon.png");
                     t.show();
                     const Size added = t.childWithFrame(t.row(0), "button_icon_addgame.png")->getBoundingBox().size;
                     // Without this check two empty sizes would agree and the comparison would
                     // prove nothing.
                     EXPECT_GT(added.width, 0);
                     const Size icon = t.childWithFrame(t.row(1), "icon.png")->getBoundingBox().size;
                     EXPECT_NEAR(icon.width, added.width, 1e-3);
                     EXPECT_NEAR(icon.height, added.height, 1e-3);
                 }},
        EdgeCase{"invite_friend_shows_a_small_coin_instead_of_the_extra_icon",
                 [](PopupMultiLineRowsTest& t) {
                     t.iconRow("button_icon_invite_friend.png", "show_coin_image");
                     // The contrast to the row above: beside another left icon, the extra name is
                     // shown as a frame of its own.
                     t.iconRow("icon.png", "extra.png");
                     t.show();
                     Sprite* coin = t.childWithFrame(t.row(0), "icon_coin_small.png");
                     ASSERT_NE(coin, nullptr);
                     EXPECT_EQ(coin->getAnchorPoint(), Vec2(0.75f, 0.75f));
                     EXPECT_NE(t.childWithFrame(t.row(1), "extra.png"), nullptr);
                 }},
        EdgeCase{"three_texts_stack_centred_with_a_margin_only_under_the_first",
                 [](PopupMultiLineRowsTest& t) {
                     t.popup->AddItemWithMultiText("MenuItem.png", t.texts, kClipNone, Color3B::WHITE, true);
                     t.show();
                     std::vector<Label*> lines;
                     for (Node* child : t.row(0)->getChildren())
                         if (auto* label = dynamic_cast<Label*>(child)) lines.push_back(label);
                     ASSERT_EQ(lines.size(), 3u);
                     // Half of the 456 wide row.
                     for (Label* line : lines) EXPECT_FLOAT_EQ(line->getPositionX(), 228);
                     const float h1 = lines[0]->getContentSize().height, h2 = lines[1]->getContentSize().height;
                     EXPECT_NEAR(lines[0]->getPositionY() - lines[1]->getPositionY(), h1 + DisplaySettings::DefaultMarginY,
                                 1e-3);
                     EXPECT_NEAR(lines[1]->getPositionY() - lines[2]->getPositionY(), h2, 1e-3);
                 }},
        EdgeCase{"a_badge_row_without_badges_shows_its_title_and_never_reacts",
                 [](PopupMultiLineRowsTest& t) {
                     t.popup->AddBadgeItemWithMultiText("MenuItem.png", "Badges", {}, kClipNone, Color3B::WHITE, true);
                     t.show();
                     // The empty badge map leaves the title as the only child. The row is also
                     // disabled, so the tap below must go unreported.
                     EXPECT_EQ(t.row(0)->getChildrenCount(), 1);
                     EXPECT_FALSE(static_cast<MenuItem*>(t.item(0))->isEnabled());
                     t.tapOn(t.row(0));
                     EXPECT_TRUE(t.owner.reports.empty());
                 }},
        EdgeCase{"only_two_lines_of_badges_are_shown",
                 [](PopupMultiLineRowsTest& t) {
                     // Three keys, the second with two badges, against a limit of two lines.
                     // Badges that share a line do not add a child each.
                     const std::map<int, std::map<std::string, bool>> badges{
                         {1, {{"a", true}}}, {2, {{"b", false}, {"c", true}}}, {3, {{"d", true}}}};
                     t.popup->AddBadgeItemWithMultiText("MenuItem.png", "Badges", badges, kClipNone, Color3B::WHITE, true);
                     t.show();
                     EXPECT_EQ(t.row(0)->getChildrenCount(), 3);  // the title and two lines
                 }},
        EdgeCase{"the_options_row_reports_1002_and_1003_also_when_hidden",
                 [](PopupMultiLineRowsTest& t) {
                     const int tag = t.popup->AddItemWithMultiTextAndOptions(
                         "MenuItem.png", t.texts, Sprite::createWithSpriteFrameName("icon.png"), "icon.png", "optA.png",
                         "optB.png", kClipNone, Color3B::WHITE, true);
                     t.show();
                     // The option's node tag is also the action reported, next to the tag of its
                     // row.
                     t.tapOn(t.row(0)->getChildByTag(1002));
                     t.tapOn(t.row(0)->getChildByTag(1003));
                     t.popup->RemoveSubMenuItemOptions(tag, true, true);
                     EXPECT_FALSE(t.row(0)->getChildByTag(1003)->isVisible());
                     // Hidden options still take touches, so these taps repeat the first pair of
                     // reports, and the expected list holds both pairs in tap order.
                     t.tapOn(t.row(0)->getChildByTag(1002));
                     t.tapOn(t.row(0)->getChildByTag(1003));
                     EXPECT_EQ(t.owner.reports, (std::vector<std::pair<int, int>>{
                                                    {tag, 1002}, {tag, 1003}, {tag, 1002}, {tag, 1003}}));
                 }},
        EdgeCase{"a_tall_spinner_row_is_an_action_button_high_a_normal_one_a_menu_row",
                 [](PopupMultiLineRowsTest& t) {
                     // The last argument alone differs between the two rows: true gives 36 points
                     // of height, false 28.
                     t.popup->AddItemWithMultiTextAndSpinner("MenuItem.png", t.texts, "icon.png", "", nullptr, kClipNone,
                                                             Color3B::WHITE, true, true);
                     t.popup->AddItemWithMultiTextAndSpinner("MenuItem.png", t.texts, "icon.png", "", nullptr, kClipNone,
                                                             Color3B::WHITE, true, false);
                     t.show();
                     EXPECT_FLOAT_EQ(t.row(0)->getContentSize().height, 36);
                     EXPECT_FLOAT_EQ(t.row(1)->getContentSize().height, 28);
                 }},
        EdgeCase{"a_missing_icon_frame_is_stood_in_for_and_the_texts_keep_their_place",
                 [](PopupMultiLineRowsTest& t) {
                     // Gives the icons a real size first. With zero-sized icons, the text
                     // positions compared below would say little about the room kept for an icon.
                     t.popup->AddItemWithTextAndIcons("MenuItem.png", "Add", "", t.style,
                                                      "button_icon_addgame.png", "", kClipNone, Color3B::WHITE, true);
                     testing::internal::CaptureStdout();
                     t.iconRow("icon.png");
                     // The same unknown name is used for both icons of the row, so a message per
                     // use would appear twice.
                     t.iconRow("no_icon.png", "no_icon.png");
                     const std::string log = testing::internal::GetCapturedStdout();
                     t.show();
                     const std::string line =
                         "sprite frame 'no_icon.png' is missing; a placeholder stands in";
                     const size_t at = log.find(line);
                     EXPECT_NE(at, std::string::npos) << log;
                     // Searching from one past the first hit finds a repeat. With no hit, npos + 1
                     // wraps to 0 and this check passes, leaving the failure to the one above.
                     EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "told twice\n" << log;
                     std::vector<Vec2> texts[2];
                     for (int i = 0; i < 2; ++i)
                         for (Node* child : t.row(i + 1)->getChildren())
                             if (dynamic_cast<Label*>(child)) texts[i].push_back(child->getPosition());
                     // Guards the comparison below, which two empty lists would also pass.
                     ASSERT_EQ(texts[0].size(), 3u);
                     EXPECT_EQ(texts[1], texts[0]) << "placed as beside an icon";
                     // The lookup goes through the frame cache, so this also needs the placeholder
                     // to be cached under the unknown name.
                     EXPECT_NE(t.childWithFrame(t.row(2), "no_icon.png"), nullptr);
                 }},
        EdgeCase{"a_missing_background_adds_no_row",
                 [](PopupMultiLineRowsTest& t) {
                     EXPECT_EQ(t.popup->AddItemWithMultiText("none.png", t.texts, kClipNone, Color3B::WHITE, true), -1);
                     // The refused row used up no number, so this one is still 1. An absent icon,
                     // unlike an absent background, does not stop a row from being added.
                     EXPECT_EQ(t.iconRow("no_icon.png"), 1);
                     t.show();
                     EXPECT_EQ(t.popup->GetPopup()->getChildrenCount(), 1);  // no shadow art: the row alone
                 }}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

}  // namespace
