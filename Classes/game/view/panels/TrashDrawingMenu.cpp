/*
 * Shows a dimmed backdrop with a yes/no popup over it and turns the answer into an action. init
 * fills the popup builder, takes the finished menu from it and zooms that menu in. The builder
 * reports taps to OnClickHandler, where yes fires the trash event and removes this layer at once,
 * while no removes it after a zoom-out. The builder is owned here and lives as long as the layer.
 */
#include "game/view/panels/TrashDrawingMenu.h"

#include <new>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "base/Director.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/YesNoPopup.h"
#include "game/view/drawingtools/ToolTrashEvent.h"

namespace {

// An alpha of 125 out of 255 lets about half of the drawing show through the backdrop.
const cocos2d::Color4B kDim(1, 21, 37, 125);
const char* const kPopupName = "popup";
constexpr int kPopupZOrder = 2;

std::string text(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

std::string currentWord() {
    auto* registry = Model::sharedModel();
    // With no gameboard registered the word is empty, and the message is still built, with nothing
    // in place of the phrase.
    if (!registry->hasInstance(Model::GAMEBOARD)) return "";
    auto* model = registry->get<GameboardModel>(Model::GAMEBOARD);
    return model ? model->getWord() : "";
}

_textProperties whiteShadowed(const std::string& font, int size) {
    // The constructor's font, size and colour are placeholders; each is replaced below. The shared
    // white has an alpha channel that the text colour lacks, so just its three colour parts are
    // copied.
    _textProperties style(Fonts::GOTHAM_BLACK, 8, cocos2d::Color3B::BLACK);
    const cocos2d::Color4B& white = DisplaySettings::ColorWhite;
    style.color = cocos2d::Color3B(white.r, white.g, white.b);
    style.shadowEnabled = true;
    style.shadowColor = cocos2d::Color4B::BLACK;
    style.fontName = font;
    style.fontSize = size;
    return style;
}

}  // namespace

TrashDrawingMenu* TrashDrawingMenu::create() {
    auto* menu = new (std::nothrow) TrashDrawingMenu();
    if (menu && menu->init()) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

// Defined here, where YesNoPopup is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TrashDrawingMenu::~TrashDrawingMenu() = default;

bool TrashDrawingMenu::init() {
    if (!cocos2d::Layer::init()) return false;
    popup = std::make_unique<YesNoPopup>(this, this, cocos2d::Vec2::ZERO);

    _multiLineItemText texts;
    texts.line1 = text("trash_drawing_menu.title");
    texts.line1Style = whiteShadowed(Fonts::GOTHAM_BLACK, 10);
    // The translated message holds a drawing_phrase placeholder, so translators can put the word
    // wherever their sentence needs it.
    texts.line2 = LocalizationManager::GetInstance()->FormatString(text("trash_drawing_menu.message"),
                                                                   "drawing_phrase", currentWord());
    texts.line2Style = whiteShadowed(Fonts::GOTHAMNARROW_BOOK, 8);
    texts.line3Style = whiteShadowed(Fonts::GOTHAMNARROW_BOOK, 8);
    popup->AddHeaderWithMultilineText("36x96_blue.png", "36x96_blue_left.png", "36x96_blue_right.png", "",
                                      texts, kClipTop, cocos2d::Color3B::WHITE, false);

    _textProperties label = whiteShadowed(Fonts::GOTHAM_BLACK, 8);
    yesNoTag = popup->AddItemWithButtonsLeftRight("MenuItem.png", text("yes_no_menu_item.no"),
                                                  text("yes_no_menu_item.yes"), label, label, kClipBottom);
    // The header and the button row must be added before this call, and GetPopup below relies on
    // it having run.
    popup->CreatePopup();

    // The backdrop has the default z-order 0 and the menu 2, so the dimming never covers the
    // buttons.
    addChild(cocos2d::LayerColor::create(kDim, cocos2d::Director::getInstance()->getWinSize().width,
                                         cocos2d::Director::getInstance()->getWinSize().height));
    cocos2d::Menu* menu = popup->GetPopup();
    // Starting from 0 gives the zoom its full range; the menu is named so that OnClickHandler can
    // find it again for the zoom-out.
    menu->setScale(0);
    menu->runAction(cocos2d::ScaleTo::create(DisplaySettings::PopupZoomDuration, 1));
    addChild(menu, kPopupZOrder, kPopupName);
    return true;
}

void TrashDrawingMenu::OnClickHandler(int, _typeofSubMenuItemAction action, cocos2d::Touch*,
                                      cocos2d::Event*) {
    // The popup has a single row of buttons, so the action alone tells the answers apart and the
    // tag is ignored.
    if (action == kActionNo) {
        // The sequence runs on the child menu, and its last step removes the whole layer, so the
        // backdrop stays until the zoom ends. If the layer is removed with cleanup earlier, the
        // child's actions stop too and the callback does not run.
        getChildByName(kPopupName)
            ->runAction(cocos2d::Sequence::create(
                cocos2d::ScaleTo::create(DisplaySettings::PopupZoomDuration, 0),
                cocos2d::CallFunc::create([this] { removeFromParentAndCleanup(true); }), nullptr));
        return;
    }
    if (action != kActionYes) return;
    ToolTrashEvent event;
    EventManager::GetInstance()->FireEvent(&event);
    // Destroys this menu and its builder while the builder is reporting; the builder touches nothing
    // after its report.
    removeFromParentAndCleanup(true);
}
