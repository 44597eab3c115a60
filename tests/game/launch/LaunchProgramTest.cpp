#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PlayerFolderLock.h"
#include "ServerChild.h"
#include "support/TempFolder.h"

namespace {

#ifndef CC_GAMESERVER_PROGRAM
#define CC_GAMESERVER_PROGRAM ""
#endif
#ifndef CC_DRAWGUESS_PROGRAM
#define CC_DRAWGUESS_PROGRAM ""
#endif

std::string ReadLaunchFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ProgramRun {
    int exitStatus = -1;
    std::string errors;
    std::string output;
};

// Starts the game program with the settings added to this process's environment; its error output and
// its output go to errors.txt and output.txt of the folder.
pid_t StartGameProgram(const cctest::TempFolder& folder, const std::vector<std::string>& settings) {
    std::vector<std::string> texts;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool replaced = name == "CC_SERVER_MAIN_URL";
        for (const std::string& setting : settings) replaced = replaced || setting.rfind(name + "=", 0) == 0;
        if (!replaced) texts.push_back(text);
    }
    texts.insert(texts.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    for (std::string& text : texts) envp.push_back(text.data());
    envp.push_back(nullptr);

    const std::string errorsPath = folder.path() + "errors.txt";
    const std::string outputPath = folder.path() + "output.txt";
    const int errorsFd = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int outputFd = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(errorsFd, STDERR_FILENO);
        dup2(outputFd, STDOUT_FILENO);
        char* argv[] = {const_cast<char*>(CC_DRAWGUESS_PROGRAM), nullptr};
        execve(CC_DRAWGUESS_PROGRAM, argv, envp.data());
        _exit(127);
    }
    close(errorsFd);
    close(outputFd);
    return pid;
}

// Waits for the started program's end; what it wrote is kept.
ProgramRun AwaitGameProgram(const cctest::TempFolder& folder, pid_t pid) {
    ProgramRun run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    run.errors = ReadLaunchFile(folder.path() + "errors.txt");
    run.output = ReadLaunchFile(folder.path() + "output.txt");
    return run;
}

// Runs the game program to its end with the settings added to this process's environment.
ProgramRun RunGameProgram(const cctest::TempFolder& folder, const std::vector<std::string>& settings) {
    return AwaitGameProgram(folder, StartGameProgram(folder, settings));
}

std::string WithStackUseAfterReturnChecks() {
    const char* given = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (given != nullptr ? std::string(given) + ":" : "") +
           "detect_stack_use_after_return=1";
}

class NoSurfaceBackend : public ::testing::TestWithParam<const char*> {};

// Without a surface the program ends at once; the server it started goes with it and nothing it left
// names the server, so that the next game on the folder starts its own.
TEST_P(NoSurfaceBackend, TheProgramEndsWithItsServerStoppedAndTheFolderFree) {
    cctest::TempFolder folder;
    const std::string serverFolder = folder.path() + "server";
    const ProgramRun run = RunGameProgram(
        folder, {std::string("CC_GL_BACKEND=") + GetParam(), "SDL_VIDEODRIVER=dummy",
                 std::string("CC_SERVER_PROGRAM=") + CC_GAMESERVER_PROGRAM, "CC_SERVER_DIR=" + serverFolder,
                 "CC_DATA_DIR=" + folder.path() + "data", WithStackUseAfterReturnChecks()});

    EXPECT_EQ(run.exitStatus, 1) << run.errors;
    EXPECT_NE(run.errors.find("No OpenGL ES 2.0 surface"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << run.errors;
    const int port = ServerChild::PortInLog(ReadLaunchFile(serverFolder + "/" + ServerChild::kLogName));
    ASSERT_GT(port, 0) << "the program started no server";
    EXPECT_FALSE(ServerChild::IsReachable("http://127.0.0.1:" + std::to_string(port) + "/"));
    EXPECT_EQ(ReadLaunchFile(serverFolder + "/" + ServerChild::kURLFileName), "");

    ServerChild next;
    EXPECT_EQ(next.Start(CC_GAMESERVER_PROGRAM, serverFolder), ServerChild::Outcome::Started);
}

// A second game on a player folder another game plays on would overwrite that game's files: it says
// so and ends before it starts anything.
TEST(PlayerFolder, ASecondGameOnATakenFolderSaysSoAndEnds) {
    cctest::TempFolder folder;
    const std::string data = folder.path() + "data/";
    folder.write("data/settings.txt", "");
    PlayerFolderLock first;
    ASSERT_TRUE(first.Take(data));
    const std::string serverFolder = folder.path() + "server";
    const ProgramRun run = RunGameProgram(
        folder, {"CC_GL_BACKEND=headless", std::string("CC_SERVER_PROGRAM=") + CC_GAMESERVER_PROGRAM,
                 "CC_SERVER_DIR=" + serverFolder, "CC_DATA_DIR=" + data, "CC_MAX_FRAMES=1"});

    EXPECT_EQ(run.exitStatus, 1) << run.errors;
    EXPECT_NE(run.errors.find("Another game is running on the player folder " + data), std::string::npos)
        << run.errors;
    EXPECT_EQ(ReadLaunchFile(serverFolder + "/" + ServerChild::kLogName), "") << "a server was started";
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A headless run with bad values in its number and answer switches tells each in one line at start-up,
// plays on with the defaults, and at its end closes what it opened: the audio device (OpenAL names one
// left open on the error output) and the tracking queue (its write-ahead file goes with the last close).
TEST(HeadlessRun, TellsBadSwitchesAtStartUpAndClosesWhatItOpened) {
    cctest::TempFolder folder;
    const std::string data = folder.path() + "data/";
    const ProgramRun run = RunGameProgram(
        folder, {"CC_GL_BACKEND=headless", std::string("CC_SERVER_PROGRAM=") + CC_GAMESERVER_PROGRAM,
                 "CC_SERVER_DIR=" + folder.path() + "server", "CC_DATA_DIR=" + data,
                 "CC_SCREENSHOT=" + folder.path() + "shot.png", "CC_MAX_FRAMES=120", "CC_STORE_DELAY=abc",
                 "CC_ADS_SECONDS=-1", "CC_ADS_LOAD_SECONDS=x", "CC_PUSH_POLL=-1", "CC_STORE=bogus"});

    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    const std::string told = run.output + run.errors;
    for (const char* line :
         {"CC_STORE_DELAY: unknown value \"abc\"; a number of seconds from 0 to 3600 (1 runs)",
          "CC_ADS_SECONDS: unknown value \"-1\"; a number of seconds from 0 to 3600 (3 runs)",
          "CC_ADS_LOAD_SECONDS: unknown value \"x\"; a number of seconds from 0 to 3600 (1 runs)",
          "CC_PUSH_POLL: unknown value \"-1\"; a number of seconds above 0, up to 3600 (5 runs)",
          "CC_STORE: unknown value \"bogus\"; one of complete, refuse, cancel (complete runs)"}) {
        EXPECT_EQ(Occurrences(told, line), 1u) << line << "\n" << told;
    }
    EXPECT_EQ(told.find("(EE)"), std::string::npos) << told;
    EXPECT_TRUE(std::ifstream(data + "tracking.db3").good()) << "no tracking queue was opened";
    EXPECT_FALSE(std::ifstream(data + "tracking.db3-wal").good()) << "the tracking queue was left open";
}

// A game playing on another game's server (make run PLAYER=2 on player 1's) goes offline when that
// server ends before it: the offline overlay shows, as without a network.
TEST(HeadlessRun, AGameOnAnotherGamesServerGoesOfflineWhenThatServerEnds) {
    cctest::TempFolder folder;
    const std::string serverFolder = folder.path() + "server";
    folder.write("server/gameserver.log", "");
    ServerChild firstPlayers;
    ASSERT_EQ(firstPlayers.Start(CC_GAMESERVER_PROGRAM, serverFolder), ServerChild::Outcome::Started);
    const pid_t second = StartGameProgram(
        folder, {"CC_GL_BACKEND=headless", std::string("CC_SERVER_PROGRAM=") + CC_GAMESERVER_PROGRAM,
                 "CC_SERVER_DIR=" + serverFolder, "CC_DATA_DIR=" + folder.path() + "data/",
                 "CC_SCREENSHOT=" + folder.path() + "shot.png", "CC_MAX_FRAMES=600"});
    ASSERT_GT(second, 0);
    // Stopped once the second game plays on it; the game looks for it every two seconds, and its six
    // hundred frames take ten seconds or more.
    while (ReadLaunchFile(folder.path() + "output.txt").find("Game server of another game at") ==
               std::string::npos &&
           waitpid(second, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    firstPlayers.Stop();
    const ProgramRun run = AwaitGameProgram(folder, second);

    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_NE(run.output.find("does not answer: the game is offline until it does"), std::string::npos)
        << run.output;
}

// An unknown backend, and SDL with its dummy video driver, which has no GL.
INSTANTIATE_TEST_SUITE_P(Backends, NoSurfaceBackend, ::testing::Values("nosuch", "sdl"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
