/*
 * Lays out the whole screen in init and drives it with a single action run by the scene, whose
 * targeted parts move the pencil, numbers and title. After a one-second wait the pencil tilts back
 * while the numbers roll; then it flies to the button and knocks there as the title fades in. The
 * flight also calls startGoParticleAction, which swaps one particle effect for another. A touch on
 * the button, or anywhere if the experiment asks for it, leads to handOver, and one file-wide flag
 * lets only the first through.
 */
#include "StartNextTurnScene.h"

#include <new>
#include <string>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/ParticleSystemQuad.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "ExperimentManager.h"
#include "Fonts.h"
#include "GameDataManager.h"
#include "LocalizationManager.h"
#include "ResultSceneLinks.h"
#include "VGameData.h"
#include "VirusGameManager.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/NotificationCenter.h"
#include "game/model/GameData.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/ui/CustomButton.h"
#include "game/view/screens/gameresults/ResultArt.h"
#include "renderer/TextureCache.h"

using cocos2d::Vec2;

namespace {

constexpr int kSuccessCode = 234809;

// Guards the hand-over: set while a next-turn scene waits, cleared by the first accepted GO or tap.
bool goClicked = false;

// Drops the alpha, because a sprite's tint takes only red, green and blue.
cocos2d::Color3B color3(const cocos2d::Color4B& c) {
    return cocos2d::Color3B(c.r, c.g, c.b);
}

// A sprite of the plain fill frame, tinted and stretched to the size.
cocos2d::Sprite* fill(const cocos2d::Color3B& colour, float width, float height) {
    cocos2d::Sprite* sprite = ResultArt::sprite("fill_rect.png");
    sprite->setColor(colour);
    const cocos2d::Size content = sprite->getContentSize();
    // An empty frame keeps its scale of 1, which avoids dividing by zero. Otherwise the scale is
    // target over own size: a frame 10 wide stretched to 200 gets 20.
    if (content.width > 0 && content.height > 0) {
        sprite->setScaleX(width / content.width);
        sprite->setScaleY(height / content.height);
    }
    return sprite;
}

// Asks the ordinary game manager first and the virus game manager second. The result is null when
// neither has an active game, and init then counts from the quiz's drawing number.
GameData* activeGame() {
    if (GameData* game = GameDataManager::GetInstance()->GetActiveGameData()) return game;
    return VirusGameManager::GetInstance()->GetActiveVGameData();
}

// Both counters are made here so that they share font, size and shadow; the roll measures its
// travel from the old number's height and applies it to both.
cocos2d::Label* numberLabel(const std::string& text) {
    cocos2d::Label* label =
        cocos2d::Label::create(text, Fonts::GOTHAM_BLACK, 40, cocos2d::Size::ZERO,
                               cocos2d::TextHAlignment::LEFT, cocos2d::TextVAlignment::TOP);
    label->enableShadow(cocos2d::Color4B::GRAY, cocos2d::Size(0, 0.15f), 0);
    return label;
}

}  // namespace

// The scene joins the autorelease pool only after init succeeds, so a failed one can be deleted
// directly without a second release later.
StartNextTurnScene* StartNextTurnScene::create(int resultCode) {
    auto* scene = new (std::nothrow) StartNextTurnScene();
    if (scene == nullptr) return nullptr;
    if (!scene->init(resultCode)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool StartNextTurnScene::init(int resultCode) {
    if (!cocos2d::Scene::init()) return false;
    setName("StartNextTurnScene");
    // Any other code counts as a failure, which changes the colours and the title and leaves out
    // both particle effects.
    _isSuccess = resultCode == kSuccessCode;
    auto* director = cocos2d::Director::getInstance();
    const cocos2d::Size visible = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();
    const float w = visible.width, h = visible.height;
    // The panel's sizes are cut to whole points, and the band is a whole-number third of its
    // height: a visible height of 400 gives a panel of 100 and a band of 33.
    const int panelWidth = static_cast<int>(static_cast<double>(w) * 0.7);
    const int panelHeight = static_cast<int>(static_cast<double>(h) * 0.25);
    const int band = panelHeight / 3;
    const float margin = DisplaySettings::DoubleMarginY;

    const cocos2d::Color3B backgroundColour =
        _isSuccess ? DisplaySettings::ColorYellowSuccessBG : DisplaySettings::ColorGrayFailureBG;
    cocos2d::Sprite* background = fill(backgroundColour, w, h);
    background->setAnchorPoint(Vec2::ZERO);
    background->setPosition(origin);
    _center = Vec2(origin.x + w * 0.5f, origin.y + h * 0.5f);

    cocos2d::Sprite* gradient = ResultArt::sprite("stretcher_yellow_grad_top.png");
    // The gradient, title band and title start transparent and stay so until fadeIn runs alongside
    // the pencil's flight.
    gradient->setOpacity(0);
    cocos2d::Sprite* titleBand = ResultArt::sprite("fill_rect.png");
    titleBand->setOpacity(0);
    const std::string title = LocalizationManager::GetInstance()->GetLanguageString(
        _isSuccess ? "win_lose_screen.new_record" : "win_lose_screen.new_match");
    cocos2d::Label* resultText =
        cocos2d::Label::create(title, Fonts::GOTHAM_BLACK, 10, cocos2d::Size::ZERO,
                               cocos2d::TextHAlignment::LEFT, cocos2d::TextVAlignment::TOP);
    resultText->setName("resultText");
    resultText->setColor(cocos2d::Color3B::BLACK);
    resultText->setOpacity(0);

    GameData* game = activeGame();
    std::string oldText, newText;
    bool rolls = true;
    if (game != nullptr) {
        const uint32_t streak = game->GetCurrentStreak();
        // A streak of 5 rolls from 4 to 5. A streak of 1 shows 1 in both labels and does not roll,
        // so the screen never counts up from 0.
        oldText = streak == 1 ? "1" : std::to_string(streak - 1);
        newText = std::to_string(streak);
        rolls = streak != 1;
    } else {
        const ResultSceneLinks::Blitzquiz& quiz = ResultSceneLinks::Get().blitzquiz;
        // The callback may be unset, and then counts as 0, so the labels roll from 0 to 1.
        const int drawing = quiz.drawingNumber ? quiz.drawingNumber() : 0;
        oldText = std::to_string(drawing);
        newText = std::to_string(drawing + 1);
    }
    cocos2d::Label* oldNumber = numberLabel(oldText);
    oldNumber->setName("oldNumber");
    cocos2d::Label* newNumber = numberLabel(newText);
    newNumber->setName("newNumber");

    const cocos2d::Color3B aqua = color3(DisplaySettings::ColorAqua);
    cocos2d::Sprite* panel = fill(aqua, static_cast<float>(panelWidth), static_cast<float>(panelHeight));
    panel->setPosition(_center);
    cocos2d::Sprite* panelShadow = fill(color3(DisplaySettings::ColorMediumGray),
                                        static_cast<float>(panelWidth), static_cast<float>(panelHeight));
    panelShadow->setPosition(_center.x + 2, _center.y - 5);
    // The two masks leave an open slit round the centre through which the numbers show. With a
    // band of 30 and a margin of 4, each mask is 28 high and centred 32 from the middle, so it
    // covers 18 to 46 and the slit runs from -18 to 18.
    const float maskHeight = static_cast<float>(band) - margin * 0.5f;
    cocos2d::Sprite* upperMask = fill(aqua, static_cast<float>(panelWidth), maskHeight);
    upperMask->setPosition(_center.x, _center.y + static_cast<float>(band) + margin * 0.5f);
    cocos2d::Sprite* lowerMask = fill(aqua, static_cast<float>(panelWidth), maskHeight);
    lowerMask->setPosition(_center.x, _center.y - (static_cast<float>(band) + margin * 0.5f));
    // Painted in the background's colour just above the panel, this hides a new number that would
    // stick out over the panel's top edge before it rolls down.
    cocos2d::Sprite* topMask = fill(backgroundColour, static_cast<float>(panelWidth), maskHeight);
    topMask->setAnchorPoint(Vec2(0.5f, 0));
    topMask->setPosition(_center.x, panel->getBoundingBox().getMaxY());
    if (!_isSuccess) {
        const cocos2d::Color3B grey = DisplaySettings::ColorGrayFailureBG;
        auto* cover = cocos2d::LayerColor::create(cocos2d::Color4B(grey.r, grey.g, grey.b, 255));
        cover->setContentSize(cocos2d::Size(static_cast<float>(panelWidth), static_cast<float>(band)));
        topMask->addChild(cover);
    }

    const float gradientWidth = gradient->getContentSize().width;
    if (gradientWidth > 0) gradient->setScaleX(w / gradientWidth);
    gradient->setPosition(_center.x, _center.y + h / 3);
    const cocos2d::Size bandContent = titleBand->getContentSize();
    if (bandContent.width > 0 && bandContent.height > 0) {
        titleBand->setScaleX(w / bandContent.width);
        // The gradient is stretched only sideways, so its plain content height is also its height
        // on screen, and the band is scaled to match it.
        titleBand->setScaleY(gradient->getContentSize().height / bandContent.height);
    }
    titleBand->setColor(cocos2d::Color3B::GRAY);
    titleBand->setPosition(_center.x, _center.y + h / 3 - 0.5f);
    resultText->setPosition(gradient->getPosition());

    cocos2d::Sprite* pencil = ResultArt::sprite("pencil.png");
    pencil->setName("pencil");
    pencil->setAnchorPoint(Vec2(0.5f, 0));
    // The bounding box includes the scale, unlike the content size, so half of it reaches the
    // panel's real top edge, where the pencil's foot stands.
    pencil->setPosition(panel->getPositionX(),
                        panel->getPositionY() + panel->getBoundingBox().size.height * 0.5f);
    // The zero-length turn sets the pencil 30 degrees askew at once, and the next second brings it
    // upright. The scene runs this action, but it acts on the pencil.
    auto* tilt = cocos2d::TargetedAction::create(
        pencil, cocos2d::Sequence::create(cocos2d::RotateBy::create(0, 30), cocos2d::RotateBy::create(1, -30),
                                          nullptr));

    _goButton = CustomButton::create("bluebutton.png", "", "", cocos2d::ui::Widget::TextureResType::PLIST);
    // The flag outlives each scene and is cleared by the hand-over, so every new scene must set it
    // again; otherwise its button would do nothing.
    goClicked = true;
    _goButton->setName("go");
    _goButton->addTouchEventListener([this](cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type) {
        onGoTouched(sender, type);
    });
    _goButton->setPosition(Vec2(_center.x, _center.y - h / 3));
    _goButton->setTitleText(LocalizationManager::GetInstance()->GetLanguageString("win_lose_screen.go"));
    _goButton->setTitleFontSize(8);
    _goButton->setTitleFontName(Fonts::GOTHAM_BLACK);

    _pencilParticle = ResultArt::particles("pencil_turn_change.plist");
    if (_pencilParticle != nullptr) {
        _pencilParticle->setTexture(director->getTextureCache()->addImage("particle_star.png"));
        _pencilParticle->setPosition(pencil->getPositionX(),
                                     pencil->getPositionY() + pencil->getContentSize().height * 0.5f);
    }

    oldNumber->setPosition(_center);
    newNumber->setPosition(_center);
    cocos2d::Label* caption = cocos2d::Label::create(
        LocalizationManager::GetInstance()->GetLanguageString("menu_action_button.turn"), Fonts::GOTHAM_BLACK,
        10, cocos2d::Size::ZERO, cocos2d::TextHAlignment::LEFT, cocos2d::TextVAlignment::TOP);
    caption->enableShadow(cocos2d::Color4B::GRAY, cocos2d::Size(0, 0.15f), 0);
    caption->setPosition(_center.x, _center.y + oldNumber->getContentSize().height * 0.5f);

    auto* fadeIn = cocos2d::Spawn::create(
        cocos2d::TargetedAction::create(gradient, cocos2d::FadeIn::create(0.15f)),
        cocos2d::TargetedAction::create(resultText, cocos2d::FadeIn::create(0.15f)),
        cocos2d::TargetedAction::create(titleBand, cocos2d::FadeIn::create(0.15f)), nullptr);
    const Vec2 p = oldNumber->getPosition();
    const float lineHeight = oldNumber->getContentSize().height;
    // The new number waits one line above the centre. With a line height of 40 and the centre at
    // 200, it rolls from 240 to 200 while the old one sinks from 200 to 180 and then vanishes. The
    // start position also holds when no roll is run.
    newNumber->setPosition(p.x, p.y + lineHeight);
    auto* roll = cocos2d::Spawn::create(
        cocos2d::TargetedAction::create(
            oldNumber,
            cocos2d::Sequence::create(cocos2d::MoveTo::create(1, Vec2(p.x, p.y - lineHeight * 0.5f)),
                                      cocos2d::FadeOut::create(0), nullptr)),
        cocos2d::TargetedAction::create(newNumber,
                                        cocos2d::MoveTo::create(1, Vec2(newNumber->getPositionX(), p.y))),
        nullptr);

    const cocos2d::Size goSize = _goButton->getContentSize();
    const Vec2 go = _goButton->getPosition();
    // The resting point lies right of the button. With the button at x 160 and 60 wide, and a
    // pencil 20 wide, it is 160 + 60 + 10 = 230; at scale 1 each knock goes to the button's right
    // edge at 190.
    const Vec2 knock(go.x + goSize.width + pencil->getContentSize().width * 0.5f, go.y);
    auto* flight =
        cocos2d::Spawn::create(cocos2d::MoveTo::create(0.5f, knock), cocos2d::RotateBy::create(0.5f, 90),
                               cocos2d::CallFunc::create([this] { startGoParticleAction(); }), nullptr);
    // One knock takes 1.25 seconds, so 300 of them last 375 seconds, after which the pencil rests
    // beside the button.
    auto* bounce = cocos2d::Repeat::create(
        cocos2d::Sequence::create(cocos2d::EaseBounceOut::create(cocos2d::MoveTo::create(
                                      1, Vec2(go.x + _goButton->getBoundingBox().size.width * 0.5f, go.y))),
                                  cocos2d::MoveTo::create(0.25f, knock), nullptr),
        300);
    auto* pencilAction =
        cocos2d::TargetedAction::create(pencil, cocos2d::Sequence::create(flight, bounce, nullptr));

    addChild(background);
    addChild(pencil, 3);
    // The trail exists only on success; a failure's system is dropped, not kept for the flight's stop.
    if (_isSuccess && _pencilParticle != nullptr) {
        addChild(_pencilParticle, 2);
    } else {
        _pencilParticle = nullptr;
    }
    // Children with equal z draw in the order they are added. The numbers must come after the
    // panel and before the upper and lower masks, and the caption after the upper mask, or the
    // wrong parts would be covered.
    addChild(panelShadow);
    addChild(panel);
    addChild(newNumber);
    addChild(topMask);
    addChild(titleBand);
    addChild(gradient);
    addChild(_goButton, 1);
    addChild(oldNumber);
    addChild(upperMask);
    addChild(resultText);
    addChild(caption);
    addChild(lowerMask);

    // The tilt lasts one second by itself, so the flight starts two seconds in whether or not the
    // numbers roll.
    cocos2d::FiniteTimeAction* opening =
        rolls ? cocos2d::Spawn::create(tilt, roll, nullptr) : cocos2d::Spawn::create(tilt, nullptr);
    runAction(cocos2d::Sequence::create(cocos2d::DelayTime::create(1), opening,
                                        cocos2d::Spawn::create(pencilAction, fadeIn, nullptr), nullptr));

    if (ExperimentManager::getInstance()->getExperimentValue(ExperimentManager::KD_SKIP_TRANSITIONS_ON_TAP) ==
        1) {
        auto* listener = cocos2d::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](cocos2d::Touch* touch, cocos2d::Event* event) {
            return onAnyTouch(touch, event);
        };
        // Tying the listener to the scene's place in the graph also ties it to the scene's
        // lifetime, so the captured pointer does not outlive the scene.
        _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    }
    return true;
}

void StartNextTurnScene::startGoParticleAction() {
    // The pointer is null after a failure, since init clears it when the system is not added as a
    // child. Stopping ends emission, while particles already out live on to their end.
    if (_pencilParticle != nullptr) _pencilParticle->stopSystem();
    cocos2d::ParticleSystemQuad* sparkle = ResultArt::particles("particle_texture_go_button.plist");
    if (sparkle == nullptr || !_isSuccess) return;
    sparkle->setTotalParticles(100);
    sparkle->setStartSize(25);
    sparkle->setStartSizeVar(10);
    sparkle->setStartColorVar(cocos2d::Color4F(0, 0, 50, 30));
    sparkle->setTexture(cocos2d::Director::getInstance()->getTextureCache()->addImage("particle_star.png"));
    sparkle->setPosition(_goButton->getPosition());
    // At z 0 the sparkle lies behind the button, which was added at z 1.
    addChild(sparkle, 0);
}

void StartNextTurnScene::onGoTouched(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type) {
    // Acts only on a finger lifted on the button; press, move and cancel events leave the flag
    // alone.
    if (type != cocos2d::ui::Widget::TouchEventType::ENDED || !goClicked) return;
    goClicked = false;
    _eventDispatcher->pauseEventListenersForTarget(static_cast<cocos2d::Node*>(sender), false);
    handOver();
}

// The any-tap path shares GO's guard, so a second touch before the popped scene has gone cannot hand
// over (and pop the scene stack) a second time.
bool StartNextTurnScene::onAnyTouch(cocos2d::Touch*, cocos2d::Event*) {
    // Returning true claims the touch even when the flag is already cleared and nothing more is
    // done with it.
    if (!goClicked) return true;
    goClicked = false;
    handOver();
    return true;
}

void StartNextTurnScene::handOver() {
    // Observers are called before this line returns, so they run while this scene is still the
    // current one. The pop comes after, and the director changes scenes on a later pass of its
    // loop.
    cocos2d::__NotificationCenter::getInstance()->postNotification(GameboardNotificationNames::DoneAnimation);
    cocos2d::Director::getInstance()->popScene();
}
