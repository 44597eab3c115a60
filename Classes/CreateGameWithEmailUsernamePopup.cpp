/*
 * Builds a popup with a close button, one edit field and a create row, and turns a tap on that row
 * into a new game. The entry goes to one of the links kept by CreateGamePopup, as an e-mail
 * address or as a user name; then the game start model and the gameboard are switched over and the
 * popup closes. An empty entry brings an error message and a fresh popup instead.
 */
#include "CreateGameWithEmailUsernamePopup.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "CreateGamePopup.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "Util.h"
#include "base/Director.h"
#include "game/model/GameStartModel.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/ErrorPopup.h"
#include "game/ui/Popup.h"

USING_NS_CC;

namespace {
std::string Text(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}
}  // namespace

CreateGameWithEmailUsernamePopup* CreateGameWithEmailUsernamePopup::create() {
    auto* made = new (std::nothrow) CreateGameWithEmailUsernamePopup();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

CreateGameWithEmailUsernamePopup::~CreateGameWithEmailUsernamePopup() {
    delete builder;
}

bool CreateGameWithEmailUsernamePopup::init() {
    if (!Layer::init()) return false;
    builder = new Popup(this, this);
    const float visibleHeight = Director::getInstance()->getVisibleSize().height;
    // The start moves down by a sixth of the visible height, cut to a whole number: with a height
    // of 1136 that is 189.
    builder->SetBeginTopPos(builder->GetBeginTopPos() + static_cast<int>(visibleHeight / -6));
    _textProperties title(Fonts::GOTHAM_BLACK, 8, Color3B::WHITE);
    headerTag = builder->AddHeaderWithTextAndOptions("36x96_blue.png", "36x96_blue_left.png",
                                                     Text("create_email_username_game_menu.title"), title, "",
                                                     "button_close_up.png", kClipTop, Color3B::WHITE);
    _textProperties field(Fonts::GOTHAM_BLACK, 5, Color3B::GRAY);
    textFieldTag = builder->AddEditControl("MenuItem.png", "left_stretcher.png",
                                           Text("associate_account_menu.email_username"), field, kClipNone,
                                           ui::EditBox::InputMode::SINGLE_LINE, Color3B::WHITE,
                                           Color3B(213, 235, 242), false, 1.4f, kPaddingCentre);
    builder->AddHeaderItemSeperator("left_stretcher.png", Color3B::WHITE);
    _textProperties create(Fonts::GOTHAM_BLACK, 8, Color3B(DisplaySettings::ColorSkyBlue));
    createRowTag = builder->AddItemWithText("MenuItem.png", Text("create_email_username_game_menu.create"), create,
                                            kClipBottom, Color3B::WHITE, true);
    builder->CreatePopup();
    addChild(LayerColor::create(Color4B(1, 21, 37, 125)));
    Node* node = builder->GetPopup();
    // Starts at nothing, so that the action below can zoom it to full size.
    node->setScale(0);
    node->runAction(ScaleTo::create(DisplaySettings::PopupZoomDuration, 1));
    addChild(node, 1, "popup");
    return true;
}

void CreateGameWithEmailUsernamePopup::close() {
    removeFromParentAndCleanup(true);
}

void CreateGameWithEmailUsernamePopup::OnClickHandler(int tag, _typeofSubMenuItemAction action, Touch*, Event*) {
    if (tag == headerTag && action == kActionOptionButton) {
        Node* node = getChildByName("popup");
        if (node == nullptr) return close();
        // The layer is removed only after the zoom out has ended, by the last step of the
        // sequence.
        node->runAction(Sequence::create(ScaleTo::create(DisplaySettings::PopupZoomDuration, 0),
                                         CallFunc::create([this] { close(); }), nullptr));
        return;
    }
    if (tag != createRowTag) return;
    // Copied out of the field first, since close() may destroy this popup and its builder with it.
    const std::string text = builder->GetEditText(textFieldTag);
    Scene* scene = Director::getInstance()->getRunningScene();
    if (text.empty()) {
        ErrorPopup::ShowErrorMessage("errors.blank_email_username", nullptr, EP_Standard);
        close();
        if (scene == nullptr) return;
        // The new popup takes order 5 and tag 10, the same place that CreateGamePopup gives this
        // popup. The scene was fetched before close(), and no member is used after it.
        if (auto* fresh = CreateGameWithEmailUsernamePopup::create()) scene->addChild(fresh, 5, 10);
        return;
    }
    CreateGamePopup::Links& links = CreateGamePopup::GetLinks();
    // Exactly one road is taken: whatever the e-mail check turns down is passed on as a user name,
    // with no further test here.
    if (Util::ValidateEmail(text)) {
        if (links.createGameWithEmail) links.createGameWithEmail(text);
    } else if (links.createGameWithUsername) {
        links.createGameWithUsername(text);
    }
    // The game is requested first, unlike the no-wait quick match, which changes the state before
    // it. The mode is set ahead of the state, so whatever reacts to the state change finds it in
    // place.
    Model::sharedModel()->get<GameStartModel>(Model::GAME_START)->setMode(1);
    Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD)->setState(GameboardModel::STATE_GAME_START, true, true);
    close();
}
