// The timed mode's results screen on the landscape windows the game opens (and a tablet's), set up by the
// program's own start-up code with the bundle's art: what each kind of result shows and where in the
// visible part of the design, and where each continue leads.
#include <gtest/gtest.h>

#include <string>

#include "2d/LayerColor.h"
#include "2d/LayerGradient.h"
#include "2d/ParticleGalaxy.h"
#include "2d/Sprite.h"
#include "BlitzquizFBShareEvent.h"
#include "BlitzquizManager.h"
#include "BlitzquizResultsScreen.h"
#include "ContinueLater.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "ImageCache.h"
#include "KDEventsManager.h"
#include "LocalizationManager.h"
#include "OnlineImageSprite.h"
#include "SoundManager.h"
#include "StringFormatter.h"
#include "ViewMetrics.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "game/model/BlitzquizModel.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/controller/AbstractGameboardController.h"
#include "game/ui/BundleUIFixture.h"
#include "game/ui/CustomButton.h"
#include "game/ui/PopupTypes.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/GLViewImpl.h"
#include "renderer/TextureCache.h"
#include "support/InjectedInput.h"

namespace {

// One window to run the tests in. The name becomes the end of each test's name, so it must be
// unique in the list and made of letters and digits.
struct ResultsWindow {
    const char* name;
    int width;
    int height;
    bool tablet;
};

// The shapes range from 4:3 through 3:2 to nearly 16:9, and only the last row counts as a tablet
// although another has the same 4:3 shape. The first row must stay the smallest, because the flow
// tests pick it by its index.
const ResultsWindow kResultsWindows[] = {{"W480x320", 480, 320, false},
                                         {"W960x640", 960, 640, false},
                                         {"W1136x640", 1136, 640, false},
                                         {"W2048x1536", 2048, 1536, false},
                                         {"Tablet1024x768", 1024, 768, true}};

// Reveal sounds heard since SetUp, which zeroes the count and installs the hook that raises it.
int gRevealSounds = 0;
// Controller starts on the board. SetUp leaves it alone, so a test zeroes it just before the step
// it wants to measure.
int gStatesEntered = 0;

// Replaces the real controllers of the states a result can lead to, so that a change of state is
// counted without building the board behind it. The base start still runs, which keeps the
// ordinary bookkeeping.
class BqCountingStandIn : public AbstractGameboardController {
public:
    void start(bool animate) override {
        AbstractGameboardController::start(animate);
        ++gStatesEntered;
    }
};

// Shows results by filling the shared BlitzquizModel record and then letting a new screen read it.
// The board is registered in the same shared model, so where a continue leads can be read from its
// state afterwards. Positions are compared in world points against the visible rectangle, which
// lets one set of expectations serve every window.
class BlitzquizResultsScreenTest : public BundleUIFixture,
                                   public ::testing::WithParamInterface<ResultsWindow> {
protected:
    void SetUp() override {
        BundleUIFixture::SetUp();
        const ResultsWindow& window = GetParam();
        // The window comes first, because the visible rectangle read next depends on its size and
        // shape.
        ShowAtWindowSize(window.width, window.height, window.tablet);
        visible = glView()->getVisibleRect();
        LocalizationManager::GetInstance()->LoadLanguage("en_us");
        gRevealSounds = 0;
        // The comparison adds 1 for the reveal track and 0 for every other one.
        SoundManager::SetPlayHook([](SoundTrack track) { gRevealSounds += track == SoundTrackReveal; });
        BlitzquizManager::PlugIntoGame();
        // The shared model outlives a test, so old instances are dropped before this test's board
        // is registered, and again in TearDown.
        Model::sharedModel()->clearInstanceMap();
        board = static_cast<GameboardModel*>(GameboardModel::create());
        Model::sharedModel()->add(Model::GAMEBOARD, board);
        for (GameboardModel::State state :
             {GameboardModel::STATE_BLITZQUIZ_START, GameboardModel::STATE_BLITZQUIZ,
              GameboardModel::STATE_MAIN, GameboardModel::STATE_CHALLENGE_DASHBOARD})
            board->setController(state, new BqCountingStandIn());
    }
    void TearDown() override {
        // The screen is told while it is still alive; removing the scene's children may destroy
        // it.
        if (screen != nullptr) screen->screenDidDisappear();
        scene()->removeAllChildren();
        SoundManager::SetPlayHook(nullptr);
        Model::sharedModel()->clearInstanceMap();
        BundleUIFixture::TearDown();
    }

    // The kinds used are 0 for a milestone, 1 for the weekly list, 2 for a bonus list, 3 for an
    // event's challenge and 4 for a whole event. Each call adds another screen to the scene and
    // points screen at it, so a test showing several results first tells the previous one that it
    // has disappeared.
    void Show(int kind, int bombs, int coins, bool fromChallenge = true) {
        auto* record = Model::sharedModel()->get<BlitzquizModel>(Model::BLITZQUIZ);
        ASSERT_NE(record, nullptr);
        // The record has to be complete before the screen appears, since that is when its contents
        // are chosen.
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
    // A tap at the middle of the continue button as drawn, through the window's input.
    void Continue() {
        const cocos2d::Rect button = WorldBox(screen->getContinueButton());
        // A button centred outside the visible part could not be tapped by a player, so that fails
        // here and not as a missing change of state.
        ASSERT_TRUE(visible.containsPoint(cocos2d::Vec2(button.getMidX(), button.getMidY())));
        const cocos2d::Rect port = glView()->getViewPortRect();
        // World points become window pixels by the view's scale and the viewport's origin: with a
        // scale of 2 and an origin of 0, a middle at 240 is tapped at 480.
        cctest::InjectedInput(gl()).tap(button.getMidX() * glView()->getScaleX() + port.origin.x,
                                        button.getMidY() * glView()->getScaleY() + port.origin.y);
        // The window's input reaches the screen at the next frame's poll.
        stepFrame();
    }
    static std::string Text(const char* key) {
        return LocalizationManager::GetInstance()->GetLanguageString(key);
    }
    // Frames whose motion is looked at, not their pictures: the scheduler alone moves them, so that the
    // largest windows cost no more than the smallest.
    void Play(int frames) {
        // A step is a sixtieth of a second, so Play(60) is one second of motion and Play(30) is
        // half of one.
        for (int frame = 0; frame < frames; ++frame) director()->getScheduler()->update(1.0f / 60);
    }
    cocos2d::Color3B Background() const { return screen->getBackground()->getColor(); }
    // The node's own content rectangle carried through all its parents, so their scales and
    // offsets count. For a turned node this is the upright box around it, and children reaching
    // outside the content size are not included.
    static cocos2d::Rect WorldBox(const cocos2d::Node* node) {
        return cocos2d::RectApplyAffineTransform(
            cocos2d::Rect(0, 0, node->getContentSize().width, node->getContentSize().height),
            node->getNodeToWorldAffineTransform());
    }

    // The part of the 480 x 320 design the window shows, in world points.
    cocos2d::Rect visible;
    GameboardModel* board = nullptr;
    // The screen shown last, null until the first Show. The scene keeps it alive, and TearDown
    // uses the null to skip tests that showed none.
    BlitzquizResultsScreen* screen = nullptr;
};

TEST_P(BlitzquizResultsScreenTest, AMilestoneShowsItsBombsOnBlueAroundTheBigBomb) {
    Show(0, 1, 0);
    EXPECT_EQ(Background(), cocos2d::Color3B(80, 203, 245));
    // One bomb has a wording of its own; two and, further down, zero go through the wording with a
    // number in it.
    EXPECT_EQ(screen->getLineB()->getString(), Text("weekly_challenge.reward_screen.reward_quant_1"));
    const cocos2d::Rect bomb = WorldBox(screen->getBigBomb());
    EXPECT_NEAR(bomb.getMidX(), visible.getMidX(), 0.5f);
    EXPECT_NEAR(bomb.getMidY(), visible.getMidY(), 0.5f);
    EXPECT_TRUE(screen->getBigBomb()->isVisible());
    // Checked before the next Show, which could add a sound of its own.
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
    // With the one in Show this makes four appearances. If each left its turning behind, the ray
    // would move four times 27 = 108 degrees in the second measured below.
    for (int appearance = 0; appearance < 3; ++appearance) {
        screen->screenDidDisappear();
        screen->screenWillAppear();
    }
    ASSERT_TRUE(screen->getRays()->isVisible());
    cocos2d::Node* ray = screen->getRays()->getChildren().at(0);
    const float before = ray->getRotation();
    Play(60);
    // Both turns run at once: 180 degrees in 10 s is 18 a second, 180 in 20 s is 9 a second,
    // together 27 in the 60 frames played.
    EXPECT_NEAR(ray->getRotation() - before, 18.0f + 9.0f, 0.5f);
    EXPECT_FALSE(screen->getShareButton()->isVisible()) << "no social login";
    EXPECT_NEAR(WorldBox(screen->getContinueButton()).getMidX(), visible.getMidX(), 0.5f);
    // Alone, the button is a tenth bigger on a tablet; its title is not.
    CustomButton* button = screen->getContinueButton();
    // The drawn width over the node's own width is the scale that all its parents and itself add
    // up to. The title is measured the same way, so it has to come out at 1 even inside an
    // enlarged button.
    EXPECT_NEAR(WorldBox(button).size.width / button->getContentSize().width,
                DisplaySettings::isIPad ? 1.1f : 1.0f, 0.001f);
    const cocos2d::Label* title = button->getTitleRenderer();
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(WorldBox(title).size.width / title->getContentSize().width, 1.0f, 0.001f);
}

TEST_P(BlitzquizResultsScreenTest, ACompletedChallengeCentresLoneCoinsAndSplitsCoinsFromBombs) {
    Show(1, 0, 12);
    EXPECT_EQ(Background(), cocos2d::Color3B(253, 197, 82));
    // No time was set on the record, so the screen shows the text for zero and not an empty label.
    EXPECT_EQ(screen->getTime()->getString(), StringFormatter::TimeToString(0));
    EXPECT_FALSE(screen->getBombsText()->isVisible());
    const cocos2d::Rect coins = WorldBox(screen->getCoinsText());
    // The icon takes up the left of the pair, which pushes the middle of the text to the right of
    // the centre. The next check bounds that shift: the text starts less than its own width past
    // the centre.
    EXPECT_GT(coins.getMidX(), visible.getMidX()) << "the icon left of the text, the pair centred";
    EXPECT_LT(coins.getMinX(), visible.getMidX() + coins.size.width);
    EXPECT_LE(WorldBox(screen->getTitle()).size.width, visible.size.width + 0.5f);
    screen->screenDidDisappear();
    Show(1, 2, 12);
    EXPECT_TRUE(screen->getBombsText()->isVisible());
    // With both rewards present each keeps to its own half: the coins end before the middle and
    // the bombs start after it.
    EXPECT_LT(WorldBox(screen->getCoinsText()).getMaxX(), visible.getMidX());
    EXPECT_GT(WorldBox(screen->getBombsText()).getMinX(), visible.getMidX());
    EXPECT_GE(WorldBox(screen->getBombsText()).getMinX(), WorldBox(screen->getBombIcon()).getMaxX())
        << "the bomb drawn over its own count";
}

// Where the screen leads depends on no window: these run on the smallest one only.
class BlitzquizResultsFlowTest : public BlitzquizResultsScreenTest {};

TEST_P(BlitzquizResultsFlowTest, EventResultsArePurpleAndAnEventFromTheDrawingTurnGoesHome) {
    Show(3, 0, 0);
    EXPECT_EQ(Background(), cocos2d::Color3B(131, 108, 188));
    screen->screenDidDisappear();
    // The last argument marks the result as not coming from the challenge, and that sends continue
    // to the main state instead of the start state.
    Show(4, 3, 0, false);
    EXPECT_EQ(Background(), cocos2d::Color3B(131, 108, 188));
    Continue();
    EXPECT_EQ(board->getState(), GameboardModel::STATE_MAIN);
}

// A finished bonus list goes to the start state like the weekly one, whose board would only hear that
// nothing is left.
TEST_P(BlitzquizResultsFlowTest, AFinishedBonusListGoesToTheStartStateOnceWhateverElseAsks) {
    Show(2, 0, 5);
    // Zeroed after Show, so that only what the tap sets off is counted.
    gStatesEntered = 0;
    Continue();
    EXPECT_EQ(board->getState(), GameboardModel::STATE_BLITZQUIZ_START);
    // The number of starts one tap causes is measured and not assumed to be 1, so the comparison
    // below holds however many a single change of state takes.
    const int once = gStatesEntered;
    screen->screenDidDisappear();
    Show(2, 0, 5);
    gStatesEntered = 0;
    Continue();
    // Two taps and a share event all ask to leave the same screen. Only the first may act, or the
    // count would exceed that of the single tap.
    Continue();
    BlitzquizFBShareEvent shared;
    EventManager::GetInstance()->FireEvent(&shared);
    EXPECT_EQ(board->getState(), GameboardModel::STATE_BLITZQUIZ_START);
    EXPECT_EQ(gStatesEntered, once);
}

TEST_P(BlitzquizResultsFlowTest, BackTogglesTheContinueLaterQuestionAndItsYesLeaves) {
    Show(7, 0, 0);
    // The first press opens the question, the second closes it and the third opens it again, which
    // shows that closing leaves the screen able to ask once more.
    screen->backButtonHandler(nullptr);
    ASSERT_NE(screen->getChildByName("giveuppopup"), nullptr);
    screen->backButtonHandler(nullptr);
    EXPECT_EQ(screen->getChildByName("giveuppopup"), nullptr);
    screen->backButtonHandler(nullptr);
    // The cast gives null both for a missing child and for one of another type, so a single check
    // covers the two.
    auto* popup = dynamic_cast<ContinueLater*>(screen->getChildByName("giveuppopup"));
    ASSERT_NE(popup, nullptr);
    popup->OnClickHandler(0, static_cast<_typeofSubMenuItemAction>(kActionYes), nullptr, nullptr);
    EXPECT_EQ(board->getState(), GameboardModel::STATE_BLITZQUIZ_START);
}

// What one kind of result is expected to show behind its texts. The name labels failures in the
// loop that walks the table, and edge is read only where bands is true.
struct ResultsLook {
    const char* name;
    int kind;
    bool galaxy;
    // The bands' colour at the screen's edges; none when the bands are hidden.
    bool bands;
    cocos2d::Color3B edge;
};

const ResultsLook kResultsLooks[] = {
    {"Milestone", 0, true, false, {}},
    {"Weekly", 1, true, true, cocos2d::Color3B(253, 197, 82)},
    {"Bonus", 2, true, true, cocos2d::Color3B(253, 197, 82)},
    {"EventChallenge", 3, true, true, cocos2d::Color3B(131, 108, 188)},
    {"WholeEvent", 4, false, true, cocos2d::Color3B(131, 108, 188)},
};

// Behind each result a galaxy of small specks swirls out of the middle, on every kind but the whole
// event's; the completed lists and the events have a band over the lower and the upper third.
TEST_P(BlitzquizResultsScreenTest, TheGalaxyAndTheBandsFollowTheKind) {
    // The texture cache returns the same object for the same file, so comparing pointers below
    // proves which picture the galaxy uses.
    cocos2d::Texture2D* specks =
        cocos2d::Director::getInstance()->getTextureCache()->addImage("particle_texture.png");
    ASSERT_NE(specks, nullptr);
    for (const ResultsLook& look : kResultsLooks) {
        SCOPED_TRACE(look.name);
        // There is no screen on the first pass; on later ones the previous kind's screen is put
        // away before the next is made.
        if (screen != nullptr) screen->screenDidDisappear();
        // Bombs and coins are the same for every row, so any difference comes from the kind alone.
        Show(look.kind, 1, 5);
        // Half a second lets the galaxy emit, as the particle count is expected to be above zero.
        Play(30);
        cocos2d::ParticleGalaxy* galaxy = screen->getGalaxy();
        ASSERT_NE(galaxy, nullptr);
        EXPECT_EQ(galaxy->isVisible(), look.galaxy);
        EXPECT_EQ(galaxy->getTotalParticles(), 100);
        EXPECT_FLOAT_EQ(galaxy->getStartSize(), 4);
        EXPECT_FLOAT_EQ(galaxy->getStartSizeVar(), 5);
        EXPECT_EQ(galaxy->getTexture(), specks);
        EXPECT_GT(galaxy->getParticleCount(), 0);
        const cocos2d::Vec2 centre = galaxy->convertToWorldSpace(cocos2d::Vec2::ZERO);
        EXPECT_NEAR(centre.x, visible.getMidX(), 0.5f);
        EXPECT_NEAR(centre.y, visible.getMidY(), 0.5f);
        cocos2d::LayerGradient* lower = screen->getLowerBand();
        cocos2d::LayerGradient* upper = screen->getUpperBand();
        EXPECT_EQ(lower->isVisible(), look.bands);
        EXPECT_EQ(upper->isVisible(), look.bands);
        // A kind without bands ends here, because the colours and places of hidden bands are not
        // specified.
        if (!look.bands) continue;
        // The strong colour lies at the outer edge of the screen, which is the start of the lower
        // band's gradient but the end of the upper one's.
        EXPECT_EQ(lower->getStartColor(), look.edge);
        EXPECT_EQ(upper->getEndColor(), look.edge);
        EXPECT_NEAR(WorldBox(lower).getMinY(), visible.getMinY(), 0.5f);
        EXPECT_NEAR(WorldBox(lower).size.height, visible.size.height / 3, 0.5f);
        // With 320 points visible from 0, the lower band reaches up to about 106.7 and the upper
        // one starts at 214.4.
        EXPECT_NEAR(WorldBox(upper).getMinY(), visible.getMinY() + 0.67f * visible.size.height, 0.5f);
    }
}

TEST_P(BlitzquizResultsScreenTest, AFinishedBonusListShowsItsCoinsAloneCentredInBlack) {
    Show(2, 0, 5);
    EXPECT_EQ(screen->getCoinsText()->getString(), "Coins earned: 5");
    EXPECT_EQ(screen->getCoinsText()->getTextColor(), cocos2d::Color4B::BLACK);
    EXPECT_FALSE(screen->getBombIcon()->isVisible());
    EXPECT_FALSE(screen->getTime()->isVisible());
    EXPECT_TRUE(screen->getHeading()->isVisible());
    const cocos2d::Rect icon = WorldBox(screen->getCoinIcon());
    const cocos2d::Rect coins = WorldBox(screen->getCoinsText());
    // The pair is centred as a whole, from the icon's left edge to the text's right: an icon
    // starting at 200 and a text ending at 280 have their middle at 240.
    EXPECT_NEAR((icon.getMinX() + coins.getMaxX()) / 2, visible.getMidX(), 0.5f) << "the pair is centred";
    EXPECT_LT(icon.getMaxX(), coins.getMinX());
    EXPECT_NEAR(icon.getMidY(), coins.getMidY(), 0.5f);
    const cocos2d::Rect subtitle = WorldBox(screen->getSubtitle());
    // The subtitle's middle less half its height is its lower edge, and the title's middle lies a
    // double margin below that, as y grows upwards.
    EXPECT_NEAR(WorldBox(screen->getTitle()).getMidY(),
                subtitle.getMidY() - subtitle.size.height / 2 - DisplaySettings::DoubleMarginY, 0.5f);
}

// The weekly list shows its time under its caption above the picture, and the earnings under the name.
TEST_P(BlitzquizResultsScreenTest, ACompletedChallengeShowsItsTimeAndEarningsInTheirPlaces) {
    Show(1, 2, 12);
    EXPECT_EQ(screen->getCaption()->getString(), Text("weekly_challenge.reward_screen.all_gusses"));
    EXPECT_EQ(screen->getBombsText()->getString(), "Bombs earned: 2");
    EXPECT_EQ(screen->getCoinsText()->getString(), "Coins earned: 12");
    const cocos2d::Rect picture = WorldBox(screen->getPicture());
    const cocos2d::Rect time = WorldBox(screen->getTime());
    const cocos2d::Rect caption = WorldBox(screen->getCaption());
    EXPECT_TRUE(screen->getCaption()->isVisible());
    // World y grows upwards, so a larger value is higher on the screen: the time is over the
    // picture, and further down the name, the heading and the coins follow each other downwards.
    EXPECT_GT(time.getMinY(), picture.getMaxY());
    // Half a margin apart: the caption's descenders stay off the time's letters.
    EXPECT_NEAR(caption.getMinY(), time.getMaxY() + DisplaySettings::DefaultMarginY / 2, 0.5f);
    const cocos2d::Rect heading = WorldBox(screen->getHeading());
    EXPECT_EQ(screen->getHeading()->getString(), Text("weekly_challenge.reward_screen.total_earnings"));
    EXPECT_LT(heading.getMaxY(), WorldBox(screen->getPlayerName()).getMinY());
    EXPECT_LT(WorldBox(screen->getCoinsText()).getMaxY(), heading.getMinY());
}

// A running event with two challenges, whose icon has already been downloaded.
class EventResultsTest : public BlitzquizResultsScreenTest {
protected:
    void SetUp() override {
        BlitzquizResultsScreenTest::SetUp();
        // The first challenge is the one running and the second comes after it in the list, so
        // finishing the first is what unlocks "Deep sea".
        KDEventChallengeItem first;
        first.id = 1;
        first.name = "Sea creatures";
        KDEventChallengeItem second;
        second.id = 2;
        second.name = "Deep sea";
        KDEventsManager::_KDEventChallengeItems = {first, second};
        KDEventsManager::_KDEventsRunningChallenge = first;
        KDEventsManager::_KDEventsRunningEvent.filename = "spring.png";
        KDEventsManager::_KDEventsRunningEvent.name = "Spring";
        // The language loaded is en_us, which has no entry here, so the tests expect the plain
        // name "Spring".
        KDEventsManager::_KDEventsRunningEvent.namesByLocale = {{"fr", "Printemps"}};
        icon = cocos2d::Sprite::createWithSpriteFrameName("generic_profile.png");
        ASSERT_NE(icon, nullptr);
        // Stored under the file name made from the event's icon URL, so the screen can find the
        // picture in the cache. The event is filled in before that URL is asked for.
        ImageCache::GetInstance()->storeInBadgeCache(
            ImageCache::GetSafeFileName(KDEventsManager::GetEventIconURL()), icon);
    }
    void TearDown() override {
        // The event data is static and the image cache is shared, so both would carry over into
        // later tests if they were not reset.
        KDEventsManager::Reset();
        ImageCache::GetInstance()->Reset();
        BlitzquizResultsScreenTest::TearDown();
    }

    cocos2d::Sprite* icon = nullptr;
};

TEST_P(EventResultsTest, AnEventChallengeNamesItselfAndTheOneItUnlockedAroundTheEventsIcon) {
    Show(3, 0, 0);
    EXPECT_EQ(screen->getSubtitle()->getString(), "Sea creatures");
    EXPECT_TRUE(screen->getSubtitle()->isVisible());
    EXPECT_EQ(screen->getLineA()->getString(), Text("events.bq.unlocked"));
    EXPECT_EQ(screen->getLineB()->getString(), "Deep sea");
    EXPECT_EQ(screen->getLineB()->getTextColor(), cocos2d::Color4B::WHITE);
    EXPECT_FLOAT_EQ(screen->getLineA()->getSystemFontSize(), 8);
    OnlineImageSprite* shown = screen->getEventIcon();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    // The cached sprite's size tells the real icon from the placeholder shown while one is
    // loading.
    EXPECT_EQ(shown->getContentSize(), icon->getContentSize()) << "the downloaded icon, not the spinner";
    const cocos2d::Rect box = WorldBox(shown);
    EXPECT_NEAR(box.getMidX(), visible.getMidX(), 0.5f);
    EXPECT_NEAR(box.getMidY(), visible.getMidY(), 0.5f);
    EXPECT_FALSE(screen->getPicture()->isVisible());
    EXPECT_FALSE(screen->getPlayerName()->isVisible());
    EXPECT_FALSE(screen->getShareButton()->isVisible());
    // The next result shows line A as built.
    screen->screenDidDisappear();
    // The same screen appears again with another kind, without a new Show. Only this reveals
    // whether the font, the colour and the icon set for the event are put back.
    auto* record = Model::sharedModel()->get<BlitzquizModel>(Model::BLITZQUIZ);
    record->kind = 0;
    screen->screenWillAppear();
    EXPECT_EQ(screen->getLineA()->getLabelType(), cocos2d::Label::LabelType::TTF);
    EXPECT_EQ(screen->getLineB()->getTextColor(), cocos2d::Color4B(51, 51, 51, 255));
    EXPECT_FALSE(shown->isVisible());
}

TEST_P(EventResultsTest, TheWholeEventShowsItsBombsBigOverTheMiddle) {
    Show(4, 3, 0);
    EXPECT_EQ(screen->getTitle()->getString(), Text("events.excellent"));
    EXPECT_EQ(screen->getSubtitle()->getString(), "Spring");
    // The event's name is still filled in for this kind, but the label stays hidden.
    EXPECT_FALSE(screen->getSubtitle()->isVisible());
    EXPECT_EQ(screen->getBombsText()->getString(), "Bombs earned: 3");
    const cocos2d::Sprite* bomb = screen->getBombIcon();
    EXPECT_TRUE(bomb->isVisible());
    EXPECT_FLOAT_EQ(bomb->getScale(), 1.4f);
    // The enlarged bomb sits slightly off the exact middle, a third of a double margin to the
    // right and half of one up, with its count above it.
    EXPECT_NEAR(WorldBox(bomb).getMidX(), visible.getMidX() + DisplaySettings::DoubleMarginX / 3, 0.5f);
    EXPECT_NEAR(WorldBox(bomb).getMidY(), visible.getMidY() + DisplaySettings::DoubleMarginY / 2, 0.5f);
    EXPECT_GT(WorldBox(screen->getBombsText()).getMinY(), WorldBox(bomb).getMaxY() - 0.5f);
    EXPECT_FALSE(screen->getGalaxy()->isVisible());
}

// A derived fixture does not repeat the tests of its base, so each of the three classes needs its
// own instantiation to run at all.
INSTANTIATE_TEST_SUITE_P(Windows, EventResultsTest, ::testing::ValuesIn(kResultsWindows),
                         [](const ::testing::TestParamInfo<ResultsWindow>& info) { return info.param.name; });

// Six tests on five windows make thirty runs, named after the window, so a failure shows at once
// which shape it belongs to.
INSTANTIATE_TEST_SUITE_P(Windows, BlitzquizResultsScreenTest, ::testing::ValuesIn(kResultsWindows),
                         [](const ::testing::TestParamInfo<ResultsWindow>& info) { return info.param.name; });

// Only the first window is passed, so each flow test runs once.
INSTANTIATE_TEST_SUITE_P(Windows, BlitzquizResultsFlowTest, ::testing::Values(kResultsWindows[0]),
                         [](const ::testing::TestParamInfo<ResultsWindow>& info) { return info.param.name; });

}  // namespace
