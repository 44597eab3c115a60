#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ServerOpsFixture.h"
#include "platform/Application.h"
#include "platform/linux/RemoteNotificationServiceLinux.h"
#include "support/TempFolder.h"

namespace pushtest {

// The phone platform for GameSettings::GetOS.
class PhoneApp : public cocos2d::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// What B's device showed: the pushes handed to the game in front, and its badge.
struct DeviceView {
    std::vector<cocos2d::RemoteNotificationService::Payload> shown;
};

// Two players on the loopback server: A acts through the game's push manager; B has a device, the
// desktop's stand-in push service polling the server every tenth of a second of scheduler time.
class PushTest : public gametest::ServerOpsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The game plays that player from now on (session, user id).
    void ActAsA();
    void ActAsB();
    // B's game runs (again) with its device, on the device's folder: the launch, the login and the main
    // screen ask for permission with that answer (when not answered before) and, granted, store the
    // token.
    void GiveBADevice(cocos2d::RemoteNotificationServiceLinux::Permission permission);
    // Frames until B's device has fetched after the server's last push (scheduler time only).
    void LetBsDevicePoll();
    // The player's record names, as the login bundle hands them over.
    void KnowUsers(const std::string& nameA, const std::string& nameB, const std::string& localeB = "en_us");
    void SetVariant(const char* experiment, int variant);

    PhoneApp app;
    cctest::TempFolder deviceFolder;
    std::unique_ptr<cocos2d::RemoteNotificationServiceLinux> deviceB;
    DeviceView viewB;
    std::string sessionA;
    std::string sessionB;
    unsigned long long userB = 0;
};

}  // namespace pushtest
