/*
 * Builds a modal layer out of plain engine nodes and hands it to the running scene, which then
 * owns it. Text and buttons share one running height, so however many lines there are, the buttons
 * start below the last. Nothing is stored between calls: a button is found again by walking from
 * the sheet to its menu and on to the item, both by node name.
 */
#include "PlaceholderSheet.h"

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "2d/MenuItemLabel.h"
#include "2d/Scene.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"

using namespace cocos2d;

namespace {

constexpr const char* kPlaceholderMenuName = "buttons";

}  // namespace

Node* PlaceholderSheet::Show(const std::string& name, const std::vector<std::string>& lines,
                             const std::vector<Button>& buttons) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (scene == nullptr) return nullptr;
    auto* sheet = LayerColor::create(Color4B(64, 64, 64, 230));
    sheet->setName(name);
    // Listeners rank by draw order: the menu, drawn above the sheet, gets a touch first, and this
    // one swallows what is left before the scene below sees it.
    auto* swallow = EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    swallow->onTouchBegan = [](Touch*, Event*) { return true; };
    sheet->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, sheet);
    const Size visible = DisplaySettings::VisibleSize;
    // With two lines, the text sits at 0.85 and 0.77 of the height and the first button at 0.69.
    float y = visible.height * 0.85f;
    for (const std::string& line : lines) {
        if (Label* label = Label::createWithTTF(line, Fonts::GOTHAM_BLACK, 9)) {
            label->setPosition(visible.width / 2, y);
            sheet->addChild(label);
        }
        y -= visible.height * 0.08f;
    }
    Vector<MenuItem*> items;
    for (const auto& [text, action] : buttons) {
        Label* label = Label::createWithTTF(text, Fonts::GOTHAM_BLACK, 10);
        if (label == nullptr) continue;
        std::function<void()> run = action;
        // The running closure belongs to an item under the sheet, so the sheet is retained across
        // its own removal, and autorelease defers the last release until the click has returned.
        auto* item = MenuItemLabel::create(label, [sheet, run](Ref*) {
            sheet->retain();
            sheet->removeFromParentAndCleanup(true);
            if (run) run();
            sheet->autorelease();
        });
        item->setName(text);
        item->setPosition(visible.width / 2, y);
        y -= visible.height * 0.1f;
        items.pushBack(item);
    }
    auto* menu = Menu::createWithArray(items);
    menu->setName(kPlaceholderMenuName);
    // A menu starts at the centre of the window; at zero, its items' positions are the sheet's own
    // coordinates.
    menu->setPosition(Vec2::ZERO);
    sheet->addChild(menu);
    scene->addChild(sheet, kZOrder);
    return sheet;
}

Node* PlaceholderSheet::ButtonOf(Node* sheet, const std::string& text) {
    Node* menu = sheet != nullptr ? sheet->getChildByName(kPlaceholderMenuName) : nullptr;
    return menu != nullptr ? menu->getChildByName(text) : nullptr;
}
