/*
 * Adds two named nodes to a screen and moves them together by one tagged action that the screen
 * runs, then reports a result code. Remove finds the nodes again by name, and Finish clears them
 * before pushing the result scene, so no state is kept between calls.
 */
#include "game/view/screens/gameboard/PageTear.h"

#include <algorithm>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/DrawNode.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "DrawingGuessResultScene.h"
#include "base/Director.h"

namespace {

const char* const kTearName = "pgtear";
const char* const kCoverName = "cover";
constexpr int kTearSteps = 100;
constexpr float kTearStepDuration = 0.01f;
constexpr float kCoverStepDuration = 0.005f;

}  // namespace

// `finished` must hold a callable, because it is invoked without a test for empty.
void PageTear::Run(cocos2d::Node* screen, bool success, const std::function<void(int)>& finished) {
    cocos2d::Director* director = cocos2d::Director::getInstance();
    const cocos2d::Size visible = director->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;
    // A narrow window starts the tear further right: 600 by 1000 gives x = 450, while 800 by 1000
    // gives 400.
    const float f = w < 0.75f * h ? 0.75f : 0.5f;
    // On the top edge of what the window shows: a window wider or taller than the design shows only
    // part of it, from the visible origin.
    const cocos2d::Vec2 spot = director->getVisibleOrigin() + cocos2d::Vec2(f * w, h);
    cocos2d::Sprite* tear = cocos2d::Sprite::createWithSpriteFrameName("UIAtlas/Page-Tear.png");
    if (!tear) tear = cocos2d::Sprite::create();
    tear->setVisible(true);
    tear->setAnchorPoint(cocos2d::Vec2::ANCHOR_MIDDLE);
    tear->setPosition(spot);
    screen->addChild(tear, 0, kTearName);

    // The longer side sizes the polygon for either orientation. With d = 1000 its diagonal edge
    // passes through the spot from (-500, -500) to (500, 500), and the shape lies above and left
    // of it.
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
    screen->addChild(cover, 0, kCoverName);

    // For 600 by 1000 a step is (6, -10), so 100 steps move both nodes by (600, -1000).
    const cocos2d::Vec2 step(w / kTearSteps, -h / kTearSteps);
    cocos2d::Vector<cocos2d::FiniteTimeAction*> steps;
    for (int i = 0; i < kTearSteps; ++i) {
        // The screen runs the sequence, so each move names its own target. A pair lasts as long as
        // its slower move, 0.01 seconds, which keeps both nodes in step at the end of each pair.
        steps.pushBack(cocos2d::Spawn::create(
            cocos2d::TargetedAction::create(tear, cocos2d::MoveBy::create(kTearStepDuration, step)),
            cocos2d::TargetedAction::create(cover, cocos2d::MoveBy::create(kCoverStepDuration, step)),
            nullptr));
    }
    const int code = success ? kCorrectGuessCode : kFailedGuessCode;
    // The callback is captured by copy, since the caller's reference may be gone when the walk
    // ends. Stopping the tagged action also means it is not called.
    steps.pushBack(cocos2d::CallFunc::create([finished, code] { finished(code); }));
    cocos2d::Action* tearing = cocos2d::Sequence::create(steps);
    tearing->setTag(kActionTag);
    screen->runAction(tearing);
}

void PageTear::Remove(cocos2d::Node* screen) {
    screen->removeChildByName(kTearName, true);
    screen->removeChildByName(kCoverName, true);
}

void PageTear::Finish(cocos2d::Node* screen, int code, int sceneTag) {
    // Runs first, so the screen is cleared even if no result scene can be made.
    Remove(screen);
    DrawingGuessResultScene* scene = DrawingGuessResultScene::createScene(code);
    if (!scene) return;
    scene->play(code);
    scene->setTag(sceneTag);
    cocos2d::Director::getInstance()->pushScene(scene);
}
