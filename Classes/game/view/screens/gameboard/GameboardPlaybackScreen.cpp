#include "game/view/screens/gameboard/GameboardPlaybackScreen.h"

#include <algorithm>
#include <new>
#include <string>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/DrawNode.h"
#include "2d/Sprite.h"
#include "AdManager.h"
#include "DisplaySettings.h"
#include "DrawingGuessResultScene.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "game/model/MatchData.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/gameboard/processing/GuessingCommand.h"
#include "game/view/canvas/DrawingArea.h"
#include "game/view/screens/gameboard/GameboardPlaybackInfoView.h"
#include "game/view/screens/gameboard/PlaybackControls.h"
#include "game/view/screens/gameboard/TileRackV2.h"
#include "game/view/screens/gameresults/GameResultsLossLayer.h"
#include "game/view/screens/gameresults/GameResultsWinLayer.h"

namespace {

const char* const kCategoryLabelName = "specialCategoryLabel";
const char* const kTearName = "pgtear";
const char* const kCoverName = "cover";
constexpr int kTearSteps = 100;
constexpr int kTearActionTag = 0x7EA2;
constexpr float kTearStepDuration = 0.01f;
constexpr float kCoverStepDuration = 0.005f;

GameboardModel* board() {
    auto* registry = Model::sharedModel();
    return registry->hasInstance(Model::GAMEBOARD) ? registry->get<GameboardModel>(Model::GAMEBOARD)
                                                   : nullptr;
}

MatchData* matchData() {
    auto* registry = Model::sharedModel();
    return registry->hasInstance(Model::MATCH_DATA) ? registry->get<MatchData>(Model::MATCH_DATA) : nullptr;
}

}  // namespace

GameboardPlaybackScreen* GameboardPlaybackScreen::create() {
    auto* screen = new (std::nothrow) GameboardPlaybackScreen();
    if (screen && screen->init()) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

// The base lets go of the overlay.
GameboardPlaybackScreen::~GameboardPlaybackScreen() {
    if (playbackControls) playbackControls->release();
}

bool GameboardPlaybackScreen::init() {
    if (!AbstractGameboardScreen::init()) return false;
    playbackControls = PlaybackControls::create();
    if (playbackControls) playbackControls->retain();
    drawingSize = getDrawingSize();
    drawingPosition = DisplaySettings::Origin;
    drawingVisibleSize = drawingSize;
    if (playbackControls) container->addChild(playbackControls);
    return true;
}

void GameboardPlaybackScreen::linkController() {
    GameboardModel* model = board();
    controller = model ? model->getCurrentController() : nullptr;
    if (!controller) return;
    controller->setScreen(this);
    if (auto* playback = dynamic_cast<GameboardPlaybackController*>(controller)) playback->setBoard(this);
}

void GameboardPlaybackScreen::screenWillAppear() {
    AbstractGameboardScreen::screenWillAppear();
    clearLastOutcome();
    linkController();
    if (drawingArea) drawingArea->setIsInteractive(false);
    createInfoView();
    if (playbackControls) {
        playbackControls->reset();
        playbackControls->setVisible(false);
        tileRack = playbackControls->getTileRack();
        if (tileRack) setDAMinBottomPosition(static_cast<int>(tileRack->getContentSize().height));
    }
    if (playbackInfoView) fitToOverlay();
    if (playbackControls) layoutControls();
    addInfoViewToContainer();
}

// What the last replay left on the board: a tear cut short by leaving (leaving stops its motion, not
// its pieces), and the result layer when the next replay follows on this very board, which is then
// shown again without disappearing first.
void GameboardPlaybackScreen::clearLastOutcome() {
    removeChildByName(kTearName, true);
    removeChildByName(kCoverName, true);
    removeChildByTag(kResultTag, true);
    resultLayer = nullptr;
}

void GameboardPlaybackScreen::createInfoView() {
    playbackInfoView = GameboardPlaybackInfoView::create();
    replaceInfoView(playbackInfoView);
    AdManager::ShowBanner();
}

void GameboardPlaybackScreen::fitToOverlay() {
    const int top = playbackInfoView->getDrawingAreaTopPosition();
    if (top > 0) setDAMinTopPosition(top);
    const int bottom = playbackInfoView->getDrawingAreaBottomPosition(drawingSize);
    if (bottom > 0) setDAMinBottomPosition(bottom);
    drawingSize = getDrawingSize();
    drawingVisibleSize = getDrawingVisibleSize();
    drawingPosition.y =
        static_cast<float>(playbackInfoView->getDrawingAreaTopPosition()) - drawingSize.height;
    drawingAreaAdjust();
}

// The rack sits right under the canvas and only shows the answer slots of the replayed word; the
// player watches and touches nothing.
void GameboardPlaybackScreen::layoutControls() {
    if (tileRack) {
        const float rackY = drawingPosition.y - tileRack->getContentSize().height;
        tileRack->setPositionY(rackY);
        if (playbackInfoView)
            playbackInfoView->redrawBottomBG(cocos2d::Size(tileRack->getContentSize().width, rackY));
        tileRack->showShareButton(false);
    }
    playbackControls->alignToDrawingArea(drawingArea);
    if (!tileRack) return;
    GameboardModel* model = board();
    std::string word = model ? model->getWord() : std::string();
    tileRack->initForPlayback(word);
    tileRack->showBombTooltip(false);
    tileRack->setIsInteractive(false);
}

// A board on its way out slides for a moment: a tear that ended meanwhile would push its result scene
// over whatever the player went to.
void GameboardPlaybackScreen::screenWillDisappear() {
    AbstractGameboardScreen::screenWillDisappear();
    stopActionByTag(kTearActionTag);
}

void GameboardPlaybackScreen::screenDidDisappear() {
    AbstractGameboardScreen::screenDidDisappear();
    removeChildByTag(kResultTag, true);
    resultLayer = nullptr;
}

void GameboardPlaybackScreen::OnTapToStart() {
    if (playbackControls) playbackControls->setVisible(true);
    AdManager::HideBanner();
}

void GameboardPlaybackScreen::processRemoteDrawingCommands(const DrawingParser::Commands& commands,
                                                           bool fast) {
    AbstractGameboardScreen::processRemoteDrawingCommands(commands, fast);
}

void GameboardPlaybackScreen::processRemoteGuessingCommands(const GuessingParser::Commands& commands) {
    for (const auto& command : commands) {
        if (command) applyGuessingCommand(*command);
    }
}

// Filling the answer slots makes the rack itself post the guess for the controller to judge.
void GameboardPlaybackScreen::applyGuessingCommand(const GuessingCommand& command) {
    if (command.code == GuessingCommand::GIVE_UP) {
        getScheduler()->schedule(CC_SCHEDULE_SELECTOR(GameboardPlaybackScreen::postPassEvent), this, 0, 0,
                                 kPassDelay, false);
        return;
    }
    if (!tileRack) return;
    switch (command.code) {
        case GuessingCommand::SET_TILES: {
            std::string tiles = command.tiles;
            tileRack->setTilesForPlayback(tiles);
            return;
        }
        case GuessingCommand::MOVE:
            tileRack->moveRemoteTiles(command.firstTileId, command.secondTileId);
            return;
        case GuessingCommand::BOMB:
            tileRack->applyBombMask(static_cast<unsigned int>(command.bombMask));
            return;
        case GuessingCommand::SHUFFLE:
            tileRack->shuffleTiles(static_cast<unsigned int>(command.shuffleSeed));
            return;
        case GuessingCommand::RECALL:
            tileRack->recallTiles();
            return;
        case GuessingCommand::BOMBED_TILE_LOCK:
        case GuessingCommand::BOMBED_SWAP_LOCK:
            tileRack->lockLetter(command.firstTileId);
            tileRack->moveRemoteTiles(command.firstTileId, command.secondTileId);
            return;
        default:
            return;
    }
}

void GameboardPlaybackScreen::postPassEvent(float) {
    cocos2d::__NotificationCenter::getInstance()->postNotification(GameboardNotificationNames::Pass);
}

void GameboardPlaybackScreen::showCorrectGuess() {
    if (tileRack) tileRack->showCorrect();
}

void GameboardPlaybackScreen::showIncorrectGuess() {
    if (tileRack) tileRack->showIncorrect();
}

void GameboardPlaybackScreen::showSuccess() {
    if (tileRack) tileRack->hideSelectedTiles();
    GameboardModel* model = board();
    const bool hasItem = model && model->getWordItem().isValid;
    const int coins = hasItem ? model->getWordItem().reward : GameboardPlaybackController::kDefaultWinCoins;
    MatchData* match = matchData();
    GameResultsWinLayer* layer =
        GameResultsWinLayer::create(coins, match ? match->lastStreak : 0, match ? match->currentStreak : 0);
    if (!layer) return;
    resultLayer = layer;
    layer->setTag(kResultTag);
    addChild(layer);
    layer->startShow();
}

void GameboardPlaybackScreen::showFail() {
    if (tileRack) tileRack->setIsInteractive(false);
    MatchData* match = matchData();
    GameResultsLossLayer* layer =
        GameResultsLossLayer::create(match ? match->lastStreak : 0, match ? match->currentStreak : 0);
    if (!layer) return;
    resultLayer = layer;
    layer->setTag(kResultTag);
    addChild(layer);
    layer->startShow();
}

void GameboardPlaybackScreen::doPageTearSuccess() {
    pageTear(true);
}

void GameboardPlaybackScreen::doPageTearFailure() {
    pageTear(false);
}

// The tear and its cover walk from the top edge down to the bottom right in 100 steps, the cover's
// diagonal edge following the tear; then the result scene comes.
void GameboardPlaybackScreen::pageTear(bool success) {
    const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;
    const float f = w < 0.75f * h ? 0.75f : 0.5f;
    const cocos2d::Vec2 spot(f * w, h);
    cocos2d::Sprite* tear = cocos2d::Sprite::createWithSpriteFrameName("UIAtlas/Page-Tear.png");
    if (!tear) tear = cocos2d::Sprite::create();
    tear->setVisible(true);
    tear->setAnchorPoint(cocos2d::Vec2::ANCHOR_MIDDLE);
    tear->setPosition(spot);
    addChild(tear, 0, kTearName);

    const float d = std::max(w, h);
    const cocos2d::Vec2 corners[] = {{-0.5f * d, -0.5f * d},
                                     {0.5f * d, 0.5f * d},
                                     {0.5f * d, 1.5f * d},
                                     {-1.5f * d, 1.5f * d},
                                     {-1.5f * d, -0.5f * d}};
    const cocos2d::Color3B fill =
        success ? DisplaySettings::ColorYellowSuccessBG : DisplaySettings::ColorGrayFailureBG;
    cocos2d::DrawNode* cover = cocos2d::DrawNode::create(2);
    cover->drawSolidPoly(corners, 5, cocos2d::Color4F(cocos2d::Color4B(fill.r, fill.g, fill.b, 255)));
    cover->setAnchorPoint(cocos2d::Vec2::ANCHOR_MIDDLE);
    cover->setPosition(spot);
    addChild(cover, 0, kCoverName);

    const cocos2d::Vec2 step(w / kTearSteps, -h / kTearSteps);
    cocos2d::Vector<cocos2d::FiniteTimeAction*> steps;
    for (int i = 0; i < kTearSteps; ++i) {
        steps.pushBack(cocos2d::Spawn::create(
            cocos2d::TargetedAction::create(tear, cocos2d::MoveBy::create(kTearStepDuration, step)),
            cocos2d::TargetedAction::create(cover, cocos2d::MoveBy::create(kCoverStepDuration, step)),
            nullptr));
    }
    const int code = success ? kCorrectGuessCode : kFailedGuessCode;
    steps.pushBack(cocos2d::CallFunc::create([this, code] { finishPageTear(code); }));
    cocos2d::Action* tearing = cocos2d::Sequence::create(steps);
    tearing->setTag(kTearActionTag);
    runAction(tearing);
}

// Another board may have left its category label on the shared canvas.
void GameboardPlaybackScreen::finishPageTear(int code) {
    removeChildByName(kTearName, true);
    removeChildByName(kCoverName, true);
    if (drawingArea) drawingArea->removeChildByName(kCategoryLabelName, true);
    DrawingGuessResultScene* scene = DrawingGuessResultScene::createScene(code);
    if (!scene) return;
    scene->play(code);
    scene->setTag(kResultTag);
    cocos2d::Director::getInstance()->pushScene(scene);
}
