// The streak reward card over the real main screen, with the streak figures scripted: what the star
// and the button say, the one grant, and the zoom-out that removes the card once.
#include <gtest/gtest.h>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "EventManager.h"
#include "HomeFixture.h"
#include "LocalizationManager.h"
#include "MainScene.h"
#include "StreakChallengeRewardCollectedEvent.h"
#include "StreakChallengeRewardMenu.h"
#include "StreakChallengeRewardStar.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "game/ui/CustomButton.h"

namespace gametest {
namespace {

// Drives the streak reward card on top of a logged-in main screen, feeding it scripted milestones
// through the card's shared links. Each test picks a milestone with `current`, shows the card,
// then checks its texts, its button or how it closes. The grant link counts its calls and also
// moves `current` on, so a test that shows a second card has to set `current` again. The links and
// the event registration outlive a single test, so TearDown undoes both.
class StreakRewardCardTest : public HomeFixture {
protected:
    void SetUp() override {
        HomeFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the rest has to
        // be skipped here by hand.
        if (HasFatalFailure()) return;
        LogIn();
        auto& links = StreakChallengeRewardMenu::GetLinks();
        // Read at call time, so a test can change `current` after SetUp and before it creates a
        // card.
        links.currentMilestoneIndex = [this] { return current; };
        links.milestoneCount = [] { return 3; };
        // Indexes 0, 1 and 2 pay 50, 100 and 150, for targets of 5, 10 and 15 turns.
        links.milestoneRewardAmount = [](int index) { return index == 1 ? 100 : 50 * (index + 1); };
        links.milestoneTarget = [](int index) { return 5 * (index + 1); };
        links.grantAllPendingRewards = [this] {
            ++grants;
            // Granting moves the challenge on to its next milestone.
            ++current;
            return 1;
        };
        EventManager::GetInstance()->RegisterForEvent(this, &StreakRewardCardTest::OnCollected);
    }
    void TearDown() override {
        EventManager::GetInstance()->UnRegisterForEvent(this, &StreakRewardCardTest::OnCollected);
        // The link lambdas capture this fixture, so they must be dropped before it is destroyed.
        StreakChallengeRewardMenu::GetLinks() = StreakChallengeRewardMenu::Links();
        // Restores the strings for later tests, since one test here empties the table.
        LocalizationManager::GetInstance()->LoadLanguage("en_us");
        HomeFixture::TearDown();
    }
    void OnCollected(StreakChallengeRewardCollectedEvent*) { ++collectedEvents; }

    StreakChallengeRewardMenu* Show() {
        StreakChallengeRewardMenu* card = StreakChallengeRewardMenu::create();
        if (card == nullptr) return nullptr;
        // The tag is what Overlay() searches by, so a null Overlay() means the card has left the
        // scene.
        cocos2d::Director::getInstance()->getRunningScene()->addChild(card, 15, MainScene::kOverlayTag);
        Frames(10);
        return card;
    }
    static cocos2d::Node* Overlay() {
        return cocos2d::Director::getInstance()->getRunningScene()->getChildByTag(MainScene::kOverlayTag);
    }

    int current = 1;
    int grants = 0;
    int collectedEvents = 0;
};

// Searches depth first, starting with the node itself. A node with the right name but another type
// doesn't end the search; its children are still tried.
CustomButton* FindButton(cocos2d::Node* node, const std::string& name) {
    if (node == nullptr) return nullptr;
    if (node->getName() == name) {
        if (auto* button = dynamic_cast<CustomButton*>(node)) return button;
    }
    for (cocos2d::Node* child : node->getChildren()) {
        if (CustomButton* found = FindButton(child, name)) return found;
    }
    return nullptr;
}

// The grant moves `current` from 1 to 2, so a card that read its figures afterwards would show
// +150 and 15 turns instead of +100 and 10.
TEST_P(StreakRewardCardTest, TheMilestoneBeforeTheGrantIsCelebratedAndGrantedOnce) {
    StreakChallengeRewardMenu* card = Show();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(grants, 1);
    EXPECT_EQ(collectedEvents, 1);
    EXPECT_TRUE(HasText(card, "+100"));
    EXPECT_TRUE(HasText(card, "sketchacular!"));
    EXPECT_TRUE(HasText(card, "10 turns completed!"));
    CustomButton* button = FindButton(card, StreakChallengeRewardMenu::kButtonName);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitleText(), "Next challenge");
    EXPECT_TRUE(Shown(button));
}

TEST_P(StreakRewardCardTest, TheLastMilestoneReadsOkOrOkayWithoutTheKeys) {
    // Index 2 is the last of three milestones, so the button has no next challenge to name.
    current = 2;
    StreakChallengeRewardMenu* card = Show();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(HasText(card, "stu-pen-dous!"));
    EXPECT_EQ(FindButton(card, StreakChallengeRewardMenu::kButtonName)->getTitleText(), "OK");
    card->removeFromParentAndCleanup(true);

    // With no strings loaded, the card falls back to its built-in wording, which differs in case
    // and punctuation and so shows which source was used.
    LocalizationManager::GetInstance()->GetStringTable().Clear();
    // The first card's grant left `current` at 3, so it is put back to the last milestone.
    current = 2;
    card = Show();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(FindButton(card, StreakChallengeRewardMenu::kButtonName)->getTitleText(), "okay");
    EXPECT_TRUE(HasText(card, "15 turns completed"));
    current = 0;
    // This card is never added to the scene, so its texts must be in place as soon as create()
    // returns.
    StreakChallengeRewardMenu* first = StreakChallengeRewardMenu::create();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(HasText(first, "drawlicious!"));
    EXPECT_EQ(FindButton(first, StreakChallengeRewardMenu::kButtonName)->getTitleText(), "next challenge");
}

TEST_P(StreakRewardCardTest, ContinueTappedTwiceZoomsOutOnceAndRemovesTheCard) {
    StreakChallengeRewardMenu* card = Show();
    ASSERT_NE(card, nullptr);
    CustomButton* button = FindButton(card, StreakChallengeRewardMenu::kButtonName);
    ASSERT_NE(button, nullptr);
    // The button lies whole inside the window, however low the window is.
    const cocos2d::Size bs = button->getContentSize();
    // Converts the button's own rectangle to world coordinates, so that any scaling of its parents
    // counts. Two opposite corners inside the window are enough to prove the whole box is inside.
    const cocos2d::Rect box = cocos2d::RectApplyAffineTransform(cocos2d::Rect(0, 0, bs.width, bs.height),
                                                                button->getNodeToWorldAffineTransform());
    const cocos2d::Rect window(cocos2d::Director::getInstance()->getVisibleOrigin(),
                               cocos2d::Director::getInstance()->getVisibleSize());
    EXPECT_TRUE(window.containsPoint(box.origin) && window.containsPoint(cocos2d::Vec2(box.getMaxX(), box.getMaxY())))
        << "button at (" << box.origin.x << ", " << box.origin.y << ", " << box.size.width << " x " << box.size.height
        << ")";
    // Taken before the first tap, because the zoom-out shrinks the popup and would shift the
    // button's centre.
    const cocos2d::Vec2 at = CentreOf(button);
    // Keeps the card alive after the scene lets go of it, so its parent and reference count can
    // still be read.
    card->retain();
    TapAt(at);
    TapAt(at);
    // Just after the second tap the card is still attached and already below full scale, so the
    // zoom-out is under way rather than finished.
    EXPECT_EQ(card->getParent() != nullptr, true);
    EXPECT_LT(card->getChildByName(StreakChallengeRewardMenu::kPopupName)->getScale(), 1.0f);
    Frames(10);
    EXPECT_EQ(card->getParent(), nullptr);
    EXPECT_EQ(Overlay(), nullptr);
    // Only the test's own retain is left, so nothing else still holds the card.
    EXPECT_EQ(card->getReferenceCount(), 1u);
    card->release();
    EXPECT_EQ(grants, 1);
}

TEST_P(StreakRewardCardTest, BackOnTheMainScreenClosesTheCardLikeContinue) {
    StreakChallengeRewardMenu* card = Show();
    ASSERT_NE(card, nullptr);
    // Sends back by both routes, the direct handler and the notification, before a frame is
    // stepped. Together they must close the card just once, with no further grant and without
    // leaving the main screen.
    Main()->backButtonHandler(nullptr);
    cocos2d::__NotificationCenter::getInstance()->postNotification("GameboardNotification_BackButton");
    stepFrame();
    // One frame later the card is still up, so back starts the zoom-out instead of removing the
    // card at once.
    ASSERT_EQ(Overlay(), card);
    Frames(10);
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(grants, 1);
    EXPECT_NE(Main(), nullptr);
}

TEST_P(StreakRewardCardTest, TheCardSwallowsTapsMeantForTheScreenUnderIt) {
    StreakChallengeRewardMenu* card = Show();
    ASSERT_NE(card, nullptr);
    CustomButton* news = Main()->getNewsButton();
    ASSERT_NE(news, nullptr);
    // The tap lands where the news button sits beneath the card, so an open tray would mean the
    // touch got through.
    TapAt(CentreOf(news));
    EXPECT_FALSE(Main()->isNewsTrayOpen());
}

// Runs each test once per entry in kHomeWindows and adds the window's name to the test name, so a
// failure shows which size broke.
INSTANTIATE_TEST_SUITE_P(Windows, StreakRewardCardTest, ::testing::ValuesIn(kHomeWindows),
                         [](const ::testing::TestParamInfo<HomeWindow>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest
