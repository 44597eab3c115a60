/*
 * Asks the player to confirm sending a drawing, and turns the answer into a notification and a
 * comment stored with the game. Tapping the comment row opens the text dialog. Its text returns as
 * a MessageSendEvent, is kept in the comment member and is shown on the label. Either button then
 * plays its sounds, reports the choice and removes the layer. Game records are reached through the
 * shared hooks in Links, and an unset hook counts as no game or no action. The event handler is
 * registered at the end of init and dropped in the destructor.
 */
#include "game/view/panels/DrawingSendConfirmationPopup.h"

#include <new>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "Fonts.h"
#include "InputDialogManager.h"
#include "LocalizationManager.h"
#include "MessageSendEvent.h"
#include "SoundManager.h"
#include "Util.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/ui/CCCustomLabel.h"
#include "game/ui/CustomButton.h"
#include "game/ui/Popup.h"

using cocos2d::ui::Widget;

namespace {

const cocos2d::Color4B kDim(1, 21, 37, 125);
const char* const kPopupName = "popup";

std::string text(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

cocos2d::Color3B rgb(const cocos2d::Color4B& c) {
    return cocos2d::Color3B(c.r, c.g, c.b);
}

DrawingSendConfirmationPopup::Links& links() {
    return DrawingSendConfirmationPopup::GetLinks();
}

// Calling an empty std::function throws, so the hook is tested first. Unplugged, the answer is
// false and sending leads to the main screen.
bool hasActiveGame() {
    return links().hasActiveGame && links().hasActiveGame();
}

// Empty in three cases: no active game, no hook, or a hook that finds no opponent. Both callers
// then skip their tracking and carry on.
std::optional<int64_t> opponentUserId() {
    if (!hasActiveGame() || !links().opponentUserId) return std::nullopt;
    return links().opponentUserId();
}

void setLastDrawComment(const std::string& comment) {
    if (links().setLastDrawComment) links().setLastDrawComment(comment);
}

// Without a game there is nothing to send: back to the main screen.
void returnToMainScreen() {
    // The active game id is cleared before the state switch, so the main screen starts with no
    // game selected.
    if (links().setActiveGameId) links().setActiveGameId("");
    auto* registry = Model::sharedModel();
    if (!registry->hasInstance(Model::GAMEBOARD)) return;
    if (auto* model = registry->get<GameboardModel>(Model::GAMEBOARD)) {
        model->setState(GameboardModel::STATE_MAIN, true, false);
    }
}

// Observers run inside this call, before it returns, so whatever they read must be stored
// beforehand.
void postSubmit() {
    cocos2d::__NotificationCenter::getInstance()->postNotification(
        GameboardNotificationNames::SubmitDrawingTest);
}

// PLIST makes the image a sprite frame name from a loaded atlas, not a file path. Returns null
// when the button can't be created, which makeButtonNode checks.
CustomButton* makeButton(const std::string& image, const std::string& title, const cocos2d::Vec2& anchor) {
    CustomButton* button = CustomButton::create(image, "", "", Widget::TextureResType::PLIST);
    if (!button) return nullptr;
    button->setTitleText(title);
    button->setTitleFontName(Fonts::GOTHAM_BLACK);
    button->setAnchorPoint(anchor);
    return button;
}

}  // namespace

// Built on the first call and shared by every popup, so the static SendDrawingForcefully can use
// the same hooks without an instance.
DrawingSendConfirmationPopup::Links& DrawingSendConfirmationPopup::GetLinks() {
    static Links instance;
    return instance;
}

DrawingSendConfirmationPopup* DrawingSendConfirmationPopup::create() {
    auto* layer = new (std::nothrow) DrawingSendConfirmationPopup();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    // Reached when allocation or init failed; deleting null does nothing, so one path serves both.
    delete layer;
    return nullptr;
}

DrawingSendConfirmationPopup::~DrawingSendConfirmationPopup() {
    EventManager::GetInstance()->UnRegisterForEvent<DrawingSendConfirmationPopup, MessageSendEvent>(
        this, &DrawingSendConfirmationPopup::callbackfunc);
}

bool DrawingSendConfirmationPopup::init() {
    if (!cocos2d::Layer::init()) return false;
    _textProperties title(Fonts::GOTHAM_BLACK, 8, cocos2d::Color3B::WHITE);
    popup = std::make_unique<Popup>(this, this);
    // Takes a sixth of the visible height off the top position: at a height of 480 the value drops
    // by 80.
    popup->SetBeginTopPos(
        static_cast<int>(popup->GetBeginTopPos() - DisplaySettings::VisibleSize.height / 6));
    popup->AddHeaderWithText2("36x96_blue.png", "36x96_blue_left.png", text("done_drawing_menu.title"), title,
                              kClipTop, cocos2d::Color3B::WHITE);
    popup->AddItemSeperator("left_stretcher.png", cocos2d::Color3B::WHITE);
    commentLabel =
        CCCustomLabel::createWithTTFCustom(text("done_drawing_menu.message"), Fonts::GOTHAMNARROW_MEDIUM, 6,
                                           cocos2d::Size(0.9f * DisplaySettings::MenuWidth, 0),
                                           cocos2d::TextHAlignment::CENTER, cocos2d::TextVAlignment::TOP);
    if (commentLabel) commentLabel->setColor(rgb(DisplaySettings::ColorLightGray));
    // The returned tag is what OnClickHandler later compares with to recognise a tap on the
    // comment.
    commentRowTag = popup->AddNodeItem("white_bg_gradient.png", commentLabel, DisplaySettings::MenuHeight,
                                       kClipNone, cocos2d::Vec2(0.5f, 0.5f), cocos2d::Color3B::WHITE, true);
    popup->AddItemSeperator("left_stretcher.png", cocos2d::Color3B::WHITE);
    cocos2d::Node* buttons = makeButtonNode();
    // Without both buttons the question could not be answered, so init fails and create returns
    // null.
    if (!buttons) return false;
    popup->AddNodeItem("MenuItem.png", buttons, kClipBottom, cocos2d::Vec2(0.5f, 0.5f),
                       cocos2d::Color3B::WHITE, false);
    popup->CreatePopup();

    const cocos2d::Size window = cocos2d::Director::getInstance()->getWinSize();
    addChild(cocos2d::LayerColor::create(kDim, window.width, window.height), 0);
    cocos2d::Menu* menu = popup->GetPopup();
    // The menu zooms in from nothing. It sits at z order 1, above the dimming layer at 0.
    menu->setScale(0);
    menu->runAction(cocos2d::ScaleTo::create(DisplaySettings::PopupZoomDuration, 1));
    addChild(menu, 1, kPopupName);
    EventManager::GetInstance()->RegisterForEvent<DrawingSendConfirmationPopup, MessageSendEvent>(
        this, &DrawingSendConfirmationPopup::callbackfunc);
    return true;
}

// Places the buttons at the two ends of a row nine tenths of the visible width. On a width of 320
// the row is 288: cancel is anchored by its left edge one margin in, send by its right edge at 288
// minus the margin. The height follows the send button, so a larger image makes a taller row.
cocos2d::Node* DrawingSendConfirmationPopup::makeButtonNode() {
    CustomButton* cancel =
        makeButton("no_but_bg.png", text("done_drawing_menu.cancel"), cocos2d::Vec2(0, 0.5f));
    CustomButton* send = makeButton("yes_but_bg.png", text("done_drawing_menu.send"), cocos2d::Vec2(1, 0.5f));
    if (!cancel || !send) return nullptr;
    cancelButton = cancel;
    sendButton = send;
    const float visibleWidth = cocos2d::Director::getInstance()->getVisibleSize().width;
    const int width = static_cast<int>(visibleWidth - visibleWidth / 10);
    const int height =
        static_cast<int>(send->getContentSize().height * send->getScaleY() + DisplaySettings::DoubleMarginY);
    cocos2d::Node* node = cocos2d::Node::create();
    node->setContentSize(cocos2d::Size(width, height));
    node->setAnchorPoint(cocos2d::Vec2(0.5f, 0.5f));
    cancel->setPosition(cocos2d::Vec2(DisplaySettings::DefaultMarginX, height / 2));
    send->setPosition(cocos2d::Vec2(width - DisplaySettings::DefaultMarginX, height / 2));
    cancel->addTouchEventListener([this](cocos2d::Ref* s, Widget::TouchEventType t) { onCancelTouch(s, t); });
    send->addTouchEventListener([this](cocos2d::Ref* s, Widget::TouchEventType t) { onSendTouch(s, t); });
    node->addChild(cancel);
    node->addChild(send);
    return node;
}

// Opens the dialog with the comment typed so far, or with the standard prompt when there is none;
// editMode tells the dialog which of the two it got. Nothing is stored here, as the text arrives
// later in callbackfunc.
void DrawingSendConfirmationPopup::OnClickHandler(int tag, _typeofSubMenuItemAction, cocos2d::Touch*,
                                                  cocos2d::Event*) {
    if (tag != commentRowTag) return;
    const bool editMode = !comment.empty();
    const std::string prefill = editMode ? comment : text("chat.message");
    InputDialogManager::GetInstance()->ShowInputDialog("", text("chat.title").c_str(), prefill.c_str(),
                                                       text("form_prompt_ok").c_str(),
                                                       text("form_prompt_cancel").c_str(), editMode);
    const std::optional<int64_t> opponent = opponentUserId();
    if (!opponent) return;
    XTracker::GetTracker()->LogCount("chat", "chat_draw_me", nullptr, "start", nullptr, nullptr,
                                     static_cast<int32_t>(*opponent));
}

// An empty text is accepted too: it clears an earlier comment and brings the prompt back, but is
// not logged as completed.
void DrawingSendConfirmationPopup::callbackfunc(MessageSendEvent* event) {
    comment = event->text;
    if (!comment.empty()) {
        if (const std::optional<int64_t> opponent = opponentUserId()) {
            const std::string family = std::to_string(*opponent);
            XTracker::GetTracker()->LogCount("chat", "chat_draw_me", comment.c_str(), "complete",
                                             family.c_str());
        }
    }
    // The label changes on the next action step, not inside the event's dispatch.
    runAction(
        cocos2d::Sequence::create(cocos2d::CallFunc::create([this] { SetCommentLabelText(); }), nullptr));
}

void DrawingSendConfirmationPopup::SetCommentLabelText() {
    if (!commentLabel) return;
    // Capitalising touches the label alone; the comment member keeps the text as typed.
    commentLabel->setString(comment.empty() ? text("done_drawing_menu.message")
                                            : Util::StrCapitalize(comment));
}

void DrawingSendConfirmationPopup::SendDrawingForcefully(void*) {
    if (!hasActiveGame()) {
        returnToMainScreen();
        return;
    }
    // Overwrites the slot before submitting, so a comment left there earlier does not go out with
    // this drawing.
    setLastDrawComment("");
    postSubmit();
}

void DrawingSendConfirmationPopup::onCancelTouch(cocos2d::Ref*, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::BEGAN) {
        SoundManager::GetInstance()->PlaySound(SoundTrackButtonPressed);
        return;
    }
    // Acts on a finger lifted over the button; one that slid off ends as CANCELED and changes
    // nothing. The closing flag is shared with send, so lifting fingers from both buttons at once
    // carries out just the first.
    if (type != Widget::TouchEventType::ENDED || closing) return;
    closing = true;
    // The brush is reset before the notification, so the board is ready when its observers resume
    // drawing.
    if (links().reinitBrushTextures) links().reinitBrushTextures();
    SoundManager::GetInstance()->PlaySound(SoundTrackButtonReleased);
    cocos2d::__NotificationCenter::getInstance()->postNotification(
        GameboardNotificationNames::SendDrawingCancel);
    // Comes last because removal may destroy this popup, after which no member may be touched.
    removeFromParentAndCleanup(true);
}

void DrawingSendConfirmationPopup::onSendTouch(cocos2d::Ref*, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::BEGAN) {
        SoundManager::GetInstance()->PlaySound(SoundTrackButtonPressed);
        return;
    }
    if (type != Widget::TouchEventType::ENDED || closing) return;
    closing = true;
    SoundManager::GetInstance()->PlaySound(SoundTrackButtonReleased);
    if (hasActiveGame()) {
        // Stored before postSubmit, whose observers run at once and would otherwise find the old
        // comment.
        setLastDrawComment(comment);
        postSubmit();
    } else {
        returnToMainScreen();
    }
    removeFromParentAndCleanup(true);
}
