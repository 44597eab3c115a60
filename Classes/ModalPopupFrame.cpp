/*
 * Sets up a popup as a modal one and puts it on a scene. RaiseStart shifts the popup's start
 * position, Frame stacks a touch-swallowing dim layer and the popup's node in the caller's layer,
 * and ShowOnScene attaches that layer to the scene TargetScene picks.
 */
#include "ModalPopupFrame.h"

#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "DisplaySettings.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/ui/Popup.h"

namespace {

const cocos2d::Color4B kModalPopupDim(1, 21, 37, 125);
constexpr int kModalPopupZOrder = 10;
constexpr int kModalPopupTag = 10;

}  // namespace

void ModalPopupFrame::RaiseStart(Popup& popup) {
    // The cast drops the fraction: a visible height of 500 adds 41.
    popup.SetBeginTopPos(popup.GetBeginTopPos() + static_cast<int>(DisplaySettings::VisibleSize.height / 12));
}

void ModalPopupFrame::Frame(cocos2d::Layer& layer, Popup& popup) {
    cocos2d::Node* node = popup.GetPopup();
    node->setPositionY(kPopupY);
    const cocos2d::Size window = cocos2d::Director::getInstance()->getWinSize();
    auto* dim = cocos2d::LayerColor::create(kModalPopupDim, window.width, window.height);
    auto* swallow = cocos2d::EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    // Returning true claims the touch, and only a claimed touch is swallowed before it reaches
    // listeners below.
    swallow->onTouchBegan = [](cocos2d::Touch*, cocos2d::Event*) { return true; };
    dim->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, dim);
    layer.addChild(dim);
    // Z 1 draws the popup above the dim layer at Z 0, so its own touch listeners come first.
    layer.addChild(node, 1);
}

cocos2d::Scene* ModalPopupFrame::TargetScene() {
    cocos2d::Director* director = cocos2d::Director::getInstance();
    // While a scene change is pending, a layer added to the running scene would leave with that
    // scene.
    return director->getNextScene() != nullptr ? director->getNextScene() : director->getRunningScene();
}

void ModalPopupFrame::ShowOnScene(cocos2d::Node* layer) {
    cocos2d::Scene* scene = TargetScene();
    if (layer == nullptr || scene == nullptr) return;
    scene->addChild(layer, kModalPopupZOrder, kModalPopupTag);
}
