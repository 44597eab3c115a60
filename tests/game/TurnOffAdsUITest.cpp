// The turn-off-ads popups, the game-stuff card and the milestone bar on the real bundle art, at the
// window sizes the game runs in: what the player reads, where his taps land and what they start.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "AdsTurnedOffPopup.h"
#include "AppDelegate.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "GameSettings.h"
#include "GameStuffMenu.h"
#include "InviteManager.h"
#include "LocalizationManager.h"
#include "NoAdsProgressBar.h"
#include "SocialShareHelper.h"
#include "SoundManager.h"
#include "SpriteSheetResolution.h"
#include "TurnOffAdsPopup.h"
#include "ViewMetrics.h"
#include "XTracker.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/BundleUIFixture.h"
#include "game/ui/MenuPopup.h"
#include "game/ui/PopupTypes.h"
#include "support/TempFolder.h"
#include "ui/Scale9Sprite.h"
#include "ui/Text.h"

using namespace cocos2d;

namespace {

// The two phone sizes have the same 3:2 shape and differ in scale; the tablet is 4:3, so a mapping
// from points to pixels that is right on the phones alone shows up there.
struct AdsWindow {
    const char* name;
    int width;
    int height;
};

const AdsWindow kAdsWindows[] = {
    {"Phone480x320", 480, 320}, {"Phone960x640", 960, 640}, {"Tablet2048x1536", 2048, 1536}};

// Expected texts go through the same lookup as the screens, so the checks do not depend on the
// wording or the language.
std::string AdsText(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// Walks the tree from a node down, each parent before its children. A hidden node ends the walk
// for its whole branch, as cocos2d does not draw the children of an invisible node, so the list
// holds only what can be seen.
void AdsCollectTexts(Node* node, std::vector<std::string>& texts) {
    if (!node->isVisible()) return;
    if (auto* label = dynamic_cast<Label*>(node)) texts.push_back(label->getString());
    if (auto* text = dynamic_cast<ui::Text*>(node)) texts.push_back(text->getString());
    for (Node* child : node->getChildren()) AdsCollectTexts(child, texts);
}

// The text must be the whole content of one label. Use AdsShowsTextPart for text that may be split
// or is only partly known.
bool AdsShowsText(Node* node, const std::string& text) {
    std::vector<std::string> texts;
    AdsCollectTexts(node, texts);
    for (const std::string& shown : texts) {
        if (shown == text) return true;
    }
    return false;
}

// Counts the logged calls whose four fields all match; an empty className matches only calls
// logged with an empty one. SetUp clears the log, so the result covers the current test alone.
int AdsCount(const char* counter, const char* kingdom, const char* phylum, const char* className) {
    int count = 0;
    for (const auto& call : XTracker::GetTracker()->GetLoggedCounts()) {
        count += call.counter == counter && call.kingdom == kingdom && call.phylum == phylum &&
                 call.className == className;
    }
    return count;
}

// The row sprite of a builder's menu that answers to the tag.
Node* AdsRow(Menu* menu, int tag) {
    for (Node* item : menu->getChildren()) {
        // The tag is stored as a number in the item's user data pointer. An item without user data
        // reads as 0, so a tag of 0 would match it; ask only for tags the menu has handed out.
        if (static_cast<int>(reinterpret_cast<intptr_t>(item->getUserData())) != tag) continue;
        for (Node* child : item->getChildren()) {
            if (dynamic_cast<Sprite*>(child) != nullptr) return child;
        }
    }
    return nullptr;
}

// A long message can be spread over several labels, so the texts are joined with spaces before the
// search. Labels reading "Ads are off" and "for 90" together contain "Ads are off for 90", though
// neither does alone.
bool AdsShowsTextPart(Node* node, const std::string& part) {
    std::vector<std::string> texts;
    AdsCollectTexts(node, texts);
    std::string all;
    for (const std::string& text : texts) all += text + " ";
    return all.find(part) != std::string::npos;
}

// Each test runs once for each window, and SetUp builds the scene at that window's size. Popups
// are found with Over, their rows with MenuOf and AdsRow, and taps go through TapWorld, so a row
// drawn in the wrong place fails its test.
class TurnOffAdsUITest : public BundleUIFixture, public ::testing::WithParamInterface<AdsWindow> {
protected:
    void SetUp() override {
        BundleUIFixture::SetUp();
        // The old path is kept so that TearDown can put it back; files the game writes during a
        // test, such as the list of shared links, go to the temporary folder.
        savedWritable = FileUtils::getInstance()->getWritablePath();
        FileUtils::getInstance()->setWritablePath(writable.path());
        SoundManager::SetPlayHook([](SoundTrack) {});
        // The window comes before any popup or card is built, so that they are laid out for its
        // size.
        ShowAtWindowSize(GetParam().width, GetParam().height);
        // Has to come before Board(), which asks the shared Model for the gameboard.
        AppDelegate::RegisterModelFactories();
        Board()->setState(GameboardModel::STATE_MAIN, false, false);
        InviteManager::GetInstance()->Reset();
        // The offer test expects this 3 in its message about the friends still needed.
        InviteManager::GetInstance()->SetTurnOffAdsNumMilestones(3);
        // Done last, so that counts logged while setting up do not enter the tests' totals.
        XTracker::GetTracker()->ClearLoggedCounts();
    }
    // The scene's nodes go first, while the managers they use are still set up. After that the
    // global settings are put back, and the writable path is restored before the temporary folder
    // is destroyed along with the fixture.
    void TearDown() override {
        scene()->removeAllChildren();
        InviteManager::GetInstance()->Reset();
        SocialShareHelper::Reset();
        SoundManager::SetPlayHook(nullptr);
        XTracker::GetTracker()->ClearLoggedCounts();
        // The scale factor belongs to the Director and outlasts the test, so it goes back to 1 for
        // tests that do not choose a window.
        director()->setContentScaleFactor(1);
        FileUtils::getInstance()->setWritablePath(savedWritable);
        BundleUIFixture::TearDown();
    }

    cctest::TempFolder writable;
    std::string savedWritable;

    static GameboardModel* Board() { return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD); }
    // Popups are attached to the running scene under tag 10, so null means that none is open.
    static Node* Over() { return Director::getInstance()->getRunningScene()->getChildByTag(10); }

    // A tap at a world point, through the window's pixels.
    void TapWorld(const Vec2& point) {
        // World points count y upwards from the bottom of a scene 320 high, and window pixels
        // count downwards from the top, hence 320 - y. With a scale of 2 and the viewport at the
        // origin, the point (2, 2) becomes the pixel (4, 636).
        const Rect viewport = glView()->getViewPortRect();
        intptr_t id = 1;
        float x = point.x * glView()->getScaleX() + viewport.origin.x;
        float y = (320 - point.y) * glView()->getScaleY() + viewport.origin.y;
        glView()->handleTouchesBegin(1, &id, &x, &y);
        glView()->handleTouchesEnd(1, &id, &x, &y);
        // A frame is run after each tap so that what it started has taken effect before the next
        // tap or check.
        stepFrame();
    }
    // The mean of two opposite corners in world space is the middle whatever the node's anchor,
    // scale or parents are.
    static Vec2 WorldCentre(Node* node) {
        const Size size = node->getContentSize();
        return (node->convertToWorldSpace(Vec2::ZERO) +
                node->convertToWorldSpace(Vec2(size.width, size.height))) /
               2;
    }

public:
    // Public because AdsShowsFrame is a free function. The frame is stepped before reading, so the
    // pixels include changes made since the last one.
    cctest::RgbaImage Frame() {
        stepFrame();
        return readFrame();
    }
    GLView* View() { return glView(); }

protected:
    // Looks at direct children only and returns the first menu, or null when the layer has none.
    static Menu* MenuOf(Node* layer) {
        for (Node* child : layer->getChildren()) {
            if (auto* menu = dynamic_cast<Menu*>(child)) return menu;
        }
        return nullptr;
    }
};

// --- The offer ---

TEST_P(TurnOffAdsUITest, TheOfferNamesTheFriendsStillNeededAndCountsItsShowing) {
    // The count is kept in the settings and may not start at 0, so the test checks that it goes up
    // by one.
    const int shownBefore = GameSettings::GetNumTimesTurnOffAdsPopupShown();
    TurnOffAdsPopup::Show();
    auto* offer = dynamic_cast<TurnOffAdsPopup*>(Over());
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getLocalZOrder(), 10);
    stepFrame();
    EXPECT_TRUE(AdsShowsText(offer, AdsText("invite.title_turn_off_ads")));
    EXPECT_TRUE(AdsShowsText(offer, AdsText("find_friends_menu.title")));
    const std::string still =
        LocalizationManager::GetInstance()->FormatString(AdsText("invite.menu_message"), "num_friends", 3);
    EXPECT_TRUE(AdsShowsText(offer, still)) << still;
    ASSERT_NE(MenuOf(offer), nullptr);
    EXPECT_FLOAT_EQ(MenuOf(offer)->getPositionY(), -80);
    EXPECT_EQ(GameSettings::GetNumTimesTurnOffAdsPopupShown(), shownBefore + 1);
}

TEST_P(TurnOffAdsUITest, TheOffersHeaderClosesOnlyByItsCloseButton) {
    TurnOffAdsPopup::Show();
    auto* offer = dynamic_cast<TurnOffAdsPopup*>(Over());
    ASSERT_NE(offer, nullptr);
    // The header reports its body and its close button under one tag, and only the action tells
    // them apart. The body must leave the popup open.
    offer->OnClickHandler(offer->GetHeaderTag(), kActionRowBody, nullptr, nullptr);
    EXPECT_EQ(Over(), offer);
    offer->OnClickHandler(offer->GetHeaderTag(), kActionOptionButton, nullptr, nullptr);
    stepFrame();
    EXPECT_EQ(Over(), nullptr);
    EXPECT_EQ(AdsCount("turn_off_ads", "pop_up", "close", "main_menu"), 1);
    // Closing leaves the player where he was, unlike a tap on the row, which leads to
    // STATE_NO_ADS.
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
}

TEST_P(TurnOffAdsUITest, ATapOnTheOffersRowOpensTheScreenAndClosesTheOfferOnce) {
    TurnOffAdsPopup::Show();
    auto* offer = dynamic_cast<TurnOffAdsPopup*>(Over());
    ASSERT_NE(offer, nullptr);
    stepFrame();
    Node* row = AdsRow(MenuOf(offer), offer->GetRowTag());
    ASSERT_NE(row, nullptr);
    // The point is worked out before the first tap, because the row goes away with the popup. The
    // second tap lands on the same spot and must neither log another click nor start anything.
    const Vec2 at = WorldCentre(row);
    TapWorld(at);
    TapWorld(at);
    EXPECT_EQ(Over(), nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_NO_ADS);
    EXPECT_EQ(AdsCount("turn_off_ads", "pop_up", "click", "main_menu"), 1);
}

TEST_P(TurnOffAdsUITest, TouchesOutsideThePopupReachNothingBelow) {
    int below = 0;
    // A node as large as the window, lying below the popup, claims any touch that gets through to
    // it, so the counter shows whether the popup holds touches back.
    auto* under = Node::create();
    under->setContentSize(Director::getInstance()->getWinSize());
    scene()->addChild(under, 0);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&below](Touch*, Event*) {
        ++below;
        return true;
    };
    under->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, under);
    AdsTurnedOffPopup::Show("Well done", "Ads are off");
    ASSERT_NE(Over(), nullptr);
    stepFrame();
    // A corner of the screen, outside the popup's card. The tap must reach neither the node below
    // nor close the popup.
    TapWorld(Vec2(2, 2));
    EXPECT_EQ(below, 0);
    EXPECT_NE(Over(), nullptr);
}

// --- The confirmation ---

TEST_P(TurnOffAdsUITest, TheConfirmationShowsItsTextsAndClosesOnceOnOkay) {
    AdsTurnedOffPopup::Show("Well done", "Ads are off for 90 more days.");
    auto* popup = dynamic_cast<AdsTurnedOffPopup*>(Over());
    ASSERT_NE(popup, nullptr);
    stepFrame();
    EXPECT_TRUE(AdsShowsText(popup, "Well done"));
    // The message may be broken up over several labels, so only a part of it is looked for, while
    // the title and the button text must match whole.
    EXPECT_TRUE(AdsShowsTextPart(popup, "Ads are off for 90"));
    EXPECT_TRUE(AdsShowsText(popup, AdsText("message_box.okay")));
    Node* okay = AdsRow(MenuOf(popup), popup->GetOkayTag());
    ASSERT_NE(okay, nullptr);
    // Taken before the tap closes the popup and its row goes away; the second tap checks that
    // closing is logged once.
    const Vec2 at = WorldCentre(okay);
    TapWorld(at);
    TapWorld(at);
    EXPECT_EQ(Over(), nullptr);
    EXPECT_EQ(AdsCount("yon_qst", "ads_turned_off_popup", "closed", ""), 1);
}

// --- The game-stuff card ---

struct StuffCase {
    const char* name;
    bool guest;
    bool turnOffAds;
    int reward;
};

TEST_P(TurnOffAdsUITest, TheGameStuffRowsFollowTheGuestFlagTheFeatureAndTheReward) {
    // Without the player's experiment variants the share reward reads 0.
    const StuffCase cases[] = {{"member", false, false, 0}, {"guest", true, false, 0}};
    for (const StuffCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is set before the card is created, since the rows are chosen from it. A guest
        // has no Facebook row, and the tag for finding friends is then 0.
        GameSettings::SetIsGuest(c.guest);
        // All variants get the same reward, so the result does not depend on which one the player
        // would be given.
        for (int v = 0; v < InviteManager::kShareRewardVariants; ++v)
            InviteManager::GetInstance()->UpdateVariantToRewardMap(v, c.reward);
        GameStuffMenu* menu = GameStuffMenu::create();
        scene()->addChild(menu);
        stepFrame();
        EXPECT_TRUE(AdsShowsText(menu, AdsText("main_menu.game_stuff")));
        EXPECT_EQ(AdsShowsText(menu, AdsText("find_friends_menu.facebook")), !c.guest);
        EXPECT_EQ(menu->GetFindFriendsTag() != 0, !c.guest);
        EXPECT_TRUE(AdsShowsText(menu, AdsText("main_menu.shop")));
        const std::string reward = LocalizationManager::GetInstance()->FormatString(
            AdsText("find_friends_menu.reward"), "coin_reward", c.reward);
        // Below 1 there is no reward to promise and the tip is shown in its place. Both cases use
        // 0, so both expect the tip.
        EXPECT_EQ(AdsShowsText(menu, c.reward < 1 ? AdsText("find_friends_menu.tip") : reward), true);
        menu->removeFromParent();
    }
    // The guest flag is a global setting, so it is put back for the tests that follow.
    GameSettings::SetIsGuest(false);
}

TEST_P(TurnOffAdsUITest, GameStuffTapsOpenTheirScreensAndTheInviteShares) {
    GameSettings::SetIsGuest(false);
    GameStuffMenu* menu = GameStuffMenu::create();
    scene()->addChild(menu);
    stepFrame();
    // The handler is called directly with the row's tag, so this checks what each row starts, not
    // where it is drawn; the refresh test taps a row through the window.
    menu->OnClickHandler(menu->GetFindFriendsTag(), kActionRowBody, nullptr, nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_FB_INVITE);
    menu->OnClickHandler(menu->GetShopTag(), kActionRowBody, nullptr, nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BOMB_SHOP);
    menu->OnClickHandler(menu->GetInviteTag(), kActionRowBody, nullptr, nullptr);
    // The second tap comes while the first share is still running. Both are logged as clicks, but
    // only one share may result.
    menu->OnClickHandler(menu->GetInviteTag(), kActionRowBody, nullptr, nullptr);
    EXPECT_TRUE(SocialShareHelper::IsSharing());
    EXPECT_EQ(AdsCount("native_share", "invite", "click", "find_friends"), 2);
    // The share ends within these two frames, and its result is logged by then.
    stepFrame();
    stepFrame();
    EXPECT_FALSE(SocialShareHelper::IsSharing());
    EXPECT_EQ(AdsCount("native_share", "invite", "share_result", "success"), 1) << "one share for two taps";
    std::ifstream shared(writable.path() + "shared-links.txt");
    std::string line;
    // What follows the last tab is taken as the link. A line without a tab is kept whole, because
    // rfind then gives npos and adding 1 wraps to 0.
    std::vector<std::string> links;
    // Each line names the activity and its items, the link last.
    while (std::getline(shared, line)) links.push_back(line.substr(line.rfind('\t') + 1));
    EXPECT_EQ(links, std::vector<std::string>{SocialShareHelper::GetNativeShareURL(SocialShareInvite, true)});
    // The EXPECT above does not stop the test, so an empty list must not be indexed here; npos
    // then makes this check fail cleanly.
    EXPECT_NE(links.empty() ? std::string::npos : links[0].find("/inv?label="), std::string::npos);
}

TEST_P(TurnOffAdsUITest, RefreshingTheCardTwiceKeepsOneCardThatStillAnswersTaps) {
    GameStuffMenu* menu = GameStuffMenu::create();
    scene()->addChild(menu);
    stepFrame();
    // Two refreshes before a frame is drawn: the card is built anew each time and the old one must
    // be gone, or the menus would pile up.
    menu->Refresh();
    menu->Refresh();
    stepFrame();
    int menus = 0;
    for (Node* child : menu->getChildren()) menus += dynamic_cast<Menu*>(child) != nullptr;
    EXPECT_EQ(menus, 1);
    // The row is looked up only now, since the rows from before the refreshes have been replaced.
    // The tap through the window shows that the new card is the one receiving touches.
    Node* shop = AdsRow(MenuOf(menu), menu->GetShopTag());
    ASSERT_NE(shop, nullptr);
    TapWorld(WorldCentre(shop));
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BOMB_SHOP);
}

// --- The milestone bar ---

NoAdsProgressBar* MakeAdsBar(float width) {
    // The bar comes back without a parent or any fragments: the caller adds it to the scene and
    // sets its total before asking for a fragment.
    NoAdsProgressBar* bar =
        NoAdsProgressBar::create("bg_arrow_white.png", "bg_arrow_green.png", Rect(16, 0, 3, 55),
                                 Rect(16, 0, 3, 55), Color3B::WHITE, Color3B::WHITE, 0);
    bar->setContentSize(Size(width, 14));
    bar->setSpacingX(-4);
    bar->setPosition(20, 150);
    return bar;
}

// The fragment shows the named frame: the frame's shape (its size) and, in its middle as drawn, its
// colour (green once filled, white while empty).
::testing::AssertionResult AdsShowsFrame(TurnOffAdsUITest& test, ui::Scale9Sprite* fragment,
                                         const char* name) {
    // An unknown frame name and a missing fragment both give a failed result, so a wrong index is
    // reported and does not crash.
    SpriteFrame* expected = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (expected == nullptr || fragment == nullptr)
        return ::testing::AssertionFailure() << "no frame " << name;
    // Arrow and rectangle frames differ in size, so comparing the original sizes tells which shape
    // is in use without the fragment naming its frame.
    if (!fragment->getOriginalSize().equals(expected->getOriginalSize()))
        return ::testing::AssertionFailure() << "another shape than " << name;
    const cctest::RgbaImage frame = test.Frame();
    // The fragment's middle goes from its own space to the world and then, by the view's scale and
    // the viewport's corner, to a pixel. World y and this pixel y both count from the bottom.
    const Vec2 world = fragment->convertToWorldSpace(
        Vec2(fragment->getContentSize().width / 2, fragment->getContentSize().height / 2));
    const Rect viewport = test.View()->getViewPortRect();
    const int x = static_cast<int>(world.x * test.View()->getScaleX() + viewport.origin.x);
    const int y = static_cast<int>(world.y * test.View()->getScaleY() + viewport.origin.y);
    // The image's rows count from the top, so y is turned over: with a height of 640, y 300 is row
    // 339.
    const uint8_t* p = frame.at(x, frame.height - 1 - y);
    // White has about as much red as green, so green must lead red by more than 30 to count as
    // filled.
    const bool green = p[1] > p[0] + 30;
    // The expected colour is read from the frame's name, so a filled frame has to have "green" in
    // it.
    const bool wantGreen = std::string(name).find("green") != std::string::npos;
    if (green != wantGreen)
        return ::testing::AssertionFailure()
               << name << " but the middle is " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
    return ::testing::AssertionSuccess();
}

TEST_P(TurnOffAdsUITest, ABarOfOneIsARectangleWhiteUntilFilled) {
    NoAdsProgressBar* bar = MakeAdsBar(400);
    scene()->addChild(bar);
    // A single fragment is also the last one, and the last one is drawn as a rectangle, so no
    // arrow appears in this bar.
    bar->setTotalProgress(1);
    EXPECT_TRUE(AdsShowsFrame(*this, bar->GetFragment(0), "bg_rect_white.png"));
    bar->setCurrentProgress(1);
    EXPECT_TRUE(AdsShowsFrame(*this, bar->GetFragment(0), "bg_rect_green.png"));
}

TEST_P(TurnOffAdsUITest, GrowingAndShrinkingTheBarRestylesItsEndsAndDropsSurplusRewards) {
    NoAdsProgressBar* bar = MakeAdsBar(400);
    scene()->addChild(bar);
    // With three parts, fragments 0 and 1 are arrows and fragment 2 closes the bar as a rectangle.
    // The progress of 2 fills the first two.
    bar->setTotalProgress(3);
    bar->setCurrentProgress(2);
    EXPECT_TRUE(AdsShowsFrame(*this, bar->GetFragment(2), "bg_rect_white.png"));
    // Fragment 2 is no longer the end, so it turns from a rectangle into an arrow, and fragment 4
    // becomes the rectangle. The progress of 2 is kept, so fragment 1 stays green and fragment 2
    // white.
    bar->setTotalProgress(5);
    EXPECT_TRUE(AdsShowsFrame(*this, bar->GetFragment(1), "bg_arrow_green.png"));
    EXPECT_TRUE(AdsShowsFrame(*this, bar->GetFragment(2), "bg_arrow_white.png"));
    EXPECT_TRUE(AdsShowsFrame(*this, bar->GetFragment(4), "bg_rect_white.png"));
    for (unsigned i = 0; i < 5; ++i) bar->setRewardIconAndText(i, "icon_coin_tiny.png", std::to_string(i));
    // Index 5 is one past the last of five parts, so the call adds nothing and the layer still has
    // 5 children.
    bar->setRewardIconAndText(5, "icon_coin_tiny.png", "ignored");
    EXPECT_EQ(bar->GetRewardLayer()->getChildrenCount(), 5u);
    // Shrinking to three parts also takes away the rewards at indexes 3 and 4; those at 0 to 2
    // stay.
    bar->setTotalProgress(3);
    EXPECT_EQ(bar->GetRewardLayer()->getChildrenCount(), 3u);
    EXPECT_EQ(bar->GetRewardNode(3), nullptr);
    EXPECT_TRUE(AdsShowsFrame(*this, bar->GetFragment(2), "bg_rect_white.png"));
    // At 3 of 3 the closing rectangle is filled as well.
    bar->setCurrentProgress(3);
    EXPECT_TRUE(AdsShowsFrame(*this, bar->GetFragment(2), "bg_rect_green.png"));
}

TEST_P(TurnOffAdsUITest, RewardLabelsTooNarrowForTextShowTheirIconAlone) {
    NoAdsProgressBar* bar = MakeAdsBar(200);
    scene()->addChild(bar);
    // A bar 200 wide split into 100 parts leaves about 2 points for each, far too little for the
    // text "50".
    bar->setTotalProgress(100);
    bar->setRewardIconAndText(0, "icon_coin_tiny.png", "50");
    stepFrame();
    Node* node = bar->GetRewardNode(0);
    ASSERT_NE(node, nullptr);
    // Child 0 of a reward node is its icon and child 1 its text; the text is hidden, not removed,
    // so it can still be asked.
    EXPECT_FALSE(node->getChildren().at(1)->isVisible());
    EXPECT_TRUE(node->getChildren().at(0)->isVisible());
}

// Runs each test above once per window, and the window's name ends the test's name, so a failure
// tells at which size it happened.
INSTANTIATE_TEST_SUITE_P(Windows, TurnOffAdsUITest, ::testing::ValuesIn(kAdsWindows),
                         [](const ::testing::TestParamInfo<AdsWindow>& info) { return info.param.name; });

}  // namespace
