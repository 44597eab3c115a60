/*
 * Turns the current challenge and the player's stored metrics into two text-and-bar rows,
 * sometimes under a header, inside a MenuPopup. PopulateData drives it: it discards the former
 * popup, makes a new one, has addHeader and addRows fill it, and only then creates its node and
 * attaches it as a child. The manager's status number decides both whether a header appears and
 * whether the normal or the bonus figures are read. The texts built on the way stay in members, so
 * the getters return what was last composed.
 */
#include "BlitzquizProgressMenu.h"

#include <cstdio>
#include <new>
#include <numeric>

#include "2d/Menu.h"
#include "BlitzquizConstants.h"
#include "BlitzquizManager.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "StringFormatter.h"
#include "UserManager.h"
#include "YondelServer.h"
#include "game/model/UserData.h"
#include "game/ui/MenuPopup.h"
#include "game/ui/ProgressBarV2.h"
#include "game/ui/_multiLineItemText.h"
#include "game/ui/_textProperties.h"

using namespace cocos2d;

namespace {

std::string bqProgressText(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// Reads the metric under the current challenge's id, so the figures follow the challenge. Without
// a local user it gives 0 and the rows can still be built.
int bqProgressMetric(const char* name) {
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    if (user == nullptr) return 0;
    return user->GetBlitzquizMetric(BlitzquizManager::GetInstance()->GetCurrentChallengeId(), name, 0);
}

// For example 3 of 10 gives "3/ 10". Two 32-bit numbers of up to 11 characters each, the separator
// and the terminator need 25 bytes, so nothing is cut off.
std::string bqProgressFraction(int n, int total) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/ %d", n, total);
    return text;
}

// An empty list sums to 0.
int bqProgressRewards(const std::vector<ChallengeDrawing>& drawings) {
    return std::accumulate(drawings.begin(), drawings.end(), 0,
                           [](int sum, const ChallengeDrawing& drawing) { return sum + drawing.reward; });
}

}  // namespace

BlitzquizProgressMenu* BlitzquizProgressMenu::create() {
    auto* made = new (std::nothrow) BlitzquizProgressMenu();
    if (made != nullptr && made->init()) {
        // Position then means the layer's own origin, so the content size set later in
        // PopulateData does not shift the rows.
        made->setIgnoreAnchorPointForPosition(true);
        made->setContentSize(Size::ZERO);
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

BlitzquizProgressMenu::~BlitzquizProgressMenu() {
    // The MenuPopup is owned through this plain pointer; its node is a child of the layer and goes
    // with the child list.
    delete m_popup;
}

void BlitzquizProgressMenu::PopulateData() {
    // The node is reached through the MenuPopup, so it has to leave the layer before that object
    // is deleted.
    if (m_popup != nullptr && m_popup->GetPopup() != nullptr)
        m_popup->GetPopup()->removeFromParentAndCleanup(true);
    delete m_popup;
    m_popup = new MenuPopup(this, this, Vec2::ZERO);
    m_headerTitle.clear();
    const int status = BlitzquizManager::GetInstance()->GetCurrentChallengeStatus();
    // Status 2 gives the countdown over the normal rows, 3 the unlocked message over the bonus
    // rows, 4 the bonus rows alone, and 5 the countdown over the bonus rows.
    const bool header = status == 2 || status == 3 || status == 5;
    if (header) addHeader(status);
    addRows(status >= 3, header);
    // The header and rows must be added before this call, and the popup's node and size are read
    // after it.
    m_popup->CreatePopup();
    addChild(m_popup->GetPopup(), 1);
    setContentSize(m_popup->GetPopupSize());
}

void BlitzquizProgressMenu::addHeader(int status) {
    const Color3B colour(status == 3 ? DisplaySettings::ColorDarkGreen : DisplaySettings::ColorBlue);
    _multiLineItemText texts;
    m_headerTitle = bqProgressText(status == 3 ? "weekly_challenge.progress_screen.bonus_unlocked"
                                               : "weekly_challenge.progress_screen.next_challenge");
    texts.line1 = m_headerTitle;
    texts.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 8, colour);
    texts.line2 = " ";
    if (status != 3) {
        // Once the start time has passed the difference is zero or negative; it is then shown as
        // 1. A start 5 seconds ago gives -5, hence 1.
        const long long left =
            static_cast<long long>(BlitzquizManager::GetInstance()->GetNextChallengeStartTime()) -
            YondelServer::GetNow();
        texts.line2 = LocalizationManager::GetInstance()->FormatString(
            bqProgressText("weekly_challenge.progress_screen.next_challenge_time"), "wc_time_next",
            StringFormatter::TimeToString(left < 1 ? 1 : static_cast<int32_t>(left)));
    }
    texts.line2Style = _textProperties(Fonts::GOTHAM_BLACK, 14, colour);
    texts.line3Style = texts.line2Style;
    m_popup->AddHeaderWithMultilineText("MenuItem.png", "left_stretcher.png", "left_stretcher.png", "", texts,
                                        kClipTop, Color3B::WHITE, false);
}

void BlitzquizProgressMenu::addRows(bool bonus, bool withHeader) {
    const BlitzquizConstants* challenge = BlitzquizManager::GetInstance()->GetCurrentChallenge();
    // Without a challenge no rows are added and the row texts keep their former values; a header
    // already added stays.
    if (challenge == nullptr) return;
    LocalizationManager* texts = LocalizationManager::GetInstance();
    const int n = bqProgressMetric(bonus ? "bonusDrawingsGuessed" : "drawingsGuessed");
    const int total = bonus ? challenge->bonusDrawingCount : challenge->drawingCount;
    const int coins = bqProgressMetric(bonus ? "bonusRewardsEarned" : "rewardsEarned");
    const int allCoins = bqProgressRewards(bonus ? challenge->bonusDrawings() : challenge->drawings());
    // Leaves a double margin at each side of the bar.
    const float width = static_cast<float>(m_popup->GetPopupWidth()) - 2 * DisplaySettings::DoubleMarginX;
    const std::vector<int> milestones = bonus ? std::vector<int>{0} : challenge->milestoneTargets;
    // The bonus drawings' marker carries no gift.
    const std::vector<std::string> icons =
        bonus ? std::vector<std::string>{""} : std::vector<std::string>(milestones.size(), "Gift_Green.png");
    m_drawingsText =
        texts->FormatString(bqProgressText(bonus ? "weekly_challenge.progress_screen.bonus_drawings_guessed"
                                                 : "weekly_challenge.progress_screen.drawings_guessed"),
                            bonus ? "score2" : "score1", bqProgressFraction(n, total));
    m_coinsText = texts->FormatString(bqProgressText("weekly_challenge.progress_screen.coins_earned"),
                                      "score3", bqProgressFraction(coins, allCoins));
    _textProperties style(Fonts::GOTHAM_BLACK, 7, Color3B(102, 102, 102));
    ProgressBarV2* drawings = ProgressBarV2::create(
        n, total, milestones, icons, width,
        bonus ? DisplaySettings::ColorYellowHighlight : DisplaySettings::ColorGreenHighlight);
    // The row that comes first clips the top: under a header this one clips nothing, as the header
    // has done so.
    m_popup->AddItemWithTextAndProgressBar("MenuItem.png", m_drawingsText, style, drawings,
                                           withHeader ? kClipNone : kClipTop, false);
    m_popup->AddItemSeperator("left_stretcher.png", Color3B(DisplaySettings::ColorDividerShadow));
    ProgressBarV2* earned =
        ProgressBarV2::create(coins, allCoins, {0}, {"icon_coin_amount2.png"}, width, Color4B::GREEN);
    m_popup->AddItemWithTextAndProgressBar("MenuItem.png", m_coinsText, style, earned, kClipBottom, false);
}
