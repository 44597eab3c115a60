#include "RatingController.h"

#include <cstdlib>
#include <string>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "2d/MenuItemLabel.h"
#include "2d/Scene.h"
#include "DeviceID.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"

using namespace cocos2d;

namespace {

constexpr double kFirstReviewPromptVersion = 10.3;
constexpr int kReviewPromptZOrder = 1000;

}  // namespace

bool RatingController::canShowNewRatingPopup() {
    const std::string version = DeviceID::GetOsVersion();
    // Compared with a margin: 10.3 read from text is a hair below the constant 10.3 on some platforms.
    return std::strtod(version.c_str(), nullptr) >= kFirstReviewPromptVersion - 1e-9;
}

void RatingController::show() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (scene == nullptr) return;
    auto* prompt = LayerColor::create(Color4B(0, 0, 0, 120));
    prompt->setName(kPromptName);
    auto* swallow = EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    swallow->onTouchBegan = [](Touch*, Event*) { return true; };
    prompt->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, prompt);
    const Size visible = DisplaySettings::VisibleSize;
    auto* card = LayerColor::create(Color4B(230, 230, 230, 255), visible.width * 0.6f, visible.height * 0.4f);
    card->setPosition(visible.width * 0.2f, visible.height * 0.3f);
    prompt->addChild(card);
    const Size size = card->getContentSize();
    if (Label* title = Label::createWithTTF("Enjoying the game?", Fonts::GOTHAM_BLACK, 10)) {
        title->setTextColor(Color4B::BLACK);
        title->setPosition(size.width / 2, size.height * 0.8f);
        card->addChild(title);
    }
    if (Label* stars = Label::createWithTTF("* * * * *", Fonts::GOTHAM_BLACK, 14)) {
        stars->setTextColor(Color4B(128, 128, 128, 255));
        stars->setPosition(size.width / 2, size.height * 0.5f);
        card->addChild(stars);
    }
    Label* close = Label::createWithTTF(kCloseName, Fonts::GOTHAM_BLACK, 10);
    if (close == nullptr) return;
    close->setTextColor(Color4B(0, 122, 255, 255));
    auto* item = MenuItemLabel::create(close, [prompt](Ref*) {
        prompt->retain();
        prompt->removeFromParentAndCleanup(true);
        prompt->autorelease();
    });
    item->setName(kCloseName);
    Vector<MenuItem*> items;
    items.pushBack(item);
    auto* menu = Menu::createWithArray(items);
    menu->setPosition(size.width / 2, size.height * 0.2f);
    card->addChild(menu);
    scene->addChild(prompt, kReviewPromptZOrder);
}
