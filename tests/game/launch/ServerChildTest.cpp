#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ServerChild.h"
#include "support/TempFolder.h"

namespace {

#ifndef CC_GAMESERVER_PROGRAM
#define CC_GAMESERVER_PROGRAM ""
#endif

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

TEST(ServerChildTest, TheChildServesOnThePortItNamesAndIsGoneAfterStopWithItsLogKept) {
    cctest::TempFolder folder;
    ServerChild child;
    ASSERT_EQ(child.Start(CC_GAMESERVER_PROGRAM, folder.path()), ServerChild::Outcome::Started);
    const pid_t pid = child.GetPid();
    EXPECT_GT(child.GetPort(), 0);
    EXPECT_TRUE(ServerChild::IsReachable(child.BaseURL()));
    EXPECT_EQ(ReadAll(child.URLFilePath()), child.BaseURL() + "\n");
    EXPECT_TRUE(Exists(folder.path() + "/" + ServerChild::kDatabaseName));

    const std::string url = child.BaseURL();
    child.Stop();
    EXPECT_FALSE(child.IsRunning());
    EXPECT_NE(kill(pid, 0), 0);
    EXPECT_FALSE(ServerChild::IsReachable(url));
    EXPECT_FALSE(Exists(child.URLFilePath()));
    EXPECT_NE(ReadAll(child.LogPath()).find("listening on port"), std::string::npos);
}

TEST(ServerChildTest, AMissingProgramIsToldAndNothingRuns) {
    cctest::TempFolder folder;
    ServerChild child;
    EXPECT_EQ(child.Start(folder.path() + "/no-such-server", folder.path()), ServerChild::Outcome::ProgramMissing);
    EXPECT_FALSE(child.IsRunning());
}

TEST(ServerChildTest, AProgramThatNeverListensIsStoppedAfterTheWait) {
    cctest::TempFolder folder;
    ServerChild child;
    EXPECT_EQ(child.Start("/bin/true", folder.path(), 500), ServerChild::Outcome::NotListening);
    EXPECT_FALSE(child.IsRunning());
}

TEST(ServerChildTest, ThePortComesFromTheLastCompleteLine) {
    struct Case {
        const char* log;
        int port;
    };
    for (const Case& c : {Case{"", 0}, Case{"gameserver: listening on port 4242\n", 4242},
                          Case{"gameserver: listening on port 42", 0},
                          Case{"listening on port 1\nlistening on port 2\n", 2},
                          Case{"listening on port 99999\n", 0}}) {
        EXPECT_EQ(ServerChild::PortInLog(c.log), c.port) << c.log;
    }
}

TEST(ServerChildTest, NothingListeningAtAnAddressIsUnreachable) {
    EXPECT_FALSE(ServerChild::IsReachable("http://127.0.0.1:1/"));
    EXPECT_FALSE(ServerChild::IsReachable("not a url"));
}

}  // namespace
