/*
 * Shows the friends who can be challenged to a game, in one list section per letter, with a letter
 * index at the side and a bar for inviting and sharing below. init builds the fixed parts and the
 * empty sections; Refresh then fills them from the Facebook friend list each time the screen
 * appears or that list arrives. _shownFriends records who has been added, so repeated refreshes
 * make no second row. A finished game refresh takes out friends who now have an active game, and a
 * logout empties the list. Tapping a row leads to GameCreateManager, and _leaving holds back
 * further taps until the screen appears again.
 */
#include "FBInviteScene.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "FBFriendMenuItem.h"
#include "FBLetterIndex.h"
#include "FBUserList.h"
#include "FacebookFriendListIdsMappedEvent.h"
#include "Fonts.h"
#include "FriendLetters.h"
#include "GameCreateManager.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameRefreshEndEvent.h"
#include "LocalizationManager.h"
#include "LogoutEvent.h"
#include "SocialShareHelper.h"
#include "SoundManager.h"
#include "TitleBar.h"
#include "UserManager.h"
#include "Util.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/model/GameData.h"
#include "game/model/GameStartModel.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/CustomButton.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"

USING_NS_CC;

namespace {

constexpr const char* kInviteSegmentFrame = "bluebutton2_clipped.png";
constexpr float kInviteBarMargin = 8;

std::string FriendsScreenText(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// The label can be null when the font cannot be loaded, so the shadow is set only on a real label
// and the caller checks too.
Label* FriendsScreenButtonLabel(const std::string& text) {
    Label* label = Label::createWithTTF(text, Fonts::GOTHAM_BLACK, 8);
    if (label != nullptr) label->enableShadow(DisplaySettings::FadeHalfBlack);
    return label;
}

}  // namespace

// A scene whose init fails is deleted and null is returned. A finished one is autoreleased, so the
// caller must retain it or put it on show before the pool is drained.
FBInviteScene* FBInviteScene::create() {
    auto* made = new (std::nothrow) FBInviteScene();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool FBInviteScene::CompareLetters(char32_t a, char32_t b) {
    return FriendLetters::Compare(a, b);
}

bool FBInviteScene::init() {
    if (!AbstractScreen::init()) return false;
    const Size visible = Director::getInstance()->getVisibleSize();
    const float barHeight = visible.height / 10;
    _container = Node::create();
    _container->setPosition(Director::getInstance()->getVisibleOrigin());
    addChild(_container);
    _titleBar = TitleBar::createBar(TitleBar::DOUBLE);
    if (_titleBar == nullptr) return false;
    _titleBar->ShowBackButton();
    _titleBar->ShowTitleText("facebook");
    _titleBar->setPosition(Vec2(0, visible.height - _titleBar->getContentSize().height));
    _container->addChild(_titleBar, 2);
    // The list takes what the title bar and the bottom bar leave. With a visible height of 480,
    // the bottom bar is 48; a title bar of 60 then leaves 372 for the list, which starts at y 48.
    const float listHeight = visible.height - _titleBar->getContentSize().height - barHeight;
    _scrollView = ui::ScrollView::create();
    _scrollView->setDirection(ui::ScrollView::Direction::VERTICAL);
    _scrollView->setContentSize(Size(visible.width, listHeight));
    _scrollView->setPosition(Vec2(0, barHeight));
    _scrollView->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    _scrollView->setBackGroundColor(Color3B::GRAY);
    // Only a provisional size: Layout at the end of init replaces it with the summed height of the
    // sections.
    _scrollView->setInnerContainerSize(Size(visible.width, 2 * listHeight));
    _scrollView->setScrollBarPositionFromCornerForVertical(Vec2(2, 5));
    _scrollView->setScrollBarWidth(4);
    _scrollView->setBounceEnabled(true);
    _scrollView->setSwallowTouches(false);
    _container->addChild(_scrollView);
    BuildBottomBar(visible, barHeight);
    // The sections are made once and stay for the life of the scene; refreshes and logouts only
    // change their rows. The scroll view owns them as children, while _sections keeps plain
    // pointers for finding them by letter.
    for (char32_t letter : FriendLetters::Localised()) {
        FBUserList* section = FBUserList::create();
        if (section == nullptr) break;
        section->SetHeader(FriendLetters::Encode(letter));
        section->setWidth(visible.width);
        section->setAnchorPoint(Vec2::ZERO);
        section->setClickCallback([this](FBFriendMenuItem* row) { OnFriendItemClicked(row); });
        _scrollView->addChild(section);
        _sections.emplace(letter, section);
    }
    _letterIndex = FBLetterIndex::create();
    if (_letterIndex != nullptr) {
        _letterIndex->setHeight(listHeight);
        // A widget that ignores its anchor would be placed by its lower left corner. Honouring the
        // anchor (1, 0) puts the index flush with the right edge of the screen, standing on the
        // bottom bar.
        _letterIndex->setIgnoreAnchorPointForPosition(false);
        _letterIndex->setAnchorPoint(Vec2(1, 0));
        _letterIndex->setPosition(Vec2(visible.width, barHeight));
        _letterIndex->addClickEventListener([this](Ref* sender) { OnIndexClicked(sender); });
        _container->addChild(_letterIndex, 1);
    }
    Layout();
    // Logout is listened to from here until the destructor, not just while the screen is shown,
    // because a logout elsewhere must still clear this list.
    EventManager::GetInstance()->RegisterForEvent(this, &FBInviteScene::OnLogOut);
    return true;
}

FBInviteScene::~FBInviteScene() {
    // Does nothing if the screen has already disappeared, since RegisterShownEvents remembers its
    // state.
    RegisterShownEvents(false);
    EventManager::GetInstance()->UnRegisterForEvent(this, &FBInviteScene::OnLogOut);
}

void FBInviteScene::BuildBottomBar(const Size& visible, float barHeight) {
    _bottomBar = ui::Widget::create();
    _bottomBar->setAnchorPoint(Vec2::ZERO);
    _bottomBar->setContentSize(Size(visible.width, barHeight));
    _container->addChild(_bottomBar, 2);
    // The stretcher gets a negative z order not only to lie under the buttons: SetButtonVisibility
    // takes that as the sign of a child that stays visible.
    if (Sprite* stretcher = Sprite::createWithSpriteFrameName("infobar_stretcher.png")) {
        stretcher->setAnchorPoint(Vec2::ZERO);
        const Size natural = stretcher->getContentSize();
        stretcher->setScale(visible.width / natural.width, barHeight / natural.height);
        _bottomBar->addChild(stretcher, -1);
    }
    _playSegment = MakeSegment(_bottomBar, "fb_invite_screen.play", kInviteBarMargin, barHeight, false);
    if (_playSegment != nullptr) _playSegment->setColor(Color3B::GRAY);
    // The second segment starts where the first ends, and being mirrored it closes the shape, so
    // the two look like one double button. Only the invite half gets a touch listener; the play
    // half is greyed.
    const float inviteX = kInviteBarMargin + DisplaySettings::FBShareButtonWidth;
    _inviteSegment = MakeSegment(_bottomBar, "fb_invite_screen.invite", inviteX, barHeight, true);
    _shareButton = CustomButton::create("bluebutton2.png", "", "", ui::Widget::TextureResType::PLIST);
    if (_shareButton != nullptr) {
        _shareButton->setTitleText(FriendsScreenText("fb_invite_screen.share"));
        _shareButton->setTitleFontName(Fonts::GOTHAM_BLACK);
        _shareButton->setTitleFontSize(8);
        // Without this the button would keep taking its size from its texture, and the
        // setContentSize below would have no effect.
        _shareButton->ignoreContentAdaptWithSize(false);
        Size size = _shareButton->getContentSize();
        // A button wider than the standard is cut to its title plus a tenth; if either side then
        // falls short, both go back to the standard size. With a standard width of 60, a title 80
        // wide gives 88, while a title 40 wide gives 44 and so ends at 60.
        if (size.width > DisplaySettings::FBShareButtonWidth && _shareButton->getTitleRenderer() != nullptr)
            size = Size(1.1f * _shareButton->getTitleRenderer()->getContentSize().width,
                        DisplaySettings::FBShareButtonHeight);
        if (size.width < DisplaySettings::FBShareButtonWidth ||
            size.height < DisplaySettings::FBShareButtonHeight)
            size = Size(DisplaySettings::FBShareButtonWidth, DisplaySettings::FBShareButtonHeight);
        _shareButton->setContentSize(size);
        _shareButton->setAnchorPoint(Vec2(1, 0.5f));
        _shareButton->setPosition(Vec2(visible.width - kInviteBarMargin, barHeight / 2));
        _shareButton->addClickEventListener([this](Ref* sender) { OnShareClicked(sender); });
        _bottomBar->addChild(_shareButton);
    }
    ListenOnInviteSegment();
    // Comes last because it walks the children of the bar: a button added later would stay visible
    // before any friends are known.
    SetButtonVisibility(false);
}

Sprite* FBInviteScene::MakeSegment(Node* bar, const std::string& textKey, float x, float barHeight,
                                   bool flipped) {
    Sprite* segment = Sprite::createWithSpriteFrameName(kInviteSegmentFrame);
    if (segment == nullptr) return nullptr;
    segment->setFlippedX(flipped);
    segment->setAnchorPoint(Vec2(0, 0.5f));
    segment->setPosition(Vec2(x, barHeight / 2));
    const Size natural = segment->getContentSize();
    segment->setScale(DisplaySettings::FBShareButtonWidth / natural.width,
                      DisplaySettings::FBShareButtonHeight / natural.height);
    bar->addChild(segment);
    // The label is a child of the bar, not of the segment, whose uneven scale would distort the
    // text. It also lets SetButtonVisibility reach it directly. Its position is the segment's
    // centre, as a label is anchored in its middle.
    if (Label* label = FriendsScreenButtonLabel(FriendsScreenText(textKey))) {
        label->setPosition(Vec2(x + DisplaySettings::FBShareButtonWidth / 2, barHeight / 2));
        label->setName(textKey);
        bar->addChild(label, 1);
    }
    return segment;
}

// The segment is a plain sprite without click events, so a tap is put together from touches. The
// dispatcher does not look at visibility, hence the test of _buttonsVisible. Returning true from
// onTouchBegan claims the touch; a finger lifted outside the segment then invites nobody. The
// listener is tied to the segment's node and goes when that node does.
void FBInviteScene::ListenOnInviteSegment() {
    if (_inviteSegment == nullptr) return;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event*) {
        if (!_buttonsVisible || !IsOnInviteSegment(touch)) return false;
        SoundManager::GetInstance()->PlaySound(SoundTrackButtonPressed);
        return true;
    };
    listener->onTouchEnded = [this](Touch* touch, Event*) {
        if (!_buttonsVisible || !IsOnInviteSegment(touch)) return;
        SoundManager::GetInstance()->PlaySound(SoundTrackButtonReleased);
        OnInviteClicked(nullptr);
    };
    _inviteSegment->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, _inviteSegment);
}

bool FBInviteScene::IsOnInviteSegment(Touch* touch) const {
    // The bounding box is given in the space of the segment's parent, so the touch has to be
    // converted to the bar's space, not the segment's own.
    const Vec2 point = _bottomBar->convertToNodeSpace(touch->getLocation());
    return _inviteSegment->getBoundingBox().containsPoint(point);
}

void FBInviteScene::screenWillAppear() {
    _leaving = false;
    RegisterShownEvents(true);
    // Events that came while the screen was hidden were not heard, so the friend list is read
    // afresh.
    Refresh();
}

void FBInviteScene::screenDidDisappear() {
    RegisterShownEvents(false);
}

void FBInviteScene::RegisterShownEvents(bool on) {
    // Lets the calls for appearing, disappearing, logout and destruction come in any order or
    // twice over without registering a handler twice or removing one that is not registered.
    if (on == _shownEvents) return;
    _shownEvents = on;
    EventManager* events = EventManager::GetInstance();
    if (on) {
        events->RegisterForEvent(this, &FBInviteScene::OnFacebookFriendListAvailable);
        events->RegisterForEvent(this, &FBInviteScene::OnGameRefresh);
        return;
    }
    events->UnRegisterForEvent(this, &FBInviteScene::OnFacebookFriendListAvailable);
    events->UnRegisterForEvent(this, &FBInviteScene::OnGameRefresh);
}

void FBInviteScene::OnLogOut(LogoutEvent*) {
    RegisterShownEvents(false);
    Clear();
}

void FBInviteScene::backButtonHandler(Ref* sender) {
    _titleBar->backButtonCallback(sender);
}

void FBInviteScene::OnFacebookFriendListAvailable(FacebookFriendListIdsMappedEvent*) {
    Refresh();
}

// Adds to what is there: rows already shown are left alone. The buttons depend on whether Facebook
// returned any friends, not on whether a row was made, so they stay available when all friends are
// filtered out. Layout also moves the list back to its top.
void FBInviteScene::Refresh() {
    const std::vector<FacebookImpl::UserInfo*>& friends = FacebookImpl::GetInstance()->GetFriendList();
    for (const FacebookImpl::UserInfo* user : friends) AddFBUser(user);
    SetButtonVisibility(!friends.empty());
    Layout();
}

void FBInviteScene::AddFBUser(const FacebookImpl::UserInfo* user) {
    if (user == nullptr) return;
    const uint64_t socialId = FBUserList::ParseSocialId(user->id);
    // An id of 0 means the text gave no usable social id. A friend without a user id in
    // UserManager cannot be opened as an opponent and gets no row.
    if (socialId == 0 || UserManager::GetInstance()->GetIDByFacebookID(socialId) == 0) return;
    if (Util::DoesPlayerHaveGameWithFacebookFriendID(socialId) || _shownFriends.count(socialId) != 0) return;
    // A name whose first letter has no section goes to the section for other letters; if that is
    // absent too, the friend is left out.
    FBUserList* section = GetSection(FriendLetters::First(user->name));
    if (section == nullptr) section = GetSection(FriendLetters::kOther);
    if (section == nullptr) return;
    // Recorded only when a row was really made, so a failed attempt is repeated at the next
    // refresh.
    if (FBFriendMenuItem* row = section->AddUser(user)) _shownFriends[socialId] = row;
}

FBUserList* FBInviteScene::GetSection(char32_t letter) const {
    const auto found = _sections.find(letter);
    return found != _sections.end() ? found->second : nullptr;
}

unsigned FBInviteScene::GetNumOfFriends() const {
    unsigned count = 0;
    for (const auto& [letter, section] : _sections) count += section->GetNumOfFriends();
    return count;
}

void FBInviteScene::Clear() {
    // Forgetting the ids along with the rows lets AddFBUser accept the same friends again after
    // the next login.
    _shownFriends.clear();
    for (const auto& [letter, section] : _sections) section->ClearList();
}

void FBInviteScene::Layout() {
    float height = 0;
    // The y axis points up, so the sections are stacked from the last to the first, which puts the
    // first at the top. Heights of 50, 30 and 20 in map order give positions 50, 20 and 0 and a
    // total of 100. Each section is laid out before its height is read.
    for (auto it = _sections.rbegin(); it != _sections.rend(); ++it) {
        FBUserList* section = it->second;
        section->Layout();
        section->setPosition(Vec2(0, height));
        height += section->getContentSize().height;
    }
    const float width = Director::getInstance()->getVisibleSize().width;
    _scrollView->setInnerContainerSize(Size(width, height));
    _scrollView->jumpToTop();
}

void FBInviteScene::SetButtonVisibility(bool visible) {
    // The invite listener reads this flag, so hiding the buttons also stops their touches.
    _buttonsVisible = visible;
    for (Node* child : _bottomBar->getChildren()) child->setVisible(visible || child->getLocalZOrder() < 0);
}

void FBInviteScene::OnGameRefresh(GameRefreshEndEvent*) {
    bool removed = false;
    for (uint64_t socialId : FBUserList::SocialIdsWithActiveGames()) {
        // Ids that were never added are passed over without a search of the sections. For the
        // others the search ends at the section that reports having removed the row.
        if (_shownFriends.count(socialId) == 0) continue;
        for (const auto& [letter, section] : _sections) {
            if (section->RemoveUser(std::to_string(socialId))) {
                removed = true;
                break;
            }
        }
    }
    // Layout jumps to the top, so it is left out when nothing changed and the user keeps his
    // place.
    if (removed) Layout();
}

void FBInviteScene::OnIndexClicked(Ref* sender) {
    auto* label = dynamic_cast<ui::Text*>(sender);
    if (label == nullptr || label->getString().empty()) return;
    FBUserList* section = GetSection(FriendLetters::First(label->getString()));
    if (section == nullptr) return;
    const float view = _scrollView->getContentSize().height;
    const float inner = _scrollView->getInnerContainerSize().height;
    // A list that fits the view does not scroll.
    if (inner <= view) return;
    const float top = section->getPositionY() + section->getContentSize().height;
    // A percentage of 0 shows the top of the list and 100 the bottom, the reverse of the y axis.
    // With a view of 300 and an inner height of 1000, a section whose top is at 650 gives 350 /
    // 700, so 50. A top at 200, below what can be scrolled to the upper edge, would give a
    // negative share; it is held at 0 and the list goes to 100. The return above keeps the divisor
    // positive.
    const float percent = 100 - std::max((top - view) / (inner - view) * 100, 0.0f);
    _scrollView->scrollToPercentVertical(percent, 0.5f, false);
}

void FBInviteScene::OnFriendItemClicked(FBFriendMenuItem* row) {
    if (row == nullptr || _leaving) return;
    // Set before anything else so that a second tap, on this row or another, starts no second
    // game. screenWillAppear clears it.
    _leaving = true;
    const uint64_t socialId = row->GetFacebookId();
    const uint64_t user = UserManager::GetInstance()->GetIDByFacebookID(socialId);
    const std::string idText = std::to_string(socialId);
    GameListState* games = GameListManager::GetInstance()->FindLocalGameListState();
    const char* gameId = games != nullptr ? games->GetGameIDWithOpponent(user) : nullptr;
    // The count tells two cases apart: no game with this friend is logged as an invite, and a game
    // waiting for the local player as play. A game in which the friend is to move is not counted,
    // but CreateGameFromFacebookID is called in each case.
    if (gameId == nullptr) {
        XTracker::GetTracker()->LogCount("yon_qst", "fb_invite", idText.c_str());
    } else if (GameData* game = GameDataManager::GetInstance()->GetGameData(gameId);
               game != nullptr && game->GetIsLocalPlayersTurn()) {
        XTracker::GetTracker()->LogCount("yon_qst", "fb_play", idText.c_str());
    }
    if (auto* start = Model::sharedModel()->get<GameStartModel>(Model::GAME_START)) start->setMode(1);
    if (auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD))
        board->setState(GameboardModel::STATE_GAME_START, true, true);
    GameCreateManager::GetInstance()->CreateGameFromFacebookID(socialId);
}

void FBInviteScene::OnShareClicked(Ref*) {
    DoFacebookShare("fb_invite_screen.generic_invite.title", "fb_invite_screen.generic_invite.text",
                    "fb_invite_screen.generic_invite.image", "fb_invite_screen.generic_invite.link", 0);
}

// The first four arguments are text keys, looked up here in the current language, so even the
// picture and the link can differ by language. DialogLink takes the link first, unlike this
// method. The last argument is not read.
void FBInviteScene::DoFacebookShare(const std::string& titleKey, const std::string& textKey,
                                    const std::string& imageKey, const std::string& linkKey,
                                    unsigned long long) {
    FacebookImpl::GetInstance()->DialogLink(FriendsScreenText(linkKey), FriendsScreenText(titleKey),
                                            FriendsScreenText(textKey), FriendsScreenText(imageKey), nullptr);
}

// Reached from the touch listener with a null sender, so the argument must stay unused.
void FBInviteScene::OnInviteClicked(Ref*) {
    XTracker::GetTracker()->LogCount("yon_qst", "fb_invite");
    SocialShareHelper::DoSocialShare(SocialShareFacebookInvite, nullptr);
}
