// A password set by an account update and then used to log in is found, plain or percent-escaped, in
// no log line, no file of the writable folder (the settings file keeps it scrambled) and not in the
// server's database, which keeps a salted hash.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EmailCreateEvent.h"
#include "EmailLoginEvent.h"
#include "EmailLogoutEvent.h"
#include "EmailUpdateEvent.h"
#include "GameSettings.h"
#include "LoginFixture.h"
#include "LogoutEvent.h"
#include "PreLoginExperimentVariantEvent.h"
#include "XTracker.h"

namespace gametest {
namespace {

constexpr char kPassword[] = "Pa55 w\xc3\xb6rd&=";

// Every form the password could take on its way: as typed, and percent-escaped either way.
const std::vector<std::string>& Forms() {
    static const std::vector<std::string> forms = {kPassword, "Pa55%20w%C3%B6rd%26%3D", "Pa55+w%C3%B6rd%26%3D",
                                                   "Pa55%20w%c3%b6rd%26%3d", "Pa55+w%c3%b6rd%26%3d"};
    return forms;
}

std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string FoundIn(const std::string& bytes) {
    for (const std::string& form : Forms()) {
        if (bytes.find(form) != std::string::npos) return form;
    }
    return "";
}

// The process's output and error streams (the log writes to the first) go to a file for the test.
class CapturedLog {
public:
    explicit CapturedLog(const std::string& path) : _path(path) {
        std::fflush(stdout);
        std::fflush(stderr);
        _savedOut = dup(STDOUT_FILENO);
        _savedErr = dup(STDERR_FILENO);
        std::FILE* file = std::fopen(path.c_str(), "w");
        dup2(fileno(file), STDOUT_FILENO);
        dup2(fileno(file), STDERR_FILENO);
        std::fclose(file);
    }
    ~CapturedLog() { Restore(); }
    void Restore() {
        if (_savedOut < 0) return;
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(_savedOut, STDOUT_FILENO);
        dup2(_savedErr, STDERR_FILENO);
        close(_savedOut);
        close(_savedErr);
        _savedOut = -1;
    }
    std::string Text() const { return Bytes(_path); }

private:
    std::string _path;
    int _savedOut = -1;
    int _savedErr = -1;
};

class LoginSecretsTest : public LoginFixture {
protected:
    template <class E, class... Args>
    static void Fire(Args&&... args) {
        E event(std::forward<Args>(args)...);
        EventManager::GetInstance()->FireEvent(&event);
    }
};

TEST_F(LoginSecretsTest, ThePasswordLeavesNoTraceButTheScrambledSetting) {
    cctest::TempFolder logFolder;
    CapturedLog log(logFolder.path() + "/stderr.txt");
    ColdStart();
    Fire<PreLoginExperimentVariantEvent>();
    ASSERT_TRUE(PumpUntil([this] { return ShownLoginScene() != nullptr; }));
    Fire<EmailCreateEvent>(std::string("secret@example.test"), std::string("Sec"));
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(AwaitIdle());
    Fire<EmailUpdateEvent>(std::string(), std::string(kPassword), std::string());
    ASSERT_TRUE(PumpUntil([] { return GameSettings::GetEmailLoginPassword() == kPassword; }));

    Fire<EmailLogoutEvent>();
    Fire<LogoutEvent>();
    Board()->setState(GameboardModel::STATE_LOGIN, false, true);
    Fire<EmailLoginEvent>(std::string("secret@example.test"), std::string(kPassword));
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(AwaitIdle());
    log.Restore();

    ASSERT_FALSE(log.Text().empty()) << "the log was captured";
    EXPECT_EQ(FoundIn(log.Text()), "") << "in the log";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(writable.path())) {
        if (!entry.is_regular_file()) continue;
        EXPECT_EQ(FoundIn(Bytes(entry.path())), "") << entry.path();
    }
    for (const auto& entry : std::filesystem::directory_iterator(serverFolder.path())) {
        EXPECT_EQ(FoundIn(Bytes(entry.path())), "") << entry.path();
    }
    for (const auto& count : XTracker::GetTracker()->GetLoggedCounts()) {
        const std::string all = count.counter + count.kingdom + count.phylum + count.className + count.family +
                                count.genus + count.attribute + count.milestone;
        EXPECT_EQ(FoundIn(all), "") << count.counter;
    }
}

}  // namespace
}  // namespace gametest
