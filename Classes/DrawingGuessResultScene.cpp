/*
 * Plays the animated result of a guess: a pencil scribbles a card, frames the players' pictures,
 * and then coins or the missed word appear. init lays out hidden labels, the pencil and an empty
 * draw node; play, which init does not call, creates the rest and strings it into one Sequence run
 * on the scene. Two frame timers move the sparks and draw the scribble beside that Sequence until
 * stopPencilTrace ends them. With an active game the chat comments follow and StartNextTurnScene
 * replaces this scene; without one, quiz controls are built and a button pops it. The routes out
 * share _handedOver, so the scene is left once.
 */
#include "DrawingGuessResultScene.h"

#include <algorithm>
#include <new>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/DrawNode.h"
#include "2d/Label.h"
#include "2d/ParticleSystemQuad.h"
#include "2d/Sprite.h"
#include "2d/TransitionSlideInT.h"
#include "AdManager.h"
#include "DisplaySettings.h"
#include "ExperimentManager.h"
#include "FacebookAccount.h"
#include "FacebookImpl.h"
#include "Fonts.h"
#include "GameDataManager.h"
#include "ImageCache.h"
#include "InputDialogManager.h"
#include "KDDictionary.h"
#include "LocalNotificationManager.h"
#include "LocalizationManager.h"
#include "MessageSendEvent.h"
#include "ParticleStars.h"
#include "RefreshCoinsAnimationEvent.h"
#include "SoundManager.h"
#include "StartNextTurnScene.h"
#include "TextInputField.h"
#include "UserManager.h"
#include "Util.h"
#include "VGameData.h"
#include "VirusGameManager.h"
#include "Watch2EarnBubbleButton.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/NotificationCenter.h"
#include "game/model/GameData.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/ui/ChatBubble.h"
#include "game/ui/CustomButton.h"
#include "game/view/screens/gameresults/ResultArt.h"
#include "game/view/screens/gameresults/ResultRandom.h"
#include "renderer/TextureCache.h"

using cocos2d::Vec2;

namespace {

// showCoinsEarned gives the bubble this name and keepVideoBubbleOff finds it again by it, so no
// pointer to the bubble is kept between the two.
constexpr const char* kVideoBubbleName = "videoBubble";

GameboardModel* gameboardModel() {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

std::string text(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// The zero size leaves the label as large as its text, which the callers rely on when they stack
// labels by content height. A label that has to wrap gets its width set afterwards.
cocos2d::Label* label(const std::string& content, const std::string& font, float size) {
    return cocos2d::Label::create(content, font, size, cocos2d::Size::ZERO, cocos2d::TextHAlignment::CENTER,
                                  cocos2d::TextVAlignment::TOP);
}

cocos2d::Color3B color3(const cocos2d::Color4B& c) {
    return cocos2d::Color3B(c.r, c.g, c.b);
}

cocos2d::CallFunc* call(std::function<void()> f) {
    return cocos2d::CallFunc::create(std::move(f));
}

// A new sprite of a cached picture's frame, so the cache keeps its own.
cocos2d::Sprite* cachedPicture(long long socialId) {
    ImageCache* cache = ImageCache::GetInstance();
    // An id of 0 stands for no known account. Null tells addPictureAndLabels and addOpponentSide
    // to fall back on the generic profile picture.
    if (socialId == 0 || !cache->hasImageInCache(socialId)) return nullptr;
    cocos2d::Sprite* cached = cache->getSpriteForId(socialId);
    return cached != nullptr ? cocos2d::Sprite::createWithSpriteFrame(cached->getSpriteFrame()) : nullptr;
}

}  // namespace

// Creates the scene in two steps, so a failed init can be reported as null after the half-built
// object is deleted. The returned scene is autoreleased: the caller has to hand it to the director
// or retain it, and then start the show with play.
DrawingGuessResultScene* DrawingGuessResultScene::createScene(int code) {
    auto* scene = new (std::nothrow) DrawingGuessResultScene();
    if (scene == nullptr) return nullptr;
    if (!scene->init(code)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// Takes back the two registrations made in init, both of which carry this object's address. An
// event handler added to init needs its counterpart here.
DrawingGuessResultScene::~DrawingGuessResultScene() {
    EventManager::GetInstance()->UnRegisterForEvent(this, &DrawingGuessResultScene::callbackfunc);
    EventManager::GetInstance()->UnRegisterForEvent(this, &DrawingGuessResultScene::refreshCoinCount);
}

// The regular game wins when both managers hold an active one. Null means that the result belongs
// to neither kind, and that is how the rest of the class recognises the quiz.
GameData* DrawingGuessResultScene::game() const {
    if (GameData* regular = GameDataManager::GetInstance()->GetActiveGameData()) return regular;
    return VirusGameManager::GetInstance()->GetActiveVGameData();
}

bool DrawingGuessResultScene::inGame() const {
    return game() != nullptr;
}

// True when the game that game() returns came from VirusGameManager. Saving depends on it, because
// each manager has its own save call.
bool DrawingGuessResultScene::isRandomGame() const {
    return GameDataManager::GetInstance()->GetActiveGameData() == nullptr && game() != nullptr;
}

bool DrawingGuessResultScene::init(int code) {
    if (!cocos2d::Scene::init()) return false;
    setName("DrawingGuessResultScene");
    // Every code other than kSuccessCode counts as a failure; play's own argument is ignored, so
    // the outcome is settled here.
    _success = code == kSuccessCode;
    auto* director = cocos2d::Director::getInstance();
    const cocos2d::Size vs = director->getVisibleSize();
    const Vec2 vo = director->getVisibleOrigin();
    const cocos2d::Size ws = director->getWinSize();

    cocos2d::Texture2D* star = director->getTextureCache()->addImage("particle_star.png");
    // A failure gets an emitter without particles. play leaves the star sweep out of its opening
    // in that case as well.
    _stars = ParticleStars::createWithTotalParticles(_success ? 200 : 0);
    if (_stars != nullptr) {
        if (star != nullptr) _stars->setTexture(star);
        _stars->setPosition(vo.x, ws.height);
        addChild(_stars, 2);
    }

    cocos2d::Sprite* background = ResultArt::sprite("fill_rect.png");
    background->setName("background");
    background->setAnchorPoint(Vec2::ZERO);
    // The sprite is stretched to the visible rectangle by the ratio of the sizes, for example 320
    // / 4 = 80 for a picture 4 points wide. A picture without a size keeps its scale, which avoids
    // a division by zero.
    const cocos2d::Size content = background->getContentSize();
    if (content.width > 0 && content.height > 0) {
        background->setScaleX(vs.width / content.width);
        background->setScaleY(vs.height / content.height);
    }
    background->setPosition(vo);
    background->setColor(_success ? DisplaySettings::ColorYellowSuccessBG
                                  : DisplaySettings::ColorGrayFailureBG);
    addChild(background, 0);

    // buildLabels has to come first: it also computes the card's edges, from which buildCard
    // places the pencil.
    buildLabels();
    buildCard();

    EventManager::GetInstance()->RegisterForEvent(this, &DrawingGuessResultScene::callbackfunc);
    EventManager::GetInstance()->RegisterForEvent(this, &DrawingGuessResultScene::refreshCoinCount);
    installSkipListener();
    return true;
}

// Creates the four text lines fully transparent, for play to fade in, and fixes the card's
// geometry that the pencil, the scribble, the pictures and the coins are placed by.
void DrawingGuessResultScene::buildLabels() {
    const cocos2d::Size ws = cocos2d::Director::getInstance()->getWinSize();
    const cocos2d::Size vs = cocos2d::Director::getInstance()->getVisibleSize();
    const Vec2 vo = cocos2d::Director::getInstance()->getVisibleOrigin();
    const float dmy = DisplaySettings::DoubleMarginY;
    const std::string headline =
        _success ? KDDictionary::GetRandomWinPhrase() : text("win_lose_screen.good_try");
    const std::string subline = text(_success ? "win_lose_screen.success" : "win_lose_screen.failure");
    _headline = label(headline, Fonts::GOTHAM_BLACK, 20);
    _headline->setName("headline");
    _headline->enableShadow(DisplaySettings::FadeHalfBlack, cocos2d::Size(0, 0.1f), 0);
    // Measured in the visible rectangle: on windows wider than the design's shape the window's own
    // top is cut off.
    const float top = vo.y + vs.height * 15 / 16;
    _headline->setPosition(ws.width / 2, top - dmy);
    _headline->setOpacity(0);
    addChild(_headline, 1);
    _subline = label(subline, Fonts::GOTHAM_BLACK, 6);
    _subline->setName("subline");
    _subline->enableShadow(DisplaySettings::FadeHalfBlack, cocos2d::Size(0, 0.05f), 0);
    // Just above the headline's box: set lower, on the headline's top, its letters ran into the
    // headline's box and it read as part of it.
    _subline->setPosition(ws.width / 2, _headline->getPositionY() + _headline->getContentSize().height / 2 +
                                            _subline->getContentSize().height / 2);
    _subline->setOpacity(0);
    addChild(_subline, 1);

    _cx = vo.x + vs.width / 2;
    _cy = vo.y + vs.height / 2;
    // The card takes 80% of the visible width and is 0.8 times as high as wide. In a visible area
    // of 320 by 480 at origin 0 it is 256 by 204.8, with left 32, right 288, bottom 137.6 and top
    // 342.4.
    _width = static_cast<float>(0.8 * static_cast<double>(vs.width));
    _height = 0.8f * _width;
    _left = _cx - _width / 2;
    _right = _cx + _width / 2;
    _bottom = _cy - _height / 2;
    _top = _cy + _height / 2;

    // Message and milestone start out empty and get their text in buildTimedControls, if at all.
    // They are created here regardless, since play fades all four labels without asking which of
    // them has a text.
    _message = label("", Fonts::GOTHAM_BLACK, 10);
    _message->setName("message");
    _message->enableShadow(DisplaySettings::FadeHalfBlack, cocos2d::Size(0, 0.15f), 0);
    _message->setWidth(vs.width);
    _message->setPosition(ws.width / 2, vo.y + vs.height * 13 / 16);
    _message->setOpacity(0);
    addChild(_message, 1);
    _milestone = label("", Fonts::GOTHAMNARROW_BOOK, 6);
    _milestone->setName("milestone");
    _milestone->setWidth(vs.width);
    _milestone->setPosition(_cx, _cy - _height / 2 - 12);
    _milestone->setOpacity(0);
    addChild(_milestone, 1);
}

void DrawingGuessResultScene::buildCard() {
    _pencil = ResultArt::sprite("pencil.png");
    _pencil->setName("pencil");
    // Anchored at the middle of its lower edge, so the pencil's position is the point that touches
    // the card. The sparks follow that same position.
    _pencil->setAnchorPoint(Vec2(0.5f, 0));
    _pencil->setPosition(_left, _top);
    addChild(_pencil, 0);
    // The draw node stays at the scene's origin, so segments can be given in scene coordinates
    // without conversion.
    _scribble = cocos2d::DrawNode::create();
    _scribble->setName("scribble");
    addChild(_scribble, 0);
}

void DrawingGuessResultScene::installSkipListener() {
    // The tap shortcut exists only under the experiment's value 1; otherwise no listener is
    // installed and the show has to run its course.
    if (ExperimentManager::getInstance()->getExperimentValue(ExperimentManager::KD_SKIP_TRANSITIONS_ON_TAP) !=
        1)
        return;
    auto* listener = cocos2d::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](cocos2d::Touch*, cocos2d::Event*) {
        // A tap leaves by the same door as the finished show: with a game on to the next turn,
        // without one back to the screen below.
        if (inGame()) {
            slideInNewSprites();
            return true;
        }
        // Touches that arrive after the scene has been left are still claimed, but must not pop a
        // second scene from the stack.
        if (_handedOver) return true;
        _handedOver = true;
        cocos2d::__NotificationCenter::getInstance()->postNotification(
            GameboardNotificationNames::DoneAnimation);
        cocos2d::Director::getInstance()->popScene();
        return true;
    };
    // Scene-graph priority places the scene behind its children, so a button drawn on it is
    // offered the touch first. The listener is bound to this node and goes with it, which keeps
    // the captured pointer valid.
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
}

// Looks up a player's picture by social id: the local one from the Facebook account, the other
// from the gameboard's user. Null when the user is unknown or the picture is not cached; nothing
// is loaded here.
cocos2d::Sprite* DrawingGuessResultScene::pictureFor(bool local) const {
    if (local) {
        return cachedPicture(Util::StringToInt(FacebookAccount::GetInstance()->GetUserID(), false));
    }
    const UserData* opponent = gameboardModel()->getOtherUser();
    return opponent != nullptr ? cachedPicture(static_cast<long long>(opponent->GetFacebookID())) : nullptr;
}

// Builds everything that depends on the game's state and then starts the main Sequence. The order
// counts: _nextRank decides where pictures go and whether a rival is shown, the bubbles are placed
// by the finished pictures, and buildTimedControls looks for the video bubble that showCoinsEarned
// may have added.
void DrawingGuessResultScene::play(int) {
    // The stars and the scribble's sparks are placed from the C generator, whose state is whatever
    // the screens before left (some seed it from the wall clock): seeded here from the result's clock,
    // the scene shows the same sparks for the same second.
    ResultRandom::seed();
    const int wordValue = gameboardModel()->getWordValue();
    // A value below 1 leaves the coin count as it was. It has to be set before showCoinsEarned,
    // which reads it for both the caption and the number of coins.
    if (wordValue >= 1) _coinCount = wordValue;
    const cocos2d::Size ws = cocos2d::Director::getInstance()->getWinSize();

    // The emitter sweeps along the window's top edge in 0.3 seconds and then stops emitting, while
    // stars already in the air live out their time.
    cocos2d::FiniteTimeAction* stars = nullptr;
    if (_stars != nullptr) {
        stars = cocos2d::TargetedAction::create(
            _stars, cocos2d::Sequence::create(cocos2d::MoveTo::create(0.3f, Vec2(ws.width, ws.height)),
                                              call([this] { stopParticleEffect(); }), nullptr));
    }
    // Interval 0 means every frame, so the sparks stay on the pencil. The scribble gets one tick
    // per 0.1 seconds, the length of a single pencil move, so that line and pencil advance at a
    // similar pace.
    schedule(CC_SCHEDULE_SELECTOR(DrawingGuessResultScene::tracePencilPosition), 0);
    schedule(CC_SCHEDULE_SELECTOR(DrawingGuessResultScene::drawScribble), 0.1f);

    Vec2 localPosition(_cx - _width / 5, _cy + _height / 5);
    const Vec2 opponentPosition(_cx + _width / 5, _cy + _height / 5);
    const bool playing = inGame();
    if (!playing) {
        const ResultSceneLinks::Blitzquiz& quiz = ResultSceneLinks::Get().blitzquiz;
        _nextRank = quiz.setAndGetUserChallengeDetails ? quiz.setAndGetUserChallengeDetails() : std::nullopt;
        // Without a next rank there is no rival to show, so the local picture moves from the left
        // half to the middle of the card.
        if (!_nextRank) localPosition = Vec2(_cx, _cy + _height / 5);
    }
    cocos2d::FiniteTimeAction* pencil =
        drawProfilePics(pictureFor(true), localPosition, pictureFor(false), opponentPosition);
    // Called for a failure too, where the label and coins it creates stay hidden because the
    // returned Sequence is not put among the steps.
    cocos2d::Sequence* coins = showCoinsEarned(true, "");

    auto* fades = cocos2d::Spawn::create(
        cocos2d::TargetedAction::create(_headline, cocos2d::FadeIn::create(0.5f)),
        cocos2d::TargetedAction::create(_subline, cocos2d::FadeIn::create(0.5f)),
        cocos2d::TargetedAction::create(_message, cocos2d::FadeIn::create(0.5f)),
        cocos2d::TargetedAction::create(_milestone, cocos2d::FadeIn::create(0.5f)), nullptr);
    // A Spawn lasts as long as its longest part, here the pencil: about 3.4 seconds with one
    // picture and 4.0 with two. The steps after it therefore wait until the pencil has gone.
    cocos2d::FiniteTimeAction* opening = _success && stars != nullptr
                                             ? cocos2d::Spawn::create(pencil, stars, fades, nullptr)
                                             : cocos2d::Spawn::create(pencil, fades, nullptr);

    // Creates a hidden bubble above a picture, sized by the picture's scaled width. With a picture
    // of 51.2 points it asks for 153.6 by 230.4. It can return null, so the users of both bubbles
    // check for that.
    auto bubbleOver = [this](cocos2d::Sprite* picture) -> ChatBubble* {
        const cocos2d::Rect box = picture->getBoundingBox();
        ChatBubble* bubble = ChatBubble::create(3 * box.size.width, 4.5f * box.size.width);
        if (bubble == nullptr) return nullptr;
        bubble->setVisible(false);
        bubble->setPosition(picture->getPositionX(),
                            picture->getPositionY() + box.size.height + bubble->getBoundingBox().size.height);
        addChild(bubble, 2);
        return bubble;
    };
    _bubble1 = bubbleOver(_localPicture);
    if (_bubble1 != nullptr) _bubble1->setName("bubble1");
    if (playing) {
        _bubble2 = bubbleOver(_opponentPicture);
        if (_bubble2 != nullptr) _bubble2->setName("bubble2");
    }

    cocos2d::Vector<cocos2d::FiniteTimeAction*> steps;
    steps.pushBack(opening);
    steps.pushBack(cocos2d::DelayTime::create(0.5f));
    // The pencil's path has already called this once. If the scribble was still unfinished then,
    // this later call removes its timer.
    steps.pushBack(call([this] { stopPencilTrace(); }));
    if (_success) {
        steps.pushBack(coins);
    } else {
        steps.pushBack(call([this] { showCorrectWord(); }));
    }
    if (playing) appendChatSteps(steps);
    steps.pushBack(cocos2d::DelayTime::create(0.5f));
    if (playing) {
        steps.pushBack(call([this] { slideInNewSprites(); }));
    } else {
        // Built right away rather than as a step, so the quiz controls can be used while the
        // pencil is still drawing. The texts it sets are in place before the labels fade in.
        buildTimedControls();
    }
    runAction(cocos2d::Sequence::create(steps));
}

// Appends the chat part for the current game mode. Bubble texts are set at once, while the steps
// only switch visibility later. Call it with an active game, since game() is used unchecked; when
// either player is missing it adds nothing and the main Sequence simply runs on.
void DrawingGuessResultScene::appendChatSteps(cocos2d::Vector<cocos2d::FiniteTimeAction*>& steps) {
    GameData* g = game();
    GameData::User* local = g->GetLocalUser();
    GameData::User* other = g->GetOtherUser();
    if (local == nullptr || other == nullptr) return;
    auto setBubble = [](ChatBubble* bubble, const std::string& comment) {
        if (bubble != nullptr) bubble->SetText(Util::StrCapitalize(comment));
    };
    auto first = [this] { showChatCommentFirst(); };
    auto second = [this] { showChatCommentSecond(); };
    const UserData* opponent = g->GetNonLocalPlayer();
    const std::string opponentId = opponent != nullptr ? std::to_string(opponent->GetUserID()) : "";
    switch (g->GetGameMode()) {
        case 1:
            // The local player is about to be asked for a new comment on this guess, so the one
            // from an earlier turn is dropped first. Without an answer it stays empty in the game
            // object.
            local->LastGuessComment.clear();
            if (!other->LastDrawComment.empty()) {
                setBubble(_bubble2, other->LastDrawComment);
                steps.pushBack(cocos2d::DelayTime::create(0.2f));
                steps.pushBack(call(second));
                steps.pushBack(cocos2d::DelayTime::create(3.0f));
            }
            steps.pushBack(cocos2d::DelayTime::create(0.1f));
            steps.pushBack(call([this] { showMessageBox(); }));
            // The time the player has to tap the box. With an opponent's comment before it this
            // mode adds 0.2 + 3.0 + 0.1 + 3.0 = 6.3 seconds, and play waits another 0.5 before it
            // moves on. A tap cancels the countdown through onMessageClicked.
            steps.pushBack(cocos2d::DelayTime::create(3.0f));
            return;
        case 2:
            // Each comment gets its three seconds only when there is one, so an empty comment
            // costs no waiting time. The local one comes first, and showing the second hides it.
            if (!local->LastDrawComment.empty()) {
                setBubble(_bubble1, local->LastDrawComment);
                steps.pushBack(cocos2d::DelayTime::create(0.2f));
                steps.pushBack(call(first));
                steps.pushBack(cocos2d::DelayTime::create(3.0f));
            }
            if (!other->LastGuessComment.empty()) {
                setBubble(_bubble2, other->LastGuessComment);
                steps.pushBack(call(second));
                steps.pushBack(cocos2d::DelayTime::create(3.0f));
                if (opponent != nullptr) {
                    XTracker::GetTracker()->LogCount("chat", "chat_me_guess_friend",
                                                     other->LastGuessComment.c_str(), opponentId.c_str(),
                                                     nullptr, nullptr, 1);
                }
            }
            return;
        case 3:
            if (!local->LastDrawComment.empty()) {
                setBubble(_bubble1, local->LastDrawComment);
                steps.pushBack(cocos2d::DelayTime::create(0.2f));
                steps.pushBack(call(first));
                steps.pushBack(cocos2d::DelayTime::create(3.0f));
                if (opponent != nullptr) {
                    XTracker::GetTracker()->LogCount("chat", "chat_friend_guess_me",
                                                     local->LastGuessComment.c_str(), opponentId.c_str(),
                                                     nullptr, nullptr, 1);
                }
            }
            return;
        default:
            return;
    }
}

void DrawingGuessResultScene::stopParticleEffect() {
    if (_stars != nullptr) _stars->stopSystem();
}

// At most one bubble is visible at a time: each of the two methods hides the other's bubble before
// it shows its own. A bubble without text stays hidden, so the text has to be set before this is
// called.
void DrawingGuessResultScene::showChatCommentFirst() {
    if (_bubble2 != nullptr) _bubble2->setVisible(false);
    if (_bubble1 != nullptr && !_bubble1->isEmpty()) _bubble1->setVisible(true);
}

void DrawingGuessResultScene::showChatCommentSecond() {
    if (_bubble1 != nullptr) _bubble1->setVisible(false);
    if (_bubble2 != nullptr && !_bubble2->isEmpty()) _bubble2->setVisible(true);
}

// Adds the caption, the coins and perhaps the video bubble to the scene in hidden form, and
// returns the Sequence that reveals them. Nothing shows until the caller runs it. refreshCoinCount
// uses it again with its own caption and without the video offer.
cocos2d::Sequence* DrawingGuessResultScene::showCoinsEarned(bool allowWatchToEarn, std::string caption) {
    // One hop goes up 25, up another 30 and down 25 again, so a coin comes to rest 30 points above
    // the place it is given below.
    auto* b = cocos2d::EaseBounceIn::create(cocos2d::MoveBy::create(0.08f, Vec2(0, -25)));
    auto* bounce = cocos2d::Sequence::create(cocos2d::Show::create(), b->reverse(),
                                             cocos2d::MoveBy::create(0.03f, Vec2(0, 30)),
                                             cocos2d::DelayTime::create(0.0001f), b, nullptr);
    // The default caption names the coins it counts out: "Coins earned: {{score3}}".
    if (caption.empty())
        caption = LocalizationManager::GetInstance()->FormatString(text("win_lose_screen.coins_earned"), "score3",
                                                                   _coinCount);
    // A second call replaces the caption. Without the removal the old and new texts would lie on
    // top of each other.
    if (_coinsLabel != nullptr) _coinsLabel->removeFromParentAndCleanup(true);
    _coinsLabel = label(caption, Fonts::GOTHAM_BLACK, 8);
    _coinsLabel->setName("coinsLabel");
    _coinsLabel->setColor(color3(DisplaySettings::ColorSkyBlue));
    _coinsLabel->setOpacity(0);
    _coinsLabel->setPosition(_cx, _cy - _height / 5);
    addChild(_coinsLabel, 0);

    cocos2d::Vector<cocos2d::FiniteTimeAction*> steps;
    steps.pushBack(cocos2d::TargetedAction::create(
        _coinsLabel, cocos2d::Sequence::create(cocos2d::FadeIn::create(0), nullptr)));
    _coinSprites.clear();
    const float dmy = DisplaySettings::DoubleMarginY;
    const float cw = ResultArt::sprite("icon_coin_amount1.png")->getContentSize().width;
    const int n = _coinCount;
    for (int i = 0; i < n; ++i) {
        cocos2d::Sprite* coin = ResultArt::sprite("icon_coin_amount1.png");
        coin->setName("coin");
        // Neighbours are half a coin apart and so overlap. With three coins 20 wide they stand at
        // _cx - 15 + 5 = _cx - 10, then _cx, then _cx + 10.
        const float x = _cx - static_cast<float>(n) * cw / 4 + static_cast<float>(i) * cw / 2 + 5;
        const float y = _cy - _height / 5 - coin->getContentSize().height * coin->getScaleY() - 2 * dmy;
        coin->setPosition(x, y);
        cocos2d::Label* plus = label("+1", Fonts::GOTHAM_BLACK, 6);
        plus->setName("coinPlus");
        plus->setPosition(x, y + coin->getContentSize().height - 15);
        coin->setVisible(false);
        plus->setOpacity(0);
        _coinSprites.pushBack(coin);
        addChild(coin, 0);
        addChild(plus, 3);
        // An action keeps the state of a single target, hence a clone of the hop for each coin.
        // Hop and "+1" run together and take 0.3 seconds, the longer of the two; five coins thus
        // need about 1.5 seconds, each followed by its sound.
        steps.pushBack(cocos2d::Spawn::create(
            cocos2d::TargetedAction::create(coin, bounce->clone()),
            cocos2d::TargetedAction::create(
                plus, cocos2d::Sequence::create(cocos2d::FadeIn::create(0.2f), cocos2d::FadeOut::create(0.1f),
                                                nullptr)),
            nullptr));
        steps.pushBack(call([] { SoundManager::GetInstance()->PlaySound(SoundTrackEarn); }));
    }

    // The offer belongs to a won quiz round. The ad manager is asked last, after the cheaper
    // conditions have passed.
    const bool offerVideo = !inGame() && _success &&
                            LocalNotificationManager::IsAdColonyBlitzquizRewardEnabled() &&
                            allowWatchToEarn && AdManager::IsCoinAdAvailable();
    if (offerVideo) {
        if (cocos2d::Node* button = Watch2EarnBubbleButton::create()) {
            const cocos2d::Size vs = cocos2d::Director::getInstance()->getVisibleSize();
            const Vec2 vo = cocos2d::Director::getInstance()->getVisibleOrigin();
            button->setOpacity(0);
            // Under the card, but whole inside the window: on the wide windows the card reaches down to
            // the window's bottom and the bubble hung half below it.
            const float lowest = vo.y + button->getContentSize().height * button->getAnchorPoint().y +
                                 DisplaySettings::DefaultMarginY;
            // The higher of two places wins: 3 points under the card, or the lowest spot that
            // still shows the whole bubble. With a height of 40, a middle anchor, a margin of 5
            // and origin 0, that lowest spot is 25.
            button->setPosition(_cx, std::max(_cy - _height / 2 - 3, lowest));
            button->setName(kVideoBubbleName);
            addChild(button, 3);
            // Appended after the coins, so the bubble becomes visible once they have been counted
            // out.
            steps.pushBack(cocos2d::TargetedAction::create(
                button, cocos2d::Sequence::create(cocos2d::FadeIn::create(0), nullptr)));
            // The bubble takes the place under the card where buildLabels put the milestone, so
            // that line moves to a height measured from the window's bottom.
            _milestone->setPositionY(vo.y + vs.height / 10 + 3 * dmy);
        }
    }
    return cocos2d::Sequence::create(steps);
}

// Counts out a changed amount in place of the first one. The new count has to be stored before
// showCoinsEarned reads it; an empty event text brings back the default caption with that count.
void DrawingGuessResultScene::refreshCoinCount(RefreshCoinsAnimationEvent* event) {
    for (cocos2d::Node* coin : _coinSprites) coin->removeFromParentAndCleanup(true);
    _coinSprites.clear();
    _coinCount = event->amount;
    runAction(showCoinsEarned(false, event->text));
}

// Takes the place of the coins after a failed guess: a caption in the middle of the card and the
// word itself 20 points below.
void DrawingGuessResultScene::showCorrectWord() {
    cocos2d::Label* spoiler = label(text("win_lose_screen.word_spoiler"), Fonts::GOTHAM_BLACK, 8);
    spoiler->setName("spoiler");
    spoiler->setColor(color3(DisplaySettings::ColorSkyBlue));
    spoiler->setPosition(_cx, _cy);
    addChild(spoiler, 0);
    cocos2d::Label* word = label(gameboardModel()->getWord(), Fonts::GOTHAM_BLACK, 10);
    word->setName("word");
    word->setPosition(_cx, _cy - 20);
    addChild(word, 0);
}

void DrawingGuessResultScene::showMessageBox() {
    _textField = TextInputField::create();
    if (_textField == nullptr) return;
    _textField->setName("messageBox");
    const cocos2d::Size vs = cocos2d::Director::getInstance()->getVisibleSize();
    const Vec2 vo = cocos2d::Director::getInstance()->getVisibleOrigin();
    const cocos2d::Size field = _textField->getContentSize();
    // The box starts just outside the right edge and slides left by the visible width, ending
    // flush with the left edge. In a window 320 wide, a centred field of 320 moves its centre from
    // 480 to 160.
    _textField->setPosition(Vec2(vo.x + vs.width + field.width / 2, vo.y + field.height / 2));
    addChild(_textField, 0);
    // The field is a touch-enabled widget: its own touch events are the ones it receives.
    _textField->addTouchEventListener([this](cocos2d::Ref*, cocos2d::ui::Widget::TouchEventType type) {
        if (type == cocos2d::ui::Widget::TouchEventType::BEGAN) {
            SoundManager::GetInstance()->PlaySound(SoundTrackButtonPressed);
            onMessageClicked();
        } else if (type == cocos2d::ui::Widget::TouchEventType::ENDED) {
            SoundManager::GetInstance()->PlaySound(SoundTrackButtonReleased);
        }
    });
    // This action runs on the field, not on the scene, so stopAllActions in onMessageClicked does
    // not freeze the box halfway when it is tapped early.
    _textField->runAction(cocos2d::MoveBy::create(0.5f, Vec2(-vs.width, 0)));
}

void DrawingGuessResultScene::onMessageClicked() {
    // Stops the main Sequence, which would otherwise change scenes while the player is typing.
    // From here the show goes on through callbackfunc, whose two branches each schedule the
    // hand-over again, or through a skip tap.
    stopAllActions();
    InputDialogManager::GetInstance()->ShowInputDialog(
        text("done_drawing_menu.message").c_str(), text("chat.message").c_str(), "",
        text("form_prompt_ok").c_str(), text("form_prompt_cancel").c_str(), false);
}

void DrawingGuessResultScene::callbackfunc(MessageSendEvent* event) {
    // An empty text is treated as a cancelled dialog. The box then stays visible for the last
    // second, while an entered text hides it to make room for the bubble.
    if (event->text.empty()) {
        onMessageCancelled();
        return;
    }
    if (_textField != nullptr) _textField->setVisible(false);
    onMessageEntered(event->text);
}

void DrawingGuessResultScene::onMessageEntered(std::string entered) {
    // Kept in a member because the text is used a moment later, when this call and its argument
    // are gone.
    _enteredComment = std::move(entered);
    runAction(cocos2d::Sequence::create(cocos2d::DelayTime::create(0.1f),
                                        call([this] { showAndSaveEnteredChatComment(); }), nullptr));
}

void DrawingGuessResultScene::showAndSaveEnteredChatComment() {
    // The text goes in before the bubble is shown, since showChatCommentFirst skips an empty one.
    // The bubble gets the capitalised form, while the game stores the comment as it was typed.
    if (_bubble1 != nullptr) _bubble1->SetText(Util::StrCapitalize(_enteredComment));
    showChatCommentFirst();
    if (GameData* g = game()) {
        if (GameData::User* local = g->GetLocalUser()) local->LastGuessComment = _enteredComment;
        // The game has to be saved by the manager it came from; isRandomGame applies the same
        // precedence as game(), so the two agree.
        if (isRandomGame()) {
            VirusGameManager::GetInstance()->SaveVGame(g, false);
        } else {
            GameDataManager::GetInstance()->SaveGame(g, false);
        }
    }
    _enteredComment.clear();
    // Leaves the player's own comment on screen for 1.5 seconds before the next scene slides in.
    runAction(cocos2d::Sequence::create(cocos2d::DelayTime::create(1.5f),
                                        call([this] { slideInNewSprites(); }), nullptr));
}

void DrawingGuessResultScene::onMessageCancelled() {
    runAction(cocos2d::Sequence::create(cocos2d::DelayTime::create(1.0f),
                                        call([this] { slideInNewSprites(); }), nullptr));
}

// The way out when a game is active, reached from the end of the main Sequence, from a tap and
// from both answers to the comment dialog. These can overlap, for example a tap during the last
// delay; the flag lets the first one through and turns the others into no-ops.
void DrawingGuessResultScene::slideInNewSprites() {
    if (_handedOver) return;
    _handedOver = true;
    StartNextTurnScene* next = StartNextTurnScene::create(_success ? kSuccessCode : kFailureCode);
    if (next == nullptr) return;
    // This replaces the result scene instead of stacking on it, so the next turn cannot pop back
    // to it.
    cocos2d::Director::getInstance()->replaceScene(cocos2d::TransitionSlideInT::create(1.0f, next));
}

// Sets the milestone and overtaking texts and adds the continue button, with a share button beside
// it when a friend was overtaken and the account is logged in. The quiz links are optional
// functions: an unset one counts as 0 or false.
void DrawingGuessResultScene::buildTimedControls() {
    const ResultSceneLinks::Blitzquiz& quiz = ResultSceneLinks::Get().blitzquiz;
    const int mode = quiz.challengeMode ? quiz.challengeMode() : 0;
    const int pending = quiz.guessesPendingForNextMilestone ? quiz.guessesPendingForNextMilestone() : 0;
    if (mode != 2 && mode != 3 && pending >= 1) {
        // The singular has a text of its own: 1 pending guess takes the "_one" key, 2 or more the
        // general one with the number filled in.
        const char* key = pending == 1 ? "weekly_challenge.reward_screen.next_milestone_one"
                                       : "weekly_challenge.reward_screen.next_milestone";
        _milestone->setString(
            LocalizationManager::GetInstance()->FormatString(text(key), "nxt_mile", pending));
    }
    const cocos2d::Size vs = cocos2d::Director::getInstance()->getVisibleSize();
    const Vec2 vo = cocos2d::Director::getInstance()->getVisibleOrigin();
    const float dmx = DisplaySettings::DoubleMarginX;

    CustomButton* share = nullptr;
    const bool timer = quiz.isTimerEnabled && quiz.isTimerEnabled();
    if (timer && _nextRank) {
        if (FacebookImpl::GetInstance()->GetIsLoggedIn()) {
            share = CustomButton::create("fbshare2.png", "", "", cocos2d::ui::Widget::TextureResType::PLIST);
            if (share != nullptr) {
                share->setName("share");
                share->setTitleText(text("fb_invite_screen.share"));
                share->setTitleFontName(Fonts::GOTHAM_BLACK);
                share->setTitleFontSize(10);
                share->getTitleRenderer()->enableShadow(cocos2d::Color4B::GRAY, cocos2d::Size(0, 0.05f), 0);
                share->setAnchorPoint(Vec2(0.5f, 0.5f));
                share->ignoreContentAdaptWithSize(false);
                share->addClickEventListener([](cocos2d::Ref*) {
                    const ResultSceneLinks::Blitzquiz& q = ResultSceneLinks::Get().blitzquiz;
                    if (q.postOvertakenFriend) q.postOvertakenFriend();
                });
                addChild(share, 0);
            }
        }
        // Set whether or not the share button could be created, so a player who is not logged in
        // still learns of the new rank.
        _message->setString(text("win_lose_screen.overtaken"));
    }

    CustomButton* button =
        CustomButton::create("bluebutton2.png", "", "", cocos2d::ui::Widget::TextureResType::PLIST);
    if (button == nullptr) return;
    button->setName("continue");
    button->setTitleText(text("weekly_challenge.home_screen.continue_challenge"));
    button->setTitleFontName(Fonts::GOTHAM_BLACK);
    button->setTitleFontSize(10);
    button->getTitleRenderer()->enableShadow(cocos2d::Color4B(0, 102, 153, 255), cocos2d::Size(0, 0.05f), 0);
    button->setAnchorPoint(Vec2(0.5f, 0.5f));
    button->setPosition(
        Vec2(vo.x + vs.width / 2, vo.y + vs.height / 18 + button->getNormalButtonSize().height));
    // Without this the widget would go back to its texture's size and ignore the content size set
    // from the title below.
    button->ignoreContentAdaptWithSize(false);
    const cocos2d::Size title = button->getTitleRenderer()->getContentSize();
    button->setContentSize(
        cocos2d::Size(title.width + 2 * dmx, title.height + 2 * DisplaySettings::DefaultMarginY));
    button->addClickEventListener([this](cocos2d::Ref* sender) {
        // The button stops listening at its first click, and the flag covers the case where a skip
        // tap came first. The notification goes out before the pop, so its observers run while
        // this scene is still the current one.
        _eventDispatcher->pauseEventListenersForTarget(static_cast<cocos2d::Node*>(sender), false);
        if (_handedOver) return;
        _handedOver = true;
        cocos2d::__NotificationCenter::getInstance()->postNotification(
            GameboardNotificationNames::DoneAnimation);
        cocos2d::Director::getInstance()->popScene();
    });
    addChild(button, 0);
    if (share == nullptr) {
        keepVideoBubbleOff(button);
        return;
    }
    // The pair stands around the middle with a gap of 2 * dmx. For a width of 100, dmx 10 and a
    // window of 320 the centres are 100 and 220, so the boxes span 50 to 150 and 170 to 270. Both
    // sizes have to be final before this.
    button->setPositionX(vo.x + vs.width / 2 - button->getContentSize().width / 2 - dmx);
    share->setContentSize(button->getContentSize());
    share->setPosition(
        Vec2(vo.x + vs.width / 2 + share->getContentSize().width / 2 + dmx, button->getPositionY()));
    keepVideoBubbleOff(button);
    keepVideoBubbleOff(share);
}

// The video bubble hangs under the card, where the wide windows also put the continue button and the
// coins' caption: a bubble that would cover the button stands beside it (right, else left) at its height,
// where the window has room, else just above it.
void DrawingGuessResultScene::keepVideoBubbleOff(const cocos2d::Node* button) {
    cocos2d::Node* bubble = getChildByName(kVideoBubbleName);
    // No bubble is the usual case when the video was not offered; there is nothing to move then.
    if (bubble == nullptr || button == nullptr) return;
    const cocos2d::Rect next = button->getBoundingBox();
    const cocos2d::Rect own = bubble->getBoundingBox();
    if (!own.intersectsRect(next)) return;
    const cocos2d::Vec2 vo = cocos2d::Director::getInstance()->getVisibleOrigin();
    const cocos2d::Size vs = cocos2d::Director::getInstance()->getVisibleSize();
    const float gap = DisplaySettings::DefaultMarginX;
    // From the bubble's box to its position: the anchor's offset.
    const cocos2d::Vec2 anchor = bubble->getPosition() - own.origin;
    const float y = next.getMidY() - own.size.height / 2 + anchor.y;
    // With a window 320 wide, a gap of 10 and a button from 110 to 210, a bubble 80 wide fits on
    // the right: 210 + 10 + 80 = 300. At 120 wide it needs 340 there and would start at -20 on the
    // left, so it goes above.
    if (next.getMaxX() + gap + own.size.width <= vo.x + vs.width) {
        bubble->setPosition(next.getMaxX() + gap + anchor.x, y);
    } else if (next.getMinX() - gap - own.size.width >= vo.x) {
        bubble->setPosition(next.getMinX() - gap - own.size.width + anchor.x, y);
    } else {
        // Shifts by the difference between the wanted and the present lower edge. With the
        // button's top at 90, a margin of 6 and the bubble's lower edge at 70 it rises by 26, to
        // 96.
        bubble->setPositionY(bubble->getPositionY() + next.getMaxY() + DisplaySettings::DefaultMarginY - own.getMinY());
    }
}

// The pencil opening: scribble across the card, frame the pictures, fly off.

cocos2d::FiniteTimeAction* DrawingGuessResultScene::drawProfilePics(cocos2d::Sprite* localPicture,
                                                                    cocos2d::Vec2 localPosition,
                                                                    cocos2d::Sprite* opponentPicture,
                                                                    cocos2d::Vec2 opponentPosition) {
    // Has to run before the path is built: the corners come from the scaled pictures' boxes, and
    // _opponentShown is decided in there.
    addPictureAndLabels(localPicture, localPosition, opponentPicture, opponentPosition);
    // Lifts the pencil above the pictures, names and frames at order 0, which are added later and
    // would otherwise cover it.
    _pencil->setLocalZOrder(2);
    const Vec2 start = _pencil->getPosition();

    cocos2d::Vector<cocos2d::FiniteTimeAction*> path;
    if (_success) path.pushBack(call([this] { startSquiggleParticleAnimation(); }));
    path.pushBack(cocos2d::RotateTo::create(0, 35));
    // A zigzag between the top and left edges, whose reach grows by a seventh per round. The next
    // loop mirrors it between the right and bottom edges. Together they are 28 moves of 0.1
    // seconds, 2.8 in all, which covers the scribble's 25 ticks.
    for (int i = 0; i < 7; ++i) {
        path.pushBack(cocos2d::MoveTo::create(0.1f, Vec2(_left + static_cast<float>(i) * _width / 7, _top)));
        path.pushBack(cocos2d::MoveTo::create(0.1f, Vec2(_left, _top - static_cast<float>(i) * _height / 7)));
    }
    for (int j = 0; j < 7; ++j) {
        path.pushBack(
            cocos2d::MoveTo::create(0.1f, Vec2(_right, _top - static_cast<float>(j) * _height / 7)));
        path.pushBack(
            cocos2d::MoveTo::create(0.1f, Vec2(_left + static_cast<float>(j) * _width / 7, _bottom)));
    }
    path.pushBack(cocos2d::RotateTo::create(0.001f, 0));
    // Emission stops before the sparks are unhooked from the pencil, so none are emitted while it
    // frames the pictures.
    path.pushBack(call([this] { stopSquiggleParticleAnimation(); }));
    path.pushBack(call([this] { stopPencilTrace(); }));
    path.pushBack(cocos2d::RotateTo::create(0.001f, 45));

    const cocos2d::Rect local = _localPicture->getBoundingBox();
    path.pushBack(cocos2d::MoveTo::create(0.1f, Vec2(local.getMaxX(), local.getMaxY())));
    // The picture appears as the pencil reaches its first corner. The pencil then goes once round
    // the box and ends where it began.
    path.pushBack(call([this] { showUser1Pic(); }));
    for (const Vec2& corner :
         {Vec2(local.getMinX(), local.getMaxY()), Vec2(local.getMinX(), local.getMinY()),
          Vec2(local.getMaxX(), local.getMinY()), Vec2(local.getMaxX(), local.getMaxY())}) {
        path.pushBack(cocos2d::MoveTo::create(0.1f, corner));
    }
    // False when there is neither a game nor a rival in the ranking; the pencil then leaves after
    // the first picture.
    if (_opponentShown) {
        const cocos2d::Rect other = _opponentPicture->getBoundingBox();
        path.pushBack(cocos2d::RotateTo::create(0.1f, 330));
        path.pushBack(cocos2d::MoveTo::create(0.1f, Vec2(other.getMinX(), other.getMaxY())));
        path.pushBack(call([this] { showUser2Pic(); }));
        for (const Vec2& corner :
             {Vec2(other.getMaxX(), other.getMaxY()), Vec2(other.getMaxX(), other.getMinY()),
              Vec2(other.getMinX(), other.getMinY()), Vec2(other.getMinX(), other.getMaxY())}) {
            path.pushBack(cocos2d::MoveTo::create(0.1f, corner));
        }
    }
    // The target is derived from the start at the card's top left corner: (32, 342.4) gives (64,
    // 410.9). That can still lie inside the window, which is why the pencil is hidden afterwards.
    path.pushBack(cocos2d::MoveTo::create(0.1f, Vec2(2 * start.x, 1.2f * start.y)));
    path.pushBack(cocos2d::Hide::create());
    return cocos2d::TargetedAction::create(_pencil, cocos2d::Sequence::create(path));
}

void DrawingGuessResultScene::addPictureAndLabels(cocos2d::Sprite* localPicture, cocos2d::Vec2 localPosition,
                                                  cocos2d::Sprite* opponentPicture,
                                                  cocos2d::Vec2 opponentPosition) {
    // A quarter of the card's height, the same measure addOpponentSide uses. Width and height are
    // scaled separately, so a picture that is not square becomes square.
    const float size = _height / 4;
    auto fit = [size](cocos2d::Sprite* picture) {
        const cocos2d::Size content = picture->getContentSize();
        if (content.width > 0 && content.height > 0) {
            picture->setScaleX(size / content.width);
            picture->setScaleY(size / content.height);
        }
    };
    _localPicture = localPicture != nullptr ? localPicture : ResultArt::sprite("generic_profile.png");
    _localPicture->setName("localPicture");
    fit(_localPicture);
    _localPicture->setPosition(localPosition);
    _localPicture->setVisible(false);
    addChild(_localPicture, 0);

    const UserData* me = UserManager::GetInstance()->GetLocalUserData();
    _localName = label(Util::GetTruncatedString(me != nullptr ? me->GetDisplayUserName() : ""),
                       Fonts::GOTHAMNARROW_MEDIUM, 7);
    _localName->setName("localName");
    _localName->setVisible(false);
    const bool playing = inGame();
    // In a game the name stands above the picture, growing upwards from its top edge; in the quiz
    // it hangs below it.
    if (playing) {
        _localName->setAnchorPoint(Vec2(0.5f, 0));
        _localName->setPosition(localPosition.x, localPosition.y + size / 2);
    } else {
        _localName->setAnchorPoint(Vec2(0.5f, 1));
        _localName->setPosition(localPosition.x, localPosition.y - size / 2);
    }
    addChild(_localName, 0);

    const ResultSceneLinks::Blitzquiz& quiz = ResultSceneLinks::Get().blitzquiz;
    const bool timer = !playing && quiz.isTimerEnabled && quiz.isTimerEnabled();
    if (timer) {
        const int seconds = quiz.timeTakenForGuess ? quiz.timeTakenForGuess() : 0;
        _localTime =
            cocos2d::Label::createWithTTF(Util::SecondsToCompleteString(seconds), Fonts::GOTHAM_BLACK, 8);
        if (_localTime != nullptr) {
            _localTime->setAnchorPoint(Vec2(0.5f, 1));
            _localTime->setPosition(_localName->getPositionX(),
                                    _localName->getPositionY() - _localName->getContentSize().height - 8);
            _localTime->setAnchorPoint(Vec2(0.5f, 0));
            _localTime->setVisible(false);
            addChild(_localTime, 0);
        }
        if (_nextRank) {
            _greenArrow = ResultArt::sprite("white-arrow.png");
            _greenArrow->setColor(color3(DisplaySettings::ColorArrowGreen));
            _greenArrow->setPosition(_localPicture->getPosition());
            _greenArrow->setVisible(false);
            // The arrow is 1.7 times as large as the picture, so that it shows around it: 87
            // points for a picture of 51.2. The lower bound of 1 avoids a division by zero for an
            // arrow without a size.
            _greenArrow->setScaleX(1.7f * _localPicture->getBoundingBox().size.width /
                                   std::max(1.0f, _greenArrow->getContentSize().width));
            _greenArrow->setScaleY(1.7f * _localPicture->getBoundingBox().size.height /
                                   std::max(1.0f, _greenArrow->getContentSize().height));
            _greenArrow->setAnchorPoint(Vec2(0.5f, 0));
            _greenArrow->setPositionY(_localPicture->getPositionY() - size / 2);
            addChild(_greenArrow, 0);
            // At equal order, children are drawn in the order they were added. Picture, name and
            // time were added before the arrow, so they are taken out and added again to lie on
            // top of it.
            for (cocos2d::Node* node :
                 {static_cast<cocos2d::Node*>(_localPicture), static_cast<cocos2d::Node*>(_localName),
                  static_cast<cocos2d::Node*>(_localTime)}) {
                if (node == nullptr) continue;
                // Removal drops the parent's reference, perhaps the last one, so the node is held
                // until the scene owns it again. Passing false for cleanup keeps its actions and
                // timers.
                node->retain();
                node->removeFromParentAndCleanup(false);
                addChild(node, 0);
                node->release();
            }
        }
    }
    addOpponentSide(opponentPicture, opponentPosition);
}

// Tries the user manager's record first, then the active regular game's other player, and falls
// back on the gameboard's plain user name when the result is empty. A known record with an empty
// display name goes straight to that fallback. Without an opponent the name is empty.
std::string DrawingGuessResultScene::opponentName() const {
    const UserData* record = gameboardModel()->getOtherUser();
    if (record == nullptr) return "";
    std::string name;
    if (const UserData* known =
            UserManager::GetInstance()->GetUserData(std::to_string(record->GetUserID()))) {
        name = known->GetDisplayUserName();
    } else if (GameData* g = GameDataManager::GetInstance()->GetActiveGameData()) {
        GameData::User* other = g->GetOtherUser();
        const UserData* player =
            other != nullptr ? UserManager::GetInstance()->GetUserData(other->UserID) : nullptr;
        if (player != nullptr) name = player->GetDisplayUserName();
    }
    return name.empty() ? record->GetUserName() : name;
}

// Prepares the opponent's picture and name, but adds them to the scene only in a game or for an
// overtaken rival in the timed quiz. Other methods have to go by _opponentShown, not by the
// pointers, to know whether this side is on screen.
void DrawingGuessResultScene::addOpponentSide(cocos2d::Sprite* picture, cocos2d::Vec2 position) {
    const float size = _height / 4;
    _opponentPicture = picture != nullptr ? picture : ResultArt::sprite("generic_profile.png");
    _opponentPicture->setName("opponentPicture");
    const cocos2d::Size content = _opponentPicture->getContentSize();
    if (content.width > 0 && content.height > 0) {
        _opponentPicture->setScaleX(_height * 0.25f / content.width);
        _opponentPicture->setScaleY(_height * 0.25f / content.height);
    }
    _opponentPicture->setCascadeOpacityEnabled(true);
    _opponentPicture->setPosition(position);
    _opponentPicture->setVisible(false);
    _opponentName = label(Util::GetTruncatedString(opponentName()), Fonts::GOTHAMNARROW_MEDIUM, 7);
    _opponentName->setName("opponentName");
    _opponentName->setAnchorPoint(Vec2(0.5f, 0));
    _opponentName->setPosition(position.x, position.y + size / 2);
    _opponentName->setVisible(false);

    if (inGame()) {
        addChild(_opponentPicture, 0);
        addChild(_opponentName, 0);
        _opponentShown = true;
        return;
    }
    const ResultSceneLinks::Blitzquiz& quiz = ResultSceneLinks::Get().blitzquiz;
    if (!(quiz.isTimerEnabled && quiz.isTimerEnabled()) || !_nextRank) return;
    _redArrow = ResultArt::sprite("white-arrow.png");
    _redArrow->setColor(color3(DisplaySettings::ColorArrowRed));
    _redArrow->setPosition(position);
    _redArrow->setVisible(false);
    // Uses the same picture as the local player's arrow, turned upside down. It hangs from the
    // picture's top edge, while the green one rises from the bottom edge.
    _redArrow->setFlippedY(true);
    _redArrow->setScaleX(1.7f * size / std::max(1.0f, _redArrow->getContentSize().width));
    _redArrow->setScaleY(1.7f * size / std::max(1.0f, _redArrow->getContentSize().height));
    _redArrow->setAnchorPoint(Vec2(0.5f, 1));
    _redArrow->setPositionY(position.y + size / 2);
    addChild(_redArrow, 0);
    // Added after the arrow so that they are drawn over it; this side needs no reordering like the
    // local one.
    addChild(_opponentPicture, 0);
    addChild(_opponentName, 0);
    _opponentTime = cocos2d::Label::createWithTTF(Util::SecondsToCompleteString(_nextRank->seconds),
                                                  Fonts::GOTHAM_BLACK, 8);
    if (_opponentTime != nullptr) {
        _opponentTime->setAnchorPoint(Vec2(0.5f, 0));
        _opponentTime->setPosition(position.x, position.y + size / 2);
        _opponentTime->setVisible(false);
        addChild(_opponentTime, 0);
        // In the quiz the rival comes from the ranking, so this name replaces the one opponentName
        // found from the gameboard.
        _opponentName->setString(_nextRank->displayName);
        _opponentName->setPosition(
            _opponentTime->getPositionX(),
            _opponentTime->getPositionY() + _opponentTime->getContentSize().height / 2 + 2);
    }
    _opponentShown = true;
}

void DrawingGuessResultScene::tracePencilPosition(float) {
    // The sparks exist only for a success with a loaded particle file; in all other cases the
    // timer runs without effect.
    if (_squiggle != nullptr) _squiggle->setPosition(_pencil->getPosition());
}

void DrawingGuessResultScene::stopPencilTrace() {
    unschedule(CC_SCHEDULE_SELECTOR(DrawingGuessResultScene::tracePencilPosition));
    // The scribble's timer survives this call as long as the drawing is unfinished, so a slow
    // device still gets a complete card. play calls again half a second after the opening.
    if (_stageA && _stageC) unschedule(CC_SCHEDULE_SELECTOR(DrawingGuessResultScene::drawScribble));
}

void DrawingGuessResultScene::segment(cocos2d::Vec2 from, cocos2d::Vec2 to) {
    const cocos2d::Color3B c =
        _success ? DisplaySettings::ColorCoffeeScribbler : DisplaySettings::ColorGrayScribbler;
    _scribble->drawSegment(from, to, _segmentRadius, cocos2d::Color4F(cocos2d::Color4B(c.r, c.g, c.b, 255)));
}

// Draws the next stretch of one unbroken line through three stages. Each stage counts its steps
// from 1 and must end where the next begins. At 11, 5 and 11 steps, with the last tick of one
// stage also drawing the first step of the next, it takes 25 ticks, about 2.5 seconds.
void DrawingGuessResultScene::drawScribble(float) {
    // The edge points are laid on the first tick, so the counter has to stand at 1 when the timer
    // starts. There are 8 points along the top and bottom and 10 along each side, the spare ones
    // being the card's corners.
    if (_scribbleStep == 1 && !_stageA) {
        for (int i = 0; i <= 7; ++i) {
            const float x = _left + static_cast<float>(i) * _width / 7;
            _topPoints[i] = Vec2(x, _top);
            _bottomPoints[i] = Vec2(x, _bottom);
        }
        for (int j = 0; j <= 9; ++j) {
            const float y = _top - static_cast<float>(j) * _height / 9;
            _leftPoints[j] = Vec2(_left, y);
            _rightPoints[j] = Vec2(_right, y);
        }
    }
    // Half the line's thickness, in proportion to the card: 256 wide gives about 7.8.
    _segmentRadius = _width * 0.0305f;
    if (!_stageA) drawStageA();
    if (_stageA && !_stageB) drawStageB();
    if (_stageA && _stageB && !_stageC) drawStageC();
    ++_scribbleStep;
}

// Zigzags between the left and top edges, moving away from the top left corner. Step 1 joins left
// 1 to top 1, step 2 top 1 to left 2, step 3 left 2 to top 2, and step 11 ends at top 6, where
// drawStageB sets off.
void DrawingGuessResultScene::drawStageA() {
    const int n = _scribbleStep;
    if (n % 2 == 1) {
        segment(_leftPoints[(n + 1) / 2], _topPoints[(n + 1) / 2]);
    } else {
        segment(_topPoints[n / 2], _leftPoints[n / 2 + 1]);
    }
    if (n < 11) return;
    _stageA = true;
    // drawStageB runs in this same tick and expects 1; the increment after it then leads to its
    // step 2.
    _scribbleStep = 1;
}

// Crosses the middle of the card, where the line changes from the left and top edges to the right
// and bottom ones. The points are written out because they follow no single formula. It ends at
// bottom 0, the start of drawStageC.
void DrawingGuessResultScene::drawStageB() {
    switch (_scribbleStep) {
        case 1:
            segment(_topPoints[6], _leftPoints[7]);
            return;
        case 2:
            segment(_leftPoints[7], _rightPoints[0]);
            return;
        case 3:
            segment(_rightPoints[0], _leftPoints[8]);
            return;
        case 4:
            segment(_leftPoints[8], _rightPoints[1]);
            return;
        default:
            segment(_rightPoints[1], _bottomPoints[0]);
            _stageB = true;
            _scribbleStep = 1;
            return;
    }
}

// Mirrors the first stage towards the bottom right corner: step 1 joins bottom 0 to right 2, step
// 2 right 2 to bottom 1, and step 11 joins bottom 5 to right 7. After that the ticks draw nothing
// more.
void DrawingGuessResultScene::drawStageC() {
    const int n = _scribbleStep;
    if (n % 2 == 1) {
        segment(_bottomPoints[(n - 1) / 2], _rightPoints[(n + 3) / 2]);
    } else {
        segment(_rightPoints[n / 2 + 1], _bottomPoints[n / 2]);
    }
    if (n >= 11) _stageC = true;
}

// Part of the pencil's path for a success only. The sparks start at the pencil's present place and
// are then moved by tracePencilPosition; if the particle file gives nothing, the show goes on
// without them.
void DrawingGuessResultScene::startSquiggleParticleAnimation() {
    auto* director = cocos2d::Director::getInstance();
    cocos2d::Texture2D* star = director->getTextureCache()->addImage("particle_star.png");
    _squiggle = ResultArt::particles("pencil_scribble_particle.plist");
    if (_squiggle == nullptr) return;
    _squiggle->setTotalParticles(100);
    _squiggle->setStartSize(30);
    _squiggle->setStartSizeVar(0);
    if (star != nullptr) _squiggle->setTexture(star);
    _squiggle->setPosition(_pencil->getPosition());
    addChild(_squiggle, 0);
}

void DrawingGuessResultScene::stopSquiggleParticleAnimation() {
    if (_squiggle != nullptr) _squiggle->stopSystem();
}

// The box is in the scene's coordinates because the picture is its child, so the frame can be
// added to the scene unchanged. The fill is transparent and leaves the picture visible inside a
// white border.
void DrawingGuessResultScene::frameAround(cocos2d::Node* picture) {
    const cocos2d::Rect box = picture->getBoundingBox();
    const Vec2 corners[] = {Vec2(box.getMinX(), box.getMinY()), Vec2(box.getMinX(), box.getMaxY()),
                            Vec2(box.getMaxX(), box.getMaxY()), Vec2(box.getMaxX(), box.getMinY())};
    cocos2d::DrawNode* frame = cocos2d::DrawNode::create();
    frame->drawPolygon(corners, 4, cocos2d::Color4F(1, 1, 1, 0), 0.7f, cocos2d::Color4F::WHITE);
    addChild(frame);
}

void DrawingGuessResultScene::showUser1Pic() {
    // Builds a new action per call, because arrow and picture cannot share a running one.
    auto reveal = [] {
        return cocos2d::Sequence::create(cocos2d::Show::create(), cocos2d::FadeIn::create(8), nullptr);
    };
    if (_greenArrow != nullptr) _greenArrow->runAction(reveal());
    _localPicture->runAction(reveal());
    _localName->setVisible(true);
    if (_localTime != nullptr) _localTime->setVisible(true);
    frameAround(_localPicture);
}

// Reached from the pencil's path only when _opponentShown is set, so picture and name are in the
// scene by then. Arrow and time belong to the timed quiz and are checked separately.
void DrawingGuessResultScene::showUser2Pic() {
    auto reveal = [] {
        return cocos2d::Sequence::create(cocos2d::Show::create(), cocos2d::FadeIn::create(8), nullptr);
    };
    if (_redArrow != nullptr) _redArrow->runAction(reveal());
    _opponentPicture->runAction(reveal());
    _opponentName->setVisible(true);
    if (_opponentTime != nullptr) _opponentTime->setVisible(true);
    frameAround(_opponentPicture);
}
