/*
 * Runs the replay board, setting it up anew each time it appears: the last outcome is cleared, the
 * current controller linked, a fresh card made, the canvas fitted and the tile rack placed under
 * it. After that the controller drives the screen through the Board interface, with drawing
 * commands going to the base class, guessing commands to the rack, and the outcome to a result
 * layer or a page tear. The rack belongs to the retained playback controls and is first fetched
 * when the screen appears, so its users check it for null. Board and match models are looked up at
 * each use and may be absent.
 */
#include "game/view/screens/gameboard/GameboardPlaybackScreen.h"

#include <new>
#include <string>

#include "2d/Sprite.h"
#include "AdManager.h"
#include "DisplaySettings.h"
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
#include "game/view/screens/gameboard/PageTear.h"
#include "game/view/screens/gameboard/PlaybackControls.h"
#include "game/view/screens/gameboard/TileRackV2.h"
#include "game/view/screens/gameresults/GameResultsLossLayer.h"
#include "game/view/screens/gameresults/GameResultsWinLayer.h"

namespace {

const char* const kCategoryLabelName = "specialCategoryLabel";

// Gives null when no board model is registered, and callers fall back to defaults or do nothing.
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

// A screen whose init failed is deleted here, so the destructor must cope with members that were
// never set.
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
    // Balances the retain in init.
    if (playbackControls) playbackControls->release();
}

bool GameboardPlaybackScreen::init() {
    if (!AbstractGameboardScreen::init()) return false;
    playbackControls = PlaybackControls::create();
    // This reference of its own keeps the controls, and the rack pointer taken from them, valid
    // even if the container drops its children.
    if (playbackControls) playbackControls->retain();
    // Starting values until a card exists. fitToOverlay asks for both sizes again and itself
    // changes just the y of the position, so x keeps coming from the origin set here.
    drawingSize = getDrawingSize();
    drawingPosition = DisplaySettings::Origin;
    drawingVisibleSize = drawingSize;
    if (playbackControls) container->addChild(playbackControls);
    return true;
}

// Done at each appearance because the model's current controller can differ from one replay to the
// next. A controller of another class gets the screen but no board, and without a model the
// controller becomes null.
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
    // The canvas is shared with other boards, so touch drawing is switched off here at each
    // showing.
    if (drawingArea) drawingArea->setIsInteractive(false);
    createInfoView();
    if (playbackControls) {
        playbackControls->reset();
        // Hidden until OnTapToStart.
        playbackControls->setVisible(false);
        tileRack = playbackControls->getTileRack();
        // Reserves the rack's height below the canvas. fitToOverlay runs later and replaces this
        // limit when the card reports a positive one.
        if (tileRack) setDAMinBottomPosition(static_cast<int>(tileRack->getContentSize().height));
    }
    if (playbackInfoView) fitToOverlay();
    // Has to follow fitToOverlay, since the rack is placed from the drawingPosition computed
    // there.
    if (playbackControls) layoutControls();
    addInfoViewToContainer();
}

// What the last replay left on the board: a tear cut short by leaving (leaving stops its motion, not
// its pieces), and the result layer when the next replay follows on this very board, which is then
// shown again without disappearing first.
void GameboardPlaybackScreen::clearLastOutcome() {
    PageTear::Remove(this);
    removeChildByTag(kResultTag, true);
    // The pointer holds no reference, and the layer may be destroyed by the removal above, so it
    // is cleared at once.
    resultLayer = nullptr;
}

void GameboardPlaybackScreen::createInfoView() {
    playbackInfoView = GameboardPlaybackInfoView::create();
    // The base takes over the overlay; playbackInfoView merely points to the same object. If
    // creation failed it is null, and screenWillAppear skips the fitting.
    replaceInfoView(playbackInfoView);
    AdManager::ShowBanner();
}

// Takes the canvas limits from the card and hangs the canvas from the upper one. A limit of 0 or
// less leaves the earlier setting in force.
void GameboardPlaybackScreen::fitToOverlay() {
    const int top = limitOnBoard(playbackInfoView->getDrawingAreaTopPosition());
    if (top > 0) setDAMinTopPosition(top);
    const int bottom = limitOnBoard(playbackInfoView->getDrawingAreaBottomPosition(drawingSize));
    if (bottom > 0) setDAMinBottomPosition(bottom);
    // Asked again after the limits are set; the bottom limit above was still worked out with the
    // previous size.
    drawingSize = getDrawingSize();
    drawingVisibleSize = getDrawingVisibleSize();
    // The position is the lower edge: a top of 900 and a height of 700 give 200.
    drawingPosition.y = static_cast<float>(top) - drawingSize.height;
    drawingAreaAdjust();
}

// The rack sits right under the canvas and only shows the answer slots of the replayed word; the
// player watches and touches nothing.
void GameboardPlaybackScreen::layoutControls() {
    if (tileRack) {
        // Continuing with a canvas at 200, a rack 150 high goes to 50, and the bottom background
        // is redrawn 50 high to match the strip beneath it.
        const float rackY = drawingPosition.y - tileRack->getContentSize().height;
        tileRack->setPositionY(rackY);
        if (playbackInfoView)
            playbackInfoView->redrawBottomBG(cocos2d::Size(tileRack->getContentSize().width, rackY));
        tileRack->showShareButton(false);
    }
    playbackControls->alignToDrawingArea(drawingArea);
    if (!tileRack) return;
    GameboardModel* model = board();
    // Without a board model the rack is set up with an empty word.
    std::string word = model ? model->getWord() : std::string();
    tileRack->initForPlayback(word);
    tileRack->showBombTooltip(false);
    tileRack->setIsInteractive(false);
}

// A board on its way out slides for a moment: a tear that ended meanwhile would push its result scene
// over whatever the player went to.
void GameboardPlaybackScreen::screenWillDisappear() {
    AbstractGameboardScreen::screenWillDisappear();
    stopActionByTag(PageTear::kActionTag);
}

void GameboardPlaybackScreen::screenDidDisappear() {
    AbstractGameboardScreen::screenDidDisappear();
    // Found by the tag that showSuccess and showFail set; when there is no such layer, nothing is
    // removed.
    removeChildByTag(kResultTag, true);
    resultLayer = nullptr;
}

// Reveals the controls that screenWillAppear hid and takes down the banner that createInfoView put
// up.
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
        // Null entries are skipped; the rest are applied in recorded order.
        if (command) applyGuessingCommand(*command);
    }
}

// Filling the answer slots makes the rack itself post the guess for the controller to judge.
void GameboardPlaybackScreen::applyGuessingCommand(const GuessingCommand& command) {
    // Handled before the rack check, so giving up still ends the replay on a board without a rack.
    if (command.code == GuessingCommand::GIVE_UP) {
        // Interval 0 and repeat 0 with a delay of one second make this fire once. The last
        // argument starts the timer unpaused, whereas Node's own schedule would start it paused on
        // a node that is not running.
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
            // Passes the recorded seed on instead of drawing a new one, so the shuffle follows the
            // recording.
            tileRack->shuffleTiles(static_cast<unsigned int>(command.shuffleSeed));
            return;
        case GuessingCommand::RECALL:
            tileRack->recallTiles();
            return;
        // Both lock codes are replayed alike: the first tile is locked, then moved with the second
        // as in a plain move.
        case GuessingCommand::BOMBED_TILE_LOCK:
        case GuessingCommand::BOMBED_SWAP_LOCK:
            tileRack->lockLetter(command.firstTileId);
            tileRack->moveRemoteTiles(command.firstTileId, command.secondTileId);
            return;
        // Codes without a case here are ignored and leave the rack as it is.
        default:
            return;
    }
}

// Runs from the timer set in applyGuessingCommand. The pass goes out as a notification, so whoever
// observes it decides what follows.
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
    // The reward comes from the word item when it is valid, otherwise from the controller's
    // default.
    const int coins = hasItem ? model->getWordItem().reward : GameboardPlaybackController::kDefaultWinCoins;
    MatchData* match = matchData();
    // Without match data both streaks are shown as 0.
    GameResultsWinLayer* layer =
        GameResultsWinLayer::create(coins, match ? match->lastStreak : 0, match ? match->currentStreak : 0);
    if (!layer) return;
    resultLayer = layer;
    // clearLastOutcome, screenDidDisappear and finishPageTear all refer to the layer by this tag,
    // so a layer without it would stay on the board into the next replay.
    layer->setTag(kResultTag);
    addChild(layer);
    layer->startShow();
}

// Like showSuccess but without coins. The rack is made passive first, and if the layer cannot be
// created the board stays as it is.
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

// The callback holds a bare pointer to this screen. screenWillDisappear stops the tear's action by
// its tag, so a tear cut off there does not reach finishPageTear.
void GameboardPlaybackScreen::pageTear(bool success) {
    PageTear::Run(this, success, [this](int code) { finishPageTear(code); });
}

// Another board may have left its category label on the shared canvas.
void GameboardPlaybackScreen::finishPageTear(int code) {
    if (drawingArea) drawingArea->removeChildByName(kCategoryLabelName, true);
    // Receives the tag of the in-board result layer, which must stay the same one that showSuccess
    // and showFail assign.
    PageTear::Finish(this, code, kResultTag);
}
