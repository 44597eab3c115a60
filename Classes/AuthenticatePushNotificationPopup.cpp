/*
 * Builds and shows a modal yes/no prompt about notifications, one at a time. Show picks the scene
 * the player is about to see, makes the popup through create and init, and records it in a
 * file-wide pointer that IsShown reads. In init a YesNoPopup collects the rows, which differ by
 * layout, and turns them into the card; its buttons report back to OnClickHandler. That handler
 * closes the prompt first, then runs the callback and enables notifications on a yes, and tracks
 * either answer.
 */
#include "AuthenticatePushNotificationPopup.h"

#include <algorithm>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "2d/TransitionScene.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "GameSettings.h"
#include "LocalizationManager.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/model/GameStartModel.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/YesNoPopup.h"

USING_NS_CC;

namespace {

// The prompt on the scene; a prompt destroyed with its scene is closed as well.
AuthenticatePushNotificationPopup* sShownPushPrompt = nullptr;

// Share of the visible height by which init shifts the card's top position; at a height of 320 it
// gives 20 points.
constexpr float kTopRaise = 0.0625f;
// Compared with the start model's mode in Message: in this mode the text names no opponent.
constexpr int kRandomOpponentMode = 2;

std::string Localized(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// Drops the alpha, since the text styles and sprite tints here take a three-part colour.
Color3B Rgb(const Color4B& colour) {
    return Color3B(colour.r, colour.g, colour.b);
}

// Both answers take this style, so neither button stands out by its lettering.
_textProperties ButtonStyle() {
    _textProperties style(Fonts::GOTHAM_BLACK, 7, Rgb(DisplaySettings::ColorWhite));
    style.shadowEnabled = true;
    style.shadowColor = Color4B::BLACK;
    return style;
}

// The scene the player is about to see: one that takes over at the next frame or comes in by a
// transition, else the running one. A prompt put on the scene going out at the end of the login was
// never seen, and as it counted as shown no other prompt came.
Scene* SceneBeingShown() {
    Director* director = Director::getInstance();
    // A replaced scene waits as the next scene until the coming frame, so it goes before the one
    // still running.
    Scene* scene = director->getNextScene() != nullptr ? director->getNextScene() : director->getRunningScene();
    // A transition is itself a scene that is dropped when it ends; a child put on it would go with
    // it, so the incoming scene is used.
    if (auto* transition = dynamic_cast<TransitionScene*>(scene); transition && transition->getInScene())
        return transition->getInScene();
    return scene;
}

// Names the layout for the tracker; a layout other than the two tested counts as "login".
const char* TrackingKingdom(PUSH_NOTIFICATION_POPUP_LAYOUT layout) {
    if (layout == PUSH_NOTIFICATION_POPUP_LAYOUT_DRAWING_SENT) return "draw_guess";
    if (layout == PUSH_NOTIFICATION_POPUP_LAYOUT_BLITZ_QUIZ) return "blitz_quiz";
    return "login";
}

}  // namespace

// Does nothing when a prompt is already up, no scene exists or the popup can't be made, and the
// callback is then dropped without being called. The pointer is set last, after the popup has
// joined the scene, so a failed attempt leaves IsShown false and a later call can still succeed.
void AuthenticatePushNotificationPopup::Show(PUSH_NOTIFICATION_POPUP_LAYOUT layout,
                                             std::function<void(void*)> callback) {
    if (IsShown()) return;
    Scene* scene = SceneBeingShown();
    if (scene == nullptr) return;
    AuthenticatePushNotificationPopup* popup = create(layout);
    if (popup == nullptr) return;
    popup->_callback = std::move(callback);
    scene->addChild(popup, kZOrder, kTag);
    sShownPushPrompt = popup;
}

// Returns an autoreleased popup, or null when init fails. It neither adds the popup to a scene nor
// marks it as shown; Show does both.
AuthenticatePushNotificationPopup* AuthenticatePushNotificationPopup::create(
    PUSH_NOTIFICATION_POPUP_LAYOUT layout) {
    auto* made = new (std::nothrow) AuthenticatePushNotificationPopup();
    if (made != nullptr && made->init(layout)) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool AuthenticatePushNotificationPopup::IsShown() {
    return sShownPushPrompt != nullptr;
}

AuthenticatePushNotificationPopup::~AuthenticatePushNotificationPopup() {
    // The comparison matters because a popup made by create alone may die while another one is
    // showing, and must not clear that one's mark.
    if (sShownPushPrompt == this) sShownPushPrompt = nullptr;
    delete _builder;
}

// Picks the body text by layout. The drawing layout has two texts: a general one for the random
// mode, and one where "other_player" is replaced by the opponent's display name, or by nothing
// when there is no board or no opponent.
std::string AuthenticatePushNotificationPopup::Message() const {
    if (_layout == PUSH_NOTIFICATION_POPUP_LAYOUT_LOGIN)
        return Localized("enable_push_notification_menu.default_header_message");
    if (_layout == PUSH_NOTIFICATION_POPUP_LAYOUT_BLITZ_QUIZ)
        return Localized("enable_push_notification_menu.blitz_quiz_message");
    auto* start = Model::sharedModel()->get<GameStartModel>(Model::GAME_START);
    if (start != nullptr && start->getMode() == kRandomOpponentMode)
        return Localized("enable_push_notification_menu.drawing_send_message_random_game_mode");
    auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
    UserData* opponent = board != nullptr ? board->getOtherUser() : nullptr;
    return LocalizationManager::GetInstance()->FormatString(
        Localized("enable_push_notification_menu.drawing_sent_message"), "other_player",
        opponent != nullptr ? opponent->GetDisplayUserName() : "");
}

bool AuthenticatePushNotificationPopup::init(PUSH_NOTIFICATION_POPUP_LAYOUT layout) {
    if (!Layer::init()) return false;
    // Must be set before Message is called below, as that reads the field and not the parameter.
    _layout = layout;
    // The popup is passed to its builder, whose buttons answer through OnClickHandler. The builder
    // belongs to this object and is deleted in the destructor.
    _builder = new YesNoPopup(this, this, Vec2::ZERO);
    _builder->SetBeginTopPos(_builder->GetBeginTopPos() +
                             static_cast<int>(DisplaySettings::VisibleSize.height * kTopRaise));
    _textProperties title(Fonts::GOTHAM_BLACK, 10, Color3B::WHITE);
    _builder->AddHeaderWithTextAndOptions("36x96_blue.png", "36x96_blue_left.png",
                                          Localized("enable_push_notification_menu.title"), title, "", "",
                                          kClipTop, Color3B::WHITE);
    _textProperties message(Fonts::GOTHAM_BLACK, 7, Rgb(DisplaySettings::ColorDefaultGray));
    _builder->AddText("MenuItem.png", Message(), message, kClipNone, Color3B::WHITE, false, 3.0f);
    // Only the login layout gets the extra row with a second message and three icons. The builder
    // already exists here, so the row can ask it for the card's width.
    if (layout == PUSH_NOTIFICATION_POPUP_LAYOUT_LOGIN)
        _builder->AddNodeItem("MenuItem.png", CreateLoginScreenLayoutNode(), kClipNone, Vec2(0.5f, 0.5f),
                              Color3B::WHITE, false);
    _builder->AddItemSeperator("left_stretcher.png", Color3B::WHITE);
    _textProperties no = ButtonStyle();
    _textProperties yes = ButtonStyle();
    _builder->AddItemWithButtonsLeftRight(
        "MenuItem.png", Localized("enable_push_notification_menu.no_button"),
        Localized("enable_push_notification_menu.yes_button"), no, yes, kClipBottom);
    // Turns the rows added so far into the node that GetPopup hands out below, so the rows come
    // before this call and GetPopup after it.
    _builder->CreatePopup();
    auto* shade = LayerColor::create(Color4B(1, 21, 37, 125));
    auto* swallow = EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    // Claiming each touch, with swallowing on, keeps it from whatever lies beneath the shade. The
    // card is added at order 1, above the shade, so its buttons are offered touches first.
    swallow->onTouchBegan = [](Touch*, Event*) { return true; };
    shade->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, shade);
    addChild(shade);
    addChild(_builder->GetPopup(), 1, "popup");
    return true;
}

Node* AuthenticatePushNotificationPopup::CreateLoginScreenLayoutNode() {
    // As wide as the card less its margins: a node as wide as the window less the margins is wider than
    // the card, and the second message started outside it.
    const float card = _builder != nullptr ? static_cast<float>(_builder->GetPopupWidth())
                                           : DisplaySettings::VisibleSize.width;
    const float width = card - DisplaySettings::DoubleMarginX;
    Node* node = Node::create();
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The width is fixed and the height 0, so the text wraps and the label grows by as many lines
    // as the translation needs. The node's height is therefore worked out from the label
    // afterwards.
    Label* label = Label::createWithTTF(
        Localized("enable_push_notification_menu.default_second_message"), Fonts::GOTHAMNARROW_BOLD, 6.5f,
        Size(width - DisplaySettings::DoubleMarginX, 0), TextHAlignment::LEFT);
    if (label == nullptr) return node;
    label->setTextColor(DisplaySettings::ColorDefaultGray);
    label->setAnchorPoint(Vec2(0, 1));
    const Node* icons[] = {
        CreateTextAndIconNode(Localized("enable_push_notification_menu.rewards"), "icon_rewards.png"),
        CreateTextAndIconNode(Localized("enable_push_notification_menu.events"), "icon_events.png"),
        CreateTextAndIconNode(Localized("enable_push_notification_menu.challenges"), "icon_challenge.png")};
    // The first icon node's height stands for the whole row. The total is text, one margin, then
    // icons: with a 20 point text and 26 point icons it is 46 plus the margin.
    const float iconHeight = icons[0]->getContentSize().height;
    const float height = label->getContentSize().height + DisplaySettings::DefaultMarginY + iconHeight;
    node->setContentSize(Size(width, height));
    label->setPosition(Vec2(0, height));
    node->addChild(label);
    // Centres of the three columns: a width of 240 gives 30, 120 and 210.
    const float xs[] = {width / 8, width / 2, width * 7 / 8};
    for (int i = 0; i < 3; ++i) {
        auto* icon = const_cast<Node*>(icons[i]);
        // Icon nodes are anchored at their top, so this height puts their lower edge at the bottom
        // of the row.
        icon->setPosition(Vec2(xs[i], iconHeight));
        node->addChild(icon);
    }
    return node;
}

// Stacks a caption on its picture without a gap, both centred. A part that can't be made counts as
// size zero, and the node is still returned, so the caller can use it unchecked.
Node* AuthenticatePushNotificationPopup::CreateTextAndIconNode(const std::string& text,
                                                               const std::string& icon) {
    Node* node = Node::create();
    node->setAnchorPoint(Vec2(0.5f, 1));
    Label* label =
        Label::createWithTTF(text, Fonts::GOTHAMNARROW_MEDIUM, 5, Size::ZERO, TextHAlignment::CENTER);
    Sprite* sprite = Sprite::createWithSpriteFrameName(icon);
    const Size labelSize = label != nullptr ? label->getContentSize() : Size::ZERO;
    const Size spriteSize = sprite != nullptr ? sprite->getContentSize() : Size::ZERO;
    // As wide as the wider part and as tall as both: a 30 x 6 caption over a 20 x 20 picture gives
    // 30 x 26, with the caption's top at 26 and the picture's at 20.
    const Size size(std::max(labelSize.width, spriteSize.width), labelSize.height + spriteSize.height);
    node->setContentSize(size);
    if (label != nullptr) {
        label->setTextColor(DisplaySettings::ColorBlue);
        label->setAnchorPoint(Vec2(0.5f, 1));
        label->setPosition(Vec2(size.width / 2, size.height));
        node->addChild(label);
    }
    if (sprite != nullptr) {
        // Two of the bundle's three pictures are white, and the row is white: each takes its caption's
        // blue, as the icons of a white row do.
        sprite->setColor(Rgb(DisplaySettings::ColorBlue));
        sprite->setAnchorPoint(Vec2(0.5f, 1));
        sprite->setPosition(Vec2(size.width / 2, spriteSize.height));
        node->addChild(sprite);
    }
    return node;
}

// The prompt may be removed by the yes callback itself; it is held until the answer is handled.
void AuthenticatePushNotificationPopup::OnClickHandler(int, _typeofSubMenuItemAction action, Touch*, Event*) {
    retain();
    removeFromParentAndCleanup(true);
    // The retain above puts off the destructor, which would otherwise clear this. Cleared here,
    // IsShown is already false when the callback runs, so the callback may show another prompt.
    if (sShownPushPrompt == this) sShownPushPrompt = nullptr;
    // An action other than yes counts as a no, and for a no the callback is not called.
    const bool yes = action == kActionYes;
    if (yes) {
        if (_callback) _callback(nullptr);
        GameSettings::MarkPushNotificationPopupYesSelected();
        PushNotificationManager::EnablePushNotification();
    }
    XTracker::GetTracker()->LogCount("ios_notif_prompt", TrackingKingdom(_layout), yes ? "yes" : "no");
    // May destroy the popup, so no member is used after it; the tracking above still needs the
    // layout.
    release();
}
