#pragma once

// The game's process-wide state back at a fresh program's, as a step of cctest::startFresh(): every
// fixture of the game's tests includes this header, so each of their programs registers the step once.
//
// Only what lives for the whole process is reset here: the managers and their hooks into each other, the
// screen manager with its screens, the spinner, the model registry and the settings in memory. What a
// fixture's own members hold (a server clock, environment variables, temporary folders) is theirs.

#include "AdManager.h"
#include "BlitzquizManager.h"
#include "CommandManager.h"
#include "ConfigManager.h"
#include "CurrencyManager.h"
#include "DictionaryManager.h"
#include "EconomyOutbox.h"
#include "EmailAccount.h"
#include "ExperimentManager.h"
#include "FacebookImpl.h"
#include "FileDownloader.h"
#include "Fonts.h"
#include "GCPlayManager.h"
#include "GameConstants.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "ImageCache.h"
#include "IncrementalFeatureManager.h"
#include "KDDictionary.h"
#include "KDEventsManager.h"
#include "LazyRequest.h"
#include "LocalNotificationManager.h"
#include "LocalizationManager.h"
#include "LoginManager.h"
#include "MFSView.h"
#include "NetworkInfo.h"
#include "Notifications.h"
#include "PushNotificationManager.h"
#include "SalesManager.h"
#include "ServerBlobCache.h"
#include "SocialPlugin.h"
#include "SocialShareHelper.h"
#include "SoundManager.h"
#include "Spinner.h"
#include "UserManager.h"
#include "VirusGameManager.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/ui/ErrorPopup.h"
#include "game/view/screens/ScreenManager.h"
#include "platform/LocalNotificationService.h"
#include "support/FreshState.h"

namespace gametest {

// The screens and the spinner go first: they still reach the managers and the director on their way out.
inline void ResetGameScreens() {
    Spinner::DestroyInstance();
    // The friends panel is one per process and outlives scenes.
    MFSView::DestroyInstance();
    // A screenshot still being saved holds the popup it hid until its answer comes, and the answer then
    // waits in the scheduler that the popup itself keeps: the popup goes here, and an answer that comes as
    // the director goes finds no screenshot pending (it would make a spinner on a director half gone).
    SocialShareHelper::Reset();
    SocialShareHelper::GetLinks() = SocialShareHelper::Links();
    // A test that shows screens sets the stack up on its scene (FreshScreenStack.h).
    ScreenManager::destroySharedManager();
    ScreenManager::setNavControllerSource(nullptr);
    ScreenManager::setGameSceneSource(nullptr);
    ErrorPopup::ResetQueue();
    Model::sharedModel()->clearInstanceMap();
}

inline void ResetGameServices() {
    FileDownloader::Shutdown();
    // Pictures are kept by a digest of their address: a later test's loopback server that gets an earlier
    // one's port would otherwise be served from the earlier test's pictures without being asked.
    ImageCache::GetInstance()->Reset();
    LoginManager::GetInstance()->Reset();
    DictionaryManager::GetInstance()->Reset();
    DictionaryManager::GetLinks() = DictionaryManager::Links();
    ConfigManager::GetInstance()->Reset();
    ConfigManager::GetLinks() = ConfigManager::Links();
    ExperimentManager::getInstance()->Reset();
    GameDataManager::GetInstance()->Clear();
    GameListManager::GetInstance()->Clear();
    CommandManager::GetInstance()->OnLogoutEvent(nullptr);
    GameDataManager::GetLinks() = GameDataManager::Links();
    GameListManager::GetLinks() = GameListManager::Links();
    UserData::GetLinks() = UserData::Links();
    UserManager::GetInstance()->Reset();
    EmailAccount::GetInstance()->Reset();
    SocialPlugin::Install(nullptr);
    FacebookImpl::GetInstance()->Reset();
    IncrementalFeatureManager::Dispose();
    SalesManager::GetInstance()->Reset();
    CurrencyManager::GetInstance()->setCoinCount(0);
    CurrencyManager::GetInstance()->Reset();
    EconomyOutbox::GetInstance()->Reset();
    BlitzquizManager::GetInstance()->ResetForTests();
    BlitzquizManager::GetLinks() = BlitzquizManager::Links();
    KDEventsManager::Reset();
    LazyRequest::Reset();
    LocalNotificationManager::Reset();
    AdManager::Reset();
    GCPlayManager::GetInstance()->Reset();
    GameConstants::ResetToDefaults();
    LocalNotificationManager::GetLinks() = LocalNotificationManager::Links();
    Notifications::Reset();
    cocos2d::LocalNotificationService::setInstance(nullptr);
    XTracker::GetTracker()->ClearLoggedCounts();
    PushNotificationManager::Reset();
    PushNotificationManager::GetLinks() = PushNotificationManager::Links();
    VirusGameManager::GetInstance()->Reset();
    YondelServer::GetLinks() = YondelServer::Links();
    SoundManager::SetPlayHook(nullptr);
    NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_WIFI);
    ServerBlobCache::Close();
    GameSettings::Shutdown();
    LocalizationManager::GetInstance()->GetStringTable().Clear();
    Fonts::SetFontsName("en_us");
}

inline void ResetGameState() {
    ResetGameScreens();
    ResetGameServices();
}

inline const bool kGameStateResetRegistered = cctest::addFreshStateStep(&ResetGameState);

}  // namespace gametest
