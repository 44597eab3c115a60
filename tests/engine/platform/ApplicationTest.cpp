/*
 * Checks how the application answers questions about its surroundings and how it opens URLs.
 * Environment variables drive most tests: LANG gives the language, CC_DEVICE_KIND the platform,
 * and CC_GL_BACKEND with DISPLAY decides whether a URL is recorded or handed to an opener found
 * through PATH. Each test sets its variables through ScopedEnv before it creates the application.
 * The application registers itself as the one instance, so a test holds a single one at a time.
 */
#include "platform/Application.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/ScopedEnv.h"

using namespace cocos2d;

namespace {

// The launch callbacks do nothing because no test here enters the main loop.
class TestApplication : public Application {
public:
    bool applicationDidFinishLaunching() override { return false; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

using cctest::ScopedEnv;

struct LanguageCase {
    const char* name;
    const char* lang;
    LanguageType language;
    const char* code;
};

class ApplicationLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(ApplicationLanguageTest, MapsTheLanguageOfLang) {
    const LanguageCase& c = GetParam();
    ScopedEnv lang("LANG", c.lang);
    TestApplication app;
    EXPECT_EQ(app.getCurrentLanguage(), c.language);
    EXPECT_STREQ(app.getCurrentLanguageCode(), c.code);
}

// Language and code are separate answers. Finnish has no match in the expected enum values and
// falls back to ENGLISH, yet its code is still "fi". The code has two letters, so "fil_PH" also
// gives "fi". The "C" locale and a missing LANG both give English and "en".
const LanguageCase kLanguageCases[] = {
    {"TraditionalScriptTaiwan", "zh_Hant_TW.UTF-8", LanguageType::CHINESE, "zh"},
    {"TraditionalUS", "zh_Hant_US", LanguageType::CHINESE_TRADITIONAL, "zh"},
    {"ChineseMainland", "zh_CN.UTF-8", LanguageType::CHINESE, "zh"},
    {"BrazilianPortuguese", "pt_BR.UTF-8", LanguageType::PORTUGUESE, "pt"},
    {"Finnish", "fi_FI.UTF-8", LanguageType::ENGLISH, "fi"},
    {"NorwegianBokmal", "nb_NO.UTF-8", LanguageType::NORWEGIAN, "nb"},
    {"NorwegianMacrolanguage", "no_NO.UTF-8", LanguageType::NORWEGIAN, "no"},
    {"SwedishWithModifier", "sv_SE@euro", LanguageType::SWEDISH, "sv"},
    {"Posix", "C", LanguageType::ENGLISH, "en"},
    {"Unset", nullptr, LanguageType::ENGLISH, "en"},
    {"ThreeLetterCode", "fil_PH.UTF-8", LanguageType::ENGLISH, "fi"},
};

INSTANTIATE_TEST_SUITE_P(Locales, ApplicationLanguageTest, ::testing::ValuesIn(kLanguageCases),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

TEST(ApplicationTest, IsTheOneInstanceAPhoneWithTheBundleVersion) {
    {
        // The inner block destroys the application before the last check, which expects the
        // instance pointer to be cleared.
        TestApplication app;
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_EQ(app.getTargetPlatform(), ApplicationProtocol::Platform::OS_IPHONE);
        EXPECT_EQ(app.getVersion(), "");
        Application::setBundleVersion("2.0");
        EXPECT_EQ(app.getVersion(), "2.0");
        // The version is set on the class and not on app, so it would outlive this test if it were
        // not reset.
        Application::setBundleVersion("");
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

TEST(ApplicationTest, ConfiguredAsATabletItAnswersTheTabletCode) {
    ScopedEnv kind("CC_DEVICE_KIND", "tablet");
    TestApplication app;
    EXPECT_EQ(app.getTargetPlatform(), ApplicationProtocol::Platform::OS_IPAD);
}

TEST(ApplicationTest, WithoutADisplayURLsAreOnlyRecorded) {
    ScopedEnv backend("CC_GL_BACKEND", "headless");
    TestApplication app;
    // With the headless backend nothing is launched; the call still reports success and keeps the
    // URL for the test to read.
    EXPECT_TRUE(app.openURL("https://example.com/a?b=c"));
    EXPECT_EQ(app.getRecordedURLs(), std::vector<std::string>{"https://example.com/a?b=c"});
}

TEST(ApplicationTest, TheOpenerGetsTheURLAsOneArgumentUntouchedByAShell) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char folder[] = "/tmp/cc-opener-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    const std::string out = dir + "/args";
    const std::string marker = dir + "/injected";
    {
        std::ofstream script(dir + "/xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > " << out << ".partial\nmv " << out << ".partial "
               << out << "\n";
    }
    ASSERT_EQ(chmod((dir + "/xdg-open").c_str(), 0700), 0);

    ScopedEnv backend("CC_GL_BACKEND", nullptr);
    ScopedEnv display("DISPLAY", ":99");
    // The test's folder comes first so that its xdg-open is found, and the system folders stay
    // because the script needs mv.
    ScopedEnv path("PATH", (dir + ":/usr/bin:/bin").c_str());
    TestApplication app;
    // A shell would run touch at the semicolon or inside the $( ), and either one would create the
    // marker file.
    const std::string url = "http://example.com/?q=1;touch " + marker + " $(touch " + marker + ")";
    ASSERT_TRUE(app.openURL(url));

    std::string text;
    // The opener is a separate process and may finish after openURL returns, so its output is
    // awaited for up to 500 times 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && text.empty(); ++i) {
        std::ifstream in(out);
        std::stringstream buffer;
        buffer << in.rdbuf();
        text = buffer.str();
        if (text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The leading 1 is the argument count: the spaces in the URL did not split it.
    EXPECT_EQ(text, "1\n" + url + "\n");
    EXPECT_NE(access(marker.c_str(), F_OK), 0) << "a shell ran the URL";
    EXPECT_TRUE(app.getRecordedURLs().empty());
    // rmdir removes only an empty folder, so both files go first.
    std::remove(out.c_str());
    std::remove((dir + "/xdg-open").c_str());
    rmdir(dir.c_str());
}

TEST(ApplicationTest, AMissingOpenerIsAFailure) {
    ScopedEnv backend("CC_GL_BACKEND", nullptr);
    ScopedEnv display("DISPLAY", ":99");
    // No xdg-open can be found on this path, and openURL must report that to its caller instead of
    // returning true.
    ScopedEnv path("PATH", "/nonexistent");
    TestApplication app;
    EXPECT_FALSE(app.openURL("http://example.com/"));
}

}  // namespace
