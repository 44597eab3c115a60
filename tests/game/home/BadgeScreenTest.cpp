// The badge collection on the real screens of a logged-in player, at several window sizes: tiles,
// rows, counters, the detail popup behind a tile and the ways back to the main screen.
#include <gtest/gtest.h>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Sprite.h"
#include "BadgeDictionary.h"
#include "BadgeItem.h"
#include "BadgePopup.h"
#include "BadgeScene.h"
#include "BadgesMenu.h"
#include "DisplaySettings.h"
#include "HomeFixture.h"
#include "MainScene.h"
#include "OnlineImageSprite.h"
#include "TitleBar.h"
#include "UserManager.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "game/model/UserData.h"
#include "game/ui/CustomButton.h"
#include "game/ui/RefreshableScrollView.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "ui/Layout.h"
#include "ui/ListView.h"

namespace gametest {
namespace {

// A test that opens the screen first writes its badge list with WriteBadges, then sets progress in
// badgeMasks, and only then calls Enter, since the tiles show both. badgeMasks is keyed by badge
// number from 1 while AllTiles counts from 0, so badgeMasks[3] shows on tiles[2].
class BadgeScreenTest : public HomeFixture {
protected:
    void SetUp() override {
        HomeFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before logging in.
        if (HasFatalFailure()) return;
        LogIn();
    }

    BadgeScene* Badges() const { return dynamic_cast<BadgeScene*>(TopScreen()); }

    BadgeScene* Enter() {
        Board()->setState(GameboardModel::STATE_BADGES, true, true);
        // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns
        // void. A failed entry reaches the caller as null.
        EXPECT_TRUE(Settled());
        // The list places its rows when it is first drawn.
        Frames(3);
        return Badges();
    }

    static std::string Counter(BadgeScene* screen) {
        CustomButton* counter = screen->getTitleBar()->getRightButton();
        return counter != nullptr && Shown(counter) ? counter->getTitleText() : "";
    }

    static std::vector<BadgeItem*> TilesOfRow(cocos2d::Node* row) {
        std::vector<BadgeItem*> tiles;
        for (cocos2d::Node* child : row->getChildren()) {
            if (auto* tile = dynamic_cast<BadgeItem*>(child)) tiles.push_back(tile);
        }
        return tiles;
    }

    // Tiles come row by row, so the tile at index n belongs to badge n + 1: index 4 is "Badge 5".
    static std::vector<BadgeItem*> AllTiles(BadgeScene* screen) {
        std::vector<BadgeItem*> tiles;
        for (cocos2d::ui::Widget* row : screen->getList()->getItems()) {
            for (BadgeItem* tile : TilesOfRow(row)) tiles.push_back(tile);
        }
        return tiles;
    }

    // The detail popup over the screen, null when none is open.
    static cocos2d::Node* Popup(BadgeScene* screen) { return screen->getChildByTag(BadgeScene::kPopupTag); }
};

TEST_P(BadgeScreenTest, SevenBadgesFillRowsOfThreeThreeAndOne) {
    WriteBadges(7, 3);
    BadgeScene* screen = Enter();
    ASSERT_NE(screen, nullptr);
    std::vector<size_t> counts;
    for (cocos2d::ui::Widget* row : screen->getList()->getItems()) counts.push_back(TilesOfRow(row).size());
    EXPECT_EQ(counts, (std::vector<size_t>{3, 3, 1}));
    EXPECT_EQ(screen->getSeparators().size(), 3u);
}

// A multiple of three still gets a closing row: 6 / 3 full rows plus one without tiles, whose
// separator must be visible.
TEST_P(BadgeScreenTest, SixBadgesGiveALastRowWithOnlyItsSeparator) {
    WriteBadges(6, 3);
    BadgeScene* screen = Enter();
    ASSERT_NE(screen, nullptr);
    std::vector<size_t> counts;
    for (cocos2d::ui::Widget* row : screen->getList()->getItems()) counts.push_back(TilesOfRow(row).size());
    EXPECT_EQ(counts, (std::vector<size_t>{3, 3, 0}));
    ASSERT_EQ(screen->getSeparators().size(), 3u);
    EXPECT_TRUE(Shown(screen->getSeparators().back()));
}

TEST_P(BadgeScreenTest, TheCounterAndTilesShowEachBadgesProgress) {
    WriteBadges(7, 3);
    // Badge 1 is complete by the complete bit alone, badge 2 by having the bits of all three words
    // set; together they make the 2 of "2/7".
    badgeMasks[1] = BadgeWords::kCompleteBit;
    badgeMasks[2] = 0b111;
    badgeMasks[3] = 0b001;
    BadgeScene* screen = Enter();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Counter(screen), "2/7");
    const std::vector<BadgeItem*> tiles = AllTiles(screen);
    ASSERT_EQ(tiles.size(), 7u);
    EXPECT_FALSE(tiles[0]->getProgressLabel()->isVisible());
    EXPECT_FALSE(tiles[1]->getProgressLabel()->isVisible());
    EXPECT_EQ(tiles[2]->getProgressLabel()->getString(), "1/3");
    EXPECT_EQ(tiles[2]->getProgressLabel()->getTextColor(), DisplaySettings::ColorWhite);
    EXPECT_EQ(tiles[3]->getProgressLabel()->getString(), "0/3");
    EXPECT_EQ(tiles[3]->getProgressLabel()->getTextColor(), DisplaySettings::ColorBlue);
    EXPECT_TRUE(Shown(tiles[3]->getProgressLabel()));
    EXPECT_EQ(tiles[4]->getNameLabel()->getString(), "Badge 5");
}

// Without a stand-in for his progress, the screen counts what the player's own record holds: the words
// he drew.
TEST_P(BadgeScreenTest, TheWordsThePlayerDrewCountOnTheirBadges) {
    WriteBadges(3, 3);
    // Fresh links replace the ones that point userMasks at badgeMasks, so the masks play no part
    // in this test.
    BadgeDictionary::GetLinks() = BadgeDictionary::Links();
    UserData* local = UserManager::GetInstance()->GetLocalUserData();
    ASSERT_NE(local, nullptr);
    // All three words of badge 1 complete it, none belongs to badge 2, and one of three goes to
    // badge 3, hence "1/3" on the counter and "0/3" and "1/3" on the last two tiles.
    for (const char* word : {"word1_0", "word1_1", "word1_2", "word3_1"}) local->RecordWordDrawn(word);
    BadgeScene* screen = Enter();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Counter(screen), "1/3");
    const std::vector<BadgeItem*> tiles = AllTiles(screen);
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_FALSE(tiles[0]->getProgressLabel()->isVisible());
    EXPECT_EQ(tiles[1]->getProgressLabel()->getString(), "0/3");
    EXPECT_EQ(tiles[2]->getProgressLabel()->getString(), "1/3");
    // The record holds badges 1 and 3 alone; an entry for badge 2 would mean that the look-up had
    // inserted one.
    EXPECT_EQ(local->GetBadges().size(), 2u) << "showing the collection adds nothing to the record";
}

TEST_P(BadgeScreenTest, EachTileShowsThePictureOfItsStateFromTheServer) {
    WriteBadges(2, 2);
    badgeMasks[1] = BadgeWords::kCompleteBit;
    BadgeScene* screen = Enter();
    ASSERT_NE(screen, nullptr);
    const std::vector<BadgeItem*> tiles = AllTiles(screen);
    ASSERT_EQ(tiles.size(), 2u);
    // Both pictures are asked for by their state and arrive as the server's flat-coloured pictures.
    auto arrived = [](BadgeItem* tile) {
        return tile->getImage()->getTexture() != nullptr &&
               tile->getImage()->getTexture()->getPixelsWide() == 64;
    };
    EXPECT_TRUE(PumpUntil([&] { return arrived(tiles[0]) && arrived(tiles[1]); }, 600));
    // One request per tile and no more: the complete badge asks for the "_sf" picture, the other
    // for "_se".
    EXPECT_EQ(Received("/badges/"), 2);
    EXPECT_EQ(Received("badge1_sf.png"), 1);
    EXPECT_EQ(Received("badge2_se.png"), 1);
}

TEST_P(BadgeScreenTest, TheCounterIsReplacedNotStackedWhenTheScreenShowsAgain) {
    WriteBadges(4, 2);
    BadgeScene* screen = Enter();
    ASSERT_NE(screen, nullptr);
    // Progress changes between the two appearances so that the new text "1/4" differs from the old
    // "0/4"; a leftover button can then be recognised by its text.
    badgeMasks[1] = BadgeWords::kCompleteBit;
    screen->screenDidDisappear();
    screen->screenWillAppear();
    EXPECT_EQ(Counter(screen), "1/4");
    int counters = 0;
    for (cocos2d::Node* child : screen->getTitleBar()->getChildren()) {
        // The current button adds 1 by identity and nothing by its text "1/4". An old one still in
        // the bar would add another 1 through "0/4" and make the sum 2.
        counters += child == screen->getTitleBar()->getRightButton() ? 1 : 0;
        if (auto* button = dynamic_cast<CustomButton*>(child))
            counters += button->getTitleText() == "0/4" ? 1 : 0;
    }
    EXPECT_EQ(counters, 1);
}

TEST_P(BadgeScreenTest, ALongNameIsCutAtTwelveBytes) {
    WriteBadges(1, 2);
    BadgeItem* tile = BadgeItem::create(1);
    ASSERT_NE(tile, nullptr);
    // "Nineteen", the space and "byt" are 8 + 1 + 3 = 12 bytes; the dots come on top of the
    // twelve.
    tile->setBadgeName("Nineteen bytes long");
    EXPECT_EQ(tile->getNameLabel()->getString(), "Nineteen byt...");
    tile->setBadgeName("Twelve bytes");
    EXPECT_EQ(tile->getNameLabel()->getString(), "Twelve bytes");
}

// Names come with the downloaded word list: one of 10,000 bytes and one that is no UTF-8 are cut whole.
TEST_P(BadgeScreenTest, HostileNamesAreCutAtTwelveBytes) {
    WriteBadges(2, 2, {std::string(10000, 'n'), "bad \xff\xfe utf8 name"});
    BadgeScene* screen = Enter();
    ASSERT_NE(screen, nullptr);
    const std::vector<BadgeItem*> tiles = AllTiles(screen);
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0]->getNameLabel()->getString(), std::string(12, 'n') + "...");
    // "bad " takes 4 bytes, the two invalid ones 2 and " utf8 " 6, which makes 12, so the space
    // before the dots belongs to the name.
    EXPECT_EQ(tiles[1]->getNameLabel()->getString(), "bad \xff\xfe utf8 ...");
    Frames(2);
    EXPECT_TRUE(Shown(tiles[0]->getNameLabel()));
}

// The back handler has two steps: with a popup open it closes the popup and keeps the screen,
// without one it goes back to the main state.
TEST_P(BadgeScreenTest, ATapPlaysBothSoundsOpensThePopupAndBackClosesItThenLeaves) {
    WriteBadges(4, 3);
    BadgeScene* screen = Enter();
    ASSERT_NE(screen, nullptr);
    BadgeItem* tile = AllTiles(screen).at(1);
    sounds.clear();
    TapAt(CentreOf(tile));
    EXPECT_EQ(sounds, (std::vector<SoundTrack>{SoundTrackButtonPressed, SoundTrackButtonReleased}));
    ASSERT_NE(dynamic_cast<BadgePopup*>(Popup(screen)), nullptr);
    EXPECT_TRUE(HasText(Popup(screen), "Badge 2"));
    EXPECT_FALSE(HasText(Popup(screen), "Badge 1"));
    EXPECT_FALSE(screen->getTitleBar()->getBackButton()->isEnabled());
    EXPECT_EQ(tile->getColor(), cocos2d::Color3B::WHITE);

    // Called directly, since the button itself is disabled while the popup is open.
    screen->backButtonHandler(nullptr);
    Frames(2);
    EXPECT_EQ(screen->getChildByTag(BadgeScene::kPopupTag), nullptr);
    EXPECT_TRUE(screen->getTitleBar()->getBackButton()->isEnabled());
    EXPECT_EQ(Badges(), screen);

    screen->backButtonHandler(nullptr);
    ASSERT_TRUE(Settled());
    EXPECT_NE(Main(), nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    EXPECT_TRUE(Board()->getStateHistory().empty() ||
                Board()->getStateHistory().back() != GameboardModel::STATE_BADGES);
}

TEST_P(BadgeScreenTest, ThePopupsNotificationEnablesTheBackButtonAgain) {
    WriteBadges(2, 2);
    BadgeScene* screen = Enter();
    ASSERT_NE(screen, nullptr);
    TapAt(CentreOf(AllTiles(screen).at(0)));
    ASSERT_FALSE(screen->getTitleBar()->getBackButton()->isEnabled());
    // The popup is left open here, so the notification alone must enable the button. The name has
    // to match the observer's string exactly.
    cocos2d::__NotificationCenter::getInstance()->postNotification(
        "GameboardBadgeNotification_EnableBackButton");
    EXPECT_TRUE(screen->getTitleBar()->getBackButton()->isEnabled());
}

TEST_P(BadgeScreenTest, ATileWhoseBadgeTheDictionaryNoLongerHoldsOpensNothing) {
    WriteBadges(2, 2);
    BadgeScene* screen = Enter();
    ASSERT_NE(screen, nullptr);
    // A new badge list without the second badge, read while the screen still shows its tile.
    WriteBadges(1, 2);
    // Index 1 is the tile of badge 2, which the new list lacks; the tap has to end with no popup
    // and the back button still enabled.
    TapAt(CentreOf(AllTiles(screen).at(1)));
    EXPECT_EQ(screen->getChildByTag(BadgeScene::kPopupTag), nullptr);
    EXPECT_TRUE(screen->getTitleBar()->getBackButton()->isEnabled());
}

TEST_P(BadgeScreenTest, ATileUnderTheTitleBarOpensNothingAndDoesNotStayGrey) {
    WriteBadges(30, 2);
    BadgeScene* screen = Enter();
    ASSERT_NE(screen, nullptr);
    // The list scrolled so that the first row lies under the title bar.
    cocos2d::ui::ListView* list = screen->getList();
    const float bar = screen->getTitleBar()->getContentSize().height;
    BadgeItem* tile = AllTiles(screen).at(1);
    const float barBottom = screen->getTitleBar()->convertToWorldSpace(cocos2d::Vec2::ZERO).y;
    // Moves the content so that the tile's centre lands in the middle of the bar. With the bar's
    // bottom at 900, a height of 100 and the centre at 700, the shift is 900 - 700 + 50 = 250,
    // which puts the centre at 950.
    list->getInnerContainer()->setPositionY(list->getInnerContainer()->getPositionY() + barBottom -
                                            CentreOf(tile).y + bar / 2);
    const cocos2d::Vec2 at = CentreOf(tile);
    ASSERT_GT(at.y, screen->getTitleBar()->convertToWorldSpace(cocos2d::Vec2::ZERO).y);
    ASSERT_LT(at.y, DisplaySettings::Origin.y + DisplaySettings::VisibleSize.height);
    sounds.clear();
    Press(at);
    // The tile takes the touch (it greys) but the touch began under the bar.
    EXPECT_NE(tile->getColor(), cocos2d::Color3B::WHITE);
    Release(at);
    EXPECT_EQ(Popup(screen), nullptr);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(tile->getColor(), cocos2d::Color3B::WHITE);
}

TEST_P(BadgeScreenTest, AScrollThatTakesTheTouchLeavesTheTileWhite) {
    WriteBadges(30, 2);
    BadgeScene* screen = Enter();
    ASSERT_NE(screen, nullptr);
    BadgeItem* tile = AllTiles(screen).at(3);
    const cocos2d::Vec2 at = CentreOf(tile);
    Press(at);
    EXPECT_NE(tile->getColor(), cocos2d::Color3B::WHITE);
    // The finger travels 48 units up in steps of 8, a drag that the list takes over as a scroll;
    // it lifts where the last move left it.
    for (int step = 1; step <= 6; ++step) Move(at + cocos2d::Vec2(0, 8.0f * static_cast<float>(step)));
    Release(at + cocos2d::Vec2(0, 48));
    EXPECT_EQ(Popup(screen), nullptr);
    EXPECT_EQ(tile->getColor(), cocos2d::Color3B::WHITE);
}

TEST_P(BadgeScreenTest, TheListIsEmptiedWhenTheScreenGoes) {
    WriteBadges(5, 2);
    BadgeScene* screen = Enter();
    ASSERT_NE(screen, nullptr);
    // Leaving may free the screen, so the test keeps its own reference to look at it afterwards
    // and gives it back at the end.
    screen->retain();
    screen->backButtonHandler(nullptr);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(screen->getList()->getItems().empty());
    EXPECT_TRUE(screen->getSeparators().empty());
    screen->release();
}

TEST_P(BadgeScreenTest, ABackNotificationOutsideTheBadgeStateIsIgnored) {
    WriteBadges(1, 2);
    ASSERT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    cocos2d::__NotificationCenter::getInstance()->postNotification("GameboardNotification_BackButton");
    Frames(2);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    EXPECT_NE(Main(), nullptr);
}

// Runs the cases once per entry of kHomeWindows. The entry's name ends the test name, so names
// must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Windows, BadgeScreenTest, ::testing::ValuesIn(kHomeWindows),
                         [](const ::testing::TestParamInfo<HomeWindow>& info) { return info.param.name; });

// Collections far larger than the game ships. The work of showing one grows with its badges and no
// faster; it is counted, not timed: the progress look-ups while the screen fills, the rows it makes and
// the vertices a frame draws.
class ManyBadgesTest : public BadgeScreenTest {
protected:
    struct Work {
        int lookups = 0;
        size_t rows = 0;
        ssize_t vertices = 0;
    };

    // The collection of that many three-word badges opened with the main screen's badges row, scrolled
    // to its last badge, and left with the back button.
    Work OpenAndLeave(int count) {
        WriteBadges(count, 3);
        Work work;
        int lookups = 0;
        // Stands in for the player's progress and counts how often it is asked for; the masks
        // returned are the fixture's own.
        BadgeDictionary::GetLinks().userMasks = [this, &lookups] {
            ++lookups;
            return &badgeMasks;
        };
        Main()->getScrollView()->jumpToBottom();
        Frames(3);
        TapAt(TextCentre(Main()->getBadgesMenu(), "complete them for big rewards!"));
        EXPECT_TRUE(Settled());
        BadgeScene* screen = Badges();
        EXPECT_NE(screen, nullptr);
        if (screen == nullptr) return work;
        // Taken before any further frame, so that the comparison below shows that drawing adds no
        // look-ups.
        work.lookups = lookups;
        work.rows = screen->getList()->getItems().size();
        Frames(2);
        work.vertices = cocos2d::Director::getInstance()->getRenderer()->getDrawnVertices();
        EXPECT_EQ(Counter(screen), "0/" + std::to_string(count));
        EXPECT_EQ(lookups, work.lookups) << "frames look nothing up";
        screen->getList()->jumpToBottom();
        Frames(2);
        const cocos2d::Vec2 last = TextCentre(screen, "Badge " + std::to_string(count));
        // The last badge's name must lie within the window's height, lower edge included and upper
        // edge excluded, which shows that the list scrolls to its very end.
        EXPECT_GE(last.y, DisplaySettings::Origin.y) << count;
        EXPECT_LT(last.y, DisplaySettings::Origin.y + DisplaySettings::VisibleSize.height) << count;
        screen->backButtonHandler(nullptr);
        EXPECT_TRUE(Settled());
        EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
        BadgeDictionary::GetLinks().userMasks = [this] { return &badgeMasks; };
        return work;
    }
};

TEST_P(ManyBadgesTest, TenThousandBadgesShowWithTenTimesTheWorkOfOneThousand) {
    // The pictures are asked of a closed port: the measure is the screen's, not the host's.
    ScopedEnv pictures("CC_STATIC_URL", "http://127.0.0.1:1");
    const Work thousand = OpenAndLeave(1000);
    const Work tenThousand = OpenAndLeave(10000);
    // Rows are count / 3 + 1: 1000 / 3 = 333 and 10000 / 3 = 3333 in whole numbers, each with one
    // more row for the last badge.
    EXPECT_EQ(thousand.rows, 334u);
    EXPECT_EQ(tenThousand.rows, 3334u);
    // Zero look-ups would let the bound below pass without measuring anything.
    ASSERT_GT(thousand.lookups, 0);
    // Eleven times leaves a tenth of slack over linear growth: 1000 look-ups would allow 11000,
    // while quadratic growth would need 100000.
    EXPECT_LE(tenThousand.lookups, 11 * thousand.lookups);
    ASSERT_GT(thousand.vertices, 0);
    // A quarter more is allowed, 5000 vertices after 4000, where drawing each tile would give
    // about ten times as many.
    EXPECT_LE(tenThousand.vertices, thousand.vertices + thousand.vertices / 4) << "a frame draws what shows";
}

INSTANTIATE_TEST_SUITE_P(Window, ManyBadgesTest, ::testing::Values(kHomeWindows[1]),
                         [](const ::testing::TestParamInfo<HomeWindow>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest
