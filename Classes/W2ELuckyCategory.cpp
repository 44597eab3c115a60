/*
 * Builds a single popup row with the banner's text and takes on that row's size, so a parent can
 * place the layer like the row itself. Pictures that fail to load are left out and the banner is
 * still made.
 */
#include "W2ELuckyCategory.h"

#include <new>

#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "Fonts.h"
#include "game/ui/MenuPopup.h"
#include "game/ui/PopupRowPieces.h"

W2ELuckyCategory* W2ELuckyCategory::create(const std::string& background, const std::string& corner,
                                           const std::string& icon) {
    auto* banner = new (std::nothrow) W2ELuckyCategory();
    if (banner && banner->init(background, corner, icon)) {
        banner->autorelease();
        return banner;
    }
    delete banner;
    return nullptr;
}

// Defined here because the header only declares MenuPopup, and the unique_ptr needs the full type
// to delete it.
W2ELuckyCategory::~W2ELuckyCategory() = default;

bool W2ELuckyCategory::init(const std::string&, const std::string& corner, const std::string&) {
    if (!cocos2d::Layer::init()) return false;
    _textProperties style(Fonts::GOTHAM_BLACK, 6, cocos2d::Color3B::WHITE);
    _rows = std::make_unique<MenuPopup>(this, nullptr, cocos2d::Vec2::ZERO);
    cocos2d::Sprite* badge = PopupRowPieces::LoadImage("button_blue_small.png");
    if (badge != nullptr) {
        const cocos2d::Size b = badge->getContentSize();
        if (cocos2d::Sprite* player = PopupRowPieces::LoadImage("button_player_small.png")) {
            const float p = player->getContentSize().width;
            // Puts the player picture in the badge's top left corner: with a badge 20 high and a
            // square picture 8 wide, the centre is at (4, 16).
            player->setPosition(p / 2, b.height - p / 2);
            badge->addChild(player);
        }
        if (cocos2d::Sprite* bomb = PopupRowPieces::LoadImage("icon_bomb_medium.png")) {
            bomb->setPosition(b.width / 2, b.height / 2);
            badge->addChild(bomb);
        }
    }
    _rows->AddSingleRoundedNode("blue_strip.png", kText, corner, style, badge, "", kClipAll, cocos2d::Color3B::WHITE,
                                true);
    _rows->CreatePopup();
    // The rows object stays a member, while the node it built becomes a child.
    if (cocos2d::Menu* built = _rows->GetPopup()) addChild(built, 1);
    setContentSize(_rows->GetPopupSize());
    return true;
}

void W2ELuckyCategory::OnClickHandler(int, _typeofSubMenuItemAction, cocos2d::Touch*, cocos2d::Event*) {}
