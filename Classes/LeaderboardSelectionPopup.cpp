/*
 * Shows a popup with the four leaderboard periods and passes a new choice to BlitzquizManager.
 * init has the Popup builder lay out the header and the rows and keeps the tag it gets for each;
 * OnClickHandler compares a tapped tag with these and goes to close or choose. The period shown
 * sits in the static sCurrentType, so it outlives the popup and must be right before init colours
 * the rows. Both ways out set m_closing, after which taps are ignored.
 */
#include "LeaderboardSelectionPopup.h"

#include <new>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "BlitzquizManager.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "base/Director.h"
#include "game/ui/Popup.h"
#include "game/ui/_textProperties.h"

using namespace cocos2d;

int LeaderboardSelectionPopup::sCurrentType = BlitzquizManager::ThisWeek;

namespace {

// Pairs a period with its text key. The order in the table is the order on screen, whereas type is
// the index into m_periodTags, so it must lie between 0 and kPeriodCount - 1.
struct PeriodRow {
    int type;
    const char* key;
};

// The rows from the top.
constexpr PeriodRow kPeriodRows[LeaderboardSelectionPopup::kPeriodCount] = {
    {BlitzquizManager::LastWeek, "weekly_challenge.leaderboard_screen.last_week"},
    {BlitzquizManager::ThisWeek, "weekly_challenge.leaderboard_screen.this_week"},
    {BlitzquizManager::ThisMonth, "weekly_challenge.leaderboard_screen.this_month"},
    {BlitzquizManager::AllTime, "weekly_challenge.leaderboard_screen.all_time"}};

}  // namespace

LeaderboardSelectionPopup* LeaderboardSelectionPopup::create() {
    auto* made = new (std::nothrow) LeaderboardSelectionPopup();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    // A popup whose init stopped halfway ends here too, and its destructor deletes the builder if
    // there already is one. Deleting null does nothing.
    delete made;
    return nullptr;
}

LeaderboardSelectionPopup::~LeaderboardSelectionPopup() {
    delete m_builder;
}

void LeaderboardSelectionPopup::SetCurrentType(int type) {
    sCurrentType = type;
}

int LeaderboardSelectionPopup::getPeriodTag(int type) const {
    return type >= 0 && type < kPeriodCount ? m_periodTags[type] : -1;
}

bool LeaderboardSelectionPopup::init() {
    if (!Layer::init()) return false;
    LocalizationManager* texts = LocalizationManager::GetInstance();
    m_builder = new Popup(this, this);
    m_builder->SetBeginTopPos(m_builder->GetBeginTopPos() -
                              static_cast<int>(Director::getInstance()->getVisibleSize().height / 8));
    _textProperties header(Fonts::GOTHAM_BLACK, 10, Color3B::WHITE);
    m_headerTag = m_builder->AddHeaderWithTextAndOptions(
        "36x96_blue.png", "36x96_blue_left.png",
        texts->GetLanguageString("weekly_challenge.leaderboard_screen.menu_title"), header, "",
        "button_close_up.png", kClipTop, Color3B::WHITE);
    // A negative tag counts as a failure, here and for the rows, and makes create return null.
    if (m_headerTag < 0) return false;
    for (int i = 0; i < kPeriodCount; ++i) {
        const PeriodRow& row = kPeriodRows[i];
        const bool last = i + 1 == kPeriodCount;
        _textProperties style(Fonts::GOTHAM_BLACK, 10,
                              Color3B(row.type == sCurrentType ? DisplaySettings::ColorDarkMagenta
                                                               : DisplaySettings::ColorSkyBlue));
        m_periodTags[row.type] =
            m_builder->AddText("MenuItem.png", texts->GetLanguageString(row.key), style,
                               last ? kClipBottom : kClipNone, Color3B::WHITE, true, 1.0f);
        if (m_periodTags[row.type] < 0) return false;
        if (!last) m_builder->AddItemSeperator("left_stretcher.png", Color3B::WHITE);
    }
    m_builder->CreatePopup();
    addChild(LayerColor::create(Color4B(1, 21, 37, 125)));
    Node* node = m_builder->GetPopup();
    node->setScale(0);
    node->runAction(ScaleTo::create(DisplaySettings::PopupZoomDuration, 1));
    // close finds the node again by this name, so the two must match.
    addChild(node, 1, "popup");
    return true;
}

void LeaderboardSelectionPopup::OnClickHandler(int tag, _typeofSubMenuItemAction action, Touch*, Event*) {
    if (m_closing) return;
    if (tag == m_headerTag) {
        if (action == kActionOptionButton) close();
        return;
    }
    for (int type = 0; type < kPeriodCount; ++type) {
        if (tag == m_periodTags[type]) return choose(type);
    }
}

// The close button: the popup zooms out, then goes; the period stays.
void LeaderboardSelectionPopup::close() {
    m_closing = true;
    Node* node = getChildByName("popup");
    // The opening zoom may still be running and would change the scale against the closing one.
    node->stopAllActions();
    node->runAction(Sequence::create(ScaleTo::create(DisplaySettings::PopupZoomDuration, 0),
                                     CallFunc::create([this] { removeFromParentAndCleanup(true); }),
                                     nullptr));
}

// The popup goes while its own tap is still being reported: it stays alive until the frame ends.
void LeaderboardSelectionPopup::choose(int type) {
    m_closing = true;
    retain();
    autorelease();
    removeFromParentAndCleanup(true);
    if (type == sCurrentType) return;
    // Stored before the manager is called, so that code run by that call already reads the new
    // period. The early return above keeps the current period from being asked for again.
    sCurrentType = type;
    BlitzquizManager::GetInstance()->LeaderboardOptionSelected(type, true);
}
