/*
 * Puts a plain white scene with a title, a message and a back entry on top of the director's scene
 * stack while this state is active. start builds and pushes the scene, and end pops it and forgets
 * it. The on-screen back entry and the device's back key both go through onBack, which asks the
 * gameboard model to navigate rather than popping the scene itself.
 */
#include "game/view/panels/SocialFriendsStandInController.h"

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Scene.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"
#include "game/model/gameboard/GameboardModel.h"

namespace {

constexpr float kSocialTitleSize = 12;
constexpr float kSocialTextSize = 8;

std::string socialStandInText(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

cocos2d::Label* socialStandInLabel(const std::string& key, float size) {
    // createWithTTF gives null when the font cannot be loaded, so callers test the label and leave
    // that part of the screen out.
    cocos2d::Label* label = cocos2d::Label::createWithTTF(socialStandInText(key), Fonts::GOTHAM_BLACK, size);
    if (label) label->setColor(cocos2d::Color3B(77, 76, 76));
    return label;
}

}  // namespace

void SocialFriendsStandInController::start(bool animate) {
    AbstractGameboardController::start(animate);
    m_active = true;
    cocos2d::Director* director = cocos2d::Director::getInstance();
    const cocos2d::Size visible = director->getVisibleSize();
    const cocos2d::Vec2 origin = director->getVisibleOrigin();
    m_scene = cocos2d::Scene::create();
    m_scene->addChild(cocos2d::LayerColor::create(cocos2d::Color4B::WHITE));
    // The visible origin is added because the visible area need not start at (0, 0). The title and
    // the back entry sit an eighth of the visible height above and below this point: 60 units each
    // for a height of 480.
    const cocos2d::Vec2 centre = origin + cocos2d::Vec2(visible.width / 2, visible.height / 2);
    if (cocos2d::Label* title = socialStandInLabel("social_friends_stand_in.title", kSocialTitleSize)) {
        title->setPosition(centre + cocos2d::Vec2(0, visible.height / 8));
        m_scene->addChild(title);
    }
    if (cocos2d::Label* message = socialStandInLabel("social_friends_stand_in.message", kSocialTextSize)) {
        // A height of 0 lets the label grow downwards as its text wraps; a visible width of 320
        // gives lines of at most 256.
        message->setDimensions(0.8f * visible.width, 0);
        message->setAlignment(cocos2d::TextHAlignment::CENTER);
        message->setPosition(centre);
        m_scene->addChild(message);
    }
    if (cocos2d::Label* back = socialStandInLabel("social_friends_stand_in.back", kSocialTitleSize)) {
        auto* item = cocos2d::MenuItem::create([this](cocos2d::Ref*) { onBack(); });
        // A bare MenuItem has no size of its own, so it takes the label's; without it there would
        // be no area to tap. The label is then centred inside that area.
        item->setContentSize(back->getContentSize());
        back->setPosition(cocos2d::Vec2(back->getContentSize().width / 2, back->getContentSize().height / 2));
        item->addChild(back);
        cocos2d::Vector<cocos2d::MenuItem*> items;
        items.pushBack(item);
        cocos2d::Menu* menu = cocos2d::Menu::createWithArray(items);
        menu->setPosition(centre - cocos2d::Vec2(0, visible.height / 8));
        m_scene->addChild(menu);
    }
    // The back key leads back to the screen before.
    auto* backKey = cocos2d::EventListenerKeyboard::create();
    backKey->onKeyReleased = [this](cocos2d::EventKeyboard::KeyCode code, cocos2d::Event*) {
        if (code == cocos2d::EventKeyboard::KeyCode::KEY_BACK) onBack();
    };
    // Tied to the scene, the listener goes away with it and needs no removal in end.
    m_scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(backKey, m_scene);
    director->pushScene(m_scene);
}

void SocialFriendsStandInController::end() {
    m_active = false;
    if (!m_scene) return;
    cocos2d::Director* director = cocos2d::Director::getInstance();
    // Pops only when this scene is the one running, so a different scene on top is not removed by
    // mistake.
    if (director->getRunningScene() == m_scene) director->popScene();
    // The pointer is not retained here; the director's stack keeps the scene alive, so it must not
    // be used after the pop.
    m_scene = nullptr;
}

void SocialFriendsStandInController::onBack() {
    // Once end has cleared m_active, a late tap or key release no longer navigates.
    if (!m_active || !m_gameboardModel) return;
    m_gameboardModel->navigateBack();
}
