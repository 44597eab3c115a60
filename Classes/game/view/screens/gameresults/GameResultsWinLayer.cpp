/*
 * Builds the winning result scene hidden and plays it as a chain of numbered steps. init creates
 * the parts and addChildren puts them on the layer in drawing order. startShow raises the title
 * and then has onStepEnded drop the letters, pay out the coins if there are any, swap the old
 * streak for the new one and arm the continue button. runStepAfter links most steps through node
 * actions, but the coin step is continued by the last coin's own callback. The fanfare loops until
 * the hand-over, so onDoneShow stops the music before calling the base class.
 */
#include "game/view/screens/gameresults/GameResultsWinLayer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/ParticleSystemQuad.h"
#include "2d/Sprite.h"
#include "Helpers/TRQBridgeGameToApp.h"
#include "UserImage.h"
#include "ViewMetrics.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/NotificationCenter.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/WordListModel.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/TileRackModel.h"
#include "game/ui/CCUIControlButton.h"
#include "game/ui/SpriteWithInheritedOpacity.h"
#include "game/ui/StyleSheet.h"
#include "game/ui/StyledLabelTTF.h"
#include "game/ui/StyledLabelTTFWithIcon.h"
#include "game/view/screens/gameboard/LetterTile.h"
#include "game/view/screens/gameresults/ResultArt.h"
#include "game/view/screens/gameresults/ResultRandom.h"
#include "ui/Scale9Sprite.h"

using cocos2d::Vec2;

namespace {

// The numbers follow the order of the show. With coins all six steps run; without coins
// kCoinsOrRibbon goes straight to the ribbon and steps 2 and 3 are left out.
enum WinStep {
    kDropLetters = 0,
    kCoinsOrRibbon = 1,
    kIncrementCoins = 2,
    kShowRibbon = 3,
    kIncrementStreak = 4,
    kArmContinue = 5,
};

GameboardModel* gameboardModel() {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

// Packs a small number into a callback's pointer argument, and stepOf unpacks it. It carries step
// numbers and, for onCoinPopped, a coin's index; the pointer is never dereferenced.
void* stepData(int step) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(step));
}
int stepOf(void* data) {
    return static_cast<int>(reinterpret_cast<intptr_t>(data));
}

// The comma-separated items of a list text; an empty text has none.
std::vector<std::string> splitItems(const std::string& list) {
    std::vector<std::string> items;
    if (list.empty()) return items;
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        // For "a,b" the first pass takes one character from 0 and the second starts at 2. No comma
        // is found then, and the resulting huge count makes substr run to the end of the text. Two
        // commas in a row, or one at the end, give an empty item.
        items.push_back(list.substr(start, comma - start));
        if (comma == std::string::npos) return items;
        start = comma + 1;
    }
}

// The point must be in the coordinates of the node's parent, as the bounding box is. A node that
// is still fading doesn't count, since its opacity has to be exactly 255.
bool insideVisible(const cocos2d::Node* node, const Vec2& point) {
    return node != nullptr && node->isVisible() && node->getOpacity() == 255 &&
           node->getBoundingBox().containsPoint(point);
}

}  // namespace

// The values are stored before init because init already uses them: the streaks for the two ribbon
// labels and the currency kind for the balance. A failed init deletes the layer and returns null;
// on success the layer is autoreleased, so the caller has to add or retain it.
GameResultsWinLayer* GameResultsWinLayer::create(int coins, int previousStreak, int newStreak) {
    auto* layer = new (std::nothrow) GameResultsWinLayer();
    if (layer == nullptr) return nullptr;
    layer->_coins = coins;
    layer->_previousStreak = previousStreak;
    layer->_newStreak = newStreak;
    layer->_currencyKind = "soft";
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Picks one of five backgrounds: a random 7 gives 7 % 5 + 1 = 3. Background 1, from a remainder of
// 0, also changes the subtitle colour, so this has to run before addCelebration applies that
// colour.
void GameResultsWinLayer::setRandomBackground() {
    ResultRandom::seed();
    const int r = ResultRandom::next();
    char name[64];
    std::snprintf(name, sizeof name, "UIAtlas/ResultsWin-Gradient%d.png", r % 5 + 1);
    _textures[0] = name;
    if (r % 5 == 0) _subtitleColor = cocos2d::Color3B(214, 60, 0);
}

void GameResultsWinLayer::setTextures() {
    setRandomBackground();
    const char* names[] = {"UIAtlas/Results-Container.png",       "UIAtlas/Results-UserImageFrame.png",
                           "UIAtlas/Button-Pink-Normal.png",      "UIAtlas/Button-Pink-Selected.png",
                           "UIAtlas/Button-Blue-Normal.png",      "UIAtlas/Button-Blue-Selected.png",
                           "UIAtlas/big-chat-button.png",         "UIAtlas/ResultsGameWin-Coin.png",
                           "UIAtlas/ResultsGameWin-Star.png",     "UIAtlas/ResultsGame-Ribbon.png",
                           "UIAtlas/Results-Starburst.png",       "UIAtlas/Results-Starburst-Oval.png",
                           "UIAtlas/ResultsIcon-Chat-Normal.png", "UIAtlas/ResultsIcon-Chat-Selected.png",
                           "you_got_it_right_fanfare.caf"};
    // Slot 0 already holds the random background, so each name lands one place further on: the
    // card is 1, the pink button 3 and 4, the coin 8 and the fanfare 15. The rest of the class
    // uses these numbers directly, so reordering the list means changing them as well.
    for (size_t i = 0; i < std::size(names); ++i) _textures[i + 1] = names[i];
}

// The textures come first, then the card, whose size places most of what follows. Apart from the
// tiles, which createTiles adds itself, the parts made here reach the layer only in addChildren.
// Most start transparent, hidden or at scale 0 and wait for their step.
bool GameResultsWinLayer::init() {
    if (!AbstractGameResultsLayer::init()) return false;
    setTextures();
    const cocos2d::Size win = ViewMetrics::_size;
    _layerCenter = Vec2(ViewMetrics::_center.x, ViewMetrics::_center.y + 20);

    _background = ResultArt::sprite(_textures[0]);
    _background->setName("background");
    _background->setPosition(win.width * 0.5f, win.height * 0.5f);
    const cocos2d::Size bg = _background->getContentSize();
    // Stretches the picture to the window on each axis separately; an empty picture is left alone
    // to avoid dividing by zero. A picture 160 wide in a window 320 wide gets a horizontal scale
    // of 2.
    if (bg.width > 0 && bg.height > 0) {
        _background->setScaleX(win.width / bg.width);
        _background->setScaleY(win.height / bg.height);
    }
    _background->setOpacity(0);

    _gameDataHolder = SpriteWithInheritedOpacity::create();
    _gameDataHolder->setPosition(_layerCenter);
    // Starts slightly small so that showGameDataHolder can pop it up to full size.
    _gameDataHolder->setScale(0.8f);
    _container = ResultArt::nineSlice(_textures[1]);
    _gameDataHolder->addChild(_container);
    const cocos2d::Size card = _container->getContentSize();

    createTiles();
    addPlayers(card.width, card.height);
    _gameDataHolder->setOpacity(0);

    _chatButton = CCUIControlButton::create(ResultArt::nineSlice(_textures[13]));
    _chatButton->setName("chat");
    _chatButton->setBackgroundSpriteForState(ResultArt::nineSlice(_textures[14]),
                                             CCUIControlButton::State::HIGH_LIGHTED);
    _chatButton->setZoomOnTouchDown(false);
    _chatButton->setAnchorPoint(Vec2(1, 1));
    _chatButton->setPosition(win.width, win.height);
    _chatButton->setOpacity(0);
    _chatButton->addTargetWithActionForControlEvents(
        this, cccontrol_selector(GameResultsWinLayer::onChatClick), EventType::TOUCH_UP_INSIDE);

    // Transparent and without a target for now; the target is attached at kArmContinue, after the
    // button has faded in.
    _continueButton = makeButton(ResultArt::hostText("Game", "GAMERESULTS_CONT_BTN"), 3, 4);
    _continueButton->setName("continue");
    _continueButton->setPosition(_layerCenter.x, _layerCenter.y - card.height * 0.5f - 25);
    _followArtistButton = makeButton(ResultArt::hostText("Game", "FOLLOW_ARTIST"), 5, 6);
    _followArtistButton->setPosition(
        _layerCenter.x, _continueButton->getPositionY() + _continueButton->getContentSize().height * 1.5f);
    _followArtistButton->setVisible(false);

    addBigChatButton(card.height);
    addStreakRibbon(card.height);
    addStarburst();
    _ambientHolder = cocos2d::Sprite::create();
    _ambientHolder->setPosition(_layerCenter);
    if (cocos2d::ParticleSystemQuad* ambient = ResultArt::particles("ResultsFX-Ambient.plist")) {
        // Grouped particles move along with their node, so the cloud already in the air rises with
        // _ambientHolder in startShow instead of staying behind.
        ambient->setPositionType(cocos2d::ParticleSystem::PositionType::GROUPED);
        _ambientHolder->addChild(ambient);
    }
    addCelebration();
    addTitle2();
    addCoinToaster(card.height);
    addChildren();

    auto* listener = cocos2d::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](cocos2d::Touch* touch, cocos2d::Event* event) {
        return onTouchBegan(touch, event);
    };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// Makes a transparent button that hangs from its top edge; normal and selected are indices into
// _textures. The label sits 2 points higher while the button is up, so it seems to sink when
// pressed. The caller still has to place the button, add it and give it a target.
CCUIControlButton* GameResultsWinLayer::makeButton(const std::string& text, int normal, int selected) {
    auto* label = StyledLabelTTF::create(text.c_str(), StyleSheet::gameResultsButtonLabel);
    CCUIControlButton* button = CCUIControlButton::create(label, ResultArt::nineSlice(_textures[normal]));
    button->setAnchorPoint(Vec2(0.5f, 1));
    button->setBackgroundSpriteForState(ResultArt::nineSlice(_textures[selected]),
                                        CCUIControlButton::State::HIGH_LIGHTED);
    button->setBackgroundSpriteForState(ResultArt::nineSlice(_textures[selected]),
                                        CCUIControlButton::State::SELECTED);
    button->setTitleLabelOffsetForState(Vec2(0, 2), CCUIControlButton::State::NORMAL);
    button->setTitleLabelOffsetForState(Vec2(0, 0), CCUIControlButton::State::HIGH_LIGHTED);
    button->setPreferredSize(cocos2d::Size(ViewMetrics::_size.width * 0.9f, ViewMetrics::categoryRowHeight));
    button->setOpacity(0);
    button->setZoomOnTouchDown(false);
    return button;
}

// Rebuilds the rack's row of letters on this layer, one tile for each slot centre. A word shorter
// than the rack leaves blank tiles: three letters on five slots give two blanks. Without a rack
// model there are no tiles, and the later steps cope with an empty list.
void GameResultsWinLayer::createTiles() {
    _tiles.clear();
    std::vector<std::string> letters;
    WordListModel::getDiscreteLettersFromUTF8String(letters, gameboardModel()->getWord());
    const auto* rack = Model::sharedModel()->get<TileRackModel>(Model::TILE_RACK);
    if (rack == nullptr) return;
    const std::vector<Vec2>& centres = rack->_slotCentres;
    // Nine or more slots use the small tile; eight still use the normal one.
    const bool small = centres.size() > 8;
    for (size_t i = 0; i < centres.size(); ++i) {
        LetterTile* tile = LetterTile::tile();
        if (tile == nullptr) continue;
        tile->setTileType(small ? LetterTile::SLOT_LETTER_SMALL : LetterTile::SLOT_LETTER);
        tile->setLetter(i < letters.size() ? letters[i] : "");
        // The slot centres are treated as world positions and turned into this layer's
        // coordinates, so the tiles appear where the rack's slots are.
        tile->setPosition(convertToNodeSpace(centres[i]));
        addChild(tile);
        tile->showCorrect();
        _tiles.push_back(tile);
    }
}

// The avatars start in the upper half of the card; showStreakRibbon later moves them down to make
// room for the ribbon.
void GameResultsWinLayer::addPlayers(float cardWidth, float cardHeight) {
    const GameboardModel* model = gameboardModel();
    // Side is in frame widths: the opponent right of the middle, the player left of it.
    _opponentAvatarHolder =
        ResultArt::avatarHolder(_textures[2], model->getOtherUser(), Vec2(1, cardHeight * 0.25f), cardWidth);
    _localAvatarHolder =
        ResultArt::avatarHolder(_textures[2], model->getLocalUser(), Vec2(-1, cardHeight * 0.25f), cardWidth);
    _gameDataHolder->addChild(_opponentAvatarHolder);
    _gameDataHolder->addChild(_localAvatarHolder);
}

// Needs the runtime flag that matches the current board state, guessing or playback; otherwise
// _bigChatButton stays null, and its later users check for that. The button is only built here and
// joins the layer in addChildren.
void GameResultsWinLayer::addBigChatButton(float cardHeight) {
    TRQBridgeGameToApp* bridge = TRQBridgeGameToApp::getBridge();
    const GameboardModel::State state = gameboardModel()->getState();
    const bool afterGuess = bridge->getRuntimeModelBoolForKey("values.game.bigChatButtonAfterGuess", false) &&
                            state == GameboardModel::STATE_GUESSING;
    const bool afterPlayback =
        bridge->getRuntimeModelBoolForKey("values.game.bigChatButtonAfterPlayback", false) &&
        state == GameboardModel::STATE_PLAYBACK;
    if (!afterGuess && !afterPlayback) return;
    auto* label = StyledLabelTTF::create(ResultArt::hostText("Chat", "SAY_SOMETHING").c_str(),
                                         StyleSheet::gameResultsChatLabel);
    cocos2d::ui::Scale9Sprite* background = ResultArt::nineSlice(_textures[7]);
    background->setCapInsets(cocos2d::Rect(20, 20, 1, 1));
    _bigChatButton = CCUIControlButton::create(label, background);
    _bigChatButton->setName("bigChat");
    _bigChatButton->setAnchorPoint(Vec2(0.5f, 1));
    _bigChatButton->setTitleLabelOffsetForState(Vec2(0, -50), CCUIControlButton::State::NORMAL);
    _bigChatButton->setTitleLabelOffsetForState(Vec2(0, -50), CCUIControlButton::State::HIGH_LIGHTED);
    _bigChatButton->setPosition(_layerCenter.x, _layerCenter.y - cardHeight * 0.85f - 25);
    _bigChatButton->setPreferredSize(
        cocos2d::Size(ViewMetrics::_size.width * 0.85f, ViewMetrics::categoryRowHeight * 0.83f));
    _bigChatButton->setOpacity(0);
    _bigChatButton->setZoomOnTouchDown(false);
}

// Makes both streak labels up front, the new one hidden, so incrementStreak only has to swap them.
// Each is sized for its own number: from 9 to 10 the old label uses 90 and the new one 70.
void GameResultsWinLayer::addStreakRibbon(float cardHeight) {
    _ribbonHolder = SpriteWithInheritedOpacity::create();
    _ribbonHolder->setPosition(_layerCenter.x, _layerCenter.y + cardHeight * 0.25f);
    _ribbonHolder->addChild(ResultArt::sprite(_textures[10]));
    auto streakLabel = [this](int streak) {
        Style::FontStyle style = StyleSheet::gameResultsStreakLabel;
        style.fontSize = static_cast<float>(getStreakFontSize(streak));
        return StyledLabelTTF::create(std::to_string(streak).c_str(), style);
    };
    _oldStreakLabel = streakLabel(_previousStreak);
    _oldStreakLabel->setName("oldStreak");
    _newStreakLabel = streakLabel(_newStreak);
    _newStreakLabel->setName("newStreak");
    _newStreakLabel->setVisible(false);
    _ribbonHolder->addChild(_oldStreakLabel);
    _ribbonHolder->addChild(_newStreakLabel);
    _ribbonHolder->setOpacity(0);
}

// Stacks two light pictures in a holder of scale 0, which startShow grows. The picture at index 12
// is added first and lies underneath; the one at index 11 turns 5 degrees every 0.8 seconds for as
// long as it lives.
void GameResultsWinLayer::addStarburst() {
    _starburstHolder = cocos2d::Sprite::create();
    _starburstHolder->setPosition(_layerCenter);
    _starburstHolder->setScale(0);
    const cocos2d::BlendFunc additiveOverDestination{0x0306, 1};
    for (int index : {12, 11}) {
        cocos2d::Sprite* sprite = ResultArt::sprite(_textures[index]);
        sprite->setScale(2);
        sprite->setBlendFunc(additiveOverDestination);
        _starburstHolder->addChild(sprite);
        if (index == 11)
            sprite->runAction(cocos2d::RepeatForever::create(cocos2d::RotateBy::create(0.8f, 5)));
    }
}

void GameResultsWinLayer::addCelebration() {
    _celebrationHolder = SpriteWithInheritedOpacity::create();
    _celebrationHolder->setName("celebration");
    _celebrationHolder->setPosition(_layerCenter);
    _celebrationHolder->setScale(0);
    _burstParticle = ResultArt::particles("ResultsFX-Burst.plist");
    // Keeps the burst from emitting until fireBurstParticle restarts it when the new streak
    // appears.
    if (_burstParticle != nullptr) _burstParticle->stopSystem();

    // A list without items gives an empty title rather than a choice out of none.
    const std::vector<std::string> items =
        splitItems(ResultArt::hostText("Game", "GAMERESULTSWIN_CELEBRATION_LIST"));
    std::string title;
    if (!items.empty()) {
        ResultRandom::seed();
        // The remainder keeps the index inside the list: with four titles, a random 10 picks index
        // 2.
        title = items[static_cast<size_t>(ResultRandom::next()) % items.size()];
    }
    _celebrationLabel = StyledLabelTTF::create(title.c_str(), StyleSheet::gameResultsTitle);
    _celebrationLabel->setName("celebrationTitle");
    _celebrationHolder->addChild(_celebrationLabel);

    const GameboardModel::State state = gameboardModel()->getState();
    // Only the playback state uses the "they" text; the other states get the "you" text.
    const char* key =
        state == GameboardModel::STATE_PLAYBACK ? "GAMERESULTSWIN_SUB_THEY" : "GAMERESULTSWIN_SUB_YOU";
    Style::FontStyle subtitleStyle = StyleSheet::gameResultsSubtitle;
    subtitleStyle.dimensions = cocos2d::Size(ViewMetrics::_size.width * 0.9f, 0);
    _subtitleLabel = StyledLabelTTF::create(ResultArt::hostText("Game", key).c_str(), subtitleStyle);
    _subtitleLabel->setName("subtitle");
    _subtitleLabel->setColor(_subtitleColor);
    // Places the subtitle above the title: for a title 40 high, its position is 20 + 10 = 30 above
    // the title's.
    _subtitleLabel->setPosition(
        _celebrationLabel->getPositionX(),
        _celebrationLabel->getPositionY() + _celebrationLabel->getContentSize().height * 0.5f + 10);
    _celebrationHolder->addChild(_subtitleLabel);
}

// Prepares the title that takes over from the celebration title. It stays invisible and without a
// position until showStreakRibbon puts it where the celebration title then is.
void GameResultsWinLayer::addTitle2() {
    _title2Holder = SpriteWithInheritedOpacity::create();
    _title2Label = StyledLabelTTF::create(ResultArt::hostText("Game", "GAMERESULTSWIN_TITLE2").c_str(),
                                          StyleSheet::gameResultsTitle);
    _title2Holder->addChild(_title2Label);
    auto* subtitle = StyledLabelTTF::create("", StyleSheet::gameResultsSubtitle);
    subtitle->setPosition(_title2Label->getPositionX(),
                          _title2Label->getPositionY() + _title2Label->getContentSize().height * 0.5f + 10);
    _title2Holder->addChild(subtitle);
    _title2Holder->setScale(0);
    _title2Holder->setOpacity(0);
}

// Reads the balance once, now; onIncrementCoinTotal later counts up from the text shown here, so a
// balance of 120 and 3 coins end at 123. The row of flying coins is a separate node at the same
// spot, because it stays visible while the total is still transparent.
void GameResultsWinLayer::addCoinToaster(float cardHeight) {
    _coinToaster = SpriteWithInheritedOpacity::create();
    _coinToaster->setPosition(_layerCenter.x, _layerCenter.y - cardHeight * 0.25f);
    const int balance = TRQBridgeGameToApp::getBridge()->getCurrentUserCurrencyQuantity(_currencyKind);
    _coinTotalLabel =
        StyledLabelTTFWithIcon::create(std::to_string(balance).c_str(), StyleSheet::gameResultsCoinIcon);
    _coinTotalLabel->setName("coinTotal");
    _coinTotalLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    _coinToaster->addChild(_coinTotalLabel);
    _coinToaster->setOpacity(0);
    _coinRow = cocos2d::Sprite::create();
    _coinRow->setName("coinRow");
    _coinRow->setPosition(_layerCenter.x, _layerCenter.y - cardHeight * 0.25f);
}

// Nodes with equal z-order draw in the order they were added, so this order is the stacking order.
// The tiles were added earlier and lie under the card; the background needs -2 to get behind them.
// The optional nodes are added only if they were made.
void GameResultsWinLayer::addChildren() {
    addChild(_background, -2);
    addChild(_chatButton);
    addChild(_gameDataHolder);
    addChild(_followArtistButton);
    addChild(_continueButton);
    if (_bigChatButton != nullptr) addChild(_bigChatButton);
    addChild(_starburstHolder);
    addChild(_ambientHolder);
    addChild(_ribbonHolder);
    addChild(_celebrationHolder);
    addChild(_title2Holder);
    if (_burstParticle != nullptr) addChild(_burstParticle);
    addChild(_coinToaster);
    addChild(_coinRow);
}

// Declines touches that land on a button and claims the rest. The point is converted to layer
// space because the buttons are direct children of the layer. The chat button counts only once
// fully faded in and the follow button only while visible, whereas the areas of the continue and
// big chat buttons count throughout the show.
bool GameResultsWinLayer::onTouchBegan(cocos2d::Touch* touch, cocos2d::Event*) {
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    if (_continueButton->getBoundingBox().containsPoint(point)) return false;
    if (_bigChatButton != nullptr && _bigChatButton->getBoundingBox().containsPoint(point)) return false;
    if (insideVisible(_chatButton, point)) return false;
    if (_followArtistButton->isVisible() && _followArtistButton->getBoundingBox().containsPoint(point))
        return false;
    return true;
}

// Where the title rests above the card. With a card 400 high and a title 40 high, it is 200 + 20 +
// 25 = 245 above the layer centre.
cocos2d::Vec2 GameResultsWinLayer::raisedTitlePosition(float cardHeight) const {
    return Vec2(_celebrationHolder->getPositionX(),
                _layerCenter.y + cardHeight * 0.5f + _celebrationLabel->getContentSize().height * 0.5f + 25);
}

// Plays the action on the node and then reports the step number to onStepEnded. A null action is
// allowed and leaves just the callback, without a wait. If the node's actions are stopped first,
// the step is never reported and the show halts.
void GameResultsWinLayer::runStepAfter(cocos2d::Node* node, cocos2d::FiniteTimeAction* action, int step) {
    auto* next = cocos2d::__CCCallFuncND::create(this, callfuncND_selector(GameResultsWinLayer::onStepEnded),
                                                 stepData(step));
    node->runAction(action != nullptr ? cocos2d::Sequence::create(action, next, nullptr)
                                      : static_cast<cocos2d::Action*>(next));
}

// Starts several independent timelines. The title grows from 0.25 to 0.85 seconds, waits, rises
// from 1.25 to 1.85, and after a last 0.2 seconds starts dropLetters at about 2.05. Only the
// title's timeline continues the chain; the others just accompany it.
void GameResultsWinLayer::startShow() {
    TRQBridgeGameToApp* bridge = TRQBridgeGameToApp::getBridge();
    if (!_textures[15].empty()) bridge->playMusic(_textures[15], shouldLoopSound(), false);
    const Vec2 raised = raisedTitlePosition(_container->getContentSize().height);
    for (cocos2d::Node* node :
         {static_cast<cocos2d::Node*>(_background), static_cast<cocos2d::Node*>(_chatButton)}) {
        node->runAction(cocos2d::Sequence::create(cocos2d::DelayTime::create(0.5f),
                                                  cocos2d::FadeTo::create(0.2f, 255), nullptr));
    }
    // The tile glow starts together with the title's growth, since both are in one spawn, and the
    // card pops up as the title begins to rise and clear the middle.
    auto* celebrate = cocos2d::Sequence::create(
        cocos2d::DelayTime::create(0.25f),
        cocos2d::Spawn::create(cocos2d::EaseBackOut::create(cocos2d::ScaleTo::create(0.6f, 1)),
                               cocos2d::CallFunc::create([this] { glowLetters(); }), nullptr),
        cocos2d::DelayTime::create(0.4f), cocos2d::CallFunc::create([this] { showGameDataHolder(); }),
        cocos2d::EaseBackOut::create(cocos2d::MoveTo::create(0.6f, raised)), cocos2d::DelayTime::create(0.2f),
        nullptr);
    runStepAfter(_celebrationHolder, celebrate, kDropLetters);
    // Uses the same times and target as the title so that the light stays centred on it; a change
    // to one needs the same change to the other.
    _starburstHolder->runAction(cocos2d::Sequence::create(
        cocos2d::DelayTime::create(0.25f), cocos2d::EaseBackOut::create(cocos2d::ScaleTo::create(0.6f, 1)),
        cocos2d::DelayTime::create(0.4f), cocos2d::EaseBackOut::create(cocos2d::MoveTo::create(0.6f, raised)),
        nullptr));
    // Starts rising 0.1 seconds before the title and takes half as long, so the particles arrive
    // first.
    _ambientHolder->runAction(cocos2d::Sequence::create(
        cocos2d::DelayTime::create(1.15f),
        cocos2d::EaseSineOut::create(cocos2d::MoveTo::create(0.3f, raised)), nullptr));
}

void GameResultsWinLayer::glowLetters() {
    for (LetterTile* tile : _tiles) {
        cocos2d::ParticleSystemQuad* glow = ResultArt::particles("resultswin-tileglow.plist");
        if (glow == nullptr) continue;
        // Around the tile's middle, where its pictures are.
        glow->setPosition(tile->getAnchorPointInPoints());
        // As a child of the tile, the glow moves with it when dropLetters throws the tile.
        tile->addChild(glow);
    }
}

void GameResultsWinLayer::showGameDataHolder() {
    _gameDataHolder->runAction(
        cocos2d::Spawn::create(cocos2d::FadeIn::create(0.2f),
                               cocos2d::EaseBackOut::create(cocos2d::ScaleTo::create(0.2f, 1)), nullptr));
}

// Central switch of the show, reached from runStepAfter and, for the coins, directly from
// onCoinPopped. Unknown numbers do nothing.
void GameResultsWinLayer::onStepEnded(cocos2d::Node*, void* step) {
    switch (stepOf(step)) {
        case kDropLetters:
            dropLetters();
            break;
        case kCoinsOrRibbon:
            // Without coins there would be no last coin to continue the chain, so the ribbon is
            // started directly.
            if (_coins >= 1) {
                showCoinToaster();
            } else {
                showStreakRibbon();
            }
            break;
        case kIncrementCoins:
            incrementCoins();
            break;
        case kShowRibbon:
            showStreakRibbon();
            break;
        case kIncrementStreak:
            incrementStreak();
            break;
        case kArmContinue:
            // Attached only after the button's fade, so an early tap can't hand over. The selector
            // macro's cast picks the onDoneShow overload that takes a control event.
            _continueButton->addTargetWithActionForControlEvents(
                this, cccontrol_selector(GameResultsWinLayer::onDoneShow), EventType::TOUCH_UP_INSIDE);
            break;
        default:
            break;
    }
}

// Throws each letter up by 60 and then lets it fall out of view, with small random differences so
// the row doesn't move as one. With no tiles the loop is skipped, but the next step is still
// scheduled.
void GameResultsWinLayer::dropLetters() {
    _lettersLeft = static_cast<int>(_tiles.size());
    ResultRandom::seed();
    // World height of the first tile, used below as the distance from the row down to the bottom
    // of the screen.
    const float y0 = _tiles.empty()
                         ? 0
                         : _tiles.front()->getParent()->convertToWorldSpace(_tiles.front()->getPosition()).y;
    for (size_t i = 0; i < _tiles.size(); ++i) {
        LetterTile* tile = _tiles[i];
        const int r1 = ResultRandom::next();
        const int r2 = ResultRandom::next();
        // Even tiles get the shorter falls and odd tiles the longer ones: the random part is 0.05
        // or 0.1, so an even tile falls in 0.15 or 0.1 seconds and an odd one in 0.25 or 0.3.
        const float s = i % 2 == 0 ? -1.0f : 1.0f;
        const Vec2 p = tile->getPosition();
        auto* up = cocos2d::EaseOut::create(cocos2d::MoveTo::create(0.2f, Vec2(p.x, p.y + 60)),
                                            0.4f + s * static_cast<float>(r1 % 2 + 1) * 0.05f);
        const float height = tile->getContentSize().height;
        // With the row at height 100 and tiles 50 high, the target is 100 - 50 - 60 - 100 = -110,
        // below the screen's bottom edge.
        auto* down = cocos2d::EaseExponentialIn::create(cocos2d::MoveTo::create(
            0.2f + s * static_cast<float>(r2 % 2 + 1) * 0.05f, Vec2(p.x, p.y - height - 60 - y0)));
        tile->runAction(cocos2d::Sequence::create(
            up, down, cocos2d::CallFunc::create([this] { onLetterDone(); }), nullptr));
    }
    // A fixed wait rather than a count of landed letters. It equals the longest flight, 0.2
    // seconds up and 0.3 down.
    runStepAfter(this, cocos2d::DelayTime::create(0.5f), kCoinsOrRibbon);
}

// Forgets the tiles once the last one has landed, so _lettersLeft must match the number of
// sequences started. Clearing the list doesn't take the tiles off the layer.
void GameResultsWinLayer::onLetterDone() {
    if (--_lettersLeft == 0) _tiles.clear();
}

// Finds how many points one coin icon stands for, so that the row fits on the card and the icons
// add up exactly. With room 280 and a step of 40, seven icons fit: 5 coins give a value of 1; 12
// can't be split by 7 but can by 6, so the value is 2; 13 has no divisor from 7 down to 2, so a
// single icon stands for all 13.
int GameResultsWinLayer::calculateCoinValue() {
    const int room = static_cast<int>(_container->getContentSize().width - 20);
    cocos2d::Sprite* coin = ResultArt::sprite(_textures[8]);
    const int iconStep = static_cast<int>(coin->getContentSize().width - 25 * ViewMetrics::scaleFactor);
    // Guards the division for an icon exactly as wide as the overlap.
    const int fits = iconStep == 0 ? 0 : room / iconStep;
    if (fits >= _coins) return 1;
    for (int d = fits; d >= 2; --d) {
        if (_coins % d == 0) return _coins / d;
    }
    return _coins;
}

// Lays out the overlapping coin icons and their value labels and gives each its own delayed
// animation. No runStepAfter is used here: the chain continues when the last icon reaches
// onCoinPopped.
void GameResultsWinLayer::showCoinToaster() {
    const int value = calculateCoinValue();
    const int count = value == 0 ? 0 : _coins / value;
    // Leaving here would schedule no further step. onStepEnded comes here only with at least one
    // coin, and then the count is at least 1.
    if (count < 1) return;
    float iconWidth = 0, iconHeight = 0;
    for (int i = 0; i < count; ++i) {
        cocos2d::Sprite* icon = ResultArt::sprite(_textures[8]);
        icon->setName("coin");
        iconWidth = icon->getContentSize().width;
        iconHeight = icon->getContentSize().height;
        const float x = 25 * static_cast<float>(i) * ViewMetrics::scaleFactor + iconWidth * 0.5f;
        const float y = iconHeight * 0.5f;
        icon->setOpacity(0);
        icon->setPosition(x, y);
        _coinRow->addChild(icon);

        char text[16];
        std::snprintf(text, sizeof text, "+%d", value);
        auto* label = StyledLabelTTF::create(text, StyleSheet::gameResultsCoinValueLabel);
        label->setName("coinValue");
        label->setOpacity(0);
        label->setPosition(x, iconHeight + 5);
        _coinRow->addChild(label);
        // Each coin starts 0.1 seconds after the one before, which makes a wave along the row.
        const float delay = 0.1f * static_cast<float>(i);
        // The value appears half a second after its coin. Fading in, holding and fading out take
        // 0.6 seconds together, the same as the drift upwards, so it vanishes as it stops.
        label->runAction(cocos2d::Sequence::create(
            cocos2d::DelayTime::create(delay + 0.5f),
            cocos2d::Spawn::create(
                cocos2d::MoveTo::create(0.6f, Vec2(x, iconHeight + 5 + 5)),
                cocos2d::Sequence::create(cocos2d::FadeIn::create(0.2f), cocos2d::DelayTime::create(0.2f),
                                          cocos2d::FadeOut::create(0.2f), nullptr),
                nullptr),
            nullptr));
        icon->runAction(cocos2d::Sequence::create(
            cocos2d::DelayTime::create(delay), cocos2d::FadeIn::create(0.2f),
            cocos2d::__CCCallFuncND::create(this, callfuncND_selector(GameResultsWinLayer::onCoinFadeUp),
                                            nullptr),
            nullptr));
        // Runs beside the fade above: hop, bounce back, wait, report, shrink away. The report
        // comes 1.8 seconds after the coin's own delay, so the last of six coins reports at 0.5 +
        // 1.8 = 2.3 seconds.
        icon->runAction(cocos2d::Sequence::create(
            cocos2d::DelayTime::create(delay),
            cocos2d::EaseSineOut::create(cocos2d::MoveTo::create(0.2f, Vec2(x, 70))),
            cocos2d::EaseBounceOut::create(cocos2d::MoveTo::create(0.6f, Vec2(x, y))),
            cocos2d::DelayTime::create(1),
            cocos2d::__CCCallFuncND::create(this, callfuncND_selector(GameResultsWinLayer::onCoinPopped),
                                            stepData(i)),
            cocos2d::Spawn::create(cocos2d::FadeOut::create(0.5f), cocos2d::ScaleTo::create(0.5f, 0),
                                   nullptr),
            nullptr));
    }
    // The width runs from the first icon's left edge to the last one's right edge: six icons 65
    // wide at scale 1 give 125 + 65 = 190. The sprite is anchored in its middle, so setting this
    // size centres the row on the card.
    _coinRow->setContentSize(cocos2d::Size(
        (static_cast<float>(count) * 25 - 25) * ViewMetrics::scaleFactor + iconWidth, iconHeight));
}

void GameResultsWinLayer::onCoinFadeUp(cocos2d::Node*, void*) {
    TRQBridgeGameToApp::getBridge()->playSound("coin_award_appear.caf", "");
}

// Recomputes the value to learn which coin is the last one; this matches showCoinToaster because
// neither the coin count nor the card size changes in between. With 12 coins at value 2, the coin
// with index 5 moves the show on to the counting.
void GameResultsWinLayer::onCoinPopped(cocos2d::Node*, void* index) {
    const int value = calculateCoinValue();
    if (value != 0 && stepOf(index) + 1 == _coins / value) onStepEnded(this, stepData(kIncrementCoins));
    TRQBridgeGameToApp::getBridge()->playSound("coin_award_disappear.caf", "");
}

// Shows the total and raises it by one for every coin won, not for every icon. For 12 coins the
// sequence takes 0.5 + 12 * 0.05 + 1 = 2.1 seconds before the ribbon step.
void GameResultsWinLayer::incrementCoins() {
    _coinToaster->runAction(cocos2d::FadeIn::create(0.2f));
    cocos2d::Vector<cocos2d::FiniteTimeAction*> steps;
    steps.pushBack(cocos2d::DelayTime::create(0.5f));
    for (int i = 0; i < _coins; ++i) {
        steps.pushBack(cocos2d::DelayTime::create(0.05f));
        steps.pushBack(cocos2d::CallFunc::create([this] { onIncrementCoinTotal(); }));
    }
    steps.pushBack(cocos2d::DelayTime::create(1));
    runStepAfter(this, cocos2d::Sequence::create(steps), kShowRibbon);
}

// The label's text itself is the counter, so it must remain a plain number: strtol stops at the
// first character that isn't a digit, and a grouped "1,200" would be read as 1.
void GameResultsWinLayer::onIncrementCoinTotal() {
    const long shown = std::strtol(_coinTotalLabel->getString().c_str(), nullptr, 10);
    _coinTotalLabel->setString(std::to_string(shown + 1));
    TRQBridgeGameToApp::getBridge()->playSound("coin_count.caf", "");
}

// Turns the card from the coin display to the streak display. It is reached after the count or,
// without coins, directly after the letters.
void GameResultsWinLayer::showStreakRibbon() {
    // The total is opaque only if coins were counted; otherwise it was never shown and needs no
    // fade.
    if (_coinToaster->getOpacity() == 255) _coinToaster->runAction(cocos2d::FadeOut::create(0.2f));
    // Taken now because the celebration title has moved up since init; the new title grows in the
    // same spot while the old one fades.
    _title2Holder->setPosition(_celebrationHolder->getPosition());
    _title2Holder->runAction(
        cocos2d::Spawn::create(cocos2d::FadeIn::create(0.4f),
                               cocos2d::EaseSineOut::create(cocos2d::ScaleTo::create(0.4f, 1)), nullptr));
    _celebrationHolder->runAction(cocos2d::FadeOut::create(0.3f));
    const float cardHeight = _container->getContentSize().height;
    // Clears the upper half of the card for the ribbon. With a card 400 high, the avatars go from
    // 100 above the middle to 80 below it, and the ribbon appears at 100 above.
    for (cocos2d::Node* avatar : {static_cast<cocos2d::Node*>(_localAvatarHolder),
                                  static_cast<cocos2d::Node*>(_opponentAvatarHolder)}) {
        avatar->runAction(cocos2d::Spawn::create(cocos2d::DelayTime::create(0.3f),
                                                 cocos2d::EaseSineOut::create(cocos2d::MoveTo::create(
                                                     0.3f, Vec2(avatar->getPositionX(), -cardHeight * 0.2f))),
                                                 nullptr));
    }
    _ribbonHolder->setScale(0.5f);
    _oldStreakLabel->setPositionY(5 * ViewMetrics::scaleFactor);
    _newStreakLabel->setPositionY(5 * ViewMetrics::scaleFactor);
    // The ribbon is at full size after 0.1 + 0.5 seconds and rests 0.2 more, so incrementStreak
    // begins after 0.8 seconds.
    auto* grow = cocos2d::Sequence::create(
        cocos2d::DelayTime::create(0.1f),
        cocos2d::Spawn::create(cocos2d::FadeIn::create(0.3f),
                               cocos2d::EaseBackOut::create(cocos2d::ScaleTo::create(0.5f, 1)), nullptr),
        cocos2d::DelayTime::create(0.2f), nullptr);
    runStepAfter(_ribbonHolder, grow, kIncrementStreak);
}

// Swaps the numbers on the ribbon. The old one shrinks away from 0.1 to 0.6 seconds; at 0.6 the
// sound and the burst go off and the new one starts to grow. The burst can take the ribbon's
// position as it is, because both are children of the layer.
void GameResultsWinLayer::incrementStreak() {
    if (_burstParticle != nullptr) _burstParticle->setPosition(_ribbonHolder->getPosition());
    _oldStreakLabel->runAction(
        cocos2d::Sequence::create(cocos2d::DelayTime::create(0.1f),
                                  cocos2d::EaseBackIn::create(cocos2d::ScaleTo::create(0.5f, 0)), nullptr));
    _newStreakLabel->setVisible(true);
    // Scale 0 keeps the label unseen although it has just been made visible, until its growth
    // begins.
    _newStreakLabel->setScale(0);
    _newStreakLabel->runAction(cocos2d::Sequence::create(
        cocos2d::DelayTime::create(0.6f), cocos2d::CallFunc::create([this] { playIncrementStreakSound(); }),
        cocos2d::CallFunc::create([this] { fireBurstParticle(); }),
        cocos2d::EaseBackOut::create(cocos2d::ScaleTo::create(0.8f, 1)), nullptr));
    _continueButton->setTitleForState(ResultArt::hostText("Game", "GAMERESULTSWIN_BUTTON_LABEL2"),
                                      CCUIControlButton::State::NORMAL);
    // The button is armed after 0.8 seconds, while the new number is still growing, so the player
    // can leave before the animation ends.
    runStepAfter(
        _continueButton,
        cocos2d::Sequence::create(cocos2d::DelayTime::create(0.5f), cocos2d::FadeIn::create(0.3f), nullptr),
        kArmContinue);
    // The big chat button is optional. When present, it fades in together with the continue button
    // but has its target from the start of the fade.
    if (_bigChatButton == nullptr) return;
    _bigChatButton->addTargetWithActionForControlEvents(
        this, cccontrol_selector(GameResultsWinLayer::onBigChatClick), EventType::TOUCH_UP_INSIDE);
    _bigChatButton->runAction(
        cocos2d::Sequence::create(cocos2d::DelayTime::create(0.5f), cocos2d::FadeIn::create(0.3f), nullptr));
}

void GameResultsWinLayer::playIncrementStreakSound() {
    TRQBridgeGameToApp::getBridge()->playSound("streak_up.caf", "");
}

// Restarts the emitter that addCelebration stopped, at the place incrementStreak gave it.
void GameResultsWinLayer::fireBurstParticle() {
    if (_burstParticle != nullptr) _burstParticle->resetSystem();
}

// Silences the fanfare, which would otherwise go on looping after the layer is done, and then lets
// the base class post the hand-over. A second tap stops the music again but posts nothing.
void GameResultsWinLayer::onDoneShow(cocos2d::Ref*, EventType) {
    TRQBridgeGameToApp::getBridge()->stopMusic();
    AbstractGameResultsLayer::onDoneShow(nullptr);
}

bool GameResultsWinLayer::shouldLoopSound() {
    return true;
}

void GameResultsWinLayer::onContinuePressed(cocos2d::Ref*, EventType) {
    _continueButton->removeTargetWithActionForControlEvents(
        this, cccontrol_selector(GameResultsWinLayer::onContinuePressed), EventType::TOUCH_UP_INSIDE);
    showStreakRibbon();
    TRQBridgeGameToApp* bridge = TRQBridgeGameToApp::getBridge();
    bridge->stopMusic();
    bridge->playSound("tap_button.caf", "");
}

void GameResultsWinLayer::onFollowArtistPressed(cocos2d::Node*) {
    AbstractGameResultsLayer::onDoneShow(nullptr);
    TRQBridgeGameToApp* bridge = TRQBridgeGameToApp::getBridge();
    bridge->stopMusic();
    bridge->playSound("tap_button.caf", "");
}

void GameResultsWinLayer::showContinue() {}

// Asks for the chat only before the hand-over, while the click is tracked in either case.
void GameResultsWinLayer::onChatClick(cocos2d::Ref*, EventType) {
    if (!_doneShown)
        cocos2d::__NotificationCenter::getInstance()->postNotification(GameboardNotificationNames::ShowChat);
    TRQBridgeGameToApp::getBridge()->trackSomething("flows", "old_chat_button", "click", "",
                                                    ResultArt::boardModeText(), "", -1);
}

// Follows the same rule as onChatClick, but tracks under its own button name and includes the
// caption the player saw.
void GameResultsWinLayer::onBigChatClick(cocos2d::Ref*, EventType) {
    if (!_doneShown)
        cocos2d::__NotificationCenter::getInstance()->postNotification(GameboardNotificationNames::ShowChat);
    TRQBridgeGameToApp::getBridge()->trackSomething("flows", "new_chat_button", "click",
                                                    ResultArt::hostText("Chat", "SAY_SOMETHING"),
                                                    ResultArt::boardModeText(), "", -1);
}
