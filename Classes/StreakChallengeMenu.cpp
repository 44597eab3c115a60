/*
 * Builds one list row for the streak challenge and keeps its texts current. The nodes hang under
 * m_content: init creates them, TextRefresh fills the labels and makes the bar, layOut places
 * everything, and InitMenu hands the finished content to the popup as a single row. That order
 * matters, because each step measures what the one before it made. Later calls of TextRefresh
 * repeat only the filling and placing. A click on the row starts a game, or, while the collect
 * button exists, is left to that button, which toggles the reward card on the running scene.
 */
#include "StreakChallengeMenu.h"

#include <algorithm>
#include <string>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "StreakChallengeIcon.h"
#include "StreakChallengeManager.h"
#include "StreakChallengeRewardMenu.h"
#include "StringFormatter.h"
#include "base/Director.h"
#include "game/ui/CustomButton.h"
#include "game/ui/ProgressBarV2.h"

using namespace cocos2d;

namespace {

StreakChallengeManager* streakManager() {
    return StreakChallengeManager::GetInstance(true);
}

std::string streakText(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// The bar, the progress text and the right edge of the time label all take this width, so they
// stay aligned. A visible width of 320 gives 230.4.
float streakLabelWidth() {
    return 0.72f * Director::getInstance()->getVisibleSize().width;
}

// A height of 0 fixes only the wrapping width and lets the label grow downwards with its text.
Label* streakLabel(const std::string& font, float size, const Color4B& colour, TextHAlignment alignment) {
    Label* label = Label::createWithTTF("", font, size, Size(streakLabelWidth(), 0), alignment);
    label->setTextColor(colour);
    return label;
}

}  // namespace

// Unlike the usual cocos2d create, nothing is autoreleased here, so the pointer stays valid until
// its owner deletes it. The callback argument is ignored, as the row is its own callback.
StreakChallengeMenu* StreakChallengeMenu::create(Layer* parent, IMenuCallback*) {
    auto* menu = new StreakChallengeMenu(parent);
    menu->init();
    return menu;
}

StreakChallengeMenu::StreakChallengeMenu(Layer* parent) : MenuPopup(parent, this, Vec2::ZERO) {
    Node::init();
}

StreakChallengeMenu::~StreakChallengeMenu() {
    // The list's touch handling reaches this builder: it leaves the screen first.
    if (GetPopup() != nullptr) GetPopup()->removeFromParentAndCleanup(true);
    // Balances the retain in init. The icon, labels, bar and button are held only as children of
    // the content and need no release of their own.
    if (m_content != nullptr) m_content->release();
}

bool StreakChallengeMenu::init() {
    StreakChallengeManager* manager = streakManager();
    manager->GetCurrentProgress(true);
    m_content = Node::create();
    // Node::create returns an autoreleased node. Without this retain the content could vanish
    // while m_content still points to it.
    m_content->retain();
    m_icon = StreakChallengeIcon::create();
    m_icon->setAnchorPoint(Vec2(0, 0.5f));
    m_content->addChild(m_icon, 1);
    // The title and the time left share one line of the list's text width, the title at its left end and
    // the time at its right end; each label is as wide as its text, so that neither lies over the other.
    m_titleLabel = Label::createWithTTF(streakText("streak_challenge.title"), Fonts::GOTHAM_BLACK, 9);
    m_titleLabel->setTextColor(DisplaySettings::ColorDefaultGray);
    m_titleLabel->setAnchorPoint(Vec2(0, 0.5f));
    m_content->addChild(m_titleLabel, 1);
    m_timeLabel = Label::createWithTTF("", Fonts::GOTHAMNARROW_MEDIUM, 7);
    m_timeLabel->setTextColor(DisplaySettings::ColorLightGray);
    m_timeLabel->setAnchorPoint(Vec2(1, 0.5f));
    m_content->addChild(m_timeLabel, 1);
    m_progressLabel =
        streakLabel(Fonts::GOTHAM_BLACK, 5, DisplaySettings::ColorDefaultGray, TextHAlignment::CENTER);
    m_content->addChild(m_progressLabel, 2);
    // The button exists only if a reward waits at this moment. Later code reads m_collectButton as
    // the sign of which shape the row was built in.
    if (manager->IsPendingReward()) {
        m_collectButton = CustomButton::create(DisplaySettings::isIPad ? "blue_button_xlarge_1108x160.png"
                                                                       : "blue_button_xlarge_554x18.png");
    }
    if (m_collectButton != nullptr) {
        m_collectButton->setTitleText(streakText("streak_challenge.collect_reward"));
        m_collectButton->setTitleFontName(Fonts::GOTHAM_BLACK);
        m_collectButton->setTitleFontSize(6);
        m_collectButton->setName("collectReward");
        const Size size = m_collectButton->getContentSize();
        m_collectButton->setScale(
            (DisplaySettings::MenuWidth - DisplaySettings::DoubleMarginX) / size.width,
            (DisplaySettings::MenuHeight - DisplaySettings::DefaultMarginY) / size.height);
        // With the anchor at the top centre, layOut can give the button's upper edge directly.
        m_collectButton->setAnchorPoint(Vec2(0.5f, 1));
        m_collectButton->addClickEventListener([this](Ref* sender) { OnCollectRewardButtonClicked(sender); });
        m_content->addChild(m_collectButton, 1);
    }
    // The content has no size yet, so this call skips its own layOut and the next line does it. It
    // must come first all the same, as it creates the bar that layOut measures.
    TextRefresh();
    layOut();
    InitMenu();
    CreatePopup();
    m_content->setPosition(Vec2::ZERO);
    m_size = GetPopupSize();
    return true;
}

// The bar's drawn track is the lower half of its box (the upper half is room for milestone marks this row
// never shows): the row stacks what is drawn, so that the title, the bar and the collect button stand one
// under the other inside the row, and the content is as high as they need.
void StreakChallengeMenu::layOut() {
    // Positions count up from the content's bottom, so the height H is found first. With a margin
    // of 5, a title 11 high, a bar box of 12 and no button, the sum is 5 + 5.5 + 5 + 6 + 2.5 = 24.
    // The minimum of 11 + 15 = 26 wins.
    const float dmx = DisplaySettings::DoubleMarginX;
    const float mx = DisplaySettings::DefaultMarginX;
    const float my = DisplaySettings::DefaultMarginY;
    const float titleHeight = m_titleLabel->getContentSize().height;
    const float barBox = m_progressBar != nullptr ? m_progressBar->getBoundingBox().size.height : 0;
    const float barDrawn = barBox / 2;
    // The half margin added here is the gap left above the button further down; change both
    // together.
    const float button =
        m_collectButton != nullptr ? m_collectButton->getBoundingBox().size.height + my / 2 : 0;
    const float H = std::max(titleHeight + 15, my + titleHeight / 2 + my + barDrawn + button + my / 2);
    const Size iconSize = m_icon->getContentSize();
    // The icon's drawn height when its width is MenuHeight less the double margin. The text start
    // below adds the same value as a width, which fits a square icon.
    const float side =
        iconSize.width > 0 ? iconSize.height / iconSize.width * (DisplaySettings::MenuHeight - dmx) : 0;
    if (iconSize.height > 0) m_icon->setScale(side / iconSize.height);
    m_icon->setPosition(1.5f * mx, H - 0.5f * my - side / 2);
    const float textX = m_icon->getPositionX() + side + dmx / 2;
    const float titleY = H - my;
    m_titleLabel->setPosition(textX, titleY);
    m_timeLabel->setPosition(textX + streakLabelWidth(), titleY);
    // The top of the drawn track, one margin under the title.
    const float barTop = titleY - titleHeight / 2 - my;
    if (m_progressBar != nullptr) {
        // The bar is anchored at its centre, and the drawn track starts at the middle of its box.
        // Giving barTop as the centre therefore puts the track's top there: a box 12 high centred
        // at 20 is drawn from 14 to 20.
        m_progressBar->setPosition(textX + m_progressBar->getBoundingBox().size.width / 2, barTop);
        // Over the drawn track, a quarter of its height above its middle.
        m_progressLabel->setPosition(m_progressBar->getPositionX(), barTop - barDrawn / 2 + barDrawn / 4);
    }
    if (m_collectButton != nullptr) {
        m_collectButton->setPosition(static_cast<float>(m_popupWidth) / 2, barTop - barDrawn - my / 2);
    }
    m_content->setContentSize(Size(static_cast<float>(m_popupWidth), H));
}

// One row of the list: the white row image with rounded ends holding the content.
void StreakChallengeMenu::InitMenu() {
    const float icon = m_icon->getBoundingBox().size.height;
    // The row height is settled once, here. A later layOut moves the content's children but does
    // not resize the row.
    const float rowHeight = std::max(icon, m_content->getContentSize().height) + 10;
    m_rowTag = AddNodeItem("MenuItem.png", m_content, rowHeight, kClipAll, Vec2::ZERO, Color3B::WHITE, true);
}

void StreakChallengeMenu::TextRefresh() {
    StreakChallengeManager* manager = streakManager();
    m_icon->Refresh();
    const int best = static_cast<int>(manager->GetCurrentProgress(true));
    const int target = manager->GetCurrentMilestoneTarget();
    // Progress past the final milestone is cut to its target: a best of 130 with a last target of
    // 100 shows as 100.
    const int shown = std::min(best, manager->GetLastMilestoneTarget());
    CreateProgressbar(shown, target, {}, DisplaySettings::ColorBabyBlue);
    m_progressLabel->setString(std::to_string(shown) + "/" + std::to_string(target));
    // An expired or negative time still reads as one second.
    const int left = std::max(1, manager->GetCurrentMilestoneRemainingTimeInSeconds());
    m_timeLabel->setString(LocalizationManager::GetInstance()->FormatString(
        streakText("weekly_challenge.menu.header_msg3"), "wc_time_left",
        StringFormatter::TimeToString(left)));
    m_timeLabel->setVisible(!manager->IsPendingReward());
    // Once the content has a height, each refresh must lay out again, because the bar is a new
    // node without a position.
    if (m_content->getContentSize().height > 0) layOut();
}

void StreakChallengeMenu::CreateProgressbar(int current, int target, const std::vector<int>& milestones,
                                            const Color4B& colour) {
    // Removal may free the old bar, so the pointer is overwritten at once. If create then fails it
    // becomes null, and layOut counts the bar as having no height.
    if (m_progressBar != nullptr) m_progressBar->removeFromParentAndCleanup(false);
    m_progressBar = ProgressBarV2::create(current, target, milestones, {}, streakLabelWidth(), colour);
    if (m_progressBar == nullptr) return;
    m_progressBar->setIgnoreAnchorPointForPosition(false);
    m_progressBar->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_progressBar->setScaleY(1.2f);
    m_content->addChild(m_progressBar, 1);
}

bool StreakChallengeMenu::RequireMajorRefresh() {
    // True in both directions: a reward has come due and there is no button, or the button is
    // there and nothing is pending any more.
    return streakManager()->IsPendingReward() != (m_collectButton != nullptr);
}

const Size& StreakChallengeMenu::getContentSize() const {
    // The popup's size as cached at the end of init, not the size of this node.
    return m_size;
}

void StreakChallengeMenu::setPositionX(float x) {
    // Only the popup node moves; the row's own position is left unchanged.
    if (GetPopup() != nullptr) GetPopup()->setPositionX(x);
}

void StreakChallengeMenu::setPositionY(float y) {
    if (GetPopup() != nullptr) GetPopup()->setPositionY(y);
}

void StreakChallengeMenu::OnClickHandler(int, _typeofSubMenuItemAction, Touch*, Event*) {
    if (m_collectButton != nullptr) return;
    StreakChallengeManager::StartGameWithMaxStreak();
}

void StreakChallengeMenu::OnCollectRewardButtonClicked(Ref*) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (scene == nullptr) return;
    // Creating the card already grants the pending rewards, so an open card is looked up by its
    // tag and closed before a new one is considered.
    if (Node* open = scene->getChildByTag(kRewardMenuTag)) {
        open->removeFromParentAndCleanup(true);
        return;
    }
    if (Node* menu = StreakChallengeRewardMenu::create())
        scene->addChild(menu, kRewardMenuZOrder, kRewardMenuTag);
}
