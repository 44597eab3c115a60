/*
 * Lays the language list over a stretched background, inside a vertical scroll view one and a half
 * visible heights tall. The menu hangs from the top of that space, lowered by the measured height
 * of whatever rises above its origin. The back button leaves for the main state.
 */
#include "LanguageSelectionScene.h"

#include <algorithm>

#include "2d/Sprite.h"
#include "LanguageSelectionMenu.h"
#include "base/Director.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "ui/ScrollView.h"

USING_NS_CC;

namespace {

// How far the pictures shown under the root reach above its origin, in its own space.
float ReachAboveOrigin(Node* root, Node* node) {
    // Starting at 0 means pictures wholly below the origin need no extra room: tops at -20 and 15
    // give 15.
    float reach = 0;
    for (Node* child : node->getChildren()) {
        // A hidden node hides its children too, so the whole branch is skipped.
        if (!child->isVisible()) continue;
        if (dynamic_cast<Sprite*>(child) != nullptr) {
            const Size size = child->getContentSize();
            // Going through world space takes in the position and scale of every node between the
            // picture and the root.
            const Vec2 top =
                root->convertToNodeSpace(child->convertToWorldSpace(Vec2(size.width, size.height)));
            reach = std::max(reach, top.y);
        }
        // Nodes that are not sprites are searched as well, since they may hold some.
        reach = std::max(reach, ReachAboveOrigin(root, child));
    }
    return reach;
}

}  // namespace

LanguageSelectionScene* LanguageSelectionScene::create() {
    auto* made = new (std::nothrow) LanguageSelectionScene();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool LanguageSelectionScene::init() {
    if (!AbstractScreen::init()) return false;
    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    if (Sprite* background = Sprite::createWithSpriteFrameName("background_scribble.png")) {
        background->setAnchorPoint(Vec2::ZERO);
        // Width and height are scaled separately, so the picture fills the visible area whatever
        // its proportions.
        background->setScale(visible.width / background->getContentSize().width,
                             visible.height / background->getContentSize().height);
        background->setPosition(origin);
        addChild(background);
    }
    _scrollView = ui::ScrollView::create();
    _scrollView->setContentSize(visible);
    _scrollView->setPosition(origin);
    _scrollView->setDirection(ui::ScrollView::Direction::VERTICAL);
    _scrollView->setScrollBarWidth(4);
    _scrollView->setScrollBarPositionFromCornerForVertical(Vec2(2, 5));
    _scrollView->setBounceEnabled(true);
    _scrollView->setInnerContainerSize(Size(visible.width, 1.5f * visible.height));
    // With a visible height of 400 the inner space is 600 tall; a reach of 12 puts the menu's
    // origin at 578, so its highest picture ends at 590, 10 below the top.
    if (LanguageSelectionMenu* menu = LanguageSelectionMenu::create()) {
        // The rows hang from the menu's origin; the header's close button reaches above it.
        menu->setPosition(0, 1.5f * visible.height - 10 - ReachAboveOrigin(menu, menu));
        _scrollView->addChild(menu, 1);
    }
    addChild(_scrollView);
    return true;
}

void LanguageSelectionScene::backButtonHandler(Ref*) {
    if (auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD))
        board->setState(GameboardModel::STATE_MAIN, true, true);
}
