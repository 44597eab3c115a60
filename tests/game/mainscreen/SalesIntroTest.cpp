// The coin sale's introduction on the real main screen after a login on the loopback server: "show me"
// opens the coin shop and stamps the sale as seen in the player's feature blob on the server, the close
// button keeps the introduction for the next visit, and a starter-pack offer takes its place.

#include <gtest/gtest.h>

#include <string>

#include "2d/Scene.h"
#include "GameSettings.h"
#include "MainScene.h"
#include "MainScreenFixture.h"
#include "SalesIntroductionPopup.h"
#include "SalesManager.h"
#include "StarterPackPopup.h"
#include "UserManager.h"
#include "base/Director.h"
#include "base/JsonReader.h"
#include "game/model/UserData.h"
#include "game/ui/PopupTypes.h"

namespace gametest {
namespace {

class SalesIntroTest : public MainScreenFixture {
protected:
    void TearDown() override {
        SalesManager::GetInstance()->Reset();
        MainScreenFixture::TearDown();
    }
    // A sale of 20 % that this player is shown.
    static void RunASale() {
        rapidjson::Document settings;
        ASSERT_TRUE(cocos2d::JsonReader::parse(
            R"({"EnabledForIOS":1,"Type":"getmore","MessagePercentage":20,"Eligibility":{"DaysSinceLastPurchase":7}})",
            settings));
        SalesManager::GetInstance()->SetData(&settings);
        UserManager::GetInstance()->GetLocalUserData()->SetLastPaidTimeStamp(0);
        SalesManager::GetInstance()->ComputeEligibility();
        ASSERT_TRUE(SalesManager::GetInstance()->CanShowSalesIntro());
    }
    static SalesIntroductionPopup* Intro() {
        return dynamic_cast<SalesIntroductionPopup*>(
            cocos2d::Director::getInstance()->getRunningScene()->getChildByTag(MainScene::kOverlayTag));
    }
    // The main screen shown again, as after coming back from another screen.
    void ShowMainAgain() {
        Main()->screenWillAppear();
        stepFrame();
    }
    static cocos2d::Node* CloseButton(cocos2d::Node* root) {
        if (root->getTag() == kActionOptionButton) return root;
        for (cocos2d::Node* child : root->getChildren()) {
            if (cocos2d::Node* found = CloseButton(child)) return found;
        }
        return nullptr;
    }
    std::string FeatureKey() const { return std::to_string(a.userId) + ":incfeature"; }
};

TEST_F(SalesIntroTest, ShowMeOpensTheCoinShopStampsTheSaleAsSeenAndIsNotOfferedAgain) {
    LogIn();
    RunASale();
    ShowMainAgain();
    SalesIntroductionPopup* intro = Intro();
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(HasText(intro, "20 %"));
    EXPECT_TRUE(HasText(intro, Text("sales.header")));
    Tap(CentreOf(intro->getShowMeButton()).x, CentreOf(intro->getShowMeButton()).y);
    EXPECT_EQ(Intro(), nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_COIN_SHOP);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_NE(ServerRecord(FeatureKey()).find("LastSalesSeenTime\\\":" + std::to_string(kServerNow)),
              std::string::npos);
    EXPECT_FALSE(SalesManager::GetInstance()->CanShowSalesIntro());
}

TEST_F(SalesIntroTest, TheCloseButtonKeepsTheIntroductionForTheNextVisit) {
    LogIn();
    RunASale();
    ShowMainAgain();
    ASSERT_NE(Intro(), nullptr);
    cocos2d::Node* close = CloseButton(Intro());
    ASSERT_NE(close, nullptr);
    ASSERT_LT(CentreOf(close).x, cocos2d::Director::getInstance()->getWinSize().width) << "on the screen";
    Tap(CentreOf(close).x, CentreOf(close).y);
    EXPECT_EQ(Intro(), nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    EXPECT_TRUE(SalesManager::GetInstance()->CanShowSalesIntro());
    ShowMainAgain();
    EXPECT_NE(Intro(), nullptr);
}

TEST_F(SalesIntroTest, AStarterPackOfferTakesTheIntroductionsPlaceForTheRun) {
    ScopedEnv edition("CC_EDITION", "free");
    LogIn();
    RunASale();
    // A player who never paid and played four turns, as his record reads from the server, is offered
    // the starter pack.
    const std::string record =
        "{\"ID\":" + std::to_string(a.userId) + ",\"LastPaidDateVersion2\":0,\"SP_Turns\":4}";
    UserManager::GetInstance()->GetLocalUserData()->processJSON(record.c_str());
    ASSERT_NE(UserManager::GetInstance()->GetLocalUserData()->GetStarterPackState(), nullptr);
    ShowMainAgain();
    auto* offer = dynamic_cast<StarterPackPopup*>(
        cocos2d::Director::getInstance()->getRunningScene()->getChildByTag(MainScene::kOverlayTag));
    ASSERT_NE(offer, nullptr);
    offer->removeFromParentAndCleanup(true);
    ShowMainAgain();
    EXPECT_EQ(Intro(), nullptr);
    EXPECT_EQ(cocos2d::Director::getInstance()->getRunningScene()->getChildByTag(MainScene::kOverlayTag), nullptr);
    EXPECT_TRUE(SalesManager::GetInstance()->CanShowSales());
}

}  // namespace
}  // namespace gametest
