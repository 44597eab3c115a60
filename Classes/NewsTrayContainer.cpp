#include "NewsTrayContainer.h"

#include "2d/Layer.h"
#include "2d/LayerColor.h"
#include "MainScene.h"

namespace {
NewsTrayContainer*& Instance() {
    static NewsTrayContainer* instance = nullptr;
    return instance;
}
}  // namespace

NewsTrayContainer* NewsTrayContainer::GetInstance() {
    if (Instance() != nullptr) return Instance();
    auto* tray = new NewsTrayContainer();
    tray->init();
    Instance() = tray;
    return tray;
}

void NewsTrayContainer::releaseInstance() {
    NewsTrayContainer* tray = Instance();
    Instance() = nullptr;
    if (tray == nullptr) return;
    tray->removeFromParentAndCleanup(true);
    tray->release();
}

bool NewsTrayContainer::init() {
    if (!cocos2d::Node::init()) return false;
    setContentSize(cocos2d::Size(kWidth, kHeight));
    addChild(cocos2d::LayerColor::create(cocos2d::Color4B(0, 141, 207, 255), kWidth, kHeight));
    return true;
}

void NewsTrayContainer::OpenMyself(bool autoClose) {
    auto* screen = dynamic_cast<MainScene*>(getParent());
    if (!MainScene::IsInit() || screen == nullptr) return;
    screen->OpenNewsTray();
    if (autoClose) screen->CloseNewsTray();
}

void NewsTrayContainer::CloseMyself() {
    auto* screen = dynamic_cast<MainScene*>(getParent());
    if (!MainScene::IsInit() || screen == nullptr) return;
    screen->CloseNewsTray();
}
