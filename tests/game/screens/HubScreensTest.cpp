// The challenge hub as the player meets it on the launched game, with and without a special event, and
// the timed mode's period popup: each screen audited and compared with its golden picture at every
// supported window, and the hub's two menus kept apart wherever the event's menu stands.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "2d/Menu.h"
#include "AppDelegate.h"
#include "BlitzquizLeaderBoardMenu.h"
#include "BlitzquizManager.h"
#include "BlitzquizMenu.h"
#include "BlitzquizStartScreen.h"
#include "ChallengeDashboardScreen.h"
#include "ChallengeGenerator.h"
#include "ExperimentManager.h"
#include "KDEventsManager.h"
#include "KDQuestEventsData.h"
#include "LeaderboardSelectionPopup.h"
#include "ScreenTable.h"
#include "SpecialEventMenu.h"
#include "TitleBar.h"
#include "UserManager.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/MenuPopup.h"
#include "game/ui/Popup.h"
#include "game/ui/PopupTypes.h"
#include "game/view/screens/ScreenManager.h"
#include "support/TempFolder.h"

namespace gametest {
namespace {

class HubScreens : public ScreenAuditTest {
public:
    static const std::vector<ScreenRow<HubScreens>>& Rows();

    // The weekly challenge `make run` records, so that the hub has its timed mode to show.
    void Configure(gameserver::Options& options) override {
        std::string error;
        if (!ChallengeGenerator::Write(challengeFolder.path(), error)) {
            ADD_FAILURE() << error;
            return;
        }
        options.challenge = gameserver::Challenge::Load(challengeFolder.path(), error);
        EXPECT_TRUE(options.challenge.has_value()) << error;
    }
    ChallengeDashboardScreen* Hub() const { return dynamic_cast<ChallengeDashboardScreen*>(TopScreen()); }
    // The hub built anew from the main screen, as the player opens it after the event changed.
    bool EnterHub() {
        if (!PumpUntil([] { return BlitzquizManager::GetInstance()->IsChallengeAvailable(); }, 600))
            return false;
        if (Hub() != nullptr && !BackToMain()) return false;
        ScreenManager::sharedManager()->clearScreen();
        Board()->setState(GameboardModel::STATE_CHALLENGE_DASHBOARD, true, true);
        return Settled() && Hub() != nullptr;
    }
    // The launch's event, its menu where the experiment puts it by default.
    bool HubWithEvent() { return KDEventsManager::IsEventsEnabled() && EnterHub(); }
    static void SetSurfacing(int variant) {
        rapidjson::Document data;
        data.Parse(("{\"" + _experiments[ExperimentManager::KD_EVENT_SURFACING_GUESS] + "\":{\"variant\":" +
                    std::to_string(variant) + "}}")
                       .c_str());
        ExperimentManager::getInstance()->parseRPOXCallResponse(data);
    }
    // The experiment that puts the event's menu above the timed mode's.
    bool HubWithEventFirst() {
        surfacing = ExperimentManager::getInstance()->getExperimentValue(ExperimentManager::KD_EVENT_SURFACING_GUESS);
        SetSurfacing(1);
        return KDEventsManager::GetExperimentalSurfacePosition("guess") == 1 && EnterHub();
    }
    // The process's experiments and event outlive the test: the next test in it meets them as a launch
    // leaves them.
    void TearDown() override {
        if (surfacing >= 0) SetSurfacing(surfacing);
        KDEventsManager::Reset();
        ScreenAuditTest::TearDown();
    }
    // The event's challenges done: its menu reads as completed.
    bool HubWithEventDone() {
        KDEventsManager::GetKDQuestEventsData()->CompleteEventType(KDEventsManager::kChallenges);
        return EnterHub();
    }
    // No event: the timed mode's menu alone under the title bar.
    bool HubWithoutEvent() {
        KDEventsManager::Reset();
        return !KDEventsManager::IsEventsEnabled() && EnterHub() && !KDEventsManager::IsEventsEnabled();
    }
    // The event's menu and the timed mode's lie apart: nothing of one is drawn over the other, and both
    // lie under the title bar.
    void MenusApart() {
        ChallengeDashboardScreen* hub = Hub();
        ASSERT_NE(hub, nullptr);
        const cocos2d::Node* events = hub->getChildByName(ChallengeDashboardScreen::kEventMenuName);
        ASSERT_TRUE(events != nullptr && screenaudit::shown(events)) << "the hub shows the event";
        const std::pair<float, float> none{1e9f, -1e9f};
        const std::pair<float, float> menu = DrawnSpan(hub->getMenu(), none);
        const std::pair<float, float> event = DrawnSpan(events, none);
        EXPECT_TRUE(menu.first >= event.second || event.first >= menu.second)
            << "timed menu y " << menu.first << ".." << menu.second << ", event menu y " << event.first << ".."
            << event.second;
        const float bar = hub->getTitleBar()->getPositionY();
        EXPECT_LE(std::max(menu.second, event.second), bar + 0.5f) << "a menu reaches over the title bar";
    }
    void NoEventMenu() {
        ChallengeDashboardScreen* hub = Hub();
        ASSERT_NE(hub, nullptr);
        EXPECT_EQ(hub->getChildByName(ChallengeDashboardScreen::kEventMenuName), nullptr);
    }
    // The hub's challenge row opens the start screen; the calendar on its leaderboard's header opens the
    // period popup.
    bool PeriodPopup() {
        const cocos2d::Node* item = Hub()->getMenu()->getPopup()->GetPopup()->getChildren().back();
        TapOn(item->getChildren().front());
        if (!FramesUntil([this] { return StartScreen() != nullptr; }, 120) || !Settled()) return false;
        BlitzquizLeaderBoardMenu* board = StartScreen()->getLeaderboard();
        cocos2d::Node* calendar = board ? Tagged(HeaderOf(board), kActionIconArea) : nullptr;
        if (calendar == nullptr) return false;
        TapOn(calendar);
        // The popup zooms in.
        return FramesUntil([this] { return PeriodNode() != nullptr; }, 30) && (PumpFrames(30), true);
    }
    BlitzquizStartScreen* StartScreen() const { return dynamic_cast<BlitzquizStartScreen*>(TopScreen()); }
    cocos2d::Node* PeriodNode() {
        return OnScene([](cocos2d::Node* n) { return dynamic_cast<LeaderboardSelectionPopup*>(n) != nullptr; });
    }
    static cocos2d::Node* HeaderOf(BlitzquizLeaderBoardMenu* board) {
        for (cocos2d::Node* item : board->getList()->GetPopup()->getChildren()) {
            if (static_cast<int>(reinterpret_cast<intptr_t>(item->getUserData())) == board->getHeaderTag())
                return item;
        }
        return nullptr;
    }
    static cocos2d::Node* Tagged(cocos2d::Node* root, int tag) {
        if (root == nullptr) return nullptr;
        for (cocos2d::Node* child : root->getChildren()) {
            if (child->getTag() == tag) return child;
            if (cocos2d::Node* found = Tagged(child, tag)) return found;
        }
        return nullptr;
    }

    cctest::TempFolder challengeFolder;
    int surfacing = -1;
};

const std::vector<ScreenRow<HubScreens>>& HubScreens::Rows() {
    using H = HubScreens;
    static const std::vector<ScreenRow<HubScreens>> rows = {
        {"hub_event", &H::HubWithEvent, nullptr, &H::MenusApart},
        {"hub_event_first", &H::HubWithEventFirst, nullptr, &H::MenusApart},
        {"hub_event_done", &H::HubWithEventDone, nullptr, &H::MenusApart},
        {"hub_without_event", &H::HubWithoutEvent, nullptr, &H::NoEventMenu},
        {"timed_period_popup", &H::PeriodPopup, &H::PeriodNode, nullptr},
    };
    return rows;
}

TEST_P(HubScreens, AreReachableReadableAndLookAsBefore) {
    LaunchAt(GetParam());
    AuditRows(Rows());
}

INSTANTIATE_TEST_SUITE_P(Sizes, HubScreens, ::testing::ValuesIn(SupportedWindows()), sizeTestName);

}  // namespace
}  // namespace gametest
