#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <httplib.h>
#undef DELETE

#include <algorithm>

#include "ChallengeGenerator.h"
#include "ServerChild.h"
#include "support/TempFolder.h"
#include "support/ScopedEnv.h"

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

// The game killed outright (no Stop, no destructor): the parent-death signal ends its server. This
// process adopts the orphaned server, so that it can see the server end.
TEST(ServerChildTest, TheChildEndsWhenTheGameThatStartedItDies) {
    cctest::TempFolder folder;
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        close(pipeFds[0]);
        ServerChild child;
        const pid_t server =
            child.Start(CC_GAMESERVER_PROGRAM, folder.path()) == ServerChild::Outcome::Started
                ? child.GetPid()
                : -1;
        (void)!write(pipeFds[1], &server, sizeof(server));
        raise(SIGKILL);
    }
    close(pipeFds[1]);
    pid_t server = -1;
    ASSERT_EQ(read(pipeFds[0], &server, sizeof(server)), static_cast<ssize_t>(sizeof(server)));
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, 0), game);
    EXPECT_TRUE(WIFSIGNALED(status));
    ASSERT_GT(server, 0);

    // Bounded, so that a server that never ends fails the test instead of hanging it.
    bool ended = false;
    for (int poll = 0; poll < 3000 && !ended; ++poll) {
        ended = waitpid(server, &status, WNOHANG) == server;
        if (!ended) usleep(10000);
    }
    if (!ended) {
        kill(server, SIGKILL);
        waitpid(server, &status, 0);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_TRUE(ended) << "the server outlived the game that started it";
    EXPECT_NE(ReadAll(folder.path() + "/" + ServerChild::kLogName).find("listening on port"),
              std::string::npos);
}

// What `make run` does: the server started beside the game offers the recorded weekly challenge, and the
// content host serves its drawings.
TEST(ServerChildTest, TheChildOffersTheRecordedWeeklyChallenge) {
    cctest::TempFolder folder;
    cctest::TempFolder challenge;
    std::string error;
    ASSERT_TRUE(ChallengeGenerator::Write(challenge.path(), error)) << error;
    const ChallengeGenerator::Drawing drawing = ChallengeGenerator::Drawings().front();
    cctest::setEnv("CC_SERVER_CHALLENGE", challenge.path().c_str());
    ServerChild child;
    const ServerChild::Outcome outcome = child.Start(CC_GAMESERVER_PROGRAM, folder.path());
    cctest::unsetEnv("CC_SERVER_CHALLENGE");
    ASSERT_EQ(outcome, ServerChild::Outcome::Started);
    httplib::Client client("127.0.0.1", child.GetPort());
    // The content host's folder of a key: the first five characters of its reversed middle field.
    std::string middle = drawing.key.substr(drawing.key.find('_') + 1);
    std::reverse(middle.begin(), middle.end());
    const auto reply = client.Get("/drawings/" + middle.substr(0, 5) + "/" + drawing.key);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, ReadAll(challenge.path() + drawing.track));
}

TEST(ServerChildTest, AMissingProgramIsToldAndNothingRuns) {
    cctest::TempFolder folder;
    ServerChild child;
    EXPECT_EQ(child.Start(folder.path() + "/no-such-server", folder.path()),
              ServerChild::Outcome::ProgramMissing);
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
    for (const Case& c :
         {Case{"", 0}, Case{"gameserver: listening on port 4242\n", 4242},
          Case{"gameserver: listening on port 42", 0}, Case{"listening on port 1\nlistening on port 2\n", 2},
          Case{"listening on port 99999\n", 0}}) {
        EXPECT_EQ(ServerChild::PortInLog(c.log), c.port) << c.log;
    }
}

// Two games on one play folder, as two `make run`s: the second plays against the first one's server,
// and whichever ends first leaves the address to the one whose server it is.
TEST(ServerChildTest, ASecondGameOnTheFolderSharesTheServerAndOnlyTheOwnerRemovesItsAddress) {
    cctest::TempFolder folder;
    ServerChild owner;
    ASSERT_EQ(owner.Start(CC_GAMESERVER_PROGRAM, folder.path()), ServerChild::Outcome::Started);
    const std::string address = owner.BaseURL();

    ServerChild second;
    ASSERT_EQ(second.Start(CC_GAMESERVER_PROGRAM, folder.path()), ServerChild::Outcome::Shared);
    EXPECT_EQ(second.BaseURL(), address);
    EXPECT_FALSE(second.IsRunning());
    EXPECT_EQ(ReadAll(owner.URLFilePath()), address + "\n");

    second.Stop();
    EXPECT_EQ(ReadAll(owner.URLFilePath()), address + "\n");
    EXPECT_TRUE(ServerChild::IsReachable(address));

    owner.Stop();
    EXPECT_FALSE(Exists(owner.URLFilePath()));
    EXPECT_FALSE(ServerChild::IsReachable(address));

    // The folder is free again: the next game starts a server of its own.
    ServerChild next;
    ASSERT_EQ(next.Start(CC_GAMESERVER_PROGRAM, folder.path()), ServerChild::Outcome::Started);
    EXPECT_EQ(ReadAll(next.URLFilePath()), next.BaseURL() + "\n");
}

// A game killed outright leaves its address behind; the next owner of the folder writes its own.
TEST(ServerChildTest, AStaleAddressIsReplacedByTheNextOwner) {
    cctest::TempFolder folder;
    const std::string stale = "http://127.0.0.1:1/\n";
    folder.write(ServerChild::kURLFileName, stale);
    ServerChild owner;
    ASSERT_EQ(owner.Start(CC_GAMESERVER_PROGRAM, folder.path()), ServerChild::Outcome::Started);
    EXPECT_EQ(ReadAll(owner.URLFilePath()), owner.BaseURL() + "\n");
}

// The folder is taken but no answering server is named (its owner is still starting it, or failed):
// the second game waits up to its limit and then plays without a server.
TEST(ServerChildTest, AFolderTakenWithoutAnAnsweringServerIsNotListening) {
    cctest::TempFolder folder;
    ServerChild owner;
    ASSERT_EQ(owner.Start(CC_GAMESERVER_PROGRAM, folder.path()), ServerChild::Outcome::Started);
    folder.write(ServerChild::kURLFileName, "http://127.0.0.1:1/\n");
    ServerChild second;
    EXPECT_EQ(second.Start(CC_GAMESERVER_PROGRAM, folder.path(), 100), ServerChild::Outcome::NotListening);
    second.Stop();
    EXPECT_TRUE(Exists(owner.URLFilePath()));
}

TEST(ServerChildTest, NothingListeningAtAnAddressIsUnreachable) {
    EXPECT_FALSE(ServerChild::IsReachable("http://127.0.0.1:1/"));
    EXPECT_FALSE(ServerChild::IsReachable("not a url"));
}

}  // namespace
