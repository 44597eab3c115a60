// The game program itself, launched twice on one player folder with pushes allowed, against a game
// server of its own: the pushes sent to the player reach the device stand-in in both runs, each once.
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
// Frames of a run: the first signs up at about frame 130; a push poll every 0.2 s of game time.
constexpr int kRunFrames = 300;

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
        // The program's sign-up makes the next account.
        receiver = made["user_id"].GetInt64() + 1;
    }

    static std::string Signed() {
        return std::string("?app_name=") + kApp + "&device_id=iPhone9%2C1&signature=" +
               gameserver::Secrets::Signature(kApp, "iPhone9,1", kSecret) + "&sku=paid&v=1&";
    }

    // A's push to the player; its error code, empty when the server took it.
    std::string Push(const std::string& alert) {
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

    // Starts the game program on the player folder, signing up on its first run.
    pid_t Launch(bool signUp) {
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
              std::string("CC_PUSH_POLL=0.2"), "CC_MAX_FRAMES=" + std::to_string(kRunFrames)})
            texts.push_back(setting);
        if (signUp) texts.emplace_back("CC_PLAYER_NAME=bob");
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

    // The program's exit status once it ended after its frames.
    static int AwaitEnd(pid_t pid) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    // The pushes to the player the server noted as reaching his device (both alerts are 17 bytes).
    int Delivered() const {
        return CountOf(ReadFile(folder.path() + "server/" + ServerChild::kLogName),
                       "to " + std::to_string(receiver) + " (17 bytes), delivered");
    }
    std::string DeviceLog() const { return ReadFile(folder.path() + "data/pushes.log"); }

    cctest::TempFolder folder;
    ServerChild server;
    std::unique_ptr<httplib::Client> client;
    std::string senderSession;
    long long receiver = 0;
};

// The first run signs the player up; a push sent once his device's token is stored reaches the device
// in that run. Another push sent between the runs reaches it in the second run, which registers the device
// again at its launch; neither is shown twice.
TEST_F(PushLaunchTest, EachPushReachesTheDeviceOnceInEitherRun) {
    const pid_t first = Launch(true);
    ASSERT_GT(first, 0);
    int status = 0;
    bool ended = false;
    bool delivered = false;
    // Until the program's sign-up made the account and its login stored the device's token: a push to
    // a player without a device is noted "no device" and never shown.
    while (!delivered && !ended) {
        ended = waitpid(first, &status, WNOHANG) == first;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        delivered = Push("first push to bob") == "" && Delivered() == 1;
    }
    EXPECT_TRUE(delivered) << "no account with a device was made";
    ASSERT_EQ(ended ? (WIFEXITED(status) ? WEXITSTATUS(status) : -1) : AwaitEnd(first), 0);
    EXPECT_EQ(CountOf(DeviceLog(), "first push to bob"), 1) << DeviceLog();

    ASSERT_EQ(Push("later push to bob"), "");
    ASSERT_EQ(Delivered(), 2);
    ASSERT_EQ(AwaitEnd(Launch(false)), 0);
    EXPECT_EQ(CountOf(DeviceLog(), "first push to bob"), 1) << DeviceLog();
    EXPECT_EQ(CountOf(DeviceLog(), "later push to bob"), 1) << DeviceLog();
}

}  // namespace
