// Start-up cost: the bare floor of a headless GL context with one cleared frame read back, beside the
// game's own launch (process start to the first frame, and to the login state entered 2.0 s after
// launch, when the first interactive screen can show), and the five load stages of the services start.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "Game.h"
#include "GameSettings.h"
#include "base/Director.h"
#include "platform/linux/FileUtilsLinux.h"
#include "platform/linux/GLContextProvider.h"

extern char** environ;

namespace {

#ifndef CC_DRAWGUESS_PROGRAM
#define CC_DRAWGUESS_PROGRAM ""
#endif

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

// The login state is entered by the 2.0 s timer, at frame 120 of the 60 Hz display link.
void BM_LaunchToFirstInteractiveScreen(benchmark::State& state) {
    runGame(state, "121");
}
BENCHMARK(BM_LaunchToFirstInteractiveScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
