/*
 * Checks the answers of the two game-to-app bridges when the host has installed none, and that a
 * bridge installed with setBridge takes over. The installed bridge is state for the whole process,
 * so a test that sets one must reset it to null before its own object goes away.
 */
#include "Helpers/TRQBridgeGameToApp.h"

#include <gtest/gtest.h>

#include "Helpers/KDBridgeGameToApp.h"
#include "Helpers/TRQBridgeAppToGame.h"
#include "platform/FileUtils.h"

namespace {

class CountingBridge : public TRQBridgeGameToApp {
public:
    void returnToMenu() override { ++returns; }
    int returns = 0;
};

TEST(TRQBridgeGameToAppTest, DefaultBridgeAnswersNeutrallyAndCallsNothingBack) {
    TRQBridgeGameToApp* bridge = TRQBridgeGameToApp::getBridge();
    EXPECT_EQ(bridge, TRQBridgeGameToApp::getBridge());
    EXPECT_EQ(bridge->getLocalizedString("Game", "COMMON_OK"), "COMMON_OK");
    // Asked with both defaults, to show that the caller's default comes back rather than a fixed
    // value.
    EXPECT_TRUE(bridge->getRuntimeModelBoolForKey("key", true));
    EXPECT_FALSE(bridge->getRuntimeModelBoolForKey("key", false));
    EXPECT_EQ(bridge->createThumbnailImage("a/b.png", 10, 10), "a/b.png");
    EXPECT_TRUE(bridge->isFollowingUser("1"));
    EXPECT_FALSE(bridge->isOnline());
    EXPECT_EQ(bridge->serverTimeNow(), 0.0);
    EXPECT_EQ(bridge->getTrackingPage(), "");
    EXPECT_TRUE(bridge->getTrack("t").empty());

    // Distinct starting values reveal whether a failed parse writes to the size outputs.
    int width = 5, height = 6;
    EXPECT_FALSE(bridge->parseImage("x", 1, 1, nullptr, width, height));
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 6);

    bool called = false;
    // The default bridge drops the callbacks, so code waiting for an answer gets none from it.
    bridge->showChat("1", [&called](const std::string&) { called = true; });
    bridge->showConfirmation([&called](const std::string&) { called = true; }, false, "", "", "");
    EXPECT_FALSE(called);
    EXPECT_TRUE(TRQBridgeAppToGame::pendingGameURL.empty());
}

TEST(TRQBridgeGameToAppTest, InterstitialReturnGoesThroughTheBridgesOwnReturn) {
    CountingBridge host;
    TRQBridgeGameToApp::setBridge(&host);
    // CountingBridge does not override this method, so the inherited version runs and must reach
    // the overridden returnToMenu for the count to become 1.
    TRQBridgeGameToApp::getBridge()->returnToMenuAndShowInterstitial("turn");
    // The host lives on this test's stack; left installed, it would be a dangling pointer for
    // whatever asks for the bridge next.
    TRQBridgeGameToApp::setBridge(nullptr);
    EXPECT_EQ(host.returns, 1);
    EXPECT_NE(TRQBridgeGameToApp::getBridge(), &host);
}

TEST(KDBridgeGameToAppTest, DefaultWordListAndToolAnswers) {
    KDBridgeGameToApp* bridge = KDBridgeGameToApp::getBridge();
    EXPECT_EQ(bridge, KDBridgeGameToApp::getBridge());
    EXPECT_EQ(bridge->getWordListPath("en_us"),
              cocos2d::FileUtils::getInstance()->getWritablePath() + "/downloads/special_wordlist_en_us.db");
    EXPECT_EQ(bridge->getCategoryUsedCount(),
              "[ { \"id\" : 1, \"count\" : 1 }, { \"id\" : 2, \"count\" : 1 } ]");
    // Both counts share one default text, so a change to one has to be made to the other.
    EXPECT_EQ(bridge->getCategoryShownCount(), bridge->getCategoryUsedCount());
    EXPECT_EQ(bridge->getToolConfiguration(), "{}");
    EXPECT_TRUE(bridge->getWordExclusionList("x").empty());
    EXPECT_EQ(bridge->getInksForPack("p"), "");
}

}  // namespace
