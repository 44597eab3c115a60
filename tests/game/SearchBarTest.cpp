/*
 * Drives a real search bar with injected taps, text and keys, and checks its layout and its two
 * callbacks. Each test gets a fresh bar in the fixture's scene; the input helpers step one frame
 * after injecting, so the effect can be checked as soon as they return. What the bar reports is
 * appended to searches and selections, which the tests compare whole, so an extra or missing call
 * fails too.
 */
#include "SearchBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/SpriteFrameCache.h"
#include "DisplaySettings.h"
#include "engine/ui/UIFixture.h"
#include "support/InjectedInput.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"
#include "ui/CheckBox.h"
#include "ui/Scale9Sprite.h"

using namespace cocos2d;

namespace {

// A 300 x 60 bar at (90, 130) with the default margins of 5, over a sheet of its four frames: the
// magnifier is 10 x 8 (an icon box of 20 x 19), the check box 16 x 16.
class SearchBarTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        const cctest::SpriteSheet sheet = cctest::makeSpriteSheet({
            {"chat_bubble_center_stretcher.png", 12, 12, false, 0, 0, 12, 12, {}},
            {"search_icon.png", 10, 8, false, 0, 0, 10, 8, {}},
            {"tick_in_actv.png", 16, 16, false, 0, 0, 16, 16, {}},
            {"tick_actv.png", 12, 12, false, 0, 0, 12, 12, {}},
        });
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(cctest::writeSpriteSheet(_folder, "search", sheet, 2));
        // Other tests size the margins for their screens; the bar's defaults are read at creation.
        DisplaySettings::DefaultMarginX = 5;
        DisplaySettings::DefaultMarginY = 5;
        bar = SearchBar::create();
        // A fatal failure here ends SetUp and skips the test body, so nothing below uses a null
        // bar; TearDown still runs.
        ASSERT_NE(bar, nullptr);
        bar->setContentSize(Size(300, 60));
        bar->setPosition(Vec2(90, 130));
        // With the anchor at zero the position is the bar's lower left corner, which tapField
        // relies on for its offsets.
        bar->setAnchorPoint(Vec2::ZERO);
        bar->setSearchCallback([this](const std::string& text) { searches.push_back(text); });
        bar->setSelectAllCallback([this](bool selected) { selections.push_back(selected); });
        scene()->addChild(bar);
        stepFrame();
    }
    void TearDown() override {
        UIFixture::TearDown();
        // Put back only after the base fixture is done, so that later tests find the margins as
        // they were.
        DisplaySettings::DefaultMarginX = _savedMarginX;
        DisplaySettings::DefaultMarginY = _savedMarginY;
    }

    cctest::InjectedInput input() { return cctest::InjectedInput(gl()); }
    void tapField() {
        // The point (35, 46) inside the bar: the field spans x 25 to 295 and, hanging from y 55
        // with a height of 19, y 36 to 55.
        input().tap(90 + 35, 130 + 46);
        stepFrame();
    }
    void tapCheckBox() {
        // (8, 8) is the middle of the 16 x 16 box in its own space, so the tap hits it wherever
        // the layout puts it.
        const Vec2 centre = bar->getCheckBox()->convertToWorldSpace(Vec2(8, 8));
        input().tap(centre.x, centre.y);
        stepFrame();
    }
    void type(const std::string& text) {
        input().text(text);
        stepFrame();
    }
    void pressSearch() {
        input().key(GLKey::Return);
        stepFrame();
    }

    cctest::TempFolder _folder;
    // Read when the fixture object is built, which is before SetUp changes the margins.
    const float _savedMarginX = DisplaySettings::DefaultMarginX;
    const float _savedMarginY = DisplaySettings::DefaultMarginY;
    // Not owned here: the scene it is added to keeps it alive.
    SearchBar* bar = nullptr;
    std::vector<std::string> searches;
    std::vector<bool> selections;
};

TEST_F(SearchBarTest, LaysOutTheFieldRowAtTheTopAndTheSelectAllRowAtTheBottom) {
    EXPECT_EQ(bar->getIconBox()->getPosition(), Vec2(5, 55));
    EXPECT_EQ(bar->getIconBox()->getContentSize(), Size(20, 19));
    // 300 less the two margins of 5 and the icon box's 20 leaves 270.
    EXPECT_EQ(bar->getEditBox()->getContentSize(), Size(270, 19));
    EXPECT_EQ(bar->getEditBox()->getPosition(), Vec2(25, 55));
    // The label's height depends on the font, so the row takes the taller of the label and the 16
    // of the check box, and both are centred in it.
    const float row = std::max(bar->getSelectAllLabel()->getContentSize().height, 16.0f);
    EXPECT_EQ(bar->getSelectAllLabel()->getPosition(), Vec2(5, 5 + row / 2));
    EXPECT_EQ(bar->getCheckBox()->getPosition(), Vec2(295, 5 + row / 2));
    EXPECT_STREQ(bar->getEditBox()->getPlaceHolder(), "common.search");
    EXPECT_EQ(bar->getSelectAllLabel()->getString(), "common.select_all");

    CCUIMargin margin;
    // The values count as top 2, right 3, bottom 4, left 6: the icon box moves to (6, 60 - 2), the
    // field is 300 - 6 - 20 - 3 = 271 wide and the check box ends at 300 - 3.
    margin.setValues(4, 2.0f, 3.0f, 4.0f, 6.0f);
    bar->setMargin(margin);
    EXPECT_EQ(bar->getIconBox()->getPosition(), Vec2(6, 58));
    EXPECT_EQ(bar->getEditBox()->getContentSize(), Size(271, 19));
    EXPECT_EQ(bar->getCheckBox()->getPosition(), Vec2(297, 4 + row / 2));
}

TEST_F(SearchBarTest, TypingStopsAtFortyCharacters) {
    tapField();
    // One character per frame, as a keyboard sends them; the last five find the field full and are
    // dropped, while the start stays.
    for (int i = 0; i < 45; ++i) type(std::string(1, static_cast<char>('a' + i % 26)));
    const std::string typed = bar->getSearchText();
    EXPECT_EQ(typed.size(), 40u);
    EXPECT_EQ(typed.substr(0, 3), "abc");
}

TEST_F(SearchBarTest, TheSearchKeyReportsTheText) {
    tapField();
    type("bob");
    pressSearch();
    const std::vector<std::string> expected = {"bob"};
    EXPECT_EQ(searches, expected);
}

TEST_F(SearchBarTest, TheSearchKeyWithNoCallbackOnlyStoresTheText) {
    // Replaces the callback from SetUp, so searches can fill only if the old one is still called.
    bar->setSearchCallback(nullptr);
    tapField();
    type("bob");
    pressSearch();
    EXPECT_TRUE(searches.empty());
    // The stored text is "bob": setting it again leaves the field alone.
    bar->getEditBox()->setText("zzz");
    bar->setSearchText("bob");
    EXPECT_STREQ(bar->getEditBox()->getText(), "zzz");
    bar->setSearchText("ann");
    EXPECT_STREQ(bar->getEditBox()->getText(), "ann");
}

TEST_F(SearchBarTest, SettingSelectAllCallsNothingButATapDoes) {
    bar->setSelectAllSelected(true);
    EXPECT_TRUE(bar->isSelectAllSelected());
    EXPECT_TRUE(selections.empty());
    tapCheckBox();
    tapCheckBox();
    // The box starts selected, so the first tap reports false and the second true; the call in
    // code adds no entry.
    const std::vector<bool> expected = {false, true};
    EXPECT_EQ(selections, expected);
    EXPECT_TRUE(bar->isSelectAllSelected());
}

}  // namespace
