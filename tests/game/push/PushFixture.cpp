/*
 * Sets up two logged-in players on the loopback server and switches the process-wide game settings
 * between them. SetUp keeps both session ids and leaves A as the current player; GiveBADevice
 * becomes B for the length of a launch and login, then hands the game back to A. Payloads that B's
 * device passes on collect in viewB, and LetBsDevicePoll runs the frames it needs to fetch them.
 * The managers are shared by the whole process, so their push state is reset on both sides of a
 * test.
 */
#include "PushFixture.h"

#include "AppController.h"
#include "DevicePushSource.h"
#include "ExperimentManager.h"
#include "ExperimentVariant.h"
#include "GameSettings.h"
#include "LocalizationManager.h"
#include "Notifications.h"
#include "PushNotificationManager.h"
#include "ServerBlob.h"
#include "UserManager.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "engine/network/NetworkTestSupport.h"

namespace pushtest {

using cocos2d::RemoteNotificationServiceLinux;

void PushTest::SetUp() {
    ServerOpsTest::SetUp();
    // Read before LogIn, because the same setting holds B's session afterwards.
    sessionA = GameSettings::GetSessionID();
    userB = LogIn("b@example.test");
    sessionB = GameSettings::GetSessionID();
    ActAsA();
    GameSettings::SetIsLoggedIn(true);
    LocalizationManager::GetInstance()->LoadLanguage(GameSettings::GetSelectedLocale());
    Notifications::Reset();
    PushNotificationManager::Reset();
    PushNotificationManager::Init();
    XTracker::GetTracker()->ClearLoggedCounts();
}

void PushTest::TearDown() {
    // The service keeps a plain pointer to the device, so it is cleared before deviceB is
    // destroyed.
    cocos2d::RemoteNotificationService::setInstance(nullptr);
    deviceB.reset();
    Notifications::Reset();
    PushNotificationManager::Reset();
    UserManager::GetInstance()->Reset();
    ExperimentManager::getInstance()->Reset();
    GameSettings::SetIsLoggedIn(false);
    ServerOpsTest::TearDown();
}

void PushTest::ActAsA() {
    GameSettings::SetSessionID(sessionA);
    GameSettings::SetMobileUserID(userId);
}

void PushTest::ActAsB() {
    GameSettings::SetSessionID(sessionB);
    GameSettings::SetMobileUserID(userB);
}

void PushTest::GiveBADevice(RemoteNotificationServiceLinux::Permission permission) {
    // A run of B's game of its own: the last one's device and push state are gone.
    cocos2d::RemoteNotificationService::setInstance(nullptr);
    deviceB.reset();
    Notifications::Reset();
    PushNotificationManager::Reset();
    RemoteNotificationServiceLinux::Settings settings{
        deviceFolder.path(), [] { return std::string("b-device"); }, permission, 0.1f};
    deviceB = std::make_unique<RemoteNotificationServiceLinux>(settings, DevicePushSource::Make());
    // The token goes the way the program's own delegate takes it: through the app controller.
    deviceB->setDelegate(
        {[](const std::string& token) { AppController().didRegisterForRemoteNotifications(token); },
         [](const std::string& error) { AppController().didFailToRegisterForRemoteNotifications(error); },
         [this](const cocos2d::RemoteNotificationService::Payload& payload, bool) {
             viewB.shown.push_back(payload);
         }});
    // Installed before Init and the login steps, so that they find B's device as the current
    // service.
    cocos2d::RemoteNotificationService::setInstance(deviceB.get());
    ActAsB();
    // As B's game brings it up: the launch, the login, then the main screen once the login's experiment
    // variants are in.
    PushNotificationManager::Init();
    PushNotificationManager::OnLoginComplete();
    PushNotificationManager::OnPushNotificationPopupOnLoginComplete();
    cctest::pumpFrames(2);
    // Waits while B is still the current player; switching to A sooner could let the rest of B's
    // login run on A's session.
    EXPECT_TRUE(AwaitIdle());
    ActAsA();
}

void PushTest::LetBsDevicePoll() {
    EXPECT_TRUE(AwaitIdle());
    // Two poll periods: one fetch is answered and the next has started after it.
    cctest::pumpFrames(14);
    EXPECT_TRUE(AwaitIdle());
}

void PushTest::KnowUsers(const std::string& nameA, const std::string& nameB, const std::string& localeB) {
    const std::string a = std::to_string(userId);
    const std::string b = std::to_string(userB);
    ServerBlob bundle(userId, "%s", "gamelist");
    // The names and the locale go into the JSON unescaped, so they must hold no quotes or
    // backslashes. A's locale is fixed at en_us; only B's can vary.
    bundle.SetData("{\"users\":{\"" + a + "\":{\"ID\":" + a + ",\"UserName\":\"" + nameA +
                   "\",\"Locale\":\"en_us\"},\"" + b + "\":{\"ID\":" + b + ",\"UserName\":\"" + nameB +
                   "\",\"Locale\":\"" + localeB + "\"}}}");
    GameSettings::SetUserName(nameA);
    UserManager::GetInstance()->LoadUserDataFromLoginResponse(&bundle);
}

void PushTest::SetVariant(const char* experiment, int variant) {
    SetExperimentVariant(experiment, variant);
}

}  // namespace pushtest
