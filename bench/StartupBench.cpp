// Start-up cost: the bare floor of a headless GL context with one cleared frame read back, beside the
// game's own launch (process start to the first frame, and to the first screen a player can use: the
// main screen after a stored login against the loopback server running beside), and the five load
// stages of the services start.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Game.h"
#include "GameSettings.h"
#include "ServerChild.h"
#include "base/Director.h"
#include "platform/linux/FileUtilsLinux.h"
#include "platform/linux/GLContextProvider.h"

extern char** environ;

namespace {

#ifndef CC_DRAWGUESS_PROGRAM
#define CC_DRAWGUESS_PROGRAM ""
#endif
#ifndef CC_GAMESERVER_PROGRAM
#define CC_GAMESERVER_PROGRAM ""
#endif

// What the game prints once its main screen is usable.
const char kMainScreenLine[] = "Main screen usable at frame";
constexpr int kMainScreenLimitMilliseconds = 60000;

void BM_BareHeadlessGLFloor(benchmark::State& state) {
    for (auto _ : state) {
        cocos2d::GLContextAttributes attributes;
        attributes.width = 960;
        attributes.height = 640;
        auto gl = cocos2d::GLContextProvider::create(attributes, "headless");
        if (!gl) {
            state.SkipWithError("no headless GL on this machine");
            return;
        }
        gl->makeCurrent();
        glClearColor(0.1f, 0.55f, 0.82f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        benchmark::DoNotOptimize(gl->readPixels());
    }
}
BENCHMARK(BM_BareHeadlessGLFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// One whole run of the game program, headless, with every service at an address where nothing listens
// (so that no server child is started and no name is looked up), ending after the given number of frames.
void runGame(benchmark::State& state, const char* frames) {
    char folder[] = "/tmp/startup-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::vector<std::string> settings = {std::string("CC_MAX_FRAMES=") + frames,
                                         std::string("CC_DATA_DIR=") + folder,
                                         std::string("CC_SCREENSHOT=") + folder + "/shot.png",
                                         "CC_SERVER_MAIN_URL=http://127.0.0.1:1/",
                                         "CC_SERVER_MOBILE_DATA_URL=http://127.0.0.1:1/",
                                         "CC_CONFIG_URL=http://127.0.0.1:1/drawguess",
                                         "CC_DRAWINGS_URL=http://127.0.0.1:1/drawings",
                                         "CC_TRACKING_URL=http://127.0.0.1:1/", "CC_GL_BACKEND=headless",
                                         "ALSOFT_DRIVERS=null"};
    std::vector<char*> env;
    for (std::string& s : settings) env.push_back(s.data());
    for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
    env.push_back(nullptr);
    const char* program = CC_DRAWGUESS_PROGRAM;
    char* argv[] = {const_cast<char*>(program), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", 1, 0);
        if (posix_spawn(&pid, program, &actions, nullptr, argv, env.data()) != 0) {
            state.SkipWithError("the game program cannot be started");
            break;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the game program failed");
    }
    const std::string remove = std::string("rm -rf ") + folder;
    if (std::system(remove.c_str()) != 0) state.SkipWithError("cannot remove the temporary folder");
}

void BM_LaunchToFirstFrame(benchmark::State& state) {
    runGame(state, "1");
}
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The settings of a run against the server at the address, keeping its data in the folder.
std::vector<std::string> playSettings(const std::string& base, const std::string& folder) {
    return {"CC_DATA_DIR=" + folder,
            "CC_SCREENSHOT=" + folder + "/shot.png",
            "CC_SERVER_MAIN_URL=" + base,
            "CC_SERVER_MOBILE_DATA_URL=" + base,
            "CC_CONFIG_URL=" + base + "drawguess",
            "CC_DRAWINGS_URL=" + base + "drawings",
            "CC_TRACKING_URL=" + base,
            "CC_TRACKING_SCHEME=http",
            "CC_PLAYER_NAME=benchplayer",
            "CC_GL_BACKEND=headless",
            "ALSOFT_DRIVERS=null"};
}

// Starts the game program with its output on a pipe; the read end comes back in outputFd.
pid_t spawnGame(std::vector<std::string> settings, int& outputFd) {
    std::vector<char*> env;
    for (std::string& s : settings) env.push_back(s.data());
    for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
    env.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 1, 0);
    const char* program = CC_DRAWGUESS_PROGRAM;
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, program, &actions, nullptr, argv, env.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (!started) {
        close(pipeFds[0]);
        return -1;
    }
    outputFd = pipeFds[0];
    return pid;
}

// Reads the game's output until it tells that the main screen is usable, and returns the frame it
// names; -1 when the game ends or the limit passes first.
int awaitMainScreen(int outputFd) {
    std::string output;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kMainScreenLimitMilliseconds);
    while (output.find(kMainScreenLine) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{outputFd, POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) return -1;
        char buffer[4096];
        const ssize_t n = read(outputFd, buffer, sizeof(buffer));
        if (n <= 0) return -1;
        output.append(buffer, static_cast<size_t>(n));
    }
    return std::atoi(output.c_str() + output.find(kMainScreenLine) + sizeof(kMainScreenLine));
}

void endGame(pid_t pid, int outputFd) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(outputFd);
}

struct MainScreenRun {
    double seconds = -1;  // from the spawn; negative when the main screen never came
    int frame = -1;
};

// One run of the game up to its usable main screen.
MainScreenRun launchToMainScreen(const std::vector<std::string>& settings) {
    const auto start = std::chrono::steady_clock::now();
    int outputFd = -1;
    const pid_t pid = spawnGame(settings, outputFd);
    if (pid < 0) return {};
    MainScreenRun run;
    run.frame = awaitMainScreen(outputFd);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    endGame(pid, outputFd);
    if (run.frame >= 0) run.seconds = took.count();
    return run;
}

// The first screen a player can use: the main screen after a stored login (made by a first run that
// signs up) against the loopback server, which runs beside as under `make run`. The login state comes
// 2.0 s after launch, so the figure holds that wait; what follows it is the login's round trips and
// the main screen's build and slide.
void BM_LaunchToUsableMainScreen(benchmark::State& state) {
    char folder[] = "/tmp/startup-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string serverFolder = std::string(folder) + "/server";
    ServerChild server;
    if (mkdir(serverFolder.c_str(), 0755) != 0 ||
        server.Start(CC_GAMESERVER_PROGRAM, serverFolder) != ServerChild::Outcome::Started) {
        state.SkipWithError("the game server does not start");
        return;
    }
    const std::vector<std::string> settings = playSettings(server.BaseURL(), std::string(folder) + "/player");
    if (launchToMainScreen(settings).seconds < 0)
        state.SkipWithError("the first run does not reach the main screen");
    for (auto _ : state) {
        const MainScreenRun run = launchToMainScreen(settings);
        if (run.seconds < 0) {
            state.SkipWithError("the game does not reach the main screen");
            break;
        }
        state.SetIterationTime(run.seconds);
        state.counters["frame"] = run.frame;
    }
    server.Stop();
    const std::string remove = std::string("rm -rf ") + folder;
    if (std::system(remove.c_str()) != 0) state.SkipWithError("cannot remove the temporary folder");
}
BENCHMARK(BM_LaunchToUsableMainScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The services start once per process: one run, its five stages as counters in milliseconds.
void BM_ServiceLoadStages(benchmark::State& state) {
    static auto context = cocos2d::GLContextProvider::create(cocos2d::GLContextAttributes{}, "headless");
    if (!context) {
        state.SkipWithError("no headless GL on this machine");
        return;
    }
    context->makeCurrent();
    cocos2d::Director::getInstance();
    char folder[] = "/tmp/startup-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    cocos2d::FileUtils::getInstance()->setWritablePath(std::string(folder) + "/");
    for (auto _ : state) Game::Init();
    for (int i = 0; i < Game::GetLoadSize(); ++i) state.counters[Game::GetLoadName(i)] = static_cast<double>(Game::GetLoadTime(i));
    GameSettings::Shutdown();
    const std::string remove = std::string("rm -rf ") + folder;
    if (std::system(remove.c_str()) != 0) state.SkipWithError("cannot remove the temporary folder");
}
BENCHMARK(BM_ServiceLoadStages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
