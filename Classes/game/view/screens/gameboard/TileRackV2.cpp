/*
 * Runs the row of answer slots with the letter pool, bomb and share buttons under it, for live
 * guessing and for replaying another player's moves. _tiles holds the slot places first and the
 * pool places after them, with _positions parallel to it; a move swaps two entries and then tests
 * the guess. Taps, drags, bombs and reveals go out as GuessingCommands carrying tile ids, and the
 * replay methods turn such ids back into places. Call updateDisplayLayout before initForGuessing
 * or initForPlayback, because slot places are computed from the laid-out bar, and call reset
 * before filling the rack again.
 */
#include "game/view/screens/gameboard/TileRackV2.h"

#include "XTracker.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Sprite.h"
#include "CurrencyManager.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "Fonts.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "LocalNotificationManager.h"
#include "LocalizationManager.h"
#include "SoundManager.h"
#include "TitleBarBombRefreshEvent.h"
#include "Tutorial.h"
#include "VGameData.h"
#include "ViewMetrics.h"
#include "VirusGameManager.h"
#include "BlitzquizManager.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/NotificationCenter.h"
#include "base/RefHold.h"
#include "base/Touch.h"
#include "game/model/Model.h"
#include "game/model/WordListModel.h"
#include "game/model/gameboard/GameboardNotification.h"
#include "game/model/gameboard/TileRackModel.h"
#include "game/model/gameboard/processing/GuessingCommand.h"
#include "game/ui/CCUIControlButton.h"
#include "game/ui/CustomButton.h"
#include "game/ui/Tooltip.h"
#include "game/view/screens/gameboard/LetterTile.h"
#include "ui/Scale9Sprite.h"

using namespace cocos2d;
using ButtonState = cocos2d::extension::Control::State;

namespace {

// The current streak of the active game record (regular, else random); none in the timed mode.
std::optional<int> rackActiveGameStreak() {
    GameData* game = GameDataManager::GetInstance()->GetActiveGameData();
    // Both lookups must come up empty before the result is nullopt; logBombAnalytics takes that as
    // the sign to log against the timed challenge instead.
    if (game == nullptr) game = VirusGameManager::GetInstance()->GetActiveVGameData();
    if (game == nullptr) return std::nullopt;
    return static_cast<int>(game->GetCurrentStreak());
}

const Color4B kBackgroundColour(219, 224, 219, 255);
constexpr uint8_t kBarOpacity = 170;
constexpr float kFlagStretch = 1.5f;
constexpr float kCorrectLabelSize = 10;
constexpr float kBombTitleSize = 8;
constexpr float kTooltipWidth = 100;
constexpr float kGapPerTileHeight = 0.08f;
// A finger must move this share of a tile's width from where it grabbed before a tap turns into a
// drag: 12 points on a tile 40 wide.
constexpr float kDragThresholdPerTileWidth = 0.3f;
// Gaps between slots as a share of slot width: the wide one serves up to seven letters, the narrow
// one longer words, which would otherwise run out of room sooner.
constexpr float kWideSlotSpacing = 0.12f;
constexpr float kNarrowSlotSpacing = 0.05f;
constexpr float kColumnSpacingShare = 0.35f;
constexpr int kShufflePasses = 5;
constexpr int kMaxBombedTiles = 4;
constexpr int kNineLetters = 9;
const Vec2 kShareButtonStart(10, 50);

// Names posted through post(). The guess goes out with a pointer to its characters and the
// currency request with a GameboardNotification; the remaining ones carry no object.
const char* const kSubmitGuess = "GameboardNotification_SubmitGuess";
const char* const kTilePressed = "GameboardNotification_TilePressed";
const char* const kRecallEnable = "GameboardNotification_RecallButtonEnable";
const char* const kRecallDisable = "GameboardNotification_RecallButtonDisable";
const char* const kConsumeCurrency = "GameboardNotification_ConsumeCurrency";
const char* const kShareClicked = "GameboardNotification_SocialShareClicked";

// The control keeps a title per state, so setBombTitle has to write the count to all three or a
// stale number would show while the button is pressed or disabled.
const ButtonState kTitleStates[] = {ButtonState::NORMAL, ButtonState::HIGH_LIGHTED, ButtonState::DISABLED};

Sprite* barSprite(const char* frame) {
    // A missing frame gives an empty sprite instead of null, so the layout and state code can use
    // the bars without checking them. Such a sprite has zero width, which updateDisplayLayout
    // allows for before dividing.
    Sprite* bar = Sprite::createWithSpriteFrameName(frame);
    if (!bar) bar = Sprite::create();
    bar->setOpacity(kBarOpacity);
    return bar;
}

ui::Scale9Sprite* bombBackground() {
    ui::Scale9Sprite* sprite = ui::Scale9Sprite::createWithSpriteFrameName("bomb_logo.png");
    return sprite ? sprite : ui::Scale9Sprite::create();
}

Label* ttfLabel(const std::string& text, float size, TextHAlignment h, TextVAlignment v) {
    Label* label = Label::createWithTTF(text, Fonts::GOTHAMNARROW_BOLD, size, Size::ZERO, h, v);
    if (!label) label = Label::create();
    label->setString(text);
    return label;
}

// A copy: an unknown key comes back as the very text passed in.
std::string localized(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

void post(const char* name, Ref* object = nullptr) {
    __NotificationCenter::getInstance()->postNotification(name, object);
}

void playSound(SoundTrack track) {
    SoundManager::GetInstance()->PlaySound(track);
}

int bombCount() {
    return CurrencyManager::GetInstance()->getBombCount();
}

}  // namespace

// One set of hooks shared by all racks, created on first use; revealLaterLetter reads it to let a
// caller supply the random start.
TileRackV2::Links& TileRackV2::GetLinks() {
    static Links links;
    return links;
}

TileRackV2* TileRackV2::create() {
    auto* rack = new TileRackV2();
    if (!rack->init()) {
        delete rack;
        return nullptr;
    }
    rack->autorelease();
    return rack;
}

TileRackV2::TileRackV2() = default;

TileRackV2::~TileRackV2() {
    // The event manager and the button refer to this rack by pointer, so both ties are cut before
    // it goes. The button is tested because create() also deletes a rack whose init stopped before
    // making one.
    EventManager::GetInstance()->UnRegisterForEvent(this, &TileRackV2::updateBombCount);
    if (_bombButton)
        _bombButton->removeTargetWithActionForControlEvents(
            this, cccontrol_selector(TileRackV2::onRevealLetterPressed),
            extension::Control::EventType::TOUCH_UP_INSIDE);
}

// --- Construction ---

bool TileRackV2::init() {
    if (!Layer::init()) return false;
    _background = LayerColor::create(kBackgroundColour, getContentSize().width, getContentSize().height);
    _bombButton = createStarButton();
    _bombButton->addTargetWithActionForControlEvents(this,
                                                     cccontrol_selector(TileRackV2::onRevealLetterPressed),
                                                     extension::Control::EventType::TOUCH_UP_INSIDE);
    _shareButton = createShareButton();

    _blueBar = barSprite("stretcher_guessbar_blue.png");
    _greenBar = barSprite("stretcher_guessbar_green.png");
    _redBar = barSprite("stretcher_guessbar_red.png");
    _bombTooltip = Tooltip::create(kTooltipWidth);
    _bombTooltip->setAnchorPoint(Vec2::ZERO);
    _bombTooltip->SetText(localized("tooltip.guess_bomb"), true);
    _bombTooltip->setVisible(false);
    _correctFlag = Sprite::createWithSpriteFrameName("correct_tile_flag.png");
    if (!_correctFlag) _correctFlag = Sprite::create();
    _correctLabel = ttfLabel(localized("guess_result_header.correct"), kCorrectLabelSize,
                             TextHAlignment::CENTER, TextVAlignment::CENTER);
    _greenBar->setVisible(false);
    _redBar->setVisible(false);
    _correctFlag->setVisible(false);
    _correctLabel->setVisible(false);
    _correctFlag->setScaleX(kFlagStretch);

    _tilesNode = Node::create();
    // Bars share one level and the buttons and tiles lie above them, so letters stay visible on
    // whichever bar is showing; the tooltip tops everything. The content size is computed
    // afterwards because it reads the blue bar's height.
    addChild(_background, 1);
    addChild(_blueBar, 3);
    addChild(_greenBar, 3);
    addChild(_correctFlag, 3);
    addChild(_correctLabel, 3);
    addChild(_redBar, 3);
    addChild(_bombButton, 4);
    if (_shareButton) addChild(_shareButton, 4);
    addChild(_tilesNode, 4);
    addChild(_bombTooltip, 10);
    calculateContentSize();

    auto* listener = EventListenerTouchOneByOne::create();
    // Touches are not swallowed, so listeners further down still get a touch that the rack has
    // claimed.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    // The board may take the rack off the screen from inside what a drop reports (the command, the
    // guess): the rack stays alive until the drop is finished.
    listener->onTouchEnded = [this](Touch* touch, Event* event) {
        RefHold alive(this);
        onTouchEnded(touch, event);
    };
    // A touch the system takes away drops the tile where it is, as a lifted finger would.
    listener->onTouchCancelled = [this](Touch* touch, Event* event) {
        RefHold alive(this);
        onTouchEnded(touch, event);
    };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);

    EventManager::GetInstance()->RegisterForEvent(this, &TileRackV2::updateBombCount);
    return true;
}

CCUIControlButton* TileRackV2::createStarButton() {
    ui::Scale9Sprite* background = bombBackground();
    Label* title = ttfLabel("", kBombTitleSize, TextHAlignment::CENTER, TextVAlignment::CENTER);
    CCUIControlButton* button = CCUIControlButton::create(title, background);
    button->setPreferredSize(background->getContentSize());
    button->setEnabled(true);
    // A second sprite is made for the pressed look because a node can have only one parent, so the
    // normal background cannot serve twice.
    button->setBackgroundSpriteForState(bombBackground(), ButtonState::HIGH_LIGHTED);
    button->setZoomOnTouchDown(true);
    // The height is set to the width, giving the button a square area whatever the shape of its
    // art.
    const float side = button->getContentSize().width;
    button->setContentSize(Size(side, side));
    return button;
}

CustomButton* TileRackV2::createShareButton() {
    const bool android = GameSettings::GetOS() == GameSettings::OS_ANDROID;
    CustomButton* button = CustomButton::create(android ? "share_android.png" : "share_ios.png", "", "",
                                                ui::Widget::TextureResType::PLIST);
    // The share button may therefore be missing; the code that uses _shareButton tests it first
    // and new uses must do the same.
    if (!button) return nullptr;
    button->setTouchEnabled(true);
    button->setButtonColorChange(false);
    button->setPosition(kShareButtonStart);
    button->addClickEventListener([this](Ref* sender) { shareButtonCallback(sender); });
    return button;
}

// --- Set-up ---

void TileRackV2::setGuessingTarget(Ref* target, CommandHandler handler) {
    _commandTarget = target;
    _commandHandler = handler;
}

void TileRackV2::dispatchGuessingCommand(GuessingCommand* command) {
    // With no target or no handler the command is dropped and the rack plays on without being
    // recorded. Commands passed here are locals of their senders, so a handler must copy whatever
    // it wants to keep after returning.
    if (_commandTarget && _commandHandler) (_commandTarget->*_commandHandler)(command);
}

void TileRackV2::setIsInteractive(bool interactive) {
    _isInteractive = interactive;
    setShareTouch(interactive);
}

void TileRackV2::setShareTouch(bool enabled) {
    if (_shareButton) _shareButton->setTouchEnabled(enabled);
}

Size TileRackV2::probeSize(int type) const {
    // Measures a tile kind by making a tile of that type, since the size depends on the type set.
    // The probe is not added to the rack.
    LetterTile* probe = LetterTile::tile();
    probe->setTileType(static_cast<LetterTile::TileType>(type));
    return probe->getContentSize();
}

void TileRackV2::calculateContentSize() {
    const Size tile = probeSize(LetterTile::POOL_LETTER);
    const float gap = kGapPerTileHeight * tile.height;
    const float width = Director::getInstance()->getWinSize().width;
    // The pool rows stand on the visible rectangle's bottom edge: the rack reaches down to the window's.
    setContentSize(
        Size(width, ViewMetrics::_origin.y + 2 * tile.height + 2 * gap + _blueBar->getContentSize().height));
}

// Lays out bars, buttons and tooltip in the rack's own coordinates and returns the rack's height.
// The rack's position is not set here; _verticalOffset records how far its bottom lies above the
// window's, and the touch areas and hit tests rely on it. With a drawing area bottom at 300 and a
// rack 180 high, the offset is 120.
float TileRackV2::updateDisplayLayout(float drawingAreaBottom) {
    _tooltipSeen = Tutorial::HasSeenTutorialPopup(kBombTooltip);
    _verticalOffset = drawingAreaBottom - getContentSize().height;

    const float width = Director::getInstance()->getWinSize().width;
    const Size tile = probeSize(LetterTile::POOL_LETTER);
    const float gap = kGapPerTileHeight * tile.height;
    const float barHeight = _blueBar->getContentSize().height;
    const float barWidth = _blueBar->getContentSize().width;
    // The bars are stretched to the full window width; the fallback sprite has no width, so it
    // keeps a scale of 1 instead of dividing by zero.
    const float stretch = barWidth > 0 ? width / barWidth : 1;
    for (Sprite* bar : {_blueBar, _greenBar, _redBar}) bar->setScaleX(stretch);

    const Size visible = ViewMetrics::_visibleSize;
    const Vec2 origin = ViewMetrics::_origin;
    // Above the pool rows, which stand on the visible rectangle's bottom edge.
    const float barY = origin.y + 2 * tile.height + 3 * gap + barHeight / 2;
    _blueBar->setPosition(Vec2(width / 2, barY));
    _greenBar->setPosition(Vec2(width / 2, barY));
    _redBar->setPosition(Vec2(width / 2, barY));
    const float barTop = _greenBar->getBoundingBox().getMaxY();
    _correctFlag->setAnchorPoint(Vec2(0.5f, 0));
    _correctFlag->setPosition(Vec2(width / 2, barTop));
    _correctLabel->setPosition(Vec2(width / 2, barTop + _correctFlag->getContentSize().height / 2));

    // Spreads eight tile widths over the visible width with nine equal gaps. With 320 visible and
    // tiles 32 wide the margin is (320 - 256) / 9, about 7.1, and the buttons' right edges stand
    // that far from the visible edge.
    const float margin = (visible.width - 8 * tile.width) / 9;
    const float right = origin.x + visible.width;
    _bombButton->setAnchorPoint(Vec2(1, 0));
    _bombButton->setPosition(Vec2(right - margin, origin.y + tile.height + 2 * gap));
    if (_shareButton) {
        _shareButton->setAnchorPoint(Vec2(1, 0));
        _shareButton->setPosition(Vec2(right - margin, origin.y + gap));
    }

    // _tooltipSeen keeps the value read at the top, even though the tip is marked as seen here. It
    // stays false for this layout, so showBombTooltip and the first bomb can still bring the tip
    // up.
    if (!_tooltipSeen) {
        _bombTooltip->SetBoundRect(Rect(origin.x + 1, origin.y, visible.width - 2, visible.height));
        _bombTooltip->SetPointerPosition(
            Vec2(right - margin - tile.width / 2, origin.y + 2 * tile.height + 5 * gap), TTPointerBottom);
        _bombTooltip->SetText(localized("tooltip.guess_bomb"), true);
        _bombTooltip->setVisible(true);
        Tutorial::SetTutorialPopupSeen(kBombTooltip);
    }

    _background->setContentSize(Size(width, barY + barHeight / 2));
    _dragThreshold = kDragThresholdPerTileWidth * tile.width;
    return getContentSize().height;
}

void TileRackV2::reset() {
    // Tiles go first, so the state change at the end finds no slots to repaint. _isInteractive is
    // left alone: after a solved word it is still false, and touches stay refused until
    // setIsInteractive(true).
    clearTiles();
    _hoverIndex = _selectedIndex = _revealIndex = -1;
    _bombsUsed = 0;
    _letterPool.clear();
    setState(NORMAL);
}

void TileRackV2::clearTiles() {
    // Removing the children may destroy the tiles, and _tiles and _slotFrames hold plain pointers
    // to them, so the lists must be emptied in the same step.
    _tilesNode->removeAllChildrenWithCleanup(true);
    _tiles.clear();
    _slotFrames.clear();
    _positions.clear();
    _slotPositions.clear();
    _poolPositions.clear();
}

std::string TileRackV2::upperCased(std::string& text) {
    // Changes the caller's string in place and also returns a copy. The cast matters because
    // toupper is undefined for negative values, which the bytes of non-ASCII UTF-8 characters
    // become where char is signed.
    for (char& byte : text) byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
    return text;
}

void TileRackV2::setAnswer(const std::string& answer) {
    // Keeps the answer both as text, for comparison with the guess, and split into letters,
    // because a UTF-8 letter may take several bytes and slots are counted in letters.
    _answer = answer;
    WordListModel::getDiscreteLettersFromUTF8String(_answerLetters, TileRackModel::wholeCharacters(answer));
}

LetterTile* TileRackV2::addTile(const std::string& letter, int type, const Vec2& position, int id) {
    LetterTile* tile = LetterTile::tile();
    tile->setLetter(letter);
    tile->setTileType(static_cast<LetterTile::TileType>(type));
    tile->setPosition(position);
    tile->_tileId = id;
    // The order of calls fixes a tile's index in _tiles, which is also its index in _positions.
    // That is why slot frames are added before pool tiles.
    _tiles.push_back(tile);
    _tilesNode->addChild(tile);
    return tile;
}

void TileRackV2::addSlotFrames() {
    const int n = letterCount();
    const int type = n == kNineLetters ? LetterTile::SLOT_EMPTY_SMALL : LetterTile::SLOT_EMPTY;
    // A frame is an ordinary tile without a letter, listed in both _tiles and _slotFrames. When a
    // letter moves in, the frame's entry in _tiles moves to the pool, but the frame stays drawn in
    // its slot because updateTilePositions skips empty tiles.
    for (int i = 0; i < n && i < static_cast<int>(_positions.size()); ++i)
        _slotFrames.push_back(addTile("", type, _positions[i], slotId(i)));
}

// Starts a live round: the bomb counts start afresh with nothing awaiting confirmation, and the
// answer is set before the positions because their number depends on its letters. Expects an empty
// rack, since frames and pool tiles are appended to whatever _tiles holds.
void TileRackV2::initForGuessing(std::string& answer) {
    upperCased(answer);
    _bombButton->setEnabled(true);
    _confirmedBombs = bombCount();
    _unconfirmedBombs = 0;
    showAvailableBombs();
    setAnswer(answer);
    auto* model = Model::sharedModel()->get<TileRackModel>(Model::TILE_RACK);
    _letterPool = model ? model->generateLetterPool(answer, kPoolSize, "en_us") : std::vector<std::string>();
    generateTilePositions(letterCount(), kPoolSize);
    addSlotFrames();
    // Pool places get a tile even when the letters run out; the spare ones are empty and hidden.
    // The index arithmetic of slots followed by kPoolSize pool places depends on this.
    for (int k = 0; k < kPoolSize; ++k) {
        const std::string letter = k < static_cast<int>(_letterPool.size()) ? _letterPool[k] : "";
        addTile(letter, LetterTile::POOL_LETTER, _poolPositions[k], kFirstPoolId + k)
            ->setVisible(!letter.empty());
    }
}

// Fills _positions with slot centres and then pool places, in the order of _tiles, and hands the
// slot centres to the model as well. The positions are in the rack's coordinates, while
// _answerArea and _poolArea are raised by _verticalOffset to match touch points.
void TileRackV2::generateTilePositions(int letters, int poolPlaces) {
    auto* model = Model::sharedModel()->get<TileRackModel>(Model::TILE_RACK);
    _positions.clear();
    _slotPositions.clear();
    _poolPositions.clear();
    if (model) model->_slotCentres.clear();

    const float width = Director::getInstance()->getWinSize().width;
    const Size slot =
        probeSize(letters >= kNineLetters ? LetterTile::SLOT_EMPTY_SMALL : LetterTile::SLOT_EMPTY);
    const float spacing = (letters > 7 ? kNarrowSlotSpacing : kWideSlotSpacing) * slot.width;
    // Centres the row in the window. Five slots 40 wide with gaps of 4.8 take 219.2 points; in a
    // window of 320 that leaves 50.4 on the left, so the centres run from 70.4 in steps of 44.8 to
    // 249.6.
    const float left = (width - (letters * slot.width + (letters - 1) * spacing)) / 2;
    const float barY = _blueBar->getPositionY();
    for (int i = 0; i < letters; ++i) {
        const Vec2 centre(left + slot.width / 2 + i * (slot.width + spacing), barY);
        _positions.push_back(centre);
        _slotPositions.push_back(centre);
        if (model) model->_slotCentres.push_back(centre);
    }
    // Reaches half a slot past the row on both sides and one slot width below it, so a tile
    // dropped a little low still lands in the answer. In the example of five slots the area runs
    // from x 30.4 for 259.2 points.
    _answerArea = Rect(left - slot.width / 2, barY + _verticalOffset - slot.height / 2 - slot.width,
                       width - 2 * left + slot.width, slot.width + slot.height);

    const float edge = kGapPerTileHeight * slot.height;
    const Size tile = probeSize(LetterTile::POOL_LETTER);
    const Size visible = ViewMetrics::_visibleSize;
    const Vec2 origin = ViewMetrics::_origin;
    // Rounds up, so an odd count puts the extra tile in the upper row: 12 places give 6 and 6,
    // while 11 give 6 and 5.
    const int perRow = (poolPlaces + poolPlaces % 2) / 2;
    // Shares the width left beside one more tile than the row holds, then keeps 35 percent of each
    // share. With 320 visible, tiles 40 wide and 6 to a row, (320 - 280) / 8 is 5, which gives a
    // gap of 1.75.
    const float column = (visible.width - (perRow + 1) * tile.width) / (perRow + 2) * kColumnSpacingShare;
    const float inset = (visible.width - perRow * (column + tile.width)) / 2 - DisplaySettings::DoubleMarginX;
    const float firstX = origin.x + column + tile.width / 2 + inset;
    for (int k = 0; k < poolPlaces; ++k) {
        const bool upper = k < perRow;
        const float y =
            upper ? origin.y + 2 * edge + 1.5f * tile.height : origin.y + edge + 0.5f * tile.height;
        const Vec2 place(firstX + (upper ? k : k - perRow) * (column + tile.width), y);
        _positions.push_back(place);
        _poolPositions.push_back(place);
    }
    // Ends one column gap past the last tile of a full row, which leaves the strip further right,
    // where the buttons are placed, mostly out of the hit area.
    _poolArea = Rect(origin.x, origin.y + _verticalOffset,
                     (perRow + 1) * column + perRow * tile.width + inset, 2 * edge + 2 * tile.height);
}

// --- Looks ---

void TileRackV2::setState(TileRackState state) {
    // Setting the present state again does nothing, so tiles are not repainted. updateGuess
    // returns to NORMAL before it submits, which lets a second wrong guess in a row show as
    // INCORRECT afresh.
    if (state == _state) return;
    _state = state;
    for (Node* node : std::initializer_list<Node*>{_blueBar, _greenBar, _redBar, _correctFlag, _correctLabel})
        node->setVisible(false);
    if (state == NORMAL) _blueBar->setVisible(true);
    if (state == INCORRECT) _redBar->setVisible(true);
    if (state == CORRECT) {
        // A solved word ends play on this rack: touches and the bomb button are refused from here
        // on, and revealLaterLetter checks for this state before it would turn interaction back
        // on.
        _isInteractive = false;
        setShareTouch(false);
        _greenBar->setVisible(true);
        _correctFlag->setVisible(true);
        _correctLabel->setVisible(true);
    }
    for (int i = 0; i < slotCount(); ++i) {
        LetterTile* tile = _tiles[i];
        if (!holdsLetter(tile)) continue;
        if (state == CORRECT) {
            tile->showCorrect();
        } else if (state == INCORRECT) {
            tile->showIncorrect();
        } else {
            tile->updateBackground();
        }
    }
}

void TileRackV2::showCorrect() {
    // The command goes out before the state changes, so it is recorded ahead of anything the new
    // look sets off.
    GuessingCommand command(GuessingCommand::CORRECT_GUESS);
    dispatchGuessingCommand(&command);
    setState(CORRECT);
    playSound(SoundTrackFanfare);
}

void TileRackV2::showIncorrect() {
    setState(INCORRECT);
    // With the slots full, each move of a shuffle submits the same wrong guess again through
    // moveTiles. The flag keeps those repeats silent until the next touch clears it.
    if (!_shuffledSinceTouch) playSound(SoundTrackInvalid);
}

void TileRackV2::hideSelectedTiles() {
    for (LetterTile* frame : _slotFrames) frame->setVisible(false);
    for (int i = 0; i < slotCount(); ++i)
        if (holdsLetter(_tiles[i])) _tiles[i]->setVisible(false);
}

// The bubble and its pointer are kept inside the tip's bounds: bounds ending left of the shuffle button
// keep the bubble off it, the pointer still on the bomb's upper left, which stands out past the button.
void TileRackV2::keepBombTooltipLeftOf(float x) {
    // The bounds the layout gives the tip, cut at x.
    const Size visible = ViewMetrics::_visibleSize;
    const Vec2 origin = ViewMetrics::_origin;
    const float width = x - (origin.x + 1);
    // Bounds that would be empty, or no narrower than those given by the layout, leave the tip as
    // it is.
    if (width <= 0 || width >= visible.width - 2) return;
    _bombTooltip->SetBoundRect(Rect(origin.x + 1, origin.y, width, visible.height));
    if (!_tooltipSeen) _bombTooltip->SetText(localized("tooltip.guess_bomb"), true);
}

void TileRackV2::showBombTooltip(bool show) {
    _bombTooltip->setVisible(show && !_tooltipSeen);
}

void TileRackV2::showShareButton(bool show) {
    if (_shareButton) _shareButton->setVisible(show);
}

// --- Positions and moves ---

bool TileRackV2::holdsLetter(const LetterTile* tile) {
    // An empty letter is what marks a place as free, whether the tile there is a slot frame, a
    // bombed tile or a spare pool tile. Null counts as free too.
    return tile && !tile->getLetter().empty();
}

int TileRackV2::slotCount() const {
    // The smaller of the two counts, because the answer's letters outlive the tiles: after
    // clearTiles the letters are still known but there is nothing to index.
    return std::min(letterCount(), static_cast<int>(_tiles.size()));
}

LetterTile* TileRackV2::tileAt(int index) const {
    if (index < 0 || index >= static_cast<int>(_tiles.size())) return nullptr;
    return _tiles[index];
}

int TileRackV2::getTileIndexAtPoint(const Vec2& point) const {
    // Takes a window point and returns the index of the nearest place, or -1 outside both areas.
    // Inside an area there is no gap to miss: a point between two tiles goes to the closer one,
    // and on a tie to the lower index.
    if (!_answerArea.containsPoint(point) && !_poolArea.containsPoint(point)) return -1;
    const Vec2 local(point.x, point.y - _verticalOffset);
    int nearest = -1;
    float nearestDistance = 0;
    for (int i = 0; i < static_cast<int>(_positions.size()); ++i) {
        const float distance = (local - _positions[i]).lengthSquared();
        if (nearest >= 0 && distance >= nearestDistance) continue;
        nearest = i;
        nearestDistance = distance;
    }
    return nearest;
}

LetterTile* TileRackV2::getTileAtIndex(int index) const {
    // Locked tiles come back as null, so a revealed letter can be neither picked up nor chosen as
    // a drop target.
    if (index >= letterCount() + kPoolSize) return nullptr;
    LetterTile* tile = tileAt(index);
    return tile && !tile->getLocked() ? tile : nullptr;
}

LetterTile* TileRackV2::getSlotTileAtIndex(int index) const {
    // Returns the frame drawn at the slot, which need not be the tile that _tiles holds there once
    // a letter has moved in.
    if (index < 0 || index >= letterCount() || index >= static_cast<int>(_slotFrames.size())) return nullptr;
    LetterTile* frame = _slotFrames[index];
    return frame->getLocked() ? nullptr : frame;
}

void TileRackV2::moveTiles(int from, int to) {
    LetterTile* first = tileAt(from);
    LetterTile* second = tileAt(to);
    if (!first || !second) return;
    // Tiles trade places and ids together, so an id stays with its place: a letter moved into slot
    // 2 takes over slot 2's id and leaves its pool id behind. Replay depends on this to find the
    // same places, and senders of commands must read ids before calling here.
    std::swap(_tiles[from], _tiles[to]);
    std::swap(first->_tileId, second->_tileId);
    const int slotType =
        letterCount() == kNineLetters ? LetterTile::SLOT_LETTER_SMALL : LetterTile::SLOT_LETTER;
    // Both ends are restyled because a swap can carry letters both ways; an empty tile keeps its
    // type, so a frame pushed to the pool still looks like a slot.
    for (int index : {from, to}) {
        LetterTile* tile = _tiles[index];
        if (!holdsLetter(tile)) continue;
        tile->setTileType(
            static_cast<LetterTile::TileType>(isSlot(index) ? slotType : LetterTile::POOL_LETTER));
        tile->animatePop();
    }
    updateGuess();
    updateTilePositions();
    if (isSlot(from) || isSlot(to)) updateRecallButtonState();
}

void TileRackV2::updateTilePositions() {
    const int count = std::min(_tiles.size(), _positions.size());
    // Empty tiles are left where they are, which keeps the slot frames under the letters that
    // cover them.
    for (int i = 0; i < count; ++i)
        if (holdsLetter(_tiles[i])) _tiles[i]->setPosition(_positions[i]);
}

void TileRackV2::updateGuess() {
    // The return to NORMAL comes before the post, so a state that an observer sets in answer to
    // the guess is not wiped out.
    setState(NORMAL);
    std::string guess;
    int filled = 0;
    for (int i = 0; i < slotCount(); ++i) {
        if (!holdsLetter(_tiles[i])) continue;
        guess += _tiles[i]->getLetter();
        ++filled;
    }
    // Submits when the slots are full or the text equals the answer. For CAT, the guess CA with
    // two slots filled is held back, while CTA fills all three and is submitted though wrong.
    if (guess != _answer && filled != letterCount()) return;
    // Observers read the characters during the post only.
    post(kSubmitGuess, reinterpret_cast<Ref*>(const_cast<char*>(guess.c_str())));
}

void TileRackV2::updateRecallButtonState() {
    // One unlocked letter in a slot is enough to enable recall; revealed letters are locked and do
    // not count, as recallTiles would skip them.
    for (int i = 0; i < slotCount(); ++i) {
        if (holdsLetter(_tiles[i]) && !_tiles[i]->getLocked()) {
            post(kRecallEnable);
            return;
        }
    }
    post(kRecallDisable);
}

// --- Touches ---

Vec2 TileRackV2::touchPoint(Touch* touch) {
    return touch->getLocation();
}

bool TileRackV2::onTouchBegan(Touch* touch, Event*) {
    // Returning false leaves the touch unclaimed. _touchActive refuses a second finger before
    // _selectedIndex is overwritten, so the tile already held is not exchanged for another.
    if (!_isInteractive || _state == CORRECT || _touchActive) return false;
    const Vec2 point = touchPoint(touch);
    _selectedIndex = getTileIndexAtPoint(point);
    LetterTile* tile = getTileAtIndex(_selectedIndex);
    if (!holdsLetter(tile)) return false;
    _touchActive = true;
    // The depth is unchanged, but reordering makes the tile the latest among its siblings, so it
    // is drawn over them while it is dragged.
    _tilesNode->reorderChild(tile, 0);
    tile->updateBackground();
    tile->onPressed();
    _shuffledSinceTouch = false;
    // From the tile's middle, which is its position.
    _grabOffset = tile->convertToNodeSpace(point) - tile->getAnchorPointInPoints();
    // A wrong guess loses its red look on touch if a slot is free; with the slots full it stays
    // red until a move changes the guess.
    for (int i = 0; i < slotCount(); ++i) {
        if (!holdsLetter(_tiles[i])) {
            setState(NORMAL);
            break;
        }
    }
    return true;
}

void TileRackV2::onTouchMoved(Touch* touch, Event*) {
    if (!_touchActive || touch->getLocation() == touch->getPreviousLocation() || _selectedIndex < 0) return;
    const Vec2 point = touchPoint(touch);
    LetterTile* held = getTileAtIndex(_selectedIndex);
    if (!held) return;
    if (!_isDragging) {
        const Vec2 grab = held->convertToNodeSpace(point) - held->getAnchorPointInPoints();
        // Compares the finger's present offset from the tile's middle with the one at the grab.
        // Until the threshold is passed the tile stays put and lifting the finger counts as a tap.
        if ((grab - _grabOffset).length() < _dragThreshold) return;
        _isDragging = true;
        _dragAnchor = _grabOffset;
    }
    held->setPosition(convertToNodeSpace(point) - _dragAnchor);
    // The drop place follows the middle of the tile, not the finger. The offset turns the rack
    // position back into the window coordinates that getTileIndexAtPoint expects.
    const int target = getTileIndexAtPoint(held->getPosition() + Vec2(0, _verticalOffset));
    if (target != _hoverIndex) hoverOver(target);
}

void TileRackV2::hoverOver(int index) {
    const int previous = _hoverIndex;
    LetterTile* left = tileAt(previous);
    // The held tile is left out, so it keeps its pressed look when the drag leaves its own place.
    if (holdsLetter(left) && previous != _selectedIndex) left->onReleased();
    LetterTile* entered = tileAt(index);
    if (holdsLetter(entered)) entered->onPressed();
    if (LetterTile* frame = getSlotTileAtIndex(index)) frame->onPressed();
    if (LetterTile* frame = getSlotTileAtIndex(previous)) frame->onReleased();
    _hoverIndex = index;
}

int TileRackV2::firstFreePlace(int from, int to) const {
    // Returns the first place in the half-open range from..to whose tile is unlocked and empty, or
    // -1 if there is none.
    for (int i = std::max(from, 0); i < to && i < static_cast<int>(_tiles.size()); ++i) {
        LetterTile* tile = _tiles[i];
        if (!tile->getLocked() && tile->getLetter().empty()) return i;
    }
    return -1;
}

int TileRackV2::tapTarget() const {
    const int n = letterCount();
    // A tapped slot letter goes to the first free pool place, and a tapped pool letter to the
    // first free slot. With no room the result is -1, which dropTile treats as a refused move.
    return _selectedIndex < n ? firstFreePlace(n, n + kPoolSize) : firstFreePlace(0, n);
}

int TileRackV2::dragTarget(LetterTile* held) const {
    const Vec2 at = held ? held->getPosition() : Vec2::ZERO;
    const int target = getTileIndexAtPoint(at + Vec2(0, _verticalOffset));
    return getTileAtIndex(target) ? target : -1;
}

void TileRackV2::onTouchEnded(Touch*, Event*) {
    LetterTile* held = getTileAtIndex(_selectedIndex);
    int target;
    if (_isDragging) {
        target = dragTarget(held);
        _shuffledSinceTouch = false;
    } else {
        target = tapTarget();
    }
    // The target may differ from the last place hovered over, as in a tap or a drag onto a locked
    // tile. The old place is released here, because dropTile looks at _hoverIndex alone.
    if (target != _hoverIndex) {
        LetterTile* hovered = tileAt(_hoverIndex);
        if (holdsLetter(hovered)) hovered->onReleased();
        _hoverIndex = target;
    }
    if (LetterTile* frame = getSlotTileAtIndex(target)) frame->onReleased();
    dropTile(held);
    _selectedIndex = _hoverIndex = -1;
    _isDragging = _touchActive = false;
}

void TileRackV2::dropTile(LetterTile* held) {
    // No target, or the tile's own place, cancels the move: no command is sent, the pressed look
    // is undone, the red look comes back if the guess was wrong, and updateTilePositions puts the
    // tile back.
    if (_hoverIndex == -1 || _hoverIndex == _selectedIndex) {
        if (held) {
            held->onReleased();
            held->updateBackground();
            if (_state == INCORRECT) held->showIncorrect();
        }
        playSound(SoundTrackInvalid);
        updateTilePositions();
        return;
    }
    playSound(SoundTrackTileDrop);
    LetterTile* target = tileAt(_hoverIndex);
    // Sent before moveTiles for two reasons: the ids must be those from before the swap, and a
    // guess completed by the move is submitted inside moveTiles, so the move has to be reported
    // first.
    sendCommand(holdsLetter(target) ? GuessingCommand::SWAP : GuessingCommand::MOVE, held ? held->_tileId : 0,
                target ? target->_tileId : 0);
    moveTiles(_selectedIndex, _hoverIndex);
    post(kTilePressed);
}

void TileRackV2::onTouchCancelled(Touch*, Event*) {
    _touchActive = false;
}

// --- Commands ---

void TileRackV2::sendCommand(int code, int sourceId, int targetId) {
    GuessingCommand command(code);
    command.firstTileId = sourceId;
    command.secondTileId = targetId;
    dispatchGuessingCommand(&command);
}

void TileRackV2::sendBomb(unsigned int mask) {
    GuessingCommand command(GuessingCommand::BOMB);
    command.bombMask = static_cast<int>(mask);
    dispatchGuessingCommand(&command);
}

// --- The bomb button ---

void TileRackV2::setBombTitle(int count) {
    const std::string title = std::to_string(count);
    for (ButtonState state : kTitleStates) _bombButton->setTitleForState(title, state);
}

void TileRackV2::onRevealLetterPressed(Ref*, extension::Control::EventType) {
    // Refuses taps while a reveal is running, while the rack is locked and after the word is
    // solved. Nothing is spent here; the tap only posts a request, and revealPurchasedLetter does
    // the spending.
    if (_revealIndex != -1 || !_isInteractive || _state == CORRECT) return;
    RefHold alive(this);
    const bool multiBombs = LocalNotificationManager::UseMultiBombsFeature();
    GameboardNotification request;
    // With no bombs left the request asks for the purchase popup. With 3 bombs and the multi-bomb
    // feature on, more remain; with 1 bomb, or with the feature off, the request says the button
    // is disabled.
    if (_bombCount <= 0) {
        request.action = "show_buy_bomb_popup";
    } else if (_bombCount > 1 && multiBombs) {
        request.action = "more_bombs_remaining";
    } else {
        request.action = "bomb_button_disabled";
    }
    post(kConsumeCurrency, &request);
    logBombAnalytics();
}

void TileRackV2::logBombAnalytics() {
    XTracker* tracker = XTracker::GetTracker();
    const std::optional<int> streak = rackActiveGameStreak();
    const std::string genus = streak ? std::to_string(*streak) : "";
    if (_bombCount <= 0) {
        if (streak) tracker->LogCount("flows", "game_actions", "guess", "get_bombs", "yes", genus.c_str(), 0);
        return;
    }
    XTracker::GetTracker()->logGoodsUse("bomb", "consumable", "bomb", "guess", "", -1, bombCount());
    if (streak) {
        tracker->LogCount("flows", "game_actions", "guess", "bomb_use", nullptr, genus.c_str(), 0);
        return;
    }
    // Without a streak the use is logged under the timed challenge's counter and leaderboard, with
    // the drawing number in place of the streak.
    BlitzquizManager* timed = BlitzquizManager::GetInstance();
    const std::string board = timed->GetCurrentChallengeLeaderboardId();
    const std::string used = std::to_string(_bombsUsed);
    const std::string drawing = std::to_string(timed->GetCurrentDrawingNumber());
    tracker->LogCount(timed->GetCounterName(), board.c_str(), "guess", "bomb_use", used.c_str(), drawing.c_str(),
                      0);
}

void TileRackV2::updateBombCount(TitleBarBombRefreshEvent* event) {
    if (!event || !event->isSet) return;
    confirmBombCount(event->bombCount);
    showAvailableBombs();
}

// The server lowers the count once per use it has taken: a drop settles that many of the uses still
// waiting for their answer.
void TileRackV2::confirmBombCount(int count) {
    // Example: with 3 confirmed and 2 uses waiting, 1 is shown. When the server reports 2, one use
    // is settled and 2 - 1 still shows 1; at 1 the last is settled and 1 remains. The min keeps
    // the waiting count from going below zero when the drop is larger, and a rise settles nothing.
    if (count < _confirmedBombs) _unconfirmedBombs -= std::min(_confirmedBombs - count, _unconfirmedBombs);
    _confirmedBombs = count;
}

// Bombs spent on this rack count against the player's bombs from the tap on, not from the server's
// answer: quick taps must not spend more bombs than the player has.
void TileRackV2::showAvailableBombs() {
    _bombCount = std::max(_confirmedBombs - _unconfirmedBombs, 0);
    // The title is capped, but _bombCount keeps the full number for the decisions in
    // onRevealLetterPressed.
    setBombTitle(std::min(_bombCount, kMaxShownBombs));
}

void TileRackV2::shareButtonCallback(Ref*) {
    _bombTooltip->setVisible(false);
    post(kShareClicked);
}

// --- Shuffle, recall, compaction ---

LetterTile* TileRackV2::getTileByMarmaladeIndex(int id) const {
    // Skips locked tiles, unlike firstPositionWithId, so shuffles and bombs leave revealed letters
    // alone.
    for (LetterTile* tile : _tiles)
        if (tile->_tileId == id && !tile->getLocked()) return tile;
    return nullptr;
}

int TileRackV2::firstPositionWithId(int id) const {
    for (int i = 0; i < static_cast<int>(_tiles.size()); ++i)
        if (_tiles[i]->_tileId == id) return i;
    return -1;
}

void TileRackV2::shuffleTiles(unsigned int seed) {
    _shuffledSinceTouch = true;
    // The same seed on the same rack gives the same shuffle, so a seed is enough to repeat it.
    // Compacting comes first and is part of the result, since it changes which place an id belongs
    // to.
    _shuffleRandom.seed(seed);
    compactTiles();
    for (int pass = 0; pass < kShufflePasses; ++pass) {
        // Walks the pool ids from the last to the first and swaps each with one drawn from itself
        // and those before it: at j = 4 the partner is one of the first four ids. Empty or locked
        // places are passed over, so letters trade places among themselves and gaps stay at the
        // end.
        for (unsigned int j = kPoolSize; j >= 1; --j) {
            const int id = static_cast<int>(j) + kFirstPoolId - 1;
            if (!holdsLetter(getTileByMarmaladeIndex(id))) continue;
            const int other = kFirstPoolId + static_cast<int>(_shuffleRandom.next() % j);
            if (!holdsLetter(getTileByMarmaladeIndex(other))) continue;
            moveTiles(firstPositionWithId(id), firstPositionWithId(other));
        }
    }
}

bool TileRackV2::recallTiles() {
    bool met = false;
    // Carries on from one letter to the next instead of restarting, since the pool places before
    // it are already filled. The result tells whether an unlocked letter was found in the slots.
    // No command is sent from here.
    int search = letterCount();
    const int size = static_cast<int>(_tiles.size());
    for (int i = 0; i < slotCount(); ++i) {
        LetterTile* tile = _tiles[i];
        if (!holdsLetter(tile) || tile->getLocked()) continue;
        met = true;
        while (search < size && holdsLetter(_tiles[search])) ++search;
        if (search < size) moveTiles(i, search);
    }
    updateTilePositions();
    return met;
}

void TileRackV2::compactTiles() {
    const int first = letterCount();
    const int end = std::min(first + kPoolSize, static_cast<int>(_tiles.size()));
    std::vector<LetterTile*> letters;
    std::vector<LetterTile*> free;
    // Letters keep their order and empty tiles follow, so A, gap, C becomes A, C, gap. Unlike in
    // moveTiles, the tiles take their ids with them: afterwards an id no longer tells the pool
    // index and has to be looked up. Slots are not touched, so pool ids stay in the pool.
    for (int i = first; i < end; ++i) (holdsLetter(_tiles[i]) ? letters : free).push_back(_tiles[i]);
    letters.insert(letters.end(), free.begin(), free.end());
    // If there are fewer tiles than letters in the answer, end lies before first; the loop then
    // collects nothing and the min keeps the iterator within _tiles.
    std::copy(letters.begin(), letters.end(), _tiles.begin() + std::min(first, end));
    updateTilePositions();
}

// --- Bombs and reveals ---

void TileRackV2::lockLetter(int id) {
    LetterTile* tile = getTileByMarmaladeIndex(id);
    if (tile) lockTile(tile);
}

void TileRackV2::lockTile(LetterTile* tile) {
    tile->setLocked(true);
    tile->reduceOpacity();
}

void TileRackV2::applyBombMask(unsigned int mask) {
    // Bit n stands for the tile with id n: a mask of 5 clears ids 0 and 2. Tiles are emptied and
    // hidden, not removed, so the place count holds. Compacting waits until the bits are done.
    for (int id = 0; id < kMaskedIds; ++id) {
        if (!(mask & (1u << id))) continue;
        LetterTile* tile = getTileByMarmaladeIndex(id);
        if (!holdsLetter(tile)) continue;
        tile->setVisible(false);
        tile->setLetter("");
    }
    compactTiles();
    updateTilePositions();
}

unsigned int TileRackV2::useBomb() {
    const unsigned int mask = chooseBombMask();
    applyBombMask(mask);
    return mask;
}

unsigned int TileRackV2::chooseBombMask() {
    playSound(SoundTrackExplosion);
    std::vector<const LetterTile*> reserved;
    const auto isReserved = [&reserved](const LetterTile* tile) {
        return std::find(reserved.begin(), reserved.end(), tile) != reserved.end();
    };
    // Reserves one tile for each letter of the answer, repeats included, taking the lowest free
    // id. For BALL two L tiles are kept, while a third L may be blown up like a wrong letter.
    for (const std::string& letter : _answerLetters) {
        for (int id = 0; id < kMaskedIds; ++id) {
            const LetterTile* tile = getTileByMarmaladeIndex(id);
            if (!tile || tile->getLetter() != letter || isReserved(tile)) continue;
            reserved.push_back(tile);
            break;
        }
    }
    unsigned int mask = 0;
    int removed = 0;
    // Takes spare letters in id order, at most four. A pool of 12 with a four-letter answer has 8
    // spare, so 4 go and 8 letters are left; with fewer spare the mask is simply smaller, down to
    // zero.
    for (int id = 0; id < kMaskedIds && removed < kMaxBombedTiles; ++id) {
        const LetterTile* tile = getTileByMarmaladeIndex(id);
        if (!holdsLetter(tile) || isReserved(tile)) continue;
        mask |= 1u << id;
        ++removed;
    }
    return mask;
}

void TileRackV2::bombIncorrectLetters() {
    // An empty mask is not recorded: the pool is then left as it is, as the replay leaves it.
    const unsigned int mask = chooseBombMask();
    if (mask != 0) {
        // The mask is chosen first and applied exactly as a replay would apply it, then sent, so
        // both sides clear the same ids and compact in the same way.
        applyBombMask(mask);
        sendBomb(mask);
    }
    _isInteractive = true;
    setShareTouch(true);
}

void TileRackV2::onBombPressed(Node*) {
    sendBomb(useBomb());
}

void TileRackV2::revealPurchasedLetter() {
    if (_revealIndex != -1) return;
    _isInteractive = false;
    setShareTouch(false);

    // The latest count is taken in before this use is added, so a drop that has already arrived
    // settles earlier uses and not this one. The use is counted as waiting only if a bomb is still
    // available.
    confirmBombCount(bombCount());
    if (_confirmedBombs - _unconfirmedBombs > 0) ++_unconfirmedBombs;
    showAvailableBombs();

    // The first bomb on a rack clears wrong letters; later ones place a correct letter each, as
    // far as one can be found. reset makes the next bomb a first one again.
    if (_bombsUsed == 0) {
        if (!_tooltipSeen) {
            _bombTooltip->SetText(localized("tooltip.multi_bomb"), false);
            _bombTooltip->setVisible(true);
            Tutorial::SetTutorialPopupSeen(kBombTooltip);
        }
        _bombsUsed = 1;
        bombIncorrectLetters();
        return;
    }
    revealLaterLetter();
}

bool TileRackV2::isCorrectSlot(int slot) const {
    return slot < slotCount() && _tiles[slot]->getLetter() == _answerLetters[slot];
}

int TileRackV2::findRevealSource(int slot) const {
    const std::string& wanted = _answerLetters[slot];
    // Searches from the end, so pool letters are preferred over those in slots. A slot letter is
    // taken only if its own slot wants something else: for NOON an N already in slot 3 stays,
    // while an N in slot 1 may be moved.
    for (int i = static_cast<int>(_tiles.size()) - 1; i >= 0; --i) {
        if (_tiles[i]->getLetter() != wanted) continue;
        if (!isSlot(i) || _answerLetters[i] != wanted) return i;
    }
    return -1;
}

bool TileRackV2::revealLetterAt(int slot) {
    const int source = findRevealSource(slot);
    if (source < 0) return false;
    LetterTile* placed = _tiles[source];
    LetterTile* displaced = _tiles[slot];
    // The ids are read before moveTiles swaps them, and the code tells whether a letter is pushed
    // out of the slot or the slot was empty.
    sendCommand(
        holdsLetter(displaced) ? GuessingCommand::BOMBED_SWAP_LOCK : GuessingCommand::BOMBED_TILE_LOCK,
        placed->_tileId, displaced->_tileId);
    // Locked before the move, because moveTiles refreshes the recall button and the revealed
    // letter must not count as one that can be recalled.
    lockTile(placed);
    moveTiles(source, slot);
    return true;
}

void TileRackV2::revealLaterLetter() {
    const Links& links = GetLinks();
    if (!_tooltipSeen) {
        _bombTooltip->setVisible(false);
        _tooltipSeen = true;
    }
    playSound(SoundTrackExplosion);
    const int n = slotCount();
    std::vector<bool> correct(n);
    for (int i = 0; i < n; ++i) correct[i] = isCorrectSlot(i);
    // Unsigned, so the remainder below cannot be negative whatever number the hook or rand
    // returns.
    unsigned int start;
    if (links.revealRandom) {
        start = static_cast<unsigned int>(links.revealRandom());
    } else {
        std::srand(static_cast<unsigned int>(std::time(nullptr)));
        start = static_cast<unsigned int>(std::rand());
    }
    // Tries every slot once from the random start, wrapping round: with 5 slots and a start of 8
    // the order is 3, 4, 0, 1, 2. Correct slots are skipped, and so is one whose letter cannot be
    // found. With no slots the body does not run, so there is no division by zero.
    for (int attempt = 0; attempt < n; ++attempt) {
        const int slot =
            static_cast<int>((start + static_cast<unsigned int>(attempt)) % static_cast<unsigned int>(n));
        // Any value other than -1 marks a reveal in progress and makes onRevealLetterPressed and
        // revealPurchasedLetter return at once, even if called from within the move below.
        _revealIndex = slot;
        if (correct[slot]) continue;
        if (revealLetterAt(slot)) break;
    }
    // The revealed letter may have completed the word during the move; a rack then in CORRECT must
    // stay locked.
    if (_state != CORRECT) {
        _isInteractive = true;
        setShareTouch(true);
    }
    _revealIndex = -1;
}

// --- Replay ---

void TileRackV2::initForPlayback(std::string& answer) {
    upperCased(answer);
    // In a replay, bombs come from the recorded commands, so the button is off. Only slot frames
    // are made here; the pool waits for setTilesForPlayback, which relies on _tiles holding
    // exactly one tile per letter.
    _bombButton->setEnabled(false);
    setAnswer(answer);
    generateTilePositions(letterCount(), kPoolSize);
    addSlotFrames();
}

void TileRackV2::setTilesForPlayback(std::string& tiles) {
    upperCased(tiles);
    // The text comes from the other player's track: only the first set-tiles builds the pool, from at
    // most twelve letters, and every pool place gets a tile, an empty hidden one where letters run out.
    if (static_cast<int>(_tiles.size()) != letterCount() ||
        static_cast<int>(_poolPositions.size()) < kPoolSize)
        return;
    std::vector<std::string> letters;
    WordListModel::getDiscreteLettersFromUTF8String(letters, TileRackModel::wholeCharacters(tiles));
    for (int k = 0; k < kPoolSize; ++k) {
        const std::string letter = k < static_cast<int>(letters.size()) ? letters[k] : "";
        addTile(letter, LetterTile::POOL_LETTER, _poolPositions[k], kFirstPoolId + k)
            ->setVisible(!letter.empty());
    }
}

void TileRackV2::moveRemoteTiles(int sourceId, int targetId) {
    // An id that is not on the rack gives -1, for which moveTiles finds no tile and returns
    // without a change. A valid move runs the same path as a live one, including the submission of
    // a full guess, but sends no command.
    moveTiles(firstPositionWithId(sourceId), firstPositionWithId(targetId));
}
