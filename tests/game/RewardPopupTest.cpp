// The reward popup and the free-bomb offer over a running scene with the bundle's art, answered by
// taps through the window: what each shows, where each tap leads and what it counts.
#include "RewardPopup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "BlitzquizManager.h"
#include "FreeBombPopup.h"
#include "LocalizationManager.h"
#include "SoundManager.h"
#include "StandInVideos.h"
#include "XTracker.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/controller/AbstractGameboardController.h"
#include "game/ui/BundleUIFixture.h"
#include "game/ui/Popup.h"
#include "game/ui/YesNoPopup.h"

using namespace cocos2d;

namespace {

void CollectRewardTexts(Node* node, std::vector<std::string>& texts) {
    if (auto* label = dynamic_cast<Label*>(node)) texts.push_back(label->getString());
    for (Node* child : node->getChildren()) CollectRewardTexts(child, texts);
}

class RewardPopupTest : public BundleUIFixture {
protected:
    void SetUp() override {
        BundleUIFixture::SetUp();
        SoundManager::SetPlayHook([](SoundTrack) {});
        XTracker::GetTracker()->ClearLoggedCounts();
        Model::sharedModel()->clearInstanceMap();
        Model::sharedModel()->addFactory(Model::GAMEBOARD, &GameboardModel::create);
        board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
        ASSERT_NE(board, nullptr);
        board->setController(GameboardModel::STATE_NO_ADS, new AbstractGameboardController());
    }
    void TearDown() override {
        Model::sharedModel()->clearInstanceMap();
        scene()->removeAllChildren();
        BlitzquizManager::GetInstance()->ResetForTests();
        XTracker::GetTracker()->ClearLoggedCounts();
        SoundManager::SetPlayHook(nullptr);
        BundleUIFixture::TearDown();
    }
    RewardPopup* Shown() { return dynamic_cast<RewardPopup*>(scene()->getChildByTag(RewardPopup::kTag)); }
    RewardPopup* ShowReward(int amount, bool turnOffAds) {
        RewardPopup::Show("Shared!", "Your friends will see it.", amount, turnOffAds, "share");
        stepFrame();
        return Shown();
    }
    static std::vector<std::string> Texts(Node* node) {
        std::vector<std::string> texts;
        CollectRewardTexts(node, texts);
        return texts;
    }
    static bool Has(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The world centre of the popup's row with the tag (each row's item carries its tag).
    Vec2 RowCentre(RewardPopup* popup, int tag) {
        for (Node* row : popup->getPopupBuilder()->GetPopup()->getChildren()) {
            if (static_cast<int>(reinterpret_cast<intptr_t>(row->getUserData())) != tag) continue;
            // The row's picture is the item's child.
            const Rect box = row->getChildren().at(0)->getBoundingBox();
            return row->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
        }
        ADD_FAILURE() << "no row with tag " << tag;
        return Vec2::ZERO;
    }
    void TapAt(const Vec2& point) {
        tap(point.x, point.y);
        stepFrame();
    }
    std::vector<std::string> Counted() const {
        std::vector<std::string> counted;
        for (const XTracker::CountCall& call : XTracker::GetTracker()->GetLoggedCounts())
            counted.push_back(call.counter + "/" + call.kingdom + "/" + call.phylum + "/" + call.className);
        return counted;
    }

    GameboardModel* board = nullptr;
};

// Shown at Z order 10 with tag 10 over a dimmed window, with the caller's title; "+N" only for an
// amount, the "OK" button without the turn-off-ads feature.
TEST_F(RewardPopupTest, ShowsTheTitleAndThePlusOnlyForAnAmount) {
    RewardPopup* popup = ShowReward(25, false);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), RewardPopup::kZOrder);
    const std::vector<std::string> texts = Texts(popup);
    EXPECT_TRUE(Has(texts, "Shared!"));
    EXPECT_TRUE(Has(texts, "+25"));
    EXPECT_TRUE(Has(texts, LocalizationManager::GetInstance()->GetLanguageString("message_box.okay")));
    auto* shade = dynamic_cast<LayerColor*>(popup->getChildren().at(0));
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->getColor(), Color3B(1, 21, 37));
    EXPECT_EQ(shade->getOpacity(), 125);
    popup->removeFromParent();
    RewardPopup* none = ShowReward(0, false);
    ASSERT_NE(none, nullptr);
    for (const std::string& text : Texts(none)) EXPECT_EQ(text.rfind('+', 0), std::string::npos) << text;
}

// A tap anywhere on the header closes the popup and counts "close"; the button counts "okay".
TEST_F(RewardPopupTest, TheHeaderAndTheButtonClose) {
    RewardPopup* popup = ShowReward(5, false);
    ASSERT_NE(popup, nullptr);
    const Size visible = director()->getVisibleSize();
    // The header's left part, away from its close button.
    Vec2 header = RowCentre(popup, popup->getHeaderTag());
    header.x = visible.width * 0.3f;
    TapAt(header);
    EXPECT_EQ(Shown(), nullptr);
    popup = ShowReward(5, false);
    ASSERT_NE(popup, nullptr);
    TapAt(RowCentre(popup, popup->getButtonRowTag()));
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(Counted(), (std::vector<std::string>{"yon_qst/reward_popup/close/share",
                                                   "yon_qst/reward_popup/okay/share"}));
    EXPECT_NE(board->getState(), GameboardModel::STATE_NO_ADS);
}

// With the turn-off-ads feature the only button reads "Invite more" and opens state 25.
TEST_F(RewardPopupTest, TheInviteButtonOpensTheTurnOffAdsScreen) {
    RewardPopup* popup = ShowReward(5, true);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(
        Has(Texts(popup), LocalizationManager::GetInstance()->GetLanguageString("invite.invite_more")));
    TapAt(RowCentre(popup, popup->getButtonRowTag()));
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(board->getState(), GameboardModel::STATE_NO_ADS);
    EXPECT_EQ(Counted(), std::vector<std::string>{"yon_qst/reward_popup/invite_more/share"});
}

class FreeBombPopupTest : public RewardPopupTest {
protected:
    FreeBombPopup* Offer() {
        FreeBombPopup* popup = FreeBombPopup::create();
        EXPECT_NE(popup, nullptr);
        if (popup == nullptr) return nullptr;
        scene()->addChild(popup, FreeBombPopup::kZOrder, FreeBombPopup::kTag);
        // The card zooms in for a tenth of a second.
        for (int frame = 0; frame < 8; ++frame) stepFrame();
        return popup;
    }
    void TapNode(Node* node) {
        const Size size = node->getContentSize();
        TapAt(node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
    }
    void TearDown() override {
        videos.reset();
        RewardPopupTest::TearDown();
    }
    // The stand-in's bomb video, loaded or never filled.
    void VideoReady(bool ready) {
        videos.emplace(ready ? "complete" : "video=nofill");
        stepFrame();
        stepFrame();
    }

    std::optional<gametest::StandInVideos> videos;
};

// Yes with a video ready plays it (from the timed mode's special event here) and closes at once.
TEST_F(FreeBombPopupTest, YesPlaysTheBombVideoAndCloses) {
    VideoReady(true);
    // A keyless prefetch only puts the manager in the event's mode.
    BlitzquizManager::GetInstance()->LoadDrawingWithKey("", true);
    FreeBombPopup* popup = Offer();
    ASSERT_NE(popup, nullptr);
    TapNode(popup->getPopupBuilder()->GetYesButton());
    EXPECT_EQ(scene()->getChildByTag(FreeBombPopup::kTag), nullptr);
    EXPECT_EQ(gametest::StandInVideos::Playing(), 1);
    EXPECT_FALSE(gametest::StandInVideos::Ready("bomb")) << "the bomb video plays";
    EXPECT_EQ(Counted(), std::vector<std::string>{"adcolony/bombvideo/guess_popup/"});
}

// Yes when the video is no longer ready closes silently: nothing played, nothing counted.
TEST_F(FreeBombPopupTest, YesWithoutAVideoClosesSilently) {
    VideoReady(false);
    FreeBombPopup* popup = Offer();
    ASSERT_NE(popup, nullptr);
    TapNode(popup->getPopupBuilder()->GetYesButton());
    EXPECT_EQ(scene()->getChildByTag(FreeBombPopup::kTag), nullptr);
    EXPECT_EQ(gametest::StandInVideos::Playing(), 0);
    EXPECT_TRUE(Counted().empty());
}

// No zooms the card away in a tenth of a second, then the popup is gone.
TEST_F(FreeBombPopupTest, NoZoomsAwayThenCloses) {
    VideoReady(true);
    FreeBombPopup* popup = Offer();
    ASSERT_NE(popup, nullptr);
    TapNode(popup->getPopupBuilder()->GetNoButton());
    EXPECT_NE(scene()->getChildByTag(FreeBombPopup::kTag), nullptr) << "still zooming away";
    for (int frame = 0; frame < 9; ++frame) stepFrame();
    EXPECT_EQ(scene()->getChildByTag(FreeBombPopup::kTag), nullptr);
    EXPECT_EQ(gametest::StandInVideos::Playing(), 0);
}

}  // namespace
