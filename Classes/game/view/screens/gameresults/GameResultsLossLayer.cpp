/*
 * Builds the losing result card fully transparent and then reveals it through a chain of timed
 * steps. init creates the nodes, and startShow fades in the card and starts the chain.
 * runStepAfter ends each step's action with a call to onStepEnded, which starts the next step by
 * number: word, streak, continue button, then arming that button. A tap on the armed button goes
 * to the base class, which posts the hand-over. The chain lives in node actions, so stopping the
 * actions of the node that carries the current step also ends the show there.
 */
#include "game/view/screens/gameresults/GameResultsLossLayer.h"

#include <cstdint>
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
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/CCUIControlButton.h"
#include "game/ui/SpriteWithInheritedOpacity.h"
#include "game/ui/StyleSheet.h"
#include "game/ui/StyledLabelTTF.h"
#include "game/view/screens/gameresults/ResultArt.h"
#include "ui/Scale9Sprite.h"

using cocos2d::Vec2;

namespace {

// The value names the step that starts when the running action ends. With the durations used
// below, the continue button is armed about 0.5 + 1 + 0.8 + 0.3 = 2.6 seconds after startShow.
enum LossStep { kWordBounce = 0, kStreakProof = 1, kContinueFadeUp = 2, kButtonsArmed = 3 };

GameboardModel* gameboardModel() {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

// The word to show: the loaded item's display word, else its word; the model's word without an item.
std::string resultWord() {
    const GameboardModel* model = gameboardModel();
    const WordListItem& item = model->getWordItem();
    if (!item.isValid) return model->getWord();
    return item.displayWord.empty() ? item.word : item.displayWord;
}

}  // namespace

// Both streaks are stored before init because init already prints the previous one and picks its
// font size. A failed init deletes the layer and returns null; on success the layer is
// autoreleased, so the caller has to add or retain it.
GameResultsLossLayer* GameResultsLossLayer::create(int previousStreak, int newStreak) {
    auto* layer = new (std::nothrow) GameResultsLossLayer();
    if (layer == nullptr) return nullptr;
    layer->_previousStreak = previousStreak;
    layer->_newStreak = newStreak;
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Removing the children with cleanup stops their running actions while this object still exists.
GameResultsLossLayer::~GameResultsLossLayer() {
    removeAllChildrenWithCleanup(true);
}

// The other methods address these pictures by position, for example 1 for the card, 3 and 4 for
// the continue button and 7 and 8 for the chat button. A new entry belongs at the end, with the
// array size in the header raised, or those numbers must change too.
void GameResultsLossLayer::setTextures() {
    _textures = {"UIAtlas/ResultsGameLoss-Bg.png",       "UIAtlas/Results-Container.png",
                 "UIAtlas/Results-UserImageFrame.png",   "UIAtlas/Button-Black-Normal.png",
                 "UIAtlas/Button-Black-Selected.png",    "UIAtlas/big-chat-button.png",
                 "UIAtlas/ResultsGame-Ribbon.png",       "UIAtlas/ResultsIcon-Chat-Normal.png",
                 "UIAtlas/ResultsIcon-Chat-Selected.png"};
}

// Order matters here: the textures come first because every picture is looked up in them, and the
// card comes before the word, players, ribbon and buttons because its size places them. Nodes
// inside _dataHolder are positioned relative to the card's middle, while the word and the buttons
// are children of the layer and use layer coordinates.
bool GameResultsLossLayer::init() {
    if (!AbstractGameResultsLayer::init()) return false;
    setTextures();
    const cocos2d::Size win = ViewMetrics::_size;
    _layerCenter = Vec2(ViewMetrics::_center.x, ViewMetrics::_center.y + 20);

    _dataHolder = SpriteWithInheritedOpacity::create();
    _dataHolder->setPosition(_layerCenter);
    addChild(_dataHolder);
    _container = ResultArt::sprite(_textures[1]);
    _dataHolder->addChild(_container);
    const cocos2d::Size card = _container->getContentSize();

    _wordLabel = StyledLabelTTF::create(resultWord().c_str(), StyleSheet::gameResultsTitle, false);
    _wordLabel->setName("word");
    const float wordHeight = _wordLabel->getContentSize().height;
    _wordHolder = SpriteWithInheritedOpacity::create();
    _wordHolder->addChild(_wordLabel);
    // The word sits just above the card and the subtitle above the word. With a card 400 high and
    // a word 50 high, the word is 200 + 46 = 246 above the card's middle and the subtitle 200 + 85
    // = 285. The word has its own holder so that wordBounce can scale it without the card.
    _wordHolder->setPosition(_layerCenter.x, _layerCenter.y + card.height * 0.5f + wordHeight * 0.92f);
    addChild(_wordHolder);
    // Starting values for wordBounce, which fades the word in and scales it up to 1.
    _wordHolder->setOpacity(0);
    _wordHolder->setScale(0.2f);

    _subtitleLabel = StyledLabelTTF::create(ResultArt::hostText("Game", "GAMERESULTSLOSS_SUB").c_str(),
                                            StyleSheet::gameResultsLossSubtitle);
    _subtitleLabel->setPosition(0, card.height * 0.5f + wordHeight * 1.7f);
    _dataHolder->addChild(_subtitleLabel);

    addPlayers(card.width, card.height);

    _ribbon = ResultArt::sprite(_textures[6]);
    _ribbon->setPosition(0, card.height * 0.25f);
    _dataHolder->addChild(_ribbon);
    // The style is copied so that the size chosen for this streak stays out of the shared style
    // sheet. The label is added after the ribbon at the same position and so draws over it.
    Style::FontStyle streakStyle = StyleSheet::gameResultsStreakLabel;
    streakStyle.fontSize = static_cast<float>(getStreakFontSize(_previousStreak));
    _streakLabel = StyledLabelTTF::create(std::to_string(_previousStreak).c_str(), streakStyle);
    _streakLabel->setName("streak");
    _streakLabel->setPosition(0, card.height * 0.25f);
    _dataHolder->addChild(_streakLabel);

    auto* label = StyledLabelTTF::create(ResultArt::hostText("Game", "GAMERESULTS_CONT_BTN").c_str(),
                                         StyleSheet::gameResultsButtonLabel);
    _continueButton = CCUIControlButton::create(label, ResultArt::nineSlice(_textures[3]));
    _continueButton->setName("continue");
    _continueButton->setAnchorPoint(Vec2(0.5f, 1));
    _continueButton->setBackgroundSpriteForState(ResultArt::nineSlice(_textures[4]),
                                                 CCUIControlButton::State::HIGH_LIGHTED);
    _continueButton->setBackgroundSpriteForState(ResultArt::nineSlice(_textures[4]),
                                                 CCUIControlButton::State::SELECTED);
    _continueButton->setTitleLabelOffsetForState(Vec2(0, 2), CCUIControlButton::State::NORMAL);
    _continueButton->setTitleLabelOffsetForState(Vec2(0, 0), CCUIControlButton::State::HIGH_LIGHTED);
    _continueButton->setPosition(_layerCenter.x, _layerCenter.y - card.height * 0.5f - 25);
    _continueButton->setPreferredSize(cocos2d::Size(win.width * 0.9f, ViewMetrics::categoryRowHeight));
    // The button starts transparent and without a target. onStepEnded attaches the target after
    // the fade, so taps during the show can't hand over early.
    _continueButton->setOpacity(0);
    _continueButton->setZoomOnTouchDown(false);
    addChild(_continueButton);

    addBigChatButton();
    _dataHolder->setOpacity(0);

    auto* listener = cocos2d::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](cocos2d::Touch* touch, cocos2d::Event* event) {
        return onTouchBegan(touch, event);
    };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// Puts both avatars in the lower half of the card, a quarter of its height under the middle, which
// leaves the upper half to the ribbon and the streak. The chat button goes on the layer instead,
// its top right corner in the screen's corner, so startShow has to fade it in separately. Its
// target is attached here rather than at a later step.
void GameResultsLossLayer::addPlayers(float cardWidth, float cardHeight) {
    const GameboardModel* model = gameboardModel();
    // Side is in frame widths: the opponent right of the middle, the player left of it.
    _opponentAvatarHolder = ResultArt::avatarHolder(_textures[2], model->getOtherUser(), Vec2(1, -cardHeight * 0.25f), cardWidth);
    _localAvatarHolder = ResultArt::avatarHolder(_textures[2], model->getLocalUser(), Vec2(-1, -cardHeight * 0.25f), cardWidth);

    _chatButton = CCUIControlButton::create(ResultArt::nineSlice(_textures[7]));
    _chatButton->setName("chat");
    _chatButton->setBackgroundSpriteForState(ResultArt::nineSlice(_textures[8]),
                                             CCUIControlButton::State::HIGH_LIGHTED);
    _chatButton->setZoomOnTouchDown(false);
    _chatButton->setAnchorPoint(Vec2(1, 1));
    _chatButton->setPosition(ViewMetrics::_size.width, ViewMetrics::_size.height);
    _chatButton->setOpacity(0);
    _chatButton->addTargetWithActionForControlEvents(
        this, cccontrol_selector(GameResultsLossLayer::onChatClick), EventType::TOUCH_UP_INSIDE);
    addChild(_chatButton);
    _dataHolder->addChild(_opponentAvatarHolder);
    _dataHolder->addChild(_localAvatarHolder);
}

// The button exists only if the runtime flag that belongs to the current board state is on: the
// guess flag counts in STATE_GUESSING, the playback flag in STATE_PLAYBACK. Otherwise
// _bigChatButton stays null, which continueFadeUp checks. The card must exist already, since its
// height is read here.
void GameResultsLossLayer::addBigChatButton() {
    TRQBridgeGameToApp* bridge = TRQBridgeGameToApp::getBridge();
    const GameboardModel::State state = gameboardModel()->getState();
    const bool afterGuess = bridge->getRuntimeModelBoolForKey("values.game.bigChatButtonAfterGuess", false) &&
                            state == GameboardModel::STATE_GUESSING;
    const bool afterPlayback =
        bridge->getRuntimeModelBoolForKey("values.game.bigChatButtonAfterPlayback", false) &&
        state == GameboardModel::STATE_PLAYBACK;
    if (!afterGuess && !afterPlayback) return;
    const cocos2d::Size card = _container->getContentSize();
    auto* label = StyledLabelTTF::create(ResultArt::hostText("Chat", "SAY_SOMETHING").c_str(),
                                         StyleSheet::gameResultsChatLabel);
    cocos2d::ui::Scale9Sprite* background = ResultArt::nineSlice(_textures[5]);
    // Leaves a single stretchable point in the middle of the picture, so the borders around it
    // keep their shape when the button is widened.
    background->setCapInsets(cocos2d::Rect(20, 20, 1, 1));
    _bigChatButton = CCUIControlButton::create(label, background);
    _bigChatButton->setName("bigChat");
    _bigChatButton->setAnchorPoint(Vec2(0.5f, 1));
    _bigChatButton->setTitleLabelOffsetForState(Vec2(0, -50), CCUIControlButton::State::NORMAL);
    _bigChatButton->setTitleLabelOffsetForState(Vec2(0, -50), CCUIControlButton::State::HIGH_LIGHTED);
    // Both buttons hang from their top edge. With a card 400 high, this one starts 340 + 25 = 365
    // below the card's middle and the continue button 200 + 25 = 225 below it.
    _bigChatButton->setPosition(_layerCenter.x, _layerCenter.y - card.height * 0.85f - 25);
    _bigChatButton->setPreferredSize(
        cocos2d::Size(ViewMetrics::_size.width * 0.85f, ViewMetrics::categoryRowHeight * 0.83f));
    _bigChatButton->setOpacity(0);
    _bigChatButton->setZoomOnTouchDown(false);
    addChild(_bigChatButton);
}

bool GameResultsLossLayer::onTouchBegan(cocos2d::Touch*, cocos2d::Event*) {
    return true;
}

// Runs the action on the node and then reports the step number to onStepEnded. The number travels
// inside the pointer argument and is never used as an address. The action must not be null,
// because the argument list of Sequence::create ends at the first null.
void GameResultsLossLayer::runStepAfter(cocos2d::Node* node, cocos2d::FiniteTimeAction* action, int step) {
    auto* next = cocos2d::__CCCallFuncND::create(this, callfuncND_selector(GameResultsLossLayer::onStepEnded),
                                                 reinterpret_cast<void*>(static_cast<intptr_t>(step)));
    node->runAction(cocos2d::Sequence::create(action, next, nullptr));
}

// Only the card's fade carries the chain on to wordBounce; the chat button fades beside it and
// reports nothing.
void GameResultsLossLayer::startShow() {
    TRQBridgeGameToApp::getBridge()->playSound("you_got_it_wrong_fanfare.caf", "");
    runStepAfter(_dataHolder, cocos2d::FadeIn::create(0.5f), kWordBounce);
    if (_chatButton != nullptr) _chatButton->runAction(cocos2d::FadeIn::create(0.5f));
}

// Turns the pointer back into the step number and starts that step. Unknown numbers are ignored,
// which ends the chain.
void GameResultsLossLayer::onStepEnded(cocos2d::Node*, void* step) {
    const auto number = static_cast<int>(reinterpret_cast<intptr_t>(step));
    switch (number) {
        case kWordBounce:
            wordBounce();
            break;
        case kStreakProof:
            streakProof();
            break;
        case kContinueFadeUp:
            continueFadeUp();
            break;
        case kButtonsArmed:
            // The button becomes live only now, after its fade. The selector macro's cast picks
            // the onDoneShow overload that takes a control event.
            _continueButton->addTargetWithActionForControlEvents(
                this, cccontrol_selector(GameResultsLossLayer::onDoneShow), EventType::TOUCH_UP_INSIDE);
            break;
        default:
            break;
    }
}

// A spawn lasts as long as its longest part, so streakProof follows after the one-second elastic
// scaling and not after the 0.3-second fade.
void GameResultsLossLayer::wordBounce() {
    auto* bounce = cocos2d::Spawn::create(cocos2d::EaseElasticOut::create(cocos2d::ScaleTo::create(1, 1.0f)),
                                          cocos2d::FadeIn::create(0.3f), nullptr);
    runStepAfter(_wordHolder, bounce, kStreakProof);
}

// Swaps the old streak for the new one behind smoke. The smoke shares the label's parent, so the
// label's position can be used unchanged. A particle file that can't be loaded is skipped, and
// finished smoke removes itself.
void GameResultsLossLayer::streakProof() {
    for (const char* plist : {"resultsfail-smoke.plist", "resultsfail-smokeup.plist"}) {
        cocos2d::ParticleSystemQuad* smoke = ResultArt::particles(plist);
        if (smoke == nullptr) continue;
        smoke->setPosition(_streakLabel->getPosition());
        smoke->setAutoRemoveOnFinish(true);
        _dataHolder->addChild(smoke);
    }
    Style::FontStyle style = _streakLabel->getFontStyle();
    const float size = static_cast<float>(getStreakFontSize(_newStreak));
    // The style is set again only if the new value falls in another size class: going from 12 to 0
    // changes 70 to 90, while going from 5 to 0 keeps 90.
    if (style.fontSize != size) {
        style.fontSize = size;
        _streakLabel->setFontStyle(style);
    }
    _streakLabel->setString(std::to_string(_newStreak));
    runStepAfter(this, cocos2d::DelayTime::create(0.8f), kContinueFadeUp);
    TRQBridgeGameToApp::getBridge()->playSound("streak_down.caf", "");
}

void GameResultsLossLayer::continueFadeUp() {
    runStepAfter(_continueButton, cocos2d::FadeIn::create(0.3f), kButtonsArmed);
    if (_bigChatButton == nullptr) return;
    _bigChatButton->addTargetWithActionForControlEvents(
        this, cccontrol_selector(GameResultsLossLayer::onBigChatClick), EventType::TOUCH_UP_INSIDE);
    _bigChatButton->runAction(
        cocos2d::Sequence::create(cocos2d::DelayTime::create(0.5f), cocos2d::FadeIn::create(0.3f), nullptr));
}

// Adapts the button event to the base method, whose flag makes further taps harmless.
void GameResultsLossLayer::onDoneShow(cocos2d::Ref*, EventType) {
    AbstractGameResultsLayer::onDoneShow(nullptr);
}

void GameResultsLossLayer::trackChat(const char* button, const std::string& text) {
    TRQBridgeGameToApp::getBridge()->trackSomething("flows", button, "click", text,
                                                    ResultArt::boardModeText(), "", -1);
}

// After the hand-over the chat is no longer requested, but the click is still tracked.
void GameResultsLossLayer::onChatClick(cocos2d::Ref*, EventType) {
    if (!_doneShown)
        cocos2d::__NotificationCenter::getInstance()->postNotification(GameboardNotificationNames::ShowChat);
    trackChat("old_chat_button", "");
}

void GameResultsLossLayer::onBigChatClick(cocos2d::Ref*, EventType) {
    if (!_doneShown)
        cocos2d::__NotificationCenter::getInstance()->postNotification(GameboardNotificationNames::ShowChat);
    trackChat("new_chat_button", ResultArt::hostText("Chat", "SAY_SOMETHING"));
}
