/*
 * Shows error dialogs one after another. ShowErrorMessage queues a request while a dialog holds
 * the shown flag; otherwise ShowNow creates the dialog, whose init builds the rows through Popup,
 * and Present adds it to a scene and takes the flag. A tap on the button leads to Close, any other
 * removal to Discard; both free the flag and bring on ShowNextPending. The flag and the queue are
 * static and unlocked, so the calls belong on the cocos thread.
 */
#include "game/ui/ErrorPopup.h"

#include <cmath>

#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "GameConstants.h"
#include "LocalizationManager.h"
#include "Util.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Scheduler.h"
#include "game/ui/Popup.h"

using namespace cocos2d;

// Taken by Present; given back by Close, Discard or ResetQueue.
bool ErrorPopup::isVisible = false;
std::deque<EP_PendingItem> ErrorPopup::pendingList;

namespace {

constexpr int kDialogZOrder = 10;
constexpr int kDialogTag = 10;

Color3B rgb(const Color4B& colour) {
    return Color3B(colour.r, colour.g, colour.b);
}

std::string textOr(const std::string& key, const std::string& fallback) {
    LocalizationManager* strings = LocalizationManager::GetInstance();
    return strings->GetLanguageString(strings->IsValidKey(key) ? key : fallback);
}

}  // namespace

void ErrorPopup::ShowErrorMessage(std::string key, std::function<void(void*)> completion, EP_PopupType type) {
    if (isVisible) {
        pendingList.push_back({std::move(key), std::move(completion)});
        return;
    }
    // Requests still waiting for a discarded dialog's turn go first.
    if (!pendingList.empty()) {
        // Joining at the back keeps the order: with A and B waiting and C arriving, A shows now
        // while B and C wait. The call Discard scheduled then finds the flag taken and does
        // nothing.
        pendingList.push_back({std::move(key), std::move(completion)});
        ShowNextPending();
        return;
    }
    ShowNow(std::move(key), std::move(completion), type);
}

bool ErrorPopup::ShowNow(std::string key, std::function<void(void*)> completion, EP_PopupType type) {
    // Checked before create, so that without a scene no dialog is built and no error is counted in
    // the tracker.
    if (!TargetScene()) return false;
    ErrorPopup* dialog = create(std::move(key), std::move(completion), type);
    return dialog && dialog->Present();
}

Scene* ErrorPopup::TargetScene() {
    // Until the frame starts, a scene just run, pushed or replaced is not the running one yet: a dialog
    // added to the running scene then would vanish with it, or have no scene at all.
    Director* director = Director::getInstance();
    return director->getNextScene() ? director->getNextScene() : director->getRunningScene();
}

bool ErrorPopup::Present() {
    Scene* scene = TargetScene();
    if (!scene) return false;
    scene->addChild(this, kDialogZOrder, kDialogTag);
    m_presented = true;
    isVisible = true;
    return true;
}

void ErrorPopup::ShowServerErrorMessage(std::string key, std::function<void(void*)> completion) {
    ShowErrorMessage(std::move(key), std::move(completion), EP_Standard);
}

ErrorPopup* ErrorPopup::create(std::string key, std::function<void(void*)> completion, EP_PopupType type) {
    auto* dialog = new ErrorPopup();
    // Set before init, which picks the rows by type.
    dialog->m_type = type;
    if (!dialog->init(std::move(key), std::move(completion))) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

void ErrorPopup::ResetQueue() {
    pendingList.clear();
    isVisible = false;
}

ErrorPopup::~ErrorPopup() {
    // A dialog whose scene was dropped before it ever ran is never cleaned up.
    if (m_presented) Discard();
    delete m_builder;
}

bool ErrorPopup::init(std::string key, std::function<void(void*)> completion) {
    if (!Layer::init()) return false;
    XTracker::GetTracker()->LogCount("pop_up", "client", "error", key.c_str(), nullptr, nullptr, 0);
    // For the key "errors.x" this looks up "errors.x.title" and, if that is not a valid key,
    // "errors.default.title". The button text works the same way; the message has no default.
    const std::string title = textOr(key + ".title", "errors.default.title");
    std::string message = LocalizationManager::GetInstance()->GetLanguageString(key + ".message");
    const std::string button = textOr(key + ".button", "errors.default.button");
    if (key == "errors.too_many_local_games") {
        // This text carries the limit as a literal 50, so the current limit is put in its place.
        message = Util::StringReplace(message, "50", Util::IntToString(GameConstants::GetMaxNumGamesLimit()));
    }
    m_completion = std::move(completion);
    m_builder = new Popup(this, this);
    if (m_type == EP_NonModalLow)
        AddLowRows(title, message, button);
    else
        AddStandardRows(title, message, button);
    // The rows come first, since the menu is built from them and its content height is needed
    // below.
    m_builder->CreatePopup();
    Menu* menu = m_builder->GetPopup();
    if (m_type == EP_Standard) {
        const float top = static_cast<float>(m_builder->GetBeginTopPos());
        const float height = DisplaySettings::VisibleSize.height;
        // Moves the menu down by the distance between its starting top and the top of a vertically
        // centred block. With a visible height of 320, a menu height of 100 and a starting top of
        // 280, the centred top is 210 and the menu moves down 70.
        menu->setPositionY(menu->getPositionY() -
                           std::fabs(top - (height * 0.5f + menu->getContentSize().height * 0.5f)));
    }
    AddShade();
    // Above the shade, so that the menu is offered a touch before the shade swallows it.
    addChild(menu, 1);
    return true;
}

void ErrorPopup::AddStandardRows(const std::string& title, const std::string& message,
                                 const std::string& button) {
    _textProperties titleStyle(Fonts::GOTHAM_BLACK, 9, Color3B::WHITE);
    m_builder->AddHeaderWithText2("36x96_blue.png", "36x96_blue_left.png", title, titleStyle, kClipTop,
                                  Color3B::WHITE);
    m_builder->AddHeaderItemSeperator("left_stretcher.png", Color3B::WHITE);
    _textProperties messageStyle(Fonts::GOTHAMNARROW_BOLD, 6, rgb(DisplaySettings::ColorDefaultGray));
    messageStyle.dimensions = Size(DisplaySettings::MenuWidth, 0);
    messageStyle.alignment = 1;
    m_builder->AddItemWithText("MenuItem.png", message, messageStyle, kClipNone,
                               rgb(DisplaySettings::ColorErrorYellow), false);
    m_builder->AddItemSeperator("left_stretcher.png", Color3B::WHITE);
    _textProperties buttonStyle(Fonts::GOTHAM_BLACK, 12, rgb(DisplaySettings::ColorSkyBlue));
    // The tag OnClickHandler compares with; taps on other rows are ignored.
    m_buttonTag =
        m_builder->AddItemWithText("MenuItem.png", button, buttonStyle, kClipBottom, Color3B::WHITE, true);
}

void ErrorPopup::AddLowRows(const std::string& title, const std::string& message, const std::string& button) {
    const int height = static_cast<int>(DisplaySettings::VisibleSize.height);
    // Lowers the start by a fifth of the visible height, before any row is added: 280 at a height
    // of 320 becomes 216.
    m_builder->SetBeginTopPos(static_cast<int>(m_builder->GetBeginTopPos() + height / -5.0f));
    m_builder->SetModalEnabled(false);
    _multiLineItemText texts;
    texts.line1 = title;
    texts.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 12, rgb(DisplaySettings::ColorWhite));
    texts.line1Style.shadowEnabled = true;
    texts.line1Style.shadowColor = Color4B::BLACK;
    texts.line2 = message;
    // Copied after the shadow is set, so the message line gets it too; only font and size differ.
    texts.line2Style = texts.line1Style;
    texts.line2Style.fontName = Fonts::GOTHAMNARROW_MEDIUM;
    texts.line2Style.fontSize = 8;
    m_builder->AddHeaderWithMultilineText("36x96_blue.png", "36x96_blue_left.png", "36x96_blue_right.png", "",
                                          texts, kClipTop, Color3B::WHITE, false);
    m_builder->AddItemSeperator("left_stretcher.png", Color3B::WHITE);
    _textProperties buttonStyle(Fonts::GOTHAM_BLACK, 11, rgb(DisplaySettings::ColorSkyBlue));
    m_buttonTag =
        m_builder->AddItemWithText("MenuItem.png", button, buttonStyle, kClipBottom, Color3B::WHITE, true);
}

void ErrorPopup::AddShade() {
    const Size window = Director::getInstance()->getWinSize();
    LayerColor* shade = LayerColor::create(Color4B(1, 21, 37, 125), window.width, window.height);
    addChild(shade, 0);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Swallowing applies only to touches a listener claims, so this has to return true. The
    // listener is bound to the shade and goes away with it.
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, shade);
}

void ErrorPopup::OnClickHandler(int tag, _typeofSubMenuItemAction, Touch*, Event*) {
    if (tag != m_buttonTag) return;
    Close();
}

void ErrorPopup::Close() {
    // Set first, because the removal below runs cleanup, and Discard must then neither free the
    // flag early nor schedule another turn.
    m_done = true;
    // The completion may remove this dialog itself; it stays alive until it has left the scene.
    retain();
    const std::function<void(void*)> completion = m_completion;
    // The flag is still held here, so an error raised by the completion is queued instead of
    // opening over this dialog.
    if (completion) completion(nullptr);
    removeFromParentAndCleanup(true);
    release();
    // The release may have destroyed the dialog; from here on only static members are used.
    isVisible = false;
    ShowNextPending();
}

// Also runs during Close, where m_done turns Discard into a no-op.
void ErrorPopup::cleanup() {
    Layer::cleanup();
    Discard();
}

void ErrorPopup::Discard() {
    if (m_done) return;
    m_done = true;
    isVisible = false;
    // The scene may be on its way out: the next request waits for the next frame's scene.
    Director::getInstance()->getScheduler()->performFunctionInCocosThread([] { ShowNextPending(); });
}

void ErrorPopup::ShowNextPending() {
    // Without a scene the requests keep waiting for one.
    while (!isVisible && !pendingList.empty() && TargetScene()) {
        EP_PendingItem next = pendingList.front();
        // Taken off the queue before it is shown, so that no later call can show it again.
        pendingList.pop_front();
        // An item without a key has nothing to show: the ones behind it still get their turn.
        if (next.key.empty()) continue;
        ShowNow(next.key, next.completion, EP_Standard);
        return;
    }
}
