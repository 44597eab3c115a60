/*
 * Keeps two long-lived content nodes, one for the open challenge and one for the locked row, and
 * hangs whichever applies in a popup that is built anew when needed. The end of init, Refresh and
 * config events all run ConfigUpdated, which asks the manager for the state and then clears the
 * entry, builds the locked row, builds the open one, or only renews the count-down and the bar.
 * The m_rebuild flag picks between those last two. A build has a fixed order: the old popup goes,
 * rows are added to the builder, and finishPopup turns them into a node and takes over its size.
 */
#include "BlitzquizMenu.h"

#include <algorithm>
#include <new>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "BlitzquizConfigUpdateEvent.h"
#include "BlitzquizConstants.h"
#include "BlitzquizManager.h"
#include "BlitzquizMenuUpdateEvent.h"
#include "ChallengeRankFetched.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "LocalizedJsonStringInfo.h"
#include "LogoutEvent.h"
#include "StringFormatter.h"
#include "TrophyIcon.h"
#include "UserManager.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/MenuPopup.h"
#include "game/ui/PopupRowPieces.h"
#include "game/ui/ProgressBarV2.h"
#include "game/ui/_textProperties.h"

using namespace cocos2d;

namespace {

// A rank the server sends before the player has one.
constexpr int kBqMenuNoRank = 999999999;
// The count-down is read at a glance: at 5 points it was a smudge at the phone's sizes.
constexpr float kCountdownSize = 7;
// Room under the row text for the progress bar and its gifts.
constexpr float kBarRoom = 15;

std::string bqMenuText(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// Gives 0 when there is no local user, the same value as for a metric that was never stored, so
// callers cannot tell the two apart. GetRank relies on this and treats 0 as no rank.
int bqMenuMetric(const char* name) {
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    if (user == nullptr) return 0;
    return user->GetBlitzquizMetric(BlitzquizManager::GetInstance()->GetCurrentChallengeId(), name, 0);
}

// The time left until then; the last second stays on show once it has passed.
std::string bqMenuRemaining(int until) {
    // Widened before the subtraction so that the difference is not bound to the range of int. With
    // until at 1000 and the clock at 990 this gives 10; with the clock at 1010 it gives -10, which
    // the next line turns into 1.
    const long long left = static_cast<long long>(until) - YondelServer::GetNow();
    return StringFormatter::TimeToString(left < 2 ? 1 : static_cast<int32_t>(left));
}

// A wrapWidth of 0 leaves the label on its centre anchor, so placing its left edge means adding
// half its width. A positive one moves the anchor to the left middle, and the label can be put at
// the left edge directly. Returns null when the font or text cannot be made into a label.
Label* bqMenuLabel(const std::string& text, const std::string& font, float size, const Color4B& colour,
                   float wrapWidth) {
    Label* label = Label::createWithTTF(text, font, size);
    if (label == nullptr) return nullptr;
    label->setTextColor(colour);
    if (wrapWidth > 0) {
        label->setMaxLineWidth(wrapWidth);
        label->setHorizontalAlignment(TextHAlignment::LEFT);
        label->setAnchorPoint(Vec2(0, 0.5f));
    }
    return label;
}

}  // namespace

BlitzquizMenu* BlitzquizMenu::create() {
    auto* made = new (std::nothrow) BlitzquizMenu();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

BlitzquizMenu::~BlitzquizMenu() {
    // The flag is set only after the three registrations in init, so a menu that failed before
    // them has nothing to take back here.
    if (m_registered) {
        EventManager* events = EventManager::GetInstance();
        events->UnRegisterForEvent<BlitzquizMenu, BlitzquizConfigUpdateEvent>(this,
                                                                              &BlitzquizMenu::ConfigUpdated);
        events->UnRegisterForEvent<BlitzquizMenu, ChallengeRankFetched>(
            this, &BlitzquizMenu::OnChallengeRankFetched);
        events->UnRegisterForEvent<BlitzquizMenu, LogoutEvent>(this, &BlitzquizMenu::LoggedOut);
    }
    // The builder is a plain owned object and not a child node, so the layer's own clean-up does
    // not reach it.
    delete m_popup;
    for (Node* node :
         std::initializer_list<Node*>{m_challengeContent, m_unlockContent, m_newTag, m_newText}) {
        if (node != nullptr) node->release();
    }
}

bool BlitzquizMenu::init() {
    if (!Layer::init()) return false;
    // The content size changes with each build. With the anchor ignored, the layer's position
    // stays its origin and the rows do not shift when the size does.
    setIgnoreAnchorPointForPosition(true);
    m_popup = new MenuPopup(this, this, Vec2::ZERO);
    // Read before placeElements, which lays out the count-down and sizes both content nodes from
    // this width.
    m_width = static_cast<float>(m_popup->GetPopupWidth());
    if (!buildElements()) return false;
    placeElements();
    EventManager* events = EventManager::GetInstance();
    events->RegisterForEvent<BlitzquizMenu, BlitzquizConfigUpdateEvent>(this, &BlitzquizMenu::ConfigUpdated);
    events->RegisterForEvent<BlitzquizMenu, ChallengeRankFetched>(this,
                                                                  &BlitzquizMenu::OnChallengeRankFetched);
    events->RegisterForEvent<BlitzquizMenu, LogoutEvent>(this, &BlitzquizMenu::LoggedOut);
    m_registered = true;
    // The first fill, run by hand; the handler does not use its argument. It also fires the menu
    // update event, so listeners hear of it before create has returned the menu.
    ConfigUpdated(nullptr);
    return true;
}

bool BlitzquizMenu::buildElements() {
    const float wrap = 0.72f * Director::getInstance()->getVisibleSize().width;
    m_challengeContent = Node::create();
    m_unlockContent = Node::create();
    m_newTag = PopupRowPieces::LoadImage("New.png");
    m_newText = bqMenuLabel("new", Fonts::GOTHAM_BLACK, 6, DisplaySettings::ColorDefaultGray, 0);
    m_headerMessage = bqMenuLabel(bqMenuText("weekly_challenge.menu.header_msg"), Fonts::GOTHAMNARROW_BOOK,
                                  kCountdownSize, DisplaySettings::ColorMediumGray, 0);
    m_timerIcon = PopupRowPieces::LoadImage("Timer.png");
    m_challengeTrophy = TrophyIcon::create();
    m_unlockTrophy = TrophyIcon::create();
    m_rowText = bqMenuLabel(bqMenuText("weekly_challenge.menu.row"), Fonts::GOTHAM_BLACK, 8,
                            DisplaySettings::ColorDefaultGray, wrap);
    m_unlockTitle = bqMenuLabel(bqMenuText("weekly_challenge.menu.row"), Fonts::GOTHAM_BLACK, 8,
                                DisplaySettings::ColorOrange, wrap);
    m_unlockText = bqMenuLabel(bqMenuText("weekly_challenge.menu.unlock"), Fonts::GOTHAMNARROW_BOOK, 5,
                               DisplaySettings::ColorDarkGreen, 0);
    for (Node* node : std::initializer_list<Node*>{m_challengeContent, m_unlockContent, m_newTag, m_newText,
                                                   m_headerMessage, m_timerIcon, m_challengeTrophy,
                                                   m_unlockTrophy, m_rowText, m_unlockTitle, m_unlockText}) {
        if (node == nullptr) return false;
    }
    // These four are taken off their parents and added again at each build, and without a
    // reference of our own the removal would free them. The other elements stay children of the
    // two content nodes, which keep them alive.
    for (Node* kept : std::initializer_list<Node*>{m_challengeContent, m_unlockContent, m_newTag, m_newText})
        kept->retain();
    m_newTag->setScale(1.25f);
    m_newTag->setVisible(false);
    m_newText->setVisible(false);
    m_unlockText->enableShadow(Color4B::WHITE,
                               Size(DisplaySettings::DropShadowOffsetX, DisplaySettings::DropShadowOffsetY));
    m_challengeTrophy->SetRank("99");
    m_unlockTrophy->SetRank("88");
    for (Node* node :
         std::initializer_list<Node*>{m_headerMessage, m_timerIcon, m_challengeTrophy, m_rowText})
        m_challengeContent->addChild(node);
    for (Node* node : std::initializer_list<Node*>{m_unlockTrophy, m_unlockTitle, m_unlockText})
        m_unlockContent->addChild(node);
    return true;
}

void BlitzquizMenu::placeElements() {
    const float dy = DisplaySettings::DefaultMarginY;
    const float DX = DisplaySettings::DoubleMarginX;
    // Measured once, from the first texts; later strings do not change it. With dy 6, a count-down
    // 8 high and a row text 10 high, the row is 3 + 8 + 10 + 15 = 36.
    m_rowHeight =
        dy / 2 + m_headerMessage->getContentSize().height + m_rowText->getContentSize().height + kBarRoom;
    // The trophy fills the row's height but for a margin above and below: sized by the last icon row
    // any menu built, it was nothing on a hub reached before such a row.
    const float side = m_rowHeight - DisplaySettings::DoubleMarginY;
    for (TrophyIcon* trophy : {m_challengeTrophy, m_unlockTrophy}) {
        trophy->setAnchorPoint(Vec2(0, 0.5f));
        // Separate factors for the two axes draw the icon as a square of this side whatever its
        // own shape: at side 24, a 40 by 50 icon is scaled by 0.6 and 0.48.
        trophy->setScale(side / trophy->getContentSize().width, side / trophy->getContentSize().height);
        trophy->setPosition(1.2f * DX, m_rowHeight / 2);
    }
    placeHeaderMessage(false);
    // textLeft works from the trophy's position and scale, so the trophies have to be placed
    // before this.
    const float textX = textLeft();
    // The 15 equals kBarRoom, which went into the row height; the two have to change together or
    // the text moves against the bar's room. With dy 6 and a text 10 high, the centre is at 3 + 15
    // + 5 = 23.
    const float textY = dy / 2 + 15 + m_rowText->getContentSize().height / 2;
    m_rowText->setPosition(textX, textY);
    m_unlockTitle->setPosition(textX, textY);
    // This label is anchored at its centre, hence the half width to line its left edge up with the
    // title. In height it hangs under the title with a gap of dy / 2.
    m_unlockText->setPosition(
        textX + m_unlockText->getContentSize().width / 2,
        textY - m_rowText->getContentSize().height / 2 - m_unlockText->getContentSize().height / 2 - dy / 2);
    for (Node* content : {m_challengeContent, m_unlockContent})
        content->setContentSize(Size(m_width, m_rowHeight));
}

// Where the row's texts and bar start: past the trophy as drawn.
float BlitzquizMenu::textLeft() const {
    // Counts on the trophy's left anchor. With a double margin of 12 and a trophy drawn 24 wide,
    // the texts start at 14.4 + 24 + 6 = 44.4.
    return m_challengeTrophy->getPositionX() +
           m_challengeTrophy->getContentSize().width * m_challengeTrophy->getScaleX() +
           DisplaySettings::DoubleMarginX / 2;
}

// The count-down stands in the row's top right corner, in the row's grey, with its clock before it
// while the weekly drawings run; in the bonus part it loses the clock. Above the row, on the orange
// header, white 5-point text and a clock half over the header's top were hard to find and ran out of
// the row they belong to.
void BlitzquizMenu::placeHeaderMessage(bool bonus) {
    const float DX = DisplaySettings::DoubleMarginX;
    const float dy = DisplaySettings::DefaultMarginY;
    const Size text = m_headerMessage->getContentSize();
    // The right edge stays fixed while the text's width varies, so this has to run again after
    // each new string. At a width of 300, DX 12 and a text 60 wide, x is 300 - 6 - 30 = 264; a
    // clock 8 high then gets its centre at 264 - 30 - 3 - 4 = 227.
    const float x = m_width - DX / 2 - text.width / 2;
    m_headerMessage->setPosition(x, m_rowHeight - dy / 2 - text.height / 2);
    m_headerMessage->setTextColor(DisplaySettings::ColorMediumGray);
    m_timerIcon->setVisible(!bonus);
    if (bonus) return;
    const float clock = text.height;
    m_timerIcon->setScale(clock / m_timerIcon->getContentSize().height);
    m_timerIcon->setPosition(x - text.width / 2 - DX / 4 - clock / 2, m_headerMessage->getPositionY());
}

void BlitzquizMenu::Refresh() {
    ConfigUpdated(nullptr);
}

void BlitzquizMenu::ConfigUpdated(BlitzquizConfigUpdateEvent*) {
    BlitzquizManager* manager = BlitzquizManager::GetInstance();
    if (!manager->IsChallengeAvailable()) {
        DestroyPopupObjectAndCleanup();
        fireMenuUpdate();
        return;
    }
    const BlitzquizConstants* challenge = manager->GetCurrentChallenge();
    const std::string name = challenge->blitzquizName ? challenge->blitzquizName->GetString() : std::string();
    // Whatever the name says, the result is used as a count: above 0 it is the number of turns put
    // into the locked row's text, otherwise the challenge is open.
    const int turns = manager->HomeTileEnabled();
    if (turns > 0) {
        updateLocked(turns, name);
    } else if (!m_rebuild) {
        // Only the texts and the bar change here. The popup and the layer's content size stay as
        // they are, and no menu update event is fired.
        UpdateMenu();
        return;
    } else {
        rebuildUnlocked(name);
    }
    fireMenuUpdate();
}

void BlitzquizMenu::updateLocked(int turns, const std::string& name) {
    if (!name.empty()) m_unlockTitle->setString(name);
    m_unlockText->setString(LocalizationManager::GetInstance()->FormatString(
        bqMenuText("weekly_challenge.menu.unlock"), "g_turns", turns));
    // The text's width changes with the number in it, and the label is anchored at its centre, so
    // its x is worked out again to keep the left edge in line.
    m_unlockText->setPositionX(textLeft() + m_unlockText->getContentSize().width / 2);
    m_unlockTrophy->UpdateHud();
    m_unlockTrophy->SetRank("");
    CreateChallengeUnlockMenu();
    // The locked popup has taken the place of the open one, so the first update after the lock
    // opens must build and not merely renew the texts.
    m_rebuild = true;
}

void BlitzquizMenu::rebuildUnlocked(const std::string& name) {
    BlitzquizManager* manager = BlitzquizManager::GetInstance();
    m_rebuild = false;
    const int status = manager->GetCurrentChallengeStatus();
    if (status >= 3 && status <= 5)
        m_rowText->setString(bqMenuText("weekly_challenge.menu.row_bonus"));
    else
        m_rowText->setString(name.empty() ? bqMenuText("weekly_challenge.menu.row") : name);
    CreateChallengeMenu();
    // UpdateMenu counts down to this time and to m_nextStartTime, so both are stored before the
    // call at the end.
    m_challengeEndTime = static_cast<int>(manager->GetCurrentChallenge()->endTime);
    m_challengeTrophy->UpdateHud();
    m_challengeTrophy->SetRank(GetRank());
    m_nextStartTime = manager->GetNextChallengeStartTime();
    const bool showNew = manager->CanShowNewTag();
    m_newTag->setVisible(showNew);
    m_newText->setVisible(showNew);
    UpdateMenu();
}

void BlitzquizMenu::UpdateMenu() {
    BlitzquizManager* manager = BlitzquizManager::GetInstance();
    const BlitzquizConstants* challenge = manager->GetCurrentChallenge();
    if (challenge == nullptr) return;
    const int status = manager->GetCurrentChallengeStatus();
    // Status 0 and 1 count down to the challenge's end, 2 counts down to the next start but still
    // shows the weekly drawings, and 3 to 5 are the bonus part with its own count, no gifts and no
    // clock. Any other value leaves the row as it was.
    if (status < 0 || status > 5) return;
    LocalizationManager* texts = LocalizationManager::GetInstance();
    if (status >= 3) {
        m_headerMessage->setString(texts->FormatString(bqMenuText("weekly_challenge.menu.header_msg2"),
                                                       "wc_time_next", bqMenuRemaining(m_nextStartTime)));
        placeHeaderMessage(true);
        CreateProgressbar(bqMenuMetric("bonusDrawingsGuessed"), challenge->bonusDrawingCount, {},
                          DisplaySettings::ColorYellowHighlight);
        return;
    }
    if (status == 2)
        m_headerMessage->setString(texts->FormatString(bqMenuText("weekly_challenge.menu.header_msg2"),
                                                       "wc_time_next", bqMenuRemaining(m_nextStartTime)));
    else
        m_headerMessage->setString(texts->FormatString(bqMenuText("weekly_challenge.menu.header_msg3"),
                                                       "wc_time_left", bqMenuRemaining(m_challengeEndTime)));
    placeHeaderMessage(false);
    CreateProgressbar(bqMenuMetric("drawingsGuessed"), challenge->drawingCount, challenge->milestoneTargets,
                      DisplaySettings::ColorGreenHighlight);
}

void BlitzquizMenu::CreateProgressbar(int current, int maximum, const std::vector<int>& milestones,
                                      const Color4B& colour) {
    // The content node holds the bar and this class keeps a bare pointer to it. Clearing the
    // pointer right after the removal keeps getProgressBar from handing out the old bar when one
    // of the returns below is taken.
    if (m_progressBar != nullptr) m_progressBar->removeFromParentAndCleanup(false);
    m_progressBar = nullptr;
    if (BlitzquizManager::GetInstance()->GetCurrentChallenge() == nullptr) return;
    const std::vector<std::string> icons(milestones.size(), "Gift_Green.png");
    const float width = 0.72f * Director::getInstance()->getVisibleSize().width;
    m_progressBar = ProgressBarV2::create(current, maximum, milestones, icons, width, colour);
    if (m_progressBar == nullptr) return;
    // The bar and its gifts keep to the room under the row text, inside the row: at their own size
    // they hung below it. Made narrower before the scale, the bar keeps its width as drawn.
    const float dy = DisplaySettings::DefaultMarginY;
    const std::pair<float, float> span = drawnSpan(m_progressBar);
    // With dy 6 the bar has 15 - 3 = 12 points of height. If its pieces reach from -4 to 20, the
    // span is 24 and the scale 0.5, so a bar meant to be 230 wide is made 460 wide and drawn at
    // 230. The inner maximum keeps an empty span from dividing by zero.
    const float scale = std::min(1.0f, (kBarRoom - dy / 2) / std::max(1.0f, span.second - span.first));
    if (scale < 1) {
        m_progressBar =
            ProgressBarV2::create(current, maximum, milestones, icons, width / scale, colour);
        if (m_progressBar == nullptr) return;
        // Scaled about its lower left corner, where it is placed.
        m_progressBar->setAnchorPoint(Vec2::ZERO);
        m_progressBar->setIgnoreAnchorPointForPosition(false);
        m_progressBar->setScale(scale);
    }
    // Subtracting the scaled low end puts the lowest piece, not the bar's origin, at dy / 2. In
    // the example above y is 3 + 2 = 5, and the pieces are drawn from 3 to 15.
    m_progressBar->setPosition(textLeft(), dy / 2 - span.first * scale);
    m_challengeContent->addChild(m_progressBar);
}

// The lowest and highest y the bar's pieces draw at, in the bar's own points.
std::pair<float, float> BlitzquizMenu::drawnSpan(const Node* bar) {
    // Used as it stands only when no child has any height. The first child that has some replaces
    // it instead of being merged with it, so a single piece from 5 to 9 gives 5 to 9. Boxes from
    // -4 to 10 and from 2 to 20 give -4 to 20.
    std::pair<float, float> span{0, bar->getContentSize().height};
    bool first = true;
    for (const Node* child : bar->getChildren()) {
        const Rect box = child->getBoundingBox();
        if (box.size.height <= 0) continue;
        span = first ? std::make_pair(box.getMinY(), box.getMaxY())
                     : std::make_pair(std::min(span.first, box.getMinY()), std::max(span.second, box.getMaxY()));
        first = false;
    }
    return span;
}

std::string BlitzquizMenu::GetRank() {
    const int rank = bqMenuMetric("rank");
    if (rank == 0 || rank == kBqMenuNoRank) return "";
    return std::to_string(rank);
}

void BlitzquizMenu::CreateChallengeMenu() {
    DestroyPopupObjectAndCleanup();
    const BlitzquizConstants* challenge = BlitzquizManager::GetInstance()->GetCurrentChallenge();
    const std::string title = challenge != nullptr && challenge->challengeName
                                  ? challenge->challengeName->GetString()
                                  : bqMenuText("weekly_challenge.menu.title");
    CreateHeader(title);
    InitMenu(false);
    finishPopup();
}

void BlitzquizMenu::CreateChallengeUnlockMenu() {
    DestroyPopupObjectAndCleanup();
    InitMenu(true);
    finishPopup();
}

void BlitzquizMenu::finishPopup() {
    // Comes after the rows have been added. Once the popup node exists,
    // DestroyPopupObjectAndCleanup knows by it that the builder has been used.
    m_popup->CreatePopup();
    addChild(m_popup->GetPopup(), 1);
    setContentSize(m_popup->GetPopupSize());
}

// The builder cannot forget its rows, so a rebuild starts from a fresh one.
void BlitzquizMenu::DestroyPopupObjectAndCleanup() {
    // The kept nodes come off first and without clean-up, so that removing the popup with clean-up
    // does not take them along.
    for (Node* node : std::initializer_list<Node*>{m_challengeContent, m_unlockContent, m_newTag, m_newText})
        node->removeFromParentAndCleanup(false);
    m_headerShown = false;
    m_rowTag = -1;
    setContentSize(Size::ZERO);
    // No popup yet means that the builder is still unused and can stay. Otherwise it is replaced,
    // and a pointer got earlier from getPopup is no longer valid.
    if (m_popup->GetPopup() == nullptr) return;
    m_popup->GetPopup()->removeFromParentAndCleanup(true);
    delete m_popup;
    m_popup = new MenuPopup(this, this, Vec2::ZERO);
}

void BlitzquizMenu::CreateHeader(const std::string& title) {
    _textProperties style(Fonts::GOTHAM_BLACK, 10, Color3B::WHITE);
    // A negative result means that no header was added; the tag is then left out and hasHeader
    // stays false.
    if (m_popup->AddHeaderWithText2("36x96_dark_orange.png", "36x96_dark_orange_left.png", title, style,
                                    kClipTop, Color3B::WHITE) < 0)
        return;
    m_headerShown = true;
    // The bounding box includes the tag's scale of 1.25, which the content size would not. The
    // offsets below let the tag stick out past the header's left edge and above the layer's origin
    // by 0.8 of a margin.
    const Size tag = m_newTag->getBoundingBox().size;
    const Vec2 centre(m_popup->GetBeginLeftPos() + tag.width / 2 - 0.8f * DisplaySettings::DefaultMarginX,
                      -tag.height / 2 + 0.8f * DisplaySettings::DefaultMarginY);
    m_newTag->setPosition(centre);
    m_newText->setPosition(centre);
    addChild(m_newTag, 2);
    addChild(m_newText, 3);
}

void BlitzquizMenu::InitMenu(bool unlock) {
    m_locked = unlock;
    Node* content = unlock ? m_unlockContent : m_challengeContent;
    // The trophy's unscaled height, cut to a whole number, is the least the row item gets: 40.7
    // against a content height of 36 gives 40.
    const float height =
        std::max(static_cast<float>(static_cast<int>(m_unlockTrophy->getContentSize().height)),
                 content->getContentSize().height);
    Sprite* carat = PopupRowPieces::LoadImage("carat.png");
    if (carat != nullptr) {
        const float caratHeight = 0.35f * DisplaySettings::MenuHeight;
        carat->setAnchorPoint(Vec2(1, 0.5f));
        carat->setScale(caratHeight / carat->getContentSize().height);
        carat->setPosition(m_width - DisplaySettings::DoubleMarginX / 2,
                           m_rowHeight / 2 + DisplaySettings::DoubleMarginY / 2);
        carat->setName("carat");
        // The content node outlives the popup, so the arrow from the last build is still on it;
        // without this, each build would add one more.
        content->removeChildByName("carat");
        content->addChild(carat);
    }
    // The returned tag is what OnClickHandler compares taps with. The locked row stands alone and
    // is clipped on all sides, while the open row leaves the top to the header.
    m_rowTag = m_popup->AddNodeItem("MenuItem_yellow.png", content, height, unlock ? kClipAll : kClipBottom,
                                    Vec2::ZERO, Color3B::WHITE, true);
    content->setPosition(Vec2::ZERO);
}

// The locked row only tells the turns missing: the start screen would start a run the lock keeps closed.
void BlitzquizMenu::OnClickHandler(int tag, _typeofSubMenuItemAction, Touch*, Event*) {
    // With no row shown m_rowTag is -1, and the last test keeps a tag of -1 from passing as a
    // match.
    if (m_locked || tag != m_rowTag || m_rowTag < 0) return;
    Model::sharedModel()
        ->get<GameboardModel>(Model::GAMEBOARD)
        ->setState(GameboardModel::STATE_BLITZQUIZ_START, true, true);
}

void BlitzquizMenu::OnChallengeRankFetched(ChallengeRankFetched*) {
    // The event's content is not used: GetRank reads the rank again from the stored metrics. The
    // locked row's trophy shows no rank and is left alone.
    m_challengeTrophy->UpdateHud();
    m_challengeTrophy->SetRank(GetRank());
}

void BlitzquizMenu::LoggedOut(LogoutEvent*) {
    // Makes the next update of an open challenge build its popup again, since the one shown is
    // taken down here.
    m_rebuild = true;
    m_newTag->setVisible(false);
    m_newText->setVisible(false);
    DestroyPopupObjectAndCleanup();
}

void BlitzquizMenu::fireMenuUpdate() {
    // The event lives on the stack, so a listener must not keep the pointer beyond the call.
    BlitzquizMenuUpdateEvent event;
    EventManager::GetInstance()->FireEvent(&event);
}
