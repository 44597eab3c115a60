#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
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
};

// Runs the game program to its end with the settings added to this process's environment; its error
// output is kept.
ProgramRun RunGameProgram(const cctest::TempFolder& folder, const std::vector<std::string>& settings) {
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
    const int errorsFd = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(errorsFd, STDERR_FILENO);
        const int nothing = open("/dev/null", O_WRONLY);
        dup2(nothing, STDOUT_FILENO);
        char* argv[] = {const_cast<char*>(CC_DRAWGUESS_PROGRAM), nullptr};
        execve(CC_DRAWGUESS_PROGRAM, argv, envp.data());
        _exit(127);
    }
    close(errorsFd);
    ProgramRun run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    run.errors = ReadLaunchFile(errorsPath);
    return run;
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

// An unknown backend, and SDL with its dummy video driver, which has no GL.
INSTANTIATE_TEST_SUITE_P(Backends, NoSurfaceBackend, ::testing::Values("nosuch", "sdl"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
