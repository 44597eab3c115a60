/*
 * Starts each command-line tool as a child process with arguments it must refuse, then checks its
 * exit status, the usage text on its error output and that its working folder stays empty. Each
 * row of the table at the end becomes one test with a fresh folder. The tool is run with fork and
 * exec, and its error text is read back only after it has ended. The folder listing is the proof
 * that nothing was written, so the test's own files must stay out of it.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace {

// The exit status stays -1 unless the child ended by itself, so a failed fork or a death by signal
// leaves it.
struct ToolRun {
    int exitStatus = -1;
    std::string errors;
};

// Runs a tool in a folder of its own (its working folder), keeping what it writes to its error output
// outside that folder.
ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& workingFolder, const std::string& errorsPath) {
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of texts, so that vector must not grow or change until
    // execv has used them.
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    // O_CLOEXEC keeps this descriptor from the tool, while the copy dup2 makes on the error output
    // lacks the flag and stays open.
    const int errorsFd = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(errorsFd, STDERR_FILENO);
        const int nothing = open("/dev/null", O_WRONLY);
        dup2(nothing, STDOUT_FILENO);
        // A relative program path would be looked up from the new folder, because execv comes
        // after this change.
        if (chdir(workingFolder.c_str()) != 0) _exit(126);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; _exit leaves the test process's inherited buffers and
        // exit handlers alone.
        _exit(127);
    }
    close(errorsFd);
    ToolRun run;
    int status = 0;
    // Waiting for the end of the tool first means the error file is complete when it is read
    // below.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    std::ifstream in(errorsPath);
    std::ostringstream text;
    text << in.rdbuf();
    run.errors = text.str();
    return run;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

struct MistakenCall {
    const char* name;
    const char* program;
    std::vector<std::string> arguments;
};

class ToolCommandLine : public ::testing::TestWithParam<MistakenCall> {};

// A mistaken command line is answered with the usage and a non-zero exit before the tool writes
// anything: no folder named after an option, no database, no port taken.
TEST_P(ToolCommandLine, AnswersWithItsUsageAndWritesNothing) {
    cctest::TempFolder folder;
    const std::string working = folder.path() + "work";
    ASSERT_EQ(mkdir(working.c_str(), 0755), 0);
    const ToolRun run =
        RunTool(GetParam().program, GetParam().arguments, working, folder.path() + "errors.txt");

    EXPECT_NE(run.exitStatus, 0) << run.errors;
    // Without this check a program that cannot be executed would pass the one above, as 127 is
    // also non-zero.
    EXPECT_NE(run.exitStatus, 127) << "the tool did not start";
    EXPECT_NE(run.errors.find("usage"), std::string::npos) << run.errors;
    EXPECT_EQ(Entries(working), std::vector<std::string>{}) << run.errors;
}

// The name of a row becomes part of its test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolCommandLine,
    ::testing::Values(MistakenCall{"gameserver_help", CC_GAMESERVER_PROGRAM, {"--help"}},
                      MistakenCall{
                          "gameserver_lone", CC_GAMESERVER_PROGRAM, {"--port", "0", "--db", "F", "--bogus"}},
                      MistakenCall{"gameserver_unknown", CC_GAMESERVER_PROGRAM, {"--bogus", "1"}},
                      MistakenCall{"challengegen_help", CC_CHALLENGEGEN_PROGRAM, {"--help"}},
                      MistakenCall{"challengegen_unknown", CC_CHALLENGEGEN_PROGRAM, {"-x"}},
                      MistakenCall{"challengegen_two", CC_CHALLENGEGEN_PROGRAM, {"a", "b"}},
                      MistakenCall{"wordlistbuilder_help", CC_WORDLISTBUILDER_PROGRAM, {"--help"}},
                      MistakenCall{"wordlistbuilder_option", CC_WORDLISTBUILDER_PROGRAM, {".", "--bogus"}},
                      MistakenCall{"wordlistbuilder_many", CC_WORDLISTBUILDER_PROGRAM, {".", "en_us", "x"}},
                      MistakenCall{"assetgen_help", CC_ASSETGEN_PROGRAM, {"--help"}},
                      MistakenCall{"assetgen_lone", CC_ASSETGEN_PROGRAM, {"--out", ".", "--manifest"}},
                      MistakenCall{"assetgen_unknown", CC_ASSETGEN_PROGRAM, {"--bogus", "."}}),
    [](const ::testing::TestParamInfo<MistakenCall>& info) { return std::string(info.param.name); });

}  // namespace
