// A call the server answered is in its file, whatever happens to the server after the answer: its
// commits write the log before they answer, and its checkpoints (on a thread of their own) only copy
// the log into the file.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "GameServerFixture.h"
#include "Storage.h"
#include "support/ChildTest.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/WaitBudget.h"

namespace {

using namespace gameservertest;

constexpr char kKilledFile[] = "CC_KILLED_SERVER_FILE";

class KilledServerTest : public GameServerFixture {};

// The port the child server on the file wrote next to it, once it has; 0 if it never did.
int PortOf(const std::string& file) {
    int port = 0;
    cctest::waitUntil([&] {
        std::ifstream(file + ".port") >> port;
        return port > 0;
    });
    return port;
}

// Run only as a child of the test below: a server on the file named, its port written next to it, until
// it is killed.
TEST_F(KilledServerTest, DISABLED_ServesUntilKilled) {
    const char* file = std::getenv(kKilledFile);
    ASSERT_NE(file, nullptr);
    gameserver::Options options;
    options.databasePath = file;
    options.clock = [] { return 1234567890LL; };
    gameserver::GameServer killed(options);
    const int killedPort = killed.Start();
    ASSERT_GT(killedPort, 0);
    const std::string portFile = std::string(file) + ".port";
    std::ofstream(portFile + ".part") << killedPort;
    std::rename((portFile + ".part").c_str(), portFile.c_str());
    for (int i = 0; i < 60000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// 600 compare-and-stores with request ids write the log past several checkpoints; the server is killed
// right after the last answer. The file holds the last answered revision and its bytes.
TEST_F(KilledServerTest, EveryAnsweredStoreOutlivesAKill) {
    const std::string file = folder.path() + "/killed.db3";
    const pid_t child = cctest::StartChildTest("KilledServerTest.DISABLED_ServesUntilKilled",
                                               {std::string(kKilledFile) + "=" + file});
    ASSERT_GT(child, 0);
    const int killedPort = PortOf(file);
    long long answered = 0;
    std::string key;
    if (killedPort > 0) {
        client = std::make_unique<httplib::Client>("127.0.0.1", killedPort);
        const Login player = CreateAccount("killed%40x.test");
        key = std::to_string(player.userId) + ":kept";
        if (Succeeded(Blob("create", key, player.session, "1"))) answered = 1;
        for (int i = 0; i < 600 && answered > 0; ++i) {
            const std::string more =
                "&revision=" + std::to_string(answered) + "&request_id=kill-" + std::to_string(i);
            if (!Succeeded(Blob("cas", key, player.session, std::to_string(answered + 1), more))) break;
            ++answered;
        }
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_GT(killedPort, 0) << "the child server did not start";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(answered, 601) << "a store was not answered";

    gameserver::Storage storage(file, 1000);
    const std::optional<gameserver::StoredBlob> held = storage.ReadBlob("", key);
    storage.FinishCall();
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->revision, answered);
    EXPECT_EQ(held->data, std::to_string(answered));
}

// Run only as a child of the test below: a child server started and killed, as the test above does,
// and this program's normal end.
TEST(KilledServerChild, DISABLED_StartsAServerAndKillsIt) {
    const cctest::TempFolder folder;
    const std::string file = folder.path() + "killed.db3";
    const pid_t child = cctest::StartChildTest("KilledServerTest.DISABLED_ServesUntilKilled",
                                               {std::string(kKilledFile) + "=" + file});
    ASSERT_GT(child, 0);
    EXPECT_GT(PortOf(file), 0) << "the child server did not start";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// Everything below the folder, as paths.
std::set<std::string> FilesBelow(const std::string& folder) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files.insert(entry.path().string());
    return files;
}

// A killed server never removes the folder its fixture made for it; the program that started it does,
// when it ends. Nothing is left in the system's temporary folder after a run. (What this program's own
// killed children made stays in its children's folder until it ends, so only what is new there counts.)
TEST(KilledServerCleanUp, WhatAKilledChildMadeGoesWhenItsStarterEnds) {
    const std::string children = cctest::ChildrenTemporaryFolder();  // made before TMPDIR moves
    const std::set<std::string> before = FilesBelow(children);
    const cctest::TempFolder system;
    {
        const cctest::ScopedEnv temporary("TMPDIR", system.path().c_str());
        const pid_t child = cctest::StartChildTest("KilledServerChild.DISABLED_StartsAServerAndKillsIt", {});
        ASSERT_GT(child, 0);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    std::set<std::string> left = FilesBelow(system.path());
    for (const std::string& file : FilesBelow(children))
        if (before.count(file) == 0) left.insert(file);
    EXPECT_TRUE(left.empty()) << "left behind: " << testing::PrintToString(left);
}

}  // namespace
