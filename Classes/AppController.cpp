/*
 * Takes the platform's launch, lifecycle and notification callbacks and passes them to the cocos2d
 * application, the notification store and the analytics tracker. A launch sets the context
 * attributes, makes the view, records which notification opened the game, gives the view to the
 * director and then runs the application. Local and remote notifications share one path, which
 * records the source and payload before counting the notification. Push registration ends in a
 * stored token or a logged error, and either way in a status count.
 */
#include "AppController.h"

#include <algorithm>
#include <cctype>

#include "GameSettings.h"
#include "Notifications.h"
#include "PushNotificationManager.h"
#include "StartupLog.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/Log.h"
#include "platform/Application.h"
#include "platform/GLView.h"

namespace {

void step(const char* name) {
    StartupLog::Note(name);
}

}  // namespace

bool AppController::didFinishLaunching(const LaunchOptions& options, const ViewMaker& makeView) {
    step("2.1 context attributes");
    cocos2d::Application* app = cocos2d::Application::getInstance();
    // Context attributes take effect when a view is created, so they are set before makeView runs.
    if (app != nullptr) app->initGLContextAttrs();
    step("2.2 window and view");
    cocos2d::GLView* view = makeView ? makeView() : nullptr;
    step("2.3 launch options");
    // A local notification wins when both are given; with neither, the launch type is set to none.
    // This happens before run, so that game code started there can already read it.
    if (options.localNotification != nullptr) {
        didReceiveLocalNotification(*options.localNotification, false);
    } else if (options.remoteNotification != nullptr) {
        didReceiveRemoteNotification(*options.remoteNotification, false);
    } else {
        Notifications::SetLaunchNotificationType(Notifications::SOURCE_NONE, nullptr);
    }
    step("2.4 one touch at a time");
    step("2.5 root view controller");
    step("2.6 engine view");
    // Without a view the launch stops before run, though the launch type has already been
    // recorded.
    if (view == nullptr) return false;
    cocos2d::Director::getInstance()->setOpenGLView(view);
    // This platform's social plug-in keeps no launch state of its own, so its launch always succeeds;
    // and no crash-reporting kit runs here.
    step("2.7 social launch hook");
    step("2.8 crash kit");
    step("2.9 run");
    if (app != nullptr) app->run();
    step("2.10 launched");
    return true;
}

// The social plug-in signs in within the game, never through an address handed back by another
// application, and needs no report of the game becoming active.
bool AppController::openURL(const std::string&) {
    return false;
}

void AppController::didBecomeActive() {}

void AppController::didEnterBackground() {
    if (cocos2d::Application* app = cocos2d::Application::getInstance()) app->applicationDidEnterBackground();
}

void AppController::willEnterForeground() {
    if (cocos2d::Application* app = cocos2d::Application::getInstance())
        app->applicationWillEnterForeground();
}

void AppController::didReceiveLocalNotification(const Payload& notification, bool appActive) {
    receiveNotification(1, notification, appActive);
}

void AppController::didReceiveRemoteNotification(const Payload& notification, bool appActive) {
    receiveNotification(2, notification, appActive);
}

// A notification that arrives while the game is in front only clears the launch type.
void AppController::receiveNotification(int type, const Payload& notification, bool appActive) {
    if (appActive) {
        Notifications::SetLaunchNotificationType(Notifications::SOURCE_NONE, nullptr);
        return;
    }
    // The callers' 1 and 2 must match the enum's local and remote values, since the conversion
    // below is chosen by comparing with SOURCE_REMOTE.
    const auto source = static_cast<Notifications::NotificationSourceTypes>(type);
    // The calls below take a non-const pointer, hence the cast.
    auto* payload = const_cast<Payload*>(&notification);
    Notifications::SetLaunchNotificationType(source, payload);
    PushNotificationManager::TrackPushNotification(
        source == Notifications::SOURCE_REMOTE ? Notifications::ConvertRemoteNotification(notification)
                                               : Notifications::ConvertLocalNotification(payload));
}

// Strips brackets only at the two ends, but blanks everywhere: "<ab12 cd34>" becomes "ab12cd34".
// Text of nothing but brackets gives an empty token.
std::string AppController::TokenFromDescription(const std::string& description) {
    size_t begin = 0;
    size_t end = description.size();
    while (begin < end && (description[begin] == '<' || description[begin] == '>')) ++begin;
    while (end > begin && (description[end - 1] == '<' || description[end - 1] == '>')) --end;
    std::string token;
    for (size_t i = begin; i < end; ++i) {
        if (description[i] != ' ') token += description[i];
    }
    return token;
}

void AppController::didRegisterForRemoteNotifications(const std::string& tokenDescription) {
    Notifications::SetRemoteNotificationToken(TokenFromDescription(tokenDescription));
    countPushStatus("ON");
}

void AppController::didFailToRegisterForRemoteNotifications(const std::string& error) {
    cocos2d::log("RemoteNotificationsError %s", error.c_str());
    countPushStatus("OFF");
}

void AppController::countPushStatus(const char* status) {
    const std::string user = std::to_string(GameSettings::GetMobileUserID());
    XTracker::GetTracker()->LogCount("PushNotification", "status", status, user.c_str());
}
