// The game program itself, launched twice on one player folder with pushes allowed, against a game
// server of its own: the pushes sent to the player reach the device stand-in in both runs, each once;
// after he logs out in the second run and another account signs up on the device, hers reach it and
// his no longer do.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <sys/wait.h>
#include <unistd.h>
#undef DELETE

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Secrets.h"
#include "ServerChild.h"
#include "support/TempFolder.h"

namespace {

#ifndef CC_GAMESERVER_PROGRAM
#define CC_GAMESERVER_PROGRAM ""
#endif
#ifndef CC_DRAWGUESS_PROGRAM
#define CC_DRAWGUESS_PROGRAM ""
#endif

constexpr char kApp[] = "vellorymobile";
constexpr char kSecret[] = "Tq7RvLm2XcZe9KsPw3Hd";
// Frames of a run: the first signs up at about frame 130; a push poll every 0.2 s of game time. The
// second logs in, logs out by taps and signs the next account up.
constexpr int kFirstRunFrames = 300;
constexpr int kSecondRunFrames = 400;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class PushLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.path() + "server");
        ASSERT_EQ(server.Start(CC_GAMESERVER_PROGRAM, folder.path() + "server"),
                  ServerChild::Outcome::Started);
        const std::string base = server.BaseURL();
        const size_t port = base.rfind(':');
        client = std::make_unique<httplib::Client>("127.0.0.1", std::stoi(base.substr(port + 1)));
        rapidjson::Document made;
        made.Parse(
            client
                ->Get(
                    ("/mobile_controller/create_email_login" + Signed() + "email_address=a%40x.test").c_str())
                ->body.c_str());
        ASSERT_TRUE(made.IsObject() && made.HasMember("session_id") && made.HasMember("user_id"));
        senderSession = made["session_id"].GetString();
        // The program's sign-ups make the next accounts.
        bob = made["user_id"].GetInt64() + 1;
        carol = bob + 1;
    }

    static std::string Signed() {
        return std::string("?app_name=") + kApp + "&device_id=iPhone9%2C1&signature=" +
               gameserver::Secrets::Signature(kApp, "iPhone9,1", kSecret) + "&sku=paid&v=1&";
    }

    // A's push to that player; its error code, empty when the server took it.
    std::string Push(long long receiver, const std::string& alert) {
        const auto reply =
            client->Post(("/mobile_controller/ios_push_notification" + Signed() +
                          "session_id=" + senderSession + "&mobile_user_id=" + std::to_string(receiver))
                             .c_str(),
                         R"({"alert":")" + alert + R"(","badge":1,"name":"turn_event"})", "text/plain");
        if (!reply) return "no reply";
        rapidjson::Document document;
        document.Parse(reply->body.c_str());
        return document.IsObject() && document.HasMember("error_code") ? document["error_code"].GetString()
                                                                       : "";
    }

    // Starts the game program on the player folder for that many frames. A run that finds no account
    // signs up as the named player; with logOut the player logs out by taps once the main screen shows,
    // and the named player signs up after him.
    pid_t Launch(int frames, const std::string& name, bool logOut) {
        std::vector<std::string> texts;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            if (text.rfind("CC_SERVER_MAIN_URL=", 0) != 0) texts.push_back(text);
        }
        for (const std::string& setting :
             {std::string("CC_GL_BACKEND=headless"),
              std::string("CC_SERVER_PROGRAM=") + CC_GAMESERVER_PROGRAM,
              "CC_SERVER_DIR=" + folder.path() + "server", "CC_DATA_DIR=" + folder.path() + "data/",
              "CC_SCREENSHOT=" + folder.path() + "shot.png", std::string("CC_PUSH_PERMISSION=allowed"),
              std::string("CC_PUSH_POLL=0.2"), "CC_MAX_FRAMES=" + std::to_string(frames),
              "CC_PLAYER_NAME=" + name, std::string("CC_LOG_OUT=") + (logOut ? "once" : "none")})
            texts.push_back(setting);
        std::vector<char*> envp;
        for (std::string& text : texts) envp.push_back(text.data());
        envp.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            const int nothing = open("/dev/null", O_WRONLY);
            dup2(nothing, STDOUT_FILENO);
            char* argv[] = {const_cast<char*>(CC_DRAWGUESS_PROGRAM), nullptr};
            execve(CC_DRAWGUESS_PROGRAM, argv, envp.data());
            _exit(127);
        }
        return pid;
    }

    // Sends the push again while the program runs until the server notes one reaching the player's
    // device: a push to a player without a device (no account yet, or its login has not stored the
    // device's token) is noted "no device" and never shown. False when the run ended first.
    bool PushOnceADeviceIsStored(pid_t run, long long receiver, const std::string& alert) {
        while (Noted(receiver, alert, "delivered") == 0) {
            if (Ended(run)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Push(receiver, alert);
        }
        return true;
    }

    // Whether the program has ended (it is reaped then, with its status kept).
    bool Ended(pid_t run) {
        if (endedStatus != kRunning) return true;
        int status = 0;
        if (waitpid(run, &status, WNOHANG) != run) return false;
        endedStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }

    // The program's exit status once it ended after its frames.
    int AwaitEnd(pid_t run) {
        int status = 0;
        if (endedStatus == kRunning)
            endedStatus = waitpid(run, &status, 0) == run && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const int ended = endedStatus;
        endedStatus = kRunning;
        return ended;
    }

    // The pushes to the player that the server noted "delivered" or "no device", of that alert's length
    // (its log names the length, not the text).
    int Noted(long long receiver, const std::string& alert, const std::string& outcome) const {
        return CountOf(
            ReadFile(folder.path() + "server/" + ServerChild::kLogName),
            "to " + std::to_string(receiver) + " (" + std::to_string(alert.size()) + " bytes), " + outcome);
    }
    std::string DeviceLog() const { return ReadFile(folder.path() + "data/pushes.log"); }

    static constexpr int kRunning = -2;
    cctest::TempFolder folder;
    ServerChild server;
    std::unique_ptr<httplib::Client> client;
    std::string senderSession;
    long long bob = 0;
    long long carol = 0;
    int endedStatus = kRunning;
};

// The first run signs bob up; a push sent once his device's token is stored reaches the device in that
// run. Another push sent between the runs reaches it in the second run, which registers the device again
// at its launch; neither is shown twice. Then bob logs out through the account screen and carol signs
// up on the device: her pushes reach it once each, and a push to bob after he left reaches no device.
TEST_F(PushLaunchTest, EachPushReachesTheDeviceOnceAcrossRunsAndTheNextAccount) {
    const pid_t first = Launch(kFirstRunFrames, "bob", false);
    ASSERT_GT(first, 0);
    EXPECT_TRUE(PushOnceADeviceIsStored(first, bob, "first push to bob")) << "no account with a device";
    ASSERT_EQ(AwaitEnd(first), 0);
    EXPECT_EQ(CountOf(DeviceLog(), "first push to bob"), 1) << DeviceLog();

    ASSERT_EQ(Push(bob, "later push to bob"), "");
    ASSERT_EQ(Noted(bob, "later push to bob", "delivered"), 2) << "the first and this one, 17 bytes each";
    const pid_t second = Launch(kSecondRunFrames, "carol", true);
    ASSERT_GT(second, 0);
    EXPECT_TRUE(PushOnceADeviceIsStored(second, carol, "first push to carol")) << "carol's device not stored";
    ASSERT_EQ(Push(bob, "bob's push after he left"), "");
    EXPECT_EQ(Noted(bob, "bob's push after he left", "no device"), 1);
    // Her next push comes after his: once the device shows hers it has fetched past his.
    ASSERT_EQ(Push(carol, "later push to carol"), "");
    while (CountOf(DeviceLog(), "later push to carol") == 0 && !Ended(second))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(AwaitEnd(second), 0);
    const std::string shown = DeviceLog();
    for (const char* alert :
         {"first push to bob", "later push to bob", "first push to carol", "later push to carol"})
        EXPECT_EQ(CountOf(shown, alert), 1) << alert << "\n" << shown;
    EXPECT_EQ(CountOf(shown, "after he left"), 0) << shown;
    EXPECT_LT(shown.find("later push to bob"), shown.find("first push to carol")) << shown;
}

}  // namespace
