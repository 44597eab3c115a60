/*
 * Builds the event popup for the challenge list: a header, then either one completed row or a row
 * per challenge, and starts loading a drawing when a row is tapped. init does the whole build and
 * can run again, which is how refreshItemStatus brings the rows up to date. addChallengeRows
 * records the rows' tags in m_rows, and OnClickHandler uses that map to get from a tag back to its
 * challenge. AddHeader and AddEventRow are static and work on the caller's popup, so another menu
 * can share the look.
 */
#include "SpecialEventMenu.h"

#include <new>
#include <string>
#include <utility>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "GameSettings.h"
#include "KDEventsManager.h"
#include "LocalizationManager.h"
#include "OnlineImageSprite.h"
#include "Spinner.h"
#include "XTracker.h"
#include "game/ui/MenuPopup.h"
#include "game/ui/PopupRowPieces.h"
#include "game/ui/_multiLineItemText.h"
#include "game/ui/_textProperties.h"

using namespace cocos2d;

namespace {

std::string eventMenuText(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// Fills one placeholder; a text with two goes through FormatString again, as the progress status
// does.
std::string eventMenuFilled(const std::string& key, const std::string& name, const std::string& value) {
    return LocalizationManager::GetInstance()->FormatString(eventMenuText(key), name, value);
}

std::string challengeName(const KDEventChallengeItem& item) {
    return item.NameFor(GameSettings::GetSelectedLocale());
}

// The event's icon on the left of each row; none when the event names no usable icon.
Sprite* eventMenuIcon() {
    const std::string url = KDEventsManager::GetEventIconURL();
    if (url.empty()) return nullptr;
    // A fresh sprite is made per call, since a node can have only one parent and each row needs
    // its own.
    OnlineImageSprite* icon = OnlineImageSprite::create();
    if (icon != nullptr) icon->loadImage(url, false);
    return icon;
}

// How far the row builder's stack of three lines reaches down from 0.85 of the row's height: the
// three lines, the last half a DoubleMarginY lower still.
float eventRowStack(const _multiLineItemText& texts) {
    float stack = 0.5f * DisplaySettings::DoubleMarginY;
    const std::pair<const std::string*, const _textProperties*> lines[] = {{&texts.line1, &texts.line1Style},
                                                                           {&texts.line2, &texts.line2Style},
                                                                           {&texts.line3, &texts.line3Style}};
    for (const auto& [text, style] : lines) {
        // A line of one space is not empty, so its height counts; only a cleared line is left out.
        if (text->empty()) continue;
        if (Label* label = PopupRowPieces::RowLabel(*text, *style, Size::ZERO, 0, 0))
            stack += label->getContentSize().height * label->getScaleY();
    }
    return stack;
}

bool eventRowHolds(const _multiLineItemText& texts, float rowHeight) {
    // The height is cut to a whole number first, so 40.9 counts as 40 and leaves 34 for the stack.
    return eventRowStack(texts) <= 0.85f * static_cast<float>(static_cast<int>(rowHeight));
}

// On a window the design's width leaves short (a wide one) a row of the menu height is too low for the
// stack and the status would hang below the row, under the next one: such a row is built at the
// taller action-button height instead; where even that is too low, the status takes the place of the
// blank line between it and the title.
bool fitEventRow(_multiLineItemText& texts) {
    // False keeps the menu height and true asks for the taller row. The last case also rewrites
    // texts, so the caller must run this before handing texts to the builder.
    if (eventRowHolds(texts, DisplaySettings::MenuHeight)) return false;
    if (eventRowHolds(texts, DisplaySettings::MenuActionButtonHeight)) return true;
    texts.line2 = texts.line3;
    texts.line2Style = texts.line3Style;
    texts.line3.clear();
    return true;
}

}  // namespace

SpecialEventMenu* SpecialEventMenu::create() {
    auto* made = new (std::nothrow) SpecialEventMenu();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

SpecialEventMenu::~SpecialEventMenu() {
    delete m_popup;
}

std::string SpecialEventMenu::EventName() {
    const KDEventNameLogo event = KDEventsManager::GetNameAndLogo();
    // The lookup falls back to the event's default name when the selected locale has no entry.
    const auto found = event.namesByLocale.find(GameSettings::GetSelectedLocale());
    return found == event.namesByLocale.end() ? event.name : found->second;
}

void SpecialEventMenu::AddHeader(MenuPopup& popup, int reward, bool partCompleted) {
    _multiLineItemText texts;
    texts.line1 = eventMenuFilled("events.name", "event_name", EventName());
    texts.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 9, Color3B::WHITE);
    texts.line1Style.shadowEnabled = true;
    texts.line1Style.shadowColor = Color4B::BLACK;
    const std::string rewardText = eventMenuFilled("events.reward", "bomb_count", std::to_string(reward));
    // Bytes are counted, not letters: 55 bytes still get size 6, 56 get size 5, and an accented
    // letter in UTF-8 takes two or more.
    const int size = rewardText.size() > kLongRewardText ? 5 : 6;
    texts.line2 = partCompleted ? " " : rewardText;
    texts.line2Icon = partCompleted ? "" : "icon_bomb_small.png";
    texts.line2Style = _textProperties(Fonts::GOTHAMNARROW_MEDIUM, size, Color3B::WHITE);
    // The builder puts the time left beside the reward, with its clock.
    texts.line2Timer = partCompleted ? ""
                                     : eventMenuFilled("weekly_challenge.menu.header_msg3", "wc_time_left",
                                                       KDEventsManager::GetQuestEndTimeString());
    popup.AddHeaderWithMultilineText("36x96_purple.png", "36x96_purple_left.png", "36x96_purple_right.png",
                                     "", texts, kClipTop, Color3B::WHITE, false);
    popup.AddHeaderItemSeperator("left_stretcher.png", Color3B::WHITE);
}

int SpecialEventMenu::AddEventRow(MenuPopup& popup, const std::string& title, const std::string& status,
                                  int state, int titleSize, bool drawMenu, _typeClip clip) {
    const bool running = state == kInProgress;
    // Completed rows look different in the two menus: a completed challenge is light gray on the
    // plain background, while the draw menu's completed row has a ColorMoreGray title and keeps
    // the purple background. Both get the green check.
    const bool greyed = !running && !drawMenu;
    _multiLineItemText texts;
    texts.line1 = title;
    texts.line1Style = _textProperties(
        Fonts::GOTHAM_BLACK, titleSize,
        Color3B(greyed ? DisplaySettings::ColorLightGray
                       : (running ? DisplaySettings::ColorDefaultGray : DisplaySettings::ColorMoreGray)));
    texts.line2 = " ";
    texts.line2Style = _textProperties(Fonts::GOTHAMNARROW_MEDIUM, 7, Color3B::WHITE);
    texts.line3 = status;
    texts.line3Style =
        _textProperties(Fonts::GOTHAMNARROW_MEDIUM, 7,
                        Color3B(greyed ? DisplaySettings::ColorLightGray : DisplaySettings::ColorMediumGray));
    const bool purple = running || drawMenu;
    const std::string rightIcon = running ? "carat.png" : (state == kCompleted ? "icon_check_green.png" : "");
    const bool tall = fitEventRow(texts);
    return popup.AddItemWithMultiTextAndIcons(purple ? "stretch_light_purple.png" : "MenuItem.png", texts,
                                              eventMenuIcon(), "", rightIcon, clip, Color3B::WHITE, running,
                                              tall, false);
}

bool SpecialEventMenu::init() {
    if (!Layer::init()) return false;
    // The steps down to the new MenuPopup matter on a rebuild: the old node leaves the layer, its
    // builder is deleted, and the old tags in m_rows go with it. Clearing m_loading lets the rows
    // answer taps again.
    removeAllChildrenWithCleanup(true);
    delete m_popup;
    m_rows.clear();
    m_loading = false;
    m_popup = new MenuPopup(this, this, Vec2::ZERO);
    const bool completed = KDEventsManager::IsEventTypeCompleted(KDEventsManager::kChallenges);
    AddHeader(*m_popup, KDEventsManager::GetRewardForChallenges(), completed);
    if (completed) {
        AddEventRow(*m_popup, eventMenuText("weekly_challenge.reward_screen.reward_msg"),
                    eventMenuText("events.completed"), kCompleted, 9, false, kClipBottom);
    } else {
        addChallengeRows();
    }
    m_popup->CreatePopup();
    addChild(m_popup->GetPopup(), 1);
    setContentSize(m_popup->GetPopupSize());
    return true;
}

void SpecialEventMenu::addChallengeRows() {
    const std::list<KDEventChallengeItem> challenges = KDEventsManager::GetChallengeItems();
    // Points into the local list, whose elements stay put while the loop runs, and gives a locked
    // row the name of the challenge before it.
    const KDEventChallengeItem* previous = nullptr;
    size_t index = 0;
    for (const KDEventChallengeItem& item : challenges) {
        // With three challenges the third is last: it closes the popup with kClipBottom and gets
        // no separator, so two separators are drawn.
        const bool last = ++index == challenges.size();
        // Completed is asked first, so it wins over unlocked.
        const int state = KDEventsManager::IsChallengCompleted(item.id)  ? kCompleted
                          : KDEventsManager::IsChallengUnlocked(item.id) ? kInProgress
                                                                         : kLocked;
        std::string status;
        if (state == kCompleted) {
            status = eventMenuText("events.bq.completed");
        } else if (state == kInProgress || previous == nullptr) {
            // A locked first challenge also lands here, because there is no earlier one to name.
            status = LocalizationManager::GetInstance()->FormatString(
                eventMenuFilled("events.bq.progress", "guessed_count",
                                std::to_string(KDEventsManager::GetCompletedGuessCountForChallenge(item.id))),
                "max_drawings", std::to_string(item.drawingCount));
        } else {
            status = eventMenuFilled("events.bq.locked", "challenge_name", challengeName(*previous));
        }
        const int tag = AddEventRow(*m_popup, challengeName(item), status, state, 9, false,
                                    last ? kClipBottom : kClipNone);
        // Only positive tags are stored, so a row without one never answers a tap.
        if (tag > 0) m_rows[tag] = item;
        if (!last) m_popup->AddItemSeperator("left_stretcher.png", Color3B::WHITE);
        previous = &item;
    }
}

void SpecialEventMenu::refreshItemStatus() {
    init();
}

void SpecialEventMenu::OnClickHandler(int tag, _typeofSubMenuItemAction, Touch*, Event*) {
    const auto found = m_rows.find(tag);
    // After an accepted tap m_loading stays set until init runs again, so later taps are ignored.
    if (found == m_rows.end() || m_loading) return;
    m_loading = true;
    // Copied, so the challenge stays usable even if a rebuild clears m_rows.
    const KDEventChallengeItem challenge = found->second;
    Spinner::GetInstance()->ShowSpinner(eventMenuText("weekly_challenge.home_screen.loading_drawing"), false);
    XTracker::GetTracker()->LogCount("flows", std::to_string(KDEventsManager::_KDEventID).c_str(),
                                     "blitz_q_event", "", std::to_string(challenge.id).c_str(), "", 0);
    // LoadNextDrawing is given no challenge, so the running one has to be set before it.
    KDEventsManager::SetRunningChallenge(challenge);
    KDEventsManager::LoadNextDrawing();
}
