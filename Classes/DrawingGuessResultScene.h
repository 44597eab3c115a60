#pragma once

#include <array>
#include <optional>
#include <string>

#include "2d/Scene.h"
#include "ResultSceneLinks.h"
#include "base/Vector.h"
#include "math/Vec2.h"

namespace cocos2d {
class DrawNode;
class EventListenerTouchOneByOne;
class FiniteTimeAction;
class Label;
class ParticleSystem;
class ParticleSystemQuad;
class Sequence;
class Sprite;
}  // namespace cocos2d
class ChatBubble;
class GameData;
class MessageSendEvent;
class RefreshCoinsAnimationEvent;
class TextInputField;

// The full-screen scene that closes a guess: success or failure on a coloured card, a pencil that
// scribbles and frames both players' pictures, then the coins or the word, the chat comments and,
// in a game, the slide into the next-turn scene. In the timed mode it ends on its continue button.
// It grants nothing: the coins are a display of the word's value.
class DrawingGuessResultScene : public cocos2d::Scene {
public:
    static constexpr int kSuccessCode = 234809;
    static constexpr int kFailureCode = 498458;

    static DrawingGuessResultScene* createScene(int code);

    virtual bool init(int code);
    // Builds the whole sequence; it starts when the scene is pushed.
    void play(int code);

    void stopParticleEffect();
    void stopPencilTrace();
    void showCorrectWord();
    void showMessageBox();
    void showChatCommentFirst();
    void showChatCommentSecond();
    void showAndSaveEnteredChatComment();
    // Hands over to the next-turn scene, once.
    void slideInNewSprites();

    void callbackfunc(MessageSendEvent* event);
    void refreshCoinCount(RefreshCoinsAnimationEvent* event);
    void onMessageClicked();
    void onMessageEntered(std::string text);
    void onMessageCancelled();

    cocos2d::Sequence* showCoinsEarned(bool allowWatchToEarn, std::string caption);

    // The pencil opening.
    cocos2d::FiniteTimeAction* drawProfilePics(cocos2d::Sprite* localPicture, cocos2d::Vec2 localPosition,
                                               cocos2d::Sprite* opponentPicture,
                                               cocos2d::Vec2 opponentPosition);
    void tracePencilPosition(float dt);
    void drawScribble(float dt);
    void startSquiggleParticleAnimation();
    void stopSquiggleParticleAnimation();
    void showUser1Pic();
    void showUser2Pic();

protected:
    DrawingGuessResultScene() = default;
    ~DrawingGuessResultScene() override;

    bool inGame() const;
    GameData* game() const;
    bool isRandomGame() const;

private:
    using cocos2d::Scene::init;

    void buildLabels();
    void buildCard();
    void installSkipListener();
    cocos2d::Sprite* pictureFor(bool local) const;
    void appendChatSteps(cocos2d::Vector<cocos2d::FiniteTimeAction*>& steps);
    void buildTimedControls();
    void keepVideoBubbleOff(const cocos2d::Node* button);
    void addPictureAndLabels(cocos2d::Sprite* localPicture, cocos2d::Vec2 localPosition,
                             cocos2d::Sprite* opponentPicture, cocos2d::Vec2 opponentPosition);
    void addOpponentSide(cocos2d::Sprite* picture, cocos2d::Vec2 position);
    void drawStageA();
    void drawStageB();
    void drawStageC();
    void segment(cocos2d::Vec2 from, cocos2d::Vec2 to);
    void frameAround(cocos2d::Node* picture);
    std::string opponentName() const;

    bool _success = false;
    cocos2d::Label* _headline = nullptr;
    cocos2d::Label* _subline = nullptr;
    cocos2d::Label* _message = nullptr;
    cocos2d::Label* _milestone = nullptr;
    cocos2d::ParticleSystem* _stars = nullptr;
    TextInputField* _textField = nullptr;
    cocos2d::Vector<cocos2d::Node*> _coinSprites;
    cocos2d::Label* _coinsLabel = nullptr;
    ChatBubble* _bubble1 = nullptr;
    ChatBubble* _bubble2 = nullptr;
    std::string _enteredComment;
    int _coinCount = 10;
    bool _handedOver = false;

    // The card of the pencil opening.
    float _cx = 0, _cy = 0, _width = 0, _height = 0;
    float _left = 0, _right = 0, _top = 0, _bottom = 0;

    std::array<cocos2d::Vec2, 100> _topPoints{};
    std::array<cocos2d::Vec2, 100> _bottomPoints{};
    std::array<cocos2d::Vec2, 100> _leftPoints{};
    std::array<cocos2d::Vec2, 100> _rightPoints{};
    int _scribbleStep = 1;
    bool _stageA = false, _stageB = false, _stageC = false;
    float _segmentRadius = 0;
    cocos2d::Sprite* _pencil = nullptr;
    cocos2d::DrawNode* _scribble = nullptr;
    cocos2d::ParticleSystemQuad* _squiggle = nullptr;
    cocos2d::Sprite* _localPicture = nullptr;
    cocos2d::Sprite* _opponentPicture = nullptr;
    cocos2d::Label* _localName = nullptr;
    cocos2d::Label* _opponentName = nullptr;
    cocos2d::Label* _localTime = nullptr;
    cocos2d::Label* _opponentTime = nullptr;
    cocos2d::Sprite* _greenArrow = nullptr;
    cocos2d::Sprite* _redArrow = nullptr;
    std::optional<ResultSceneLinks::NextRank> _nextRank;
    bool _opponentShown = false;
};
