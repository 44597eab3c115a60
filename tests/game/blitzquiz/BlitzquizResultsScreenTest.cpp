// The timed mode's results screen on windows of several sizes with the bundle's art: what each kind of
// result shows and where, and where each continue leads.
#include <gtest/gtest.h>

#include <string>

#include "2d/LayerColor.h"
#include "BlitzquizFBShareEvent.h"
#include "BlitzquizManager.h"
#include "BlitzquizResultsScreen.h"
#include "ContinueLater.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "LocalizationManager.h"
#include "SoundManager.h"
#include "StringFormatter.h"
#include "ViewMetrics.h"
#include "game/model/BlitzquizModel.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/controller/AbstractGameboardController.h"
#include "game/ui/BundleUIFixture.h"
#include "game/ui/CustomButton.h"
#include "game/ui/PopupTypes.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/GLViewImpl.h"

namespace {

struct ResultsWindow {
    const char* name;
    int width;
    int height;
};

const ResultsWindow kResultsWindows[] = {{"Phone", 320, 568}, {"Landscape", 480, 320}, {"Tablet", 768, 1024}};

int gRevealSounds = 0;
int gStatesEntered = 0;

class BqCountingStandIn : public AbstractGameboardController {
public:
    void start(bool animate) override {
        AbstractGameboardController::start(animate);
        ++gStatesEntered;
    }
};

class BlitzquizResultsScreenTest : public BundleUIFixture,
                                   public ::testing::WithParamInterface<ResultsWindow> {
protected:
    void SetUp() override {
        BundleUIFixture::SetUp();
        const ResultsWindow& window = GetParam();
        view = cocos2d::Size(static_cast<float>(window.width), static_cast<float>(window.height));
        setFrameSize(window.width, window.height);
        surface()->layoutSubviews();
        glView()->setFrameSize(view.width, view.height);
        glView()->setDesignResolutionSize(view.width, view.height, cocos2d::ResolutionPolicy::SHOW_ALL);
        ViewMetrics::initScales();
        DisplaySettings::init(view, cocos2d::Vec2());
        LocalizationManager::GetInstance()->LoadLanguage("en_us");
        gRevealSounds = 0;
        SoundManager::SetPlayHook([](SoundTrack track) { gRevealSounds += track == SoundTrackReveal; });
        BlitzquizManager::PlugIntoGame();
        Model::sharedModel()->clearInstanceMap();
        board = static_cast<GameboardModel*>(GameboardModel::create());
        Model::sharedModel()->add(Model::GAMEBOARD, board);
        for (GameboardModel::State state :
             {GameboardModel::STATE_BLITZQUIZ_START, GameboardModel::STATE_BLITZQUIZ,
              GameboardModel::STATE_MAIN, GameboardModel::STATE_CHALLENGE_DASHBOARD})
            board->setController(state, new BqCountingStandIn());
    }
    void TearDown() override {
        if (screen != nullptr) screen->screenDidDisappear();
        scene()->removeAllChildren();
        SoundManager::SetPlayHook(nullptr);
        Model::sharedModel()->clearInstanceMap();
        BundleUIFixture::TearDown();
    }

    void Show(int kind, int bombs, int coins, bool fromChallenge = true) {
        auto* record = Model::sharedModel()->get<BlitzquizModel>(Model::BLITZQUIZ);
        ASSERT_NE(record, nullptr);
        record->kind = kind;
        record->bombs = bombs;
        record->coins = coins;
        record->fromChallenge = fromChallenge;
        screen = BlitzquizResultsScreen::create();
        ASSERT_NE(screen, nullptr);
        scene()->addChild(screen);
        screen->screenWillAppear();
        stepFrame();
    }
    void Continue() { screen->OnContinueClicked(screen->getContinueButton()); }
    static std::string Text(const char* key) {
        return LocalizationManager::GetInstance()->GetLanguageString(key);
    }
    cocos2d::Color3B Background() const { return screen->getBackground()->getColor(); }
    static cocos2d::Rect WorldBox(const cocos2d::Node* node) {
        return cocos2d::RectApplyAffineTransform(
            cocos2d::Rect(0, 0, node->getContentSize().width, node->getContentSize().height),
            node->getNodeToWorldAffineTransform());
    }

    cocos2d::Size view;
    GameboardModel* board = nullptr;
    BlitzquizResultsScreen* screen = nullptr;
};

TEST_P(BlitzquizResultsScreenTest, AMilestoneShowsItsBombsOnBlueAroundTheBigBomb) {
    Show(0, 1, 0);
    EXPECT_EQ(Background(), cocos2d::Color3B(80, 203, 245));
    EXPECT_EQ(screen->getLineB()->getString(), Text("weekly_challenge.reward_screen.reward_quant_1"));
    const cocos2d::Rect bomb = WorldBox(screen->getBigBomb());
    EXPECT_NEAR(bomb.getMidX(), view.width / 2, 0.5f);
    EXPECT_NEAR(bomb.getMidY(), view.height / 2, 0.5f);
    EXPECT_TRUE(screen->getBigBomb()->isVisible());
    EXPECT_EQ(gRevealSounds, 1);
    screen->screenDidDisappear();
    Show(0, 2, 0);
    EXPECT_EQ(screen->getLineB()->getString(),
              LocalizationManager::GetInstance()->FormatString(
                  Text("weekly_challenge.reward_screen.reward_quant"), "no_bombs", 2));
    screen->screenDidDisappear();
    Show(0, 0, 0);
    EXPECT_EQ(screen->getLineB()->getString(),
              LocalizationManager::GetInstance()->FormatString(
                  Text("weekly_challenge.reward_screen.reward_quant"), "no_bombs", 0));
}

// However often the screen appears, the first ray turns 180 degrees in 10 s and 180 more in 20 s.
TEST_P(BlitzquizResultsScreenTest, TheRaysTurnAtOnePaceHoweverOftenTheScreenAppears) {
    Show(0, 2, 0);
    for (int appearance = 0; appearance < 3; ++appearance) {
        screen->screenDidDisappear();
        screen->screenWillAppear();
    }
    ASSERT_TRUE(screen->getRays()->isVisible());
    cocos2d::Node* ray = screen->getRays()->getChildren().at(0);
    const float before = ray->getRotation();
    for (int frame = 0; frame < 60; ++frame) stepFrame();
    EXPECT_NEAR(ray->getRotation() - before, 18.0f + 9.0f, 0.5f);
    EXPECT_FALSE(screen->getShareButton()->isVisible()) << "no social login";
    EXPECT_NEAR(WorldBox(screen->getContinueButton()).getMidX(), view.width / 2, 0.5f);
}

TEST_P(BlitzquizResultsScreenTest, ACompletedChallengeCentresLoneCoinsAndSplitsCoinsFromBombs) {
    Show(1, 0, 12);
    EXPECT_EQ(Background(), cocos2d::Color3B(253, 197, 82));
    EXPECT_EQ(screen->getTime()->getString(), StringFormatter::TimeToString(0));
    EXPECT_FALSE(screen->getBombsText()->isVisible());
    const cocos2d::Rect coins = WorldBox(screen->getCoinsText());
    EXPECT_GT(coins.getMidX(), view.width / 2) << "the icon left of the text, the pair centred";
    EXPECT_LT(coins.getMinX(), view.width / 2 + coins.size.width);
    EXPECT_LE(WorldBox(screen->getTitle()).size.width, view.width + 0.5f);
    screen->screenDidDisappear();
    Show(1, 2, 12);
    EXPECT_TRUE(screen->getBombsText()->isVisible());
    EXPECT_LT(WorldBox(screen->getCoinsText()).getMaxX(), view.width / 2);
    EXPECT_GT(WorldBox(screen->getBombsText()).getMinX(), view.width / 2);
}

TEST_P(BlitzquizResultsScreenTest, EventResultsArePurpleAndAnEventFromTheDrawingTurnGoesHome) {
    Show(3, 0, 0);
    EXPECT_EQ(Background(), cocos2d::Color3B(131, 108, 188));
    screen->screenDidDisappear();
    Show(4, 3, 0, false);
    EXPECT_EQ(Background(), cocos2d::Color3B(131, 108, 188));
    Continue();
    EXPECT_EQ(board->getState(), GameboardModel::STATE_MAIN);
}

// A finished bonus list goes to the start state like the weekly one, whose board would only hear that
// nothing is left.
TEST_P(BlitzquizResultsScreenTest, AFinishedBonusListGoesToTheStartStateOnceWhateverElseAsks) {
    Show(2, 0, 5);
    gStatesEntered = 0;
    Continue();
    EXPECT_EQ(board->getState(), GameboardModel::STATE_BLITZQUIZ_START);
    const int once = gStatesEntered;
    screen->screenDidDisappear();
    Show(2, 0, 5);
    gStatesEntered = 0;
    Continue();
    Continue();
    BlitzquizFBShareEvent shared;
    EventManager::GetInstance()->FireEvent(&shared);
    EXPECT_EQ(board->getState(), GameboardModel::STATE_BLITZQUIZ_START);
    EXPECT_EQ(gStatesEntered, once);
}

TEST_P(BlitzquizResultsScreenTest, BackTogglesTheContinueLaterQuestionAndItsYesLeaves) {
    Show(7, 0, 0);
    screen->backButtonHandler(nullptr);
    ASSERT_NE(screen->getChildByName("giveuppopup"), nullptr);
    screen->backButtonHandler(nullptr);
    EXPECT_EQ(screen->getChildByName("giveuppopup"), nullptr);
    screen->backButtonHandler(nullptr);
    auto* popup = dynamic_cast<ContinueLater*>(screen->getChildByName("giveuppopup"));
    ASSERT_NE(popup, nullptr);
    popup->OnClickHandler(0, static_cast<_typeofSubMenuItemAction>(kActionYes), nullptr, nullptr);
    EXPECT_EQ(board->getState(), GameboardModel::STATE_BLITZQUIZ_START);
}

INSTANTIATE_TEST_SUITE_P(Windows, BlitzquizResultsScreenTest, ::testing::ValuesIn(kResultsWindows),
                         [](const ::testing::TestParamInfo<ResultsWindow>& info) { return info.param.name; });

}  // namespace
