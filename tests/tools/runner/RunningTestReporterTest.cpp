#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempFolder.h"

extern char** environ;

namespace {

constexpr const char* kActEnv = "CC_RUNNER_CHILD_ACT";

// What this program does when the runner's tests start it again: the act named in kActEnv, inside a
// test, then a second test that shows whether the run went on. Disabled, so that a normal run leaves
// them out.
TEST(DISABLED_RunnerChild, Acts) {
    const std::string act = std::getenv(kActEnv);
    if (act == "exit0") std::exit(0);
    if (act == "exit3") std::exit(3);
    if (act == "_exit0") _exit(0);
    if (act == "quick_exit0") std::quick_exit(0);
    if (act == "exit0thread") std::thread([] { std::exit(0); }).join();
    if (act == "fail") ADD_FAILURE() << "the failure asked for";
    // A death test's statement ends the process made for it (this program started again, as the
    // program's other threads make forking unsafe), which is no early end of this program.
    if (act == "deathtest") {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");
    }
}

TEST(DISABLED_RunnerChild, RunsAfterwards) {
    std::printf("the second test ran\n");
}

struct ChildRun {
    int status = -1;
    std::string output;
};

// This program started again on the two tests above with the act, its standard output and error
// together.
ChildRun runChild(const std::string& act, const std::vector<std::string>& flags) {
    cctest::TempFolder folder;
    const std::string outputPath = folder.path() + "output.txt";
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) entries.emplace_back(*e);
    entries.push_back(std::string(kActEnv) + "=" + act);
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {
        "/proc/self/exe", "--gtest_brief=1", "--gtest_also_run_disabled_tests",
        "--gtest_filter=DISABLED_RunnerChild.Acts:DISABLED_RunnerChild.RunsAfterwards"};
    args.insert(args.end(), flags.begin(), flags.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ChildRun run;
    if (failed != 0) return run;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return run;
    run.status = WEXITSTATUS(status);
    std::ifstream in(outputPath);
    std::ostringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

bool contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

struct ExitCase {
    const char* name;
    const char* act;
    std::vector<std::string> flags;
    int status;
    bool secondTestRuns;
    std::vector<std::string> printed;  // lines the output must hold
};

void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.name;
}

class RunningTestReporterTest : public ::testing::TestWithParam<ExitCase> {};

// An exit() inside a test fails the program, whatever status it was given, and names the test; a run
// that ends normally keeps its status, a listing of the tests too; a failed shuffled run prints the seed
// of its order.
TEST_P(RunningTestReporterTest, EndsTheProgramWithItsTestNamed) {
    const ExitCase& c = GetParam();
    const ChildRun run = runChild(c.act, c.flags);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_EQ(contains(run.output, "the second test ran"), c.secondTestRuns) << run.output;
    for (const std::string& line : c.printed)
        EXPECT_TRUE(contains(run.output, line)) << line << "\n" << run.output;
    // A run that passed prints nothing of its own.
    if (c.status == 0) {
        EXPECT_FALSE(contains(run.output, "Exited") || contains(run.output, "seed")) << run.output;
    }
}

const std::vector<std::string> kInOrder = {"--gtest_shuffle=0"};
const std::vector<std::string> kShuffled = {"--gtest_shuffle", "--gtest_random_seed=5"};
// As CTest runs each entry: guarded, so that an end no exit handler hears fails too.
const std::vector<std::string> kGuarded = {"--gtest_shuffle=0", "--cc_check_end"};

INSTANTIATE_TEST_SUITE_P(
    Acts, RunningTestReporterTest,
    ::testing::Values(
        ExitCase{"ExitZero", "exit0", kInOrder, 1, false, {"Exited in test: DISABLED_RunnerChild.Acts"}},
        ExitCase{"ExitThree", "exit3", kInOrder, 1, false, {"Exited in test: DISABLED_RunnerChild.Acts"}},
        ExitCase{"FailureShuffled", "fail", kShuffled, 1, true, {"--gtest_random_seed=5"}},
        ExitCase{"DeathTest", "deathtest", kInOrder, 0, true, {}},
        ExitCase{"Pass", "pass", kShuffled, 0, true, {}},
        ExitCase{"UnderscoreExitZero", "_exit0", kGuarded, 1, false,
                 {"Ended before its run was over (exit status 0) in test: DISABLED_RunnerChild.Acts"}},
        ExitCase{"QuickExitZero", "quick_exit0", kGuarded, 1, false, {"Exited in test: DISABLED_RunnerChild.Acts"}},
        ExitCase{"QuickExitZeroUnguarded", "quick_exit0", kInOrder, 1, false,
                 {"Exited in test: DISABLED_RunnerChild.Acts"}},
        ExitCase{"ExitZeroOnAThread", "exit0thread", kGuarded, 1, false,
                 {"Exited in test: DISABLED_RunnerChild.Acts"}},
        ExitCase{"GuardedFailure", "fail", kGuarded, 1, true, {"the failure asked for"}},
        ExitCase{"GuardedDeathTest", "deathtest", kGuarded, 0, true, {}},
        ExitCase{"GuardedPass", "pass", kGuarded, 0, true, {}},
        ExitCase{"ListTests", "pass", {"--gtest_list_tests"}, 0, false, {"DISABLED_RunnerChild.\n  Acts"}},
        ExitCase{"GuardedListTests", "pass", {"--gtest_list_tests", "--cc_check_end"}, 0, false,
                 {"DISABLED_RunnerChild.\n  Acts"}}),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

}  // namespace
