// The loading overlay in a running scene over the bundle's sheets: what it dims, what it swallows, and
// how it follows the network, driven by scripted frames and injected touches.
#include "Spinner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "DictionaryManager.h"
#include "DisplaySettings.h"
#include "LocalizationManager.h"
#include "NetworkInfo.h"
#include "StoreFixture.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/model/Model.h"
#include "game/model/gameboard/FakeGameboardController.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/BundleUIFixture.h"
#include "renderer/Texture2D.h"

namespace {

// Three clearly different channels, so a dimmed pixel can be told from an undimmed one in each of
// them.
const cocos2d::Color4B kBelow(200, 120, 40, 255);

// Puts a coloured, touch-counting layer under the overlay. Dimming is then read from the pixels,
// and swallowing from a counter that stays still.
class SpinnerTest : public BundleUIFixture {
protected:
    void SetUp() override {
        BundleUIFixture::SetUp();
        // The connection type is static, so each test starts from a known one. The frame after it
        // delivers the report before the test creates its overlay.
        NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_WIFI);
        stepFrame();
        Model::sharedModel()->clearInstanceMap();
        below = cocos2d::LayerColor::create(kBelow);
        scene()->addChild(below);
        auto* listener = cocos2d::EventListenerTouchOneByOne::create();
        // Returns true to claim the touch. The listener has scene-graph priority, so a node drawn
        // above the layer is asked first and can swallow the tap before it is counted.
        listener->onTouchBegan = [this](cocos2d::Touch*, cocos2d::Event*) {
            ++touchesBelow;
            return true;
        };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
    }
    void TearDown() override {
        // The overlay goes before the links and the network are put back, so the Wi-Fi report
        // below no longer reaches it.
        Spinner::DestroyInstance();
        Spinner::GetLinks() = Spinner::Links();
        NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_WIFI);
        stepFrame();
        Model::sharedModel()->clearInstanceMap();
        BundleUIFixture::TearDown();
    }

    // Counts direct children by tag, which getChildByTag can't do: it stops at the first match and
    // would hide a duplicate.
    static int overlaysIn(cocos2d::Node* scene) {
        int count = 0;
        for (cocos2d::Node* child : scene->getChildren()) {
            if (child->getTag() == Spinner::kTag) ++count;
        }
        return count;
    }
    // Connectivity reports reach the overlay on the main thread, at the next frame.
    void goOffline() {
        NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_NONE);
        stepFrame();
    }
    void goOnline() {
        NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_WIFI);
        stepFrame();
    }

    // (1, 21, 37) at opacity 125 over the layer below.
    static void expectDimmed(const cctest::RgbaImage& frame, int x, int y) {
        // Ordinary alpha blending in whole numbers, where adding 127 rounds to the nearest. For
        // red, (1 * 125 + 200 * 130 + 127) / 255 gives 102. The tolerance of 2 leaves room for the
        // renderer's own rounding.
        const auto blend = [](int top, int under) { return (top * 125 + under * (255 - 125) + 127) / 255; };
        const uint8_t* p = pixel(frame, x, y);
        EXPECT_NEAR(p[0], blend(1, kBelow.r), 2) << x << "," << y;
        EXPECT_NEAR(p[1], blend(21, kBelow.g), 2) << x << "," << y;
        EXPECT_NEAR(p[2], blend(37, kBelow.b), 2) << x << "," << y;
    }

    cocos2d::LayerColor* below = nullptr;
    int touchesBelow = 0;
};

TEST_F(SpinnerTest, TwoShowsMakeOneOverlayAtItsTagAndOrder) {
    Spinner* spinner = Spinner::GetInstance();
    // The second show has to reuse the child that is already there, without adding it again.
    spinner->ShowSpinner("Saving", false);
    spinner->ShowSpinner("Saving", false);
    EXPECT_EQ(overlaysIn(scene()), 1);
    EXPECT_EQ(scene()->getChildByTag(Spinner::kTag), spinner);
    EXPECT_EQ(spinner->getLocalZOrder(), Spinner::kZOrder);
    EXPECT_EQ(spinner->getMessageLabel()->getString(), "Saving");

    spinner->HideSpinner();
    EXPECT_EQ(overlaysIn(scene()), 0);
}

TEST_F(SpinnerTest, TheOverlayDimsTheWindowAndSwallowsEveryTap) {
    Spinner::GetInstance()->ShowSpinner("Saving", false);
    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    // Points near the corners, away from the artwork in the middle, where nothing but the dimming
    // colour covers the layer.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{5, 5}, {470, 310}, {5, 310}}) {
        expectDimmed(frame, x, y);
    }

    tap(5, 5);
    tap(240, 160);
    EXPECT_EQ(touchesBelow, 0);
    Spinner::GetInstance()->HideSpinner();
    // The same tap now reaches the layer, which proves that the counter works and that the zero
    // above was the overlay's doing.
    tap(5, 5);
    EXPECT_EQ(touchesBelow, 1);
    // Shown again after a hide, it still swallows.
    Spinner::GetInstance()->ShowSpinner("Saving", false);
    tap(5, 5);
    EXPECT_EQ(touchesBelow, 1);
}

// A bundle whose loading sheet is damaged: the overlay goes on without the scribble and the pencil,
// still dimming the window, swallowing taps and showing its message, and the log names both frames.
TEST_F(SpinnerTest, WithoutItsFramesTheOverlayStillWorksAndTheLogNamesThem) {
    // Has to come before GetInstance, since the overlay looks up its frames while it is being
    // built; that is also why the output is captured around that one call.
    loadSheetsWithout("SpriteSheets/768x1024/LoadScreen.plist");
    testing::internal::CaptureStdout();
    Spinner* spinner = Spinner::GetInstance();
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(spinner, nullptr);
    EXPECT_NE(log.find("'loading_scribble.png'"), std::string::npos) << log;
    EXPECT_NE(log.find("'loading_pencil.png'"), std::string::npos) << log;

    spinner->ShowSpinner("Saving", false);
    stepFrame();
    stepFrame();
    EXPECT_EQ(spinner->getMessageLabel()->getString(), "Saving");
    // Where the scribble would turn, the window is dimmed like everywhere else.
    const cctest::RgbaImage frame = readFrame();
    // The second point lies where the scribble would be drawn, so a placeholder or leftover image
    // there would change the colour.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{5, 5}, {240, 175}}) expectDimmed(frame, x, y);
    tap(240, 175);
    EXPECT_EQ(touchesBelow, 0);

    spinner->HideSpinner();
    EXPECT_EQ(scene()->getChildByTag(Spinner::kTag), nullptr);
    tap(240, 175);
    EXPECT_EQ(touchesBelow, 1);
}

// Follows the overlay through a loss and return of the network while a game state is active, with
// a fake controller writing down what happens to that state.
TEST_F(SpinnerTest, OfflineTheNoInternetOverlayComesUnaskedAndStaysUntilTheNetworkReturns) {
    GameboardModel* model = static_cast<GameboardModel*>(GameboardModel::create());
    Model::sharedModel()->add(Model::GAMEBOARD, model);
    std::vector<std::string> trace;
    model->setController(GameboardModel::STATE_GAME_START, new gameboard_test::FakeGameboardController(
                                                               GameboardModel::STATE_GAME_START, &trace));
    model->setState(GameboardModel::STATE_GAME_START, false, false);
    // Drops what entering the state has just recorded, so later entries come from the network
    // changes alone.
    trace.clear();

    Spinner* spinner = Spinner::GetInstance();
    goOffline();
    EXPECT_EQ(scene()->getChildByTag(Spinner::kTag), spinner);
    const std::string noInternet =
        LocalizationManager::GetInstance()->GetLanguageString("server_status.no_internet");
    EXPECT_EQ(spinner->getMessageLabel()->getString(), noInternet);

    // While offline, neither a show with another message nor a hide has an effect on what the
    // player sees: the text stays and so does the overlay.
    spinner->ShowSpinner("Saving", false);
    EXPECT_EQ(spinner->getMessageLabel()->getString(), noInternet);
    spinner->HideSpinner();
    EXPECT_EQ(scene()->getChildByTag(Spinner::kTag), spinner);
    EXPECT_TRUE(trace.empty());

    goOnline();
    EXPECT_EQ(scene()->getChildByTag(Spinner::kTag), nullptr);
    // The return of the network ends the current state and starts it again, once and in that
    // order. Going offline left the trace empty, so the restart belongs to the return alone.
    EXPECT_EQ(trace, (std::vector<std::string>{"end 16", "start 16 animated"}));
}

TEST_F(SpinnerTest, ARepeatedReportOfTheSameStateChangesNothing) {
    Spinner* spinner = Spinner::GetInstance();
    // The reports are made directly here, so no frame is needed between them. Moving to cellular
    // is still being online and must not bring up the overlay.
    spinner->OnConnectivityChanged(NetworkInfo::CONNECTION_CELLULAR);
    EXPECT_EQ(scene()->getChildByTag(Spinner::kTag), nullptr);
    spinner->OnConnectivityChanged(NetworkInfo::CONNECTION_NONE);
    spinner->ShowSpinner("x", false);
    // A second offline report must neither remove the overlay nor add to it.
    spinner->OnConnectivityChanged(NetworkInfo::CONNECTION_NONE);
    EXPECT_EQ(scene()->getChildByTag(Spinner::kTag), spinner);
    spinner->OnConnectivityChanged(NetworkInfo::CONNECTION_WIFI);
}

// Offline, every show restarts the pencil: it keeps to one lap at a time.
TEST_F(SpinnerTest, ShowingAgainWithoutAHideKeepsOnePencilLap) {
    Spinner* spinner = Spinner::GetInstance();
    goOffline();
    spinner->ShowSpinner("a", false);
    spinner->ShowSpinner("b", false);
    spinner->ShowSpinner("c", false);
    int laps = 0;
    cocos2d::Sprite* pencil = spinner->getPencilSprite();
    // Stopping by tag removes one action at a time, so the number of rounds is the number of laps
    // running: three stacked laps would give 3. The limit of 10 keeps a failing run from looping
    // on.
    for (; pencil->getActionByTag(Spinner::kPencilLapTag) != nullptr && laps < 10; ++laps) {
        pencil->stopActionByTag(Spinner::kPencilLapTag);
    }
    EXPECT_EQ(laps, 1);
}

// The offline overlay stays on the guess-result scene; the next scene gets it, and the earlier one
// lets it go.
TEST_F(SpinnerTest, AShowInANewSceneTakesTheOverlayOutOfTheEarlierScene) {
    cocos2d::Scene* resultScene = scene();
    // Makes the overlay take the starting scene for the guess-result scene, where the offline
    // overlay stays. TearDown replaces the links, so the captured pointer is not used beyond the
    // test.
    Spinner::GetLinks().isGuessResultScene = [resultScene](cocos2d::Scene* s) { return s == resultScene; };
    Spinner* spinner = Spinner::GetInstance();
    goOffline();
    spinner->HideSpinner();
    ASSERT_EQ(resultScene->getChildByTag(Spinner::kTag), spinner);

    // Replacing the scene releases the director's hold on it. The extra reference keeps it alive
    // so that its children can still be checked, and is given back after that check.
    resultScene->retain();
    cocos2d::Scene* next = cocos2d::Scene::create();
    director()->replaceScene(next);
    // replaceScene only schedules the change; the next frame carries it out.
    stepFrame();
    spinner->ShowSpinner("Loading", false);
    EXPECT_EQ(spinner->getParent(), next);
    EXPECT_EQ(overlaysIn(next), 1);
    EXPECT_EQ(resultScene->getChildByTag(Spinner::kTag), nullptr);
    resultScene->release();

    goOnline();
    EXPECT_EQ(next->getChildByTag(Spinner::kTag), nullptr);
}

// The scene the overlay was on is replaced and freed while it shows; the next show puts it, turning,
// on the new scene, and a hide takes it away there.
TEST_F(SpinnerTest, AShowAfterItsSceneIsGoneUsesTheNewScene) {
    Spinner* spinner = Spinner::GetInstance();
    spinner->ShowSpinner("Loading", false);
    ASSERT_EQ(spinner->getParent(), scene());
    cocos2d::Scene* next = cocos2d::Scene::create();
    director()->replaceScene(next);
    stepFrame();
    stepFrame();
    // Empties the autorelease pool, so that objects waiting there for their last release are freed
    // now. No reference is kept to the old scene here, unlike in the test before.
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    spinner->ShowSpinner("Again", false);
    EXPECT_EQ(spinner->getParent(), next);
    EXPECT_EQ(overlaysIn(next), 1);
    // Leaving a scene can stop a node's actions, so the lap must have been started afresh by the
    // second show.
    EXPECT_NE(spinner->getPencilSprite()->getActionByTag(Spinner::kPencilLapTag), nullptr);
    stepFrame();
    spinner->HideSpinner();
    EXPECT_EQ(overlaysIn(next), 0);
}

TEST_F(SpinnerTest, ATabletGetsTheWideBrushStroke) {
    {
        // The tablet setting is confined to this block: the display settings read it in init, and
        // the environment is put back when the block ends.
        gametest::TestApplication app;
        gametest::ScopedEnv kind("CC_DEVICE_KIND", "tablet");
        DisplaySettings::init();
    }
    // Built while the settings still say tablet. The init after it returns them to the normal
    // device, and the existing overlay keeps its 351-pixel stroke. The 150-pixel one appears only
    // once the instance has been destroyed and made anew.
    Spinner* spinner = Spinner::GetInstance();
    DisplaySettings::init();
    EXPECT_EQ(spinner->getBrushStrokeSprite()->getTexture()->getPixelsWide(), 351);
    Spinner::DestroyInstance();
    EXPECT_EQ(Spinner::GetInstance()->getBrushStrokeSprite()->getTexture()->getPixelsWide(), 150);
}

TEST_F(SpinnerTest, TheWordListDownloadsShowAndHideTheOverlayOncePluggedIn) {
    Spinner::PlugIntoDictionaryManager();
    // Goes through the word list's own link, so the test covers the plugging in as well as the
    // overlay.
    DictionaryManager::GetLinks().showSpinner("Fetching words");
    EXPECT_EQ(scene()->getChildByTag(Spinner::kTag), Spinner::GetInstance());
    EXPECT_EQ(Spinner::GetInstance()->getMessageLabel()->getString(), "Fetching words");
    EXPECT_FALSE(Spinner::GetInstance()->getTipLabel()->isVisible());
    DictionaryManager::GetLinks().hideSpinner();
    EXPECT_EQ(scene()->getChildByTag(Spinner::kTag), nullptr);
    // These links are static and TearDown does not reset them, so the test puts the defaults back
    // itself.
    DictionaryManager::GetLinks() = DictionaryManager::Links();
}

struct TipCase {
    const char* lang;
    bool tip;
};

class SpinnerTipTest : public SpinnerTest, public ::testing::WithParamInterface<TipCase> {};

// Sets the device language through LANG before the overlay is created; the guard restores it at
// the end. The brush stroke behind the tip must appear and vanish together with it.
TEST_P(SpinnerTipTest, ATipShowsOnlyOnEnglishDevices) {
    gametest::TestApplication app;
    gametest::ScopedEnv lang("LANG", GetParam().lang);
    Spinner* spinner = Spinner::GetInstance();
    spinner->ShowSpinner("Loading", true);
    EXPECT_EQ(spinner->getTipLabel()->isVisible(), GetParam().tip);
    EXPECT_EQ(spinner->getBrushStrokeSprite()->isVisible(), GetParam().tip);
    if (GetParam().tip) {
        EXPECT_FALSE(spinner->getTipLabel()->getString().empty());
    }
    // Shown again without a hide in between, so a tip from the earlier show must not linger.
    spinner->ShowSpinner("Loading", false);
    EXPECT_FALSE(spinner->getTipLabel()->isVisible());
    spinner->HideSpinner();
}

INSTANTIATE_TEST_SUITE_P(Locales, SpinnerTipTest,
                         ::testing::Values(TipCase{"en_US.UTF-8", true}, TipCase{"de_DE.UTF-8", false},
                                           TipCase{"fr_FR", false}),
                         [](const ::testing::TestParamInfo<TipCase>& info) {
                             // Cuts "en_US.UTF-8" to "en_US", because a dot or a dash is not
                             // allowed in a test name. The first five characters must therefore
                             // differ between the cases.
                             return std::string(info.param.lang).substr(0, 5);
                         });

}  // namespace
