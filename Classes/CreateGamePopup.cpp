/*
 * Builds the new-game popup row by row with a Popup builder, keeps the tag each row is given, and
 * tells taps apart by those tags. A scheduled check compares the local user's queue flag with the
 * state the rows were built for and rebuilds them when the two differ. Quick matches are requested
 * through the replaceable functions of GetLinks, which the e-mail popup shares; the other rows
 * open that popup, change the gameboard state or start a social share. The tags are overwritten by
 * each build, so they hold for the latest rows only.
 */
#include "CreateGamePopup.h"

#include "2d/Action.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Layer.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "BundleFrame.h"
#include "CommandManager.h"
#include "CreateGameWithEmailUsernamePopup.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "ExperimentManager.h"
#include "FacebookImpl.h"
#include "Fonts.h"
#include "GameCreateManager.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "InviteManager.h"
#include "LocalizationManager.h"
#include "MainScreenUIRefreshEvent.h"
#include "SocialShareHelper.h"
#include "UserManager.h"
#include "XTracker.h"
#include "base/Director.h"
#include "game/model/GameStartModel.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/IconProperties_t.h"
#include "game/ui/Popup.h"

USING_NS_CC;

namespace {

const char kRefreshContext[] = "game_refresh";

std::string Text(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

_multiLineItemText OptionTexts(const char* first, const char* second) {
    _multiLineItemText texts;
    texts.line1 = Text(first);
    texts.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 10, Color3B(78, 77, 77));
    texts.line2 = Text(second);
    texts.line2Style = _textProperties(Fonts::GOTHAMNARROW_MEDIUM, 6, Color3B::GRAY);
    // No third text is set here, but its style is filled in as well; the search row in
    // populatePopup replaces it with a yellow one.
    texts.line3Style = texts.line2Style;
    return texts;
}

// Inviting friends turns ads off: the row names the friends still needed for the next milestone.
int AddTurnOffAdsFriendsRow(Popup& builder) {
    InviteManager* invites = InviteManager::GetInstance();
    const int titleVariant =
        ExperimentManager::getInstance()->getExperimentValue(ExperimentManager::KD_TURN_OFF_ADS_TEXT);
    _multiLineItemText texts;
    // Values below 2 keep the title of the ordinary friends row; from 2 on the row takes its own
    // title.
    texts.line1 = Text(titleVariant < 2 ? "find_friends_menu.title" : "invite.title_turn_off_ads");
    texts.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 10, Color3B(DisplaySettings::ColorDefaultGray));
    texts.line2 = invites->GetTurnOffAdsMenuMessage();
    texts.line2Style =
        _textProperties(Fonts::GOTHAMNARROW_MEDIUM, 5, Color3B(DisplaySettings::ColorLightGray));
    texts.line3Style = texts.line2Style;
    IconProperties_t left;
    left.name = "no_ads_icon_menu.png";
    left.anchor = Vec2::ANCHOR_MIDDLE_LEFT;
    // The anchor is the middle of the icon's left edge, so half the row height centres the icon
    // vertically.
    left.position = Vec2(DisplaySettings::DefaultMarginX, DisplaySettings::MenuActionButtonHeight * 0.5f);
    left.scaleX = left.scaleY = 1.1f;
    IconProperties_t right;
    right.name = "free_label.png";
    right.anchor = Vec2::ANCHOR_MIDDLE_LEFT;
    right.attachToTitle = true;
    return builder.AddItemWithMultiTextAndIcons("MenuItem.png", texts, left, right, false, kClipBottom,
                                                Color3B::WHITE, true);
}

int AddFriendsRow(Popup& builder) {
    // With the experiment on, the whole row is a different one, and OnClickHandler asks the same
    // question again to decide where a tap on it leads.
    if (InviteManager::IsTurnOffAdsExperimentEnabled()) return AddTurnOffAdsFriendsRow(builder);
    const int reward = InviteManager::GetInstance()->GetRewardValue();
    _multiLineItemText texts = OptionTexts("find_friends_menu.title", "find_friends_menu.tip");
    // From a reward of 1 the tip gives way to a text with the amount filled in, and the coin image
    // is named for the row. At 0 the plain tip stays and the image name is empty.
    if (reward >= 1) {
        texts.line2 = LocalizationManager::GetInstance()->FormatString(Text("find_friends_menu.reward"),
                                                                       "coin_reward", reward);
    }
    return builder.AddItemWithMultiTextAndIcons(
        "MenuItem.png", texts, "button_icon_invite_friend.png", reward >= 1 ? "show_coin_image" : "", "",
        kClipBottom, Color3B::WHITE, true, true, ui::Widget::TextureResType::PLIST, false);
}

_multiLineItemText HeaderTexts(const char* first, const char* second) {
    _multiLineItemText texts;
    texts.line1 = Text(first);
    texts.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 10, Color3B(DisplaySettings::ColorWhite));
    texts.line1Style.shadowEnabled = true;
    texts.line1Style.shadowColor = Color4B::BLACK;
    texts.line2 = Text(second);
    texts.line2Style = _textProperties(Fonts::GOTHAMNARROW_MEDIUM, 6, Color3B(DisplaySettings::ColorWhite));
    texts.line2Style.shadowEnabled = true;
    texts.line2Style.shadowColor = Color4B::BLACK;
    texts.line3Style = texts.line2Style;
    return texts;
}

Sprite* TurningSpinner() {
    Sprite* spinner = BundleFrame::SpriteOrPlaceholder("loading_spinner.png");
    spinner->setColor(Color3B::BLACK);
    // Each step turns the sprite by a further 180 degrees in 0.8 seconds, so a full turn takes 1.6
    // seconds. RotateBy is relative, which lets the steps join without a jump back.
    spinner->runAction(RepeatForever::create(RotateBy::create(0.8f, 180)));
    return spinner;
}

void RunLink(const std::function<void()>& link) {
    // A link may have been set to nothing, and calling an empty std::function is an error, so it
    // is skipped.
    if (link) link();
}

}  // namespace

void CreateGamePopup::DefaultCreateRandomGame() {
    GameCreateManager::GetInstance()->CreateRandomGame();
}

void CreateGamePopup::DefaultCreateNoWaitRandomGame() {
    GameCreateManager::GetInstance()->CreateNoWaitRandomGame();
}

void CreateGamePopup::DefaultCreateGameWithEmail(const std::string& email) {
    GameCreateManager::GetInstance()->CreateGameWithEmail(email);
}

void CreateGamePopup::DefaultCreateGameWithUsername(const std::string& name) {
    GameCreateManager::GetInstance()->CreateGameWithUsername(name);
}

CreateGamePopup::Links& CreateGamePopup::GetLinks() {
    // One set for the whole process, made with the default functions on first use. It is returned
    // by reference, so a replaced function stays in force for later popups too, until it is set
    // again.
    static Links links;
    return links;
}

CreateGamePopup* CreateGamePopup::create() {
    auto* made = new (std::nothrow) CreateGamePopup();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    // Reached when allocation or init failed. The object was not yet handed to the autorelease
    // pool, so it is deleted directly; deleting null does nothing.
    delete made;
    return nullptr;
}

CreateGamePopup::~CreateGamePopup() {
    unschedule(CC_SCHEDULE_SELECTOR(CreateGamePopup::checkQuickMatchIsInProgress));
    // The builder is a plain object held by raw pointer, not a node in the layer's tree, so the
    // layer has to free it itself.
    delete builder;
}

bool CreateGamePopup::searchUnderWay() {
    UserData* local = UserManager::GetInstance()->GetLocalUserData();
    // Without a local user there is no search.
    return local != nullptr && local->GetInRandomMatchQueue();
}

bool CreateGamePopup::init() {
    if (!Layer::init()) return false;
    // Read before the rows are built: populatePopup picks the quick match or spinner row from this
    // flag, and the scheduled check compares against it.
    quickMatchInProgress = searchUnderWay();
    populatePopup(true);
    schedule(CC_SCHEDULE_SELECTOR(CreateGamePopup::checkQuickMatchIsInProgress), kCheckInterval);
    return true;
}

void CreateGamePopup::populatePopup(bool zoomIn) {
    // The earlier build's rows stay underneath until the popup closes; its builder goes now.
    delete builder;
    builder = new Popup(this, this);
    const float visibleHeight = Director::getInstance()->getVisibleSize().height;
    // The start moves down by an eighth of the visible height, and a login moves it back up by a
    // little less, which leaves room for the social row. With a height of 1136 that is 142 down
    // and 133 up.
    int top = static_cast<int>(builder->GetBeginTopPos() + visibleHeight * -0.125f);
    const bool social = FacebookImpl::GetInstance()->GetIsLoggedIn();
    if (social) top += static_cast<int>(visibleHeight / 8.5f);
    builder->SetBeginTopPos(top);

    headerTag = builder->AddHeaderWithMultilineText(
        "36x96_blue.png", "36x96_blue_left.png", "36x96_blue_right.png", "button_close_up.png",
        HeaderTexts("create_game_menu.title", "create_game_menu.tip"), kClipTop, Color3B::WHITE, false);
    builder->AddHeaderItemSeperator("left_stretcher.png", Color3B::WHITE);

    if (quickMatchInProgress) {
        _multiLineItemText texts =
            OptionTexts("menu_action_button.creating_header", "menu_action_button.creating_text");
        texts.line3Style = _textProperties(Fonts::GOTHAM_BLACK, 7, Color3B::YELLOW);
        builder->AddItemWithMultiTextAndSpinner("MenuItem.png", texts, "button_green_random.png", "",
                                                TurningSpinner(), kClipNone, Color3B::WHITE, false, true);
        builder->AddItemSeperator("left_stretcher.png", Color3B::WHITE);
        // Zero stands for no quick match row. OnClickHandler tests for it first, so a tap carrying
        // tag 0 cannot start a second search.
        quickMatchRowTag = 0;
    } else {
        quickMatchRowTag = builder->AddItemWithMultiTextAndIcons(
            "MenuItem.png", OptionTexts("create_game_menu.quick", "create_game_menu.random_quick_match_tip"),
            "button_green_random.png", "", "", kClipNone, Color3B::WHITE, true, true,
            ui::Widget::TextureResType::PLIST, false);
        // This branch runs when the popup opens without a search and again when a search ends, so
        // at both moments the command queue is refreshed and the main screen is told to update.
        CommandManager::GetInstance()->RefreshQueue(kRefreshContext);
        MainScreenUIRefreshEvent event;
        EventManager::GetInstance()->FireEvent<MainScreenUIRefreshEvent>(&event);
    }
    builder->AddItemSeperator("left_stretcher.png", Color3B::WHITE);

    // Set on every build, since the login may have changed since the last one; without this a tag
    // from earlier rows would remain. -1 means the row is not there.
    socialRowTag = -1;
    if (social) {
        socialRowTag = builder->AddItemWithMultiTextAndIcons(
            "MenuItem.png", OptionTexts("create_game_menu.facebook", "create_game_menu.facebook_new_tip"),
            "button_icon_facebook.png", "", "", kClipNone, Color3B::WHITE, true, true,
            ui::Widget::TextureResType::PLIST, false);
        builder->AddItemSeperator("left_stretcher.png", Color3B::WHITE);
    }
    emailRowTag = builder->AddItemWithMultiTextAndIcons(
        "MenuItem.png", OptionTexts("create_game_menu.email_username", "create_game_menu.email_username_tip"),
        "button_orange_email.png", "", "", kClipNone, Color3B::WHITE, true, true,
        ui::Widget::TextureResType::PLIST, false);
    builder->AddItemSeperator("left_stretcher.png", Color3B::WHITE);
    friendsRowTag = AddFriendsRow(*builder);

    builder->CreatePopup();
    // The translucent layer has order 0 and the popup node order 1, so the rows are drawn above
    // it.
    addChild(LayerColor::create(Color4B(1, 21, 37, 125)));
    Node* node = builder->GetPopup();
    // Only the opening zooms in from nothing; a rebuild appears at full size at once.
    if (zoomIn) {
        node->setScale(0);
        node->runAction(ScaleTo::create(DisplaySettings::PopupZoomDuration, 1));
    }
    addChild(node, 1, "popup");
}

void CreateGamePopup::checkQuickMatchIsInProgress(float) {
    const bool now = searchUnderWay();
    if (now == quickMatchInProgress) return;
    // Stored before the rebuild, because populatePopup reads the flag. It also makes the next
    // check a plain comparison that returns early.
    quickMatchInProgress = now;
    populatePopup(false);
}

void CreateGamePopup::close() {
    // The parent's reference may be the last one, so this can destroy the popup. Callers return
    // straight after it and touch no member.
    removeFromParentAndCleanup(true);
}

void CreateGamePopup::OnClickHandler(int tag, _typeofSubMenuItemAction action, Touch*, Event*) {
    auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
    if (tag == headerTag && action == kActionOptionButton) {
        Node* node = getChildByName("popup");
        if (node == nullptr) return close();
        // The popup shrinks first and the layer leaves only when the zoom has ended. The action
        // runs on a child of this layer, and removal with cleanup stops it, so the captured
        // pointer is not used after that.
        node->runAction(Sequence::create(ScaleTo::create(DisplaySettings::PopupZoomDuration, 0),
                                         CallFunc::create([this] { close(); }), nullptr));
        return;
    }
    if (tag == emailRowTag) {
        Scene* scene = Director::getInstance()->getRunningScene();
        CreateGameWithEmailUsernamePopup* next = CreateGameWithEmailUsernamePopup::create();
        // The child with tag 10 can be this very popup, and removing it may drop the last
        // reference. The extra one keeps the object alive until its replacement is in the scene
        // under the same tag.
        retain();
        if (scene != nullptr) scene->removeChildByTag(10, true);
        if (scene != nullptr && next != nullptr) scene->addChild(next, 5, 10);
        release();
        return;
    }
    if (quickMatchRowTag != 0 && tag == quickMatchRowTag) {
        // For the no-wait type the game screen is opened before the game is requested: mode first,
        // then state, then the link. The other type only puts in the request and leaves the
        // gameboard alone.
        if (GameDataManager::GetInstance()->GetRandomType() == GameDataManager::RandomNoWait) {
            Model::sharedModel()->get<GameStartModel>(Model::GAME_START)->setMode(1);
            board->setState(GameboardModel::STATE_GAME_START, true, true);
            RunLink(GetLinks().createNoWaitRandomGame);
        } else {
            RunLink(GetLinks().createRandomGame);
        }
        return close();
    }
    if (socialRowTag != -1 && tag == socialRowTag) {
        // The social client of this build asks for no extra permission: with a login, friends can be read.
        if (!GameSettings::GetFacebookReadPermission()) FacebookImpl::GetInstance()->FetchFriends();
        board->setState(GameboardModel::STATE_FB_INVITE, true, true);
        return close();
    }
    // The experiment decides between the two uses of the friends row: the no-ads state of the
    // gameboard here, the social share below. Each is counted under its own name before it starts.
    if (tag == friendsRowTag && InviteManager::IsTurnOffAdsExperimentEnabled()) {
        XTracker::GetTracker()->LogCount("turn_off_ads", "invite", "click", "create_game");
        board->setState(GameboardModel::STATE_NO_ADS, true, true);
        return close();
    }
    if (tag == friendsRowTag) {
        XTracker::GetTracker()->LogCount("native_share", "invite", "click", "create_game");
        SocialShareHelper::DoSocialShare(SocialShareInvite, nullptr);
        return close();
    }
}
