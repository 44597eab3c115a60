/*
 * Runs the application on Linux: the constructor makes the object the shared instance, and run
 * launches it, then hands control to the DisplayLink main loop. The language queries all derive
 * from LANG and the device kind from CC_DEVICE_KIND, both read again at each call. openURL either
 * records the address, when headless, or starts a separate opener process.
 */
#include "platform/linux/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <unordered_map>

#include "base/Log.h"
#include "platform/linux/DisplayLink.h"
#include "platform/linux/GLContextProvider.h"

extern char** environ;

NS_CC_BEGIN

namespace {

Application* s_sharedApplication = nullptr;
std::string s_bundleVersion;

// A variable set to an empty string counts as unset.
bool isSet(const char* value) {
    return value != nullptr && value[0] != '\0';
}

bool runsHeadless() {
    const bool hasDisplay = isSet(std::getenv("DISPLAY")) || isSet(std::getenv("WAYLAND_DISPLAY"));
    return GLContextProvider::chooseBackend("", std::getenv("CC_GL_BACKEND"), hasDisplay) == "headless";
}

// "en-US" gives "en"; without a hyphen, find returns npos and substr keeps the whole identifier.
std::string languageCodeOf(const std::string& identifier) {
    return identifier.substr(0, identifier.find('-'));
}

LanguageType languageTypeOf(const std::string& identifier) {
    static const std::unordered_map<std::string, LanguageType> byCode = {
        {"en", LanguageType::ENGLISH},   {"zh", LanguageType::CHINESE},   {"fr", LanguageType::FRENCH},
        {"it", LanguageType::ITALIAN},   {"de", LanguageType::GERMAN},    {"es", LanguageType::SPANISH},
        {"nl", LanguageType::DUTCH},     {"ru", LanguageType::RUSSIAN},   {"ko", LanguageType::KOREAN},
        {"ja", LanguageType::JAPANESE},  {"hu", LanguageType::HUNGARIAN}, {"pt", LanguageType::PORTUGUESE},
        {"ar", LanguageType::ARABIC},    {"nb", LanguageType::NORWEGIAN}, {"pl", LanguageType::POLISH},
        {"tr", LanguageType::TURKISH},   {"uk", LanguageType::UKRAINIAN}, {"ro", LanguageType::ROMANIAN},
        {"bg", LanguageType::BULGARIAN}, {"da", LanguageType::DANISH},    {"sv", LanguageType::SWEDISH},
        {"no", LanguageType::NORWEGIAN},
    };
    const std::string code = languageCodeOf(identifier);
    // Only this one identifier stands for traditional Chinese; every other "zh" is simplified.
    if (code == "zh" && identifier == "zh-Hant-US") return LanguageType::CHINESE_TRADITIONAL;
    auto found = byCode.find(code);
    // Codes missing from the table fall back to English.
    return found == byCode.end() ? LanguageType::ENGLISH : found->second;
}

// The opener runs on its own; a thread collects its exit so that it leaves no zombie behind.
void reapWhenDone(pid_t pid) {
    // The pid is captured by value because reapWhenDone returns while the thread is still waiting.
    // Detaching keeps the caller from blocking until the opener exits.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

}  // namespace

Application::Application() {
    s_sharedApplication = this;
}

Application::~Application() {
    // A later Application may have taken the slot, so only the current holder clears it.
    if (s_sharedApplication == this) s_sharedApplication = nullptr;
}

Application* Application::getInstance() {
    return s_sharedApplication;
}

int Application::run() {
    // When launching reports false the loop is skipped, and the result is still 0.
    if (applicationDidFinishLaunching()) DisplayLink::getInstance()->startMainLoop();
    return 0;
}

void Application::setAnimationInterval(float interval) {
    DisplayLink::getInstance()->setAnimationInterval(interval);
}

std::string Application::getPreferredLanguageIdentifier() {
    // A POSIX locale name: language[_territory][.codeset][@modifier].
    std::string name = isSet(std::getenv("LANG")) ? std::getenv("LANG") : "";
    // Cutting comes before the test below so that "C.UTF-8" is recognised as "C". "pt_BR.UTF-8"
    // becomes "pt_BR" here and "pt-BR" after the loop.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return "en";
    for (char& c : name) {
        if (c == '_') c = '-';
    }
    return name;
}

LanguageType Application::getCurrentLanguage() {
    return languageTypeOf(getPreferredLanguageIdentifier());
}

const char* Application::getCurrentLanguageCode() {
    // The returned pointer refers to this static buffer, so the next call overwrites the text;
    // copy it to keep it. At most two characters are copied, and the zeroed third byte ends the
    // string: "fil" comes back as "fi".
    static char code[3] = {0};
    const std::string language = languageCodeOf(getPreferredLanguageIdentifier());
    std::memset(code, 0, sizeof(code));
    std::strncpy(code, language.c_str(), 2);
    return code;
}

Application::Platform Application::getTargetPlatform() {
    // The stand-in is a phone unless CC_DEVICE_KIND says tablet.
    const char* kind = std::getenv("CC_DEVICE_KIND");
    const bool tablet = kind != nullptr && std::strcmp(kind, "tablet") == 0;
    // Limits the message about an unknown kind to once per process, however often the platform is
    // asked for.
    static bool told = false;
    if (!tablet && kind != nullptr && *kind != '\0' && std::strcmp(kind, "phone") != 0 && !told) {
        told = true;
        log("CC_DEVICE_KIND: unknown value \"%s\"; one of phone, tablet (phone runs)", kind);
    }
    return tablet ? Platform::OS_IPAD : Platform::OS_IPHONE;
}

std::string Application::getVersion() {
    return s_bundleVersion;
}

void Application::setBundleVersion(const std::string& version) {
    s_bundleVersion = version;
}

bool Application::openURL(const std::string& url) {
    if (runsHeadless()) {
        // Without a display no opener is started; the address is only remembered, and the call
        // counts as a success.
        _recordedURLs.push_back(url);
        return true;
    }
    // An argument vector, not a command line: nothing in the URL is read by a shell.
    std::string program = "xdg-open";
    std::string argument = url;
    // posix_spawnp takes non-const char pointers and a null-terminated array, hence the local
    // string copies and the final nullptr.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so errno is not consulted. Success means the
    // opener was started, not that it managed to show the address.
    if (error != 0) {
        log("openURL: cannot start %s: %s", program.c_str(), std::strerror(error));
        return false;
    }
    reapWhenDone(pid);
    return true;
}

void Application::applicationScreenSizeChanged(int /*newWidth*/, int /*newHeight*/) {}

NS_CC_END
