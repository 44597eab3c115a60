/*
 * Builds a popup with the event header and a single row, and turns a tap on that row into the list
 * of event words. init asks KDEventsManager whether the words part is completed and picks the
 * row's text from that; the row's tag is kept in m_rowTag for OnClickHandler. The click handler
 * finds its WordSelectNewScreen by walking up the parents, so the menu has to sit somewhere
 * beneath that screen for a tap to act.
 */
#include "SpecialEventDrawMenu.h"

#include <new>
#include <string>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Menu.h"
#include "KDEventsManager.h"
#include "LocalizationManager.h"
#include "SpecialEventMenu.h"
#include "WordSelectNewScreen.h"
#include "XTracker.h"
#include "game/ui/MenuPopup.h"

using namespace cocos2d;

namespace {

std::string drawMenuText(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

WordSelectNewScreen* wordChoiceAbove(Node* node) {
    for (Node* at = node; at != nullptr; at = at->getParent()) {
        if (auto* screen = dynamic_cast<WordSelectNewScreen*>(at)) return screen;
    }
    return nullptr;
}

}  // namespace

SpecialEventDrawMenu* SpecialEventDrawMenu::create() {
    auto* made = new (std::nothrow) SpecialEventDrawMenu();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

SpecialEventDrawMenu::~SpecialEventDrawMenu() {
    // The builder is owned here and freed by hand; it is still null when Layer::init failed, and
    // deleting null does nothing.
    delete m_popup;
}

bool SpecialEventDrawMenu::init() {
    if (!Layer::init()) return false;
    m_popup = new MenuPopup(this, this, Vec2::ZERO);
    const bool completed = KDEventsManager::IsEventTypeCompleted(KDEventsManager::kWords);
    SpecialEventMenu::AddHeader(*m_popup, KDEventsManager::GetRewardForDrawings(), completed);
    if (completed) {
        m_rowTag = SpecialEventMenu::AddEventRow(
            *m_popup, drawMenuText("weekly_challenge.reward_screen.reward_msg"),
            drawMenuText("events.completed"), SpecialEventMenu::kCompleted, 10, true, kClipBottom);
    } else {
        LocalizationManager* texts = LocalizationManager::GetInstance();
        // Two placeholders are filled one after the other: the inner call puts in drawn_count and
        // the outer one max_words, so a status such as 3 of 10 needs both passes.
        const std::string status =
            texts->FormatString(texts->FormatString(drawMenuText("events.words.progress"), "drawn_count",
                                                    std::to_string(KDEventsManager::GetWordsDrawnCount())),
                                "max_words", std::to_string(KDEventsManager::_WordsCompletion));
        m_rowTag = SpecialEventMenu::AddEventRow(*m_popup, drawMenuText("draw_select_menu.title"), status,
                                                 SpecialEventMenu::kInProgress, 10, true, kClipBottom);
    }
    m_popup->CreatePopup();
    addChild(m_popup->GetPopup(), 1);
    setContentSize(m_popup->GetPopupSize());
    return true;
}

void SpecialEventDrawMenu::OnClickHandler(int tag, _typeofSubMenuItemAction, Touch*, Event*) {
    if (tag != m_rowTag) return;
    WordSelectNewScreen* screen = wordChoiceAbove(this);
    if (screen == nullptr) return;
    XTracker::GetTracker()->LogCount("flows", std::to_string(KDEventsManager::_KDEventID).c_str(),
                                     "draw_event", "", "", "", 0);
    screen->hideWordSelectTitleBar(true);
    // Listing the words takes this menu off the screen: that waits until its row's touch is done.
    screen->runAction(Sequence::create(
        DelayTime::create(0), CallFunc::create([screen] { screen->showEventWords(false); }), nullptr));
}
