#include "W2ETrayContainer.h"

#include "2d/Layer.h"
#include "2d/LayerColor.h"

namespace {
W2ETrayContainer*& Instance() {
    static W2ETrayContainer* instance = nullptr;
    return instance;
}
}  // namespace

W2ETrayContainer* W2ETrayContainer::GetInstance() {
    if (Instance() != nullptr) return Instance();
    auto* tray = new W2ETrayContainer();
    tray->init();
    Instance() = tray;
    return tray;
}

void W2ETrayContainer::releaseInstance() {
    W2ETrayContainer* tray = Instance();
    Instance() = nullptr;
    if (tray == nullptr) return;
    tray->removeFromParentAndCleanup(true);
    tray->release();
}

bool W2ETrayContainer::init() {
    if (!cocos2d::Node::init()) return false;
    setContentSize(cocos2d::Size(kWidth, kHeight));
    setAnchorPoint(cocos2d::Vec2(0.5f, 0.5f));
    addChild(cocos2d::LayerColor::create(cocos2d::Color4B(255, 214, 0, 255), kWidth, kHeight));
    return true;
}
