#include "SuggestedPlayersMenu.h"

#include "EventManager.h"
#include "IncrementalFeatureManager.h"
#include "IncrementalFeatureStateUpdatedEvent.h"
#include "InviteManager.h"
#include "LayoutMainScreenEvent.h"
#include "LoginManager.h"
#include "RecentlyJoinedFriendsData.h"
#include "base/Director.h"

float SuggestedPlayersMenu::standInHeight = 0;
int SuggestedPlayersMenu::standInItems = 0;
bool SuggestedPlayersMenu::standInRecentlyJoined = false;

SuggestedPlayersMenu* SuggestedPlayersMenu::create() {
    auto* made = new (std::nothrow) SuggestedPlayersMenu();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool SuggestedPlayersMenu::init() {
    if (!cocos2d::Layer::init()) return false;
    setContentSize(cocos2d::Size(cocos2d::Director::getInstance()->getVisibleSize().width, standInHeight));
    EventManager::GetInstance()->RegisterForEvent(this, &SuggestedPlayersMenu::OnFeatureStateUpdated);
    InviteManager::GetInstance()->ResumePendingInstallCheck();
    ProcessInvitedPlayer(LoginManager::GetInstance()->GetInvitedPlayerID(), "native_share");
    return true;
}

SuggestedPlayersMenu::~SuggestedPlayersMenu() {
    EventManager::GetInstance()->UnRegisterForEvent(this, &SuggestedPlayersMenu::OnFeatureStateUpdated);
}

void SuggestedPlayersMenu::OnFeatureStateUpdated(IncrementalFeatureStateUpdatedEvent*) {
    InviteManager::GetInstance()->ResumePendingInstallCheck();
    ProcessInvitedPlayer(LoginManager::GetInstance()->GetInvitedPlayerID(), "native_share");
}

void SuggestedPlayersMenu::ProcessInvitedPlayer(uint64_t inviterId, const std::string& source) {
    if (inviterId == 0) return;
    auto* record = IncrementalFeatureManager::GetInstance()->FindLocalRecord<RecentlyJoinedFriendsData>();
    if (record == nullptr || record->HasFriend(inviterId)) return;
    InviteManager::GetInstance()->SendInstalledCommandToInviter(inviterId, source);
    record->AddFriend(inviterId, true);
}

void SuggestedPlayersMenu::Repopulate() {
    LayoutMainScreenEvent event;
    EventManager::GetInstance()->FireEvent<LayoutMainScreenEvent>(&event);
}
