// The random-games switch over the bundle's art at several window sizes, for a player logged in on the
// loopback server: what the switch shows, and what a tap on it changes in his record and the tracking.
#include "VirusGamesOptInOutMenu.h"

#include <gtest/gtest.h>

#include <string>

#include "2d/SpriteFrameCache.h"
#include "DisplaySettings.h"
#include "LoginFixture.h"
#include "SpriteSheetResolution.h"
#include "UserManager.h"
#include "ViewMetrics.h"
#include "VirusGameManager.h"
#include "XTracker.h"
#include "base/Director.h"
#include "game/ui/PopupTypes.h"

namespace gametest {
namespace {

struct SwitchWindow {
    const char* name;
    int width;
    int height;
};

const SwitchWindow kSwitchWindows[] = {
    {"Phone480x320", 480, 320}, {"Wide1136x640", 1136, 640}, {"Tablet2048x1536", 2048, 1536}};

class VirusGamesOptInOutMenuTest : public LoginFixture, public ::testing::WithParamInterface<SwitchWindow> {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        const Account account = MakeAccount("switch@example.test");
        StoreAccount(account);
        ColdStart();
        ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
        ASSERT_TRUE(AwaitIdle());
        userKey = std::to_string(account.userId) + ":user";
        ShowAtWindowSize(GetParam().width, GetParam().height);
    }
    void TearDown() override {
        if (menu != nullptr) menu->removeFromParent();
        ShowAtWindowSize(480, 320);
        director()->setContentScaleFactor(1);
        LoginFixture::TearDown();
    }

    void Open() {
        menu = VirusGamesOptInOutMenu::create();
        ASSERT_NE(menu, nullptr);
        menu->setPosition(cocos2d::Vec2(10, 100));
        director()->getRunningScene()->addChild(menu, 100);
        stepFrame();
    }
    // The switch's picture that is up, found by its tag in the row.
    cocos2d::Node* SwitchPicture(int tag) const {
        cocos2d::Node* found = nullptr;
        std::function<void(cocos2d::Node*)> walk = [&](cocos2d::Node* node) {
            for (cocos2d::Node* child : node->getChildren()) {
                if (child->getTag() == tag && found == nullptr) found = child;
                walk(child);
            }
        };
        walk(menu);
        return found;
    }
    // A world point's pixel in the window's frame (x right, y up).
    cocos2d::Vec2 WindowPixel(const cocos2d::Vec2& point) const {
        const cocos2d::Rect viewport = glView()->getViewPortRect();
        return cocos2d::Vec2(point.x * glView()->getScaleX() + viewport.origin.x,
                             point.y * glView()->getScaleY() + viewport.origin.y);
    }
    // The switch's pill seen under its middle, a quarter up: green when on, grey when off.
    std::string SwitchColour() {
        cocos2d::Node* icon = SwitchPicture(kActionToggleOn);
        const cocos2d::Size size = icon->getContentSize();
        const cocos2d::Vec2 at =
            WindowPixel(icon->convertToWorldSpace(cocos2d::Vec2(size.width / 2, size.height / 4)));
        stepFrame();
        const cctest::RgbaImage frame = readFrame();
        const uint8_t* p = pixel(frame, static_cast<int>(at.x), static_cast<int>(at.y));
        if (p[1] > p[0] + 60 && p[1] > p[2] + 60) return "green";
        // The off pill is 0xae grey: neither the white row nor the dark text.
        if (std::abs(p[0] - p[1]) < 12 && std::abs(p[1] - p[2]) < 12 && p[0] > 150 && p[0] < 200)
            return "grey";
        return "other " + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }
    // A tap on the switch, through the window's pixels.
    void TapSwitch() {
        cocos2d::Node* icon = SwitchPicture(kActionToggleOn);
        const cocos2d::Size size = icon->getContentSize();
        const cocos2d::Vec2 world = icon->convertToWorldSpace(cocos2d::Vec2(size.width / 2, size.height / 2));
        const cocos2d::Rect viewport = glView()->getViewPortRect();
        intptr_t id = 1;
        float x = world.x * glView()->getScaleX() + viewport.origin.x;
        float y = (320 - world.y) * glView()->getScaleY() + viewport.origin.y;
        glView()->handleTouchesBegin(1, &id, &x, &y);
        glView()->handleTouchesEnd(1, &id, &x, &y);
        stepFrame();
    }
    static int Tracked(const std::string& choice) {
        int count = 0;
        for (const auto& call : XTracker::GetTracker()->GetLoggedCounts())
            count += call.counter == "flows" && call.kingdom == "settings" && call.phylum == "virus_opt" &&
                     call.className == choice;
        return count;
    }

    VirusGamesOptInOutMenu* menu = nullptr;
    std::string userKey;
};

// An opted-out player sees the switch off; a tap turns it on, takes him back into random games, stores
// that in his record on the server and tracks the choice he left.
TEST_P(VirusGamesOptInOutMenuTest, AnOptedOutPlayerSeesItOffAndATapOptsHimIn) {
    VirusGameManager::GetInstance()->SetUserOptedOut(true);
    ASSERT_TRUE(AwaitIdle());
    ASSERT_NE(ServerRecord(userKey).find("\"OptedOutOfVirus\":true"), std::string::npos);
    Open();
    EXPECT_EQ(SwitchColour(), "grey");

    TapSwitch();
    ASSERT_TRUE(AwaitIdle());
    EXPECT_FALSE(VirusGameManager::GetInstance()->IsUserOptedOut());
    EXPECT_EQ(SwitchColour(), "green");
    EXPECT_EQ(Tracked("opted_out"), 1);
    EXPECT_EQ(Tracked("opted_int"), 0);
    EXPECT_EQ(ServerRecord(userKey).find("OptedOutOfVirus"), std::string::npos) << ServerRecord(userKey);

    TapSwitch();
    ASSERT_TRUE(AwaitIdle());
    EXPECT_TRUE(VirusGameManager::GetInstance()->IsUserOptedOut());
    EXPECT_EQ(SwitchColour(), "grey");
    EXPECT_EQ(Tracked("opted_int"), 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, VirusGamesOptInOutMenuTest, ::testing::ValuesIn(kSwitchWindows),
                         [](const ::testing::TestParamInfo<SwitchWindow>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest
