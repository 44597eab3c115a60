/*
 * Gathers helpers for time, text, web addresses, random ids and a few questions about social
 * friends. Init records the launch time and creates the curl handle, so it must run before elapsed
 * time is measured or text is escaped. The case helpers decode UTF-8 and share one routine, while
 * searching, trimming and length limits work on bytes. Local timestamps read a replaceable clock,
 * separate from the steady one behind elapsed time.
 */
#include "Util.h"

#include <curl/curl.h>
#include <utf8.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <random>
#include <sstream>

#include "FacebookImpl.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "LocalizationManager.h"
#include "UserManager.h"
#include "base/Log.h"
#include "base/RandomHelper.h"
#include "platform/Application.h"

namespace {

const char kIDChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// Leaves out the terminating zero that sizeof counts, so a picked index always lands on one of the
// 62 characters.
constexpr unsigned kIDCharCount = sizeof(kIDChars) - 1;

std::chrono::steady_clock::time_point sAppLaunchTime;
CURL* sCurl = nullptr;

long long systemNow() {
    return static_cast<long long>(std::time(nullptr));
}
// Read through a pointer so that a test can fix the time; elapsed time since launch does not use
// it.
long long (*sNow)() = systemNow;

// Upper case of one code point within the blocks the game's languages use. Pairs that are not a plain
// offset (dotless i, final sigma, the German sharp s) stay as they are, as toupper leaves them.
char32_t upperOf(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;  // Latin-1
    if (c == 0xFF) return 0x178;                               // y with diaeresis
    // The excluded code points break the parity rule: 0x149, for one, is odd and would wrongly
    // become 0x148.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A pairs capital/small by parity; the blocks 0x139-0x148 and 0x179-0x17E start
        // on an odd capital.
        const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // For example, 0x101 is odd and becomes 0x100, while 0x13A lies in an odd-capital block,
        // is even and becomes 0x139.
        const bool isSmall = oddCapitals ? (c % 2 == 0) : (c % 2 == 1);
        return isSmall ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;  // Greek
    if (c >= 0x430 && c <= 0x44F) return c - 32;                // Cyrillic
    // This row's capitals lie 80 below, not 32: 0x451 becomes 0x401.
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

// Upper-cases the code points of s from byte `from`, at most `limit` of them. Invalid UTF-8 is copied
// byte by byte.
std::string upperCase(const std::string& s, size_t from, size_t limit) {
    std::string out = s.substr(0, from);
    auto it = s.begin() + static_cast<std::ptrdiff_t>(from);
    size_t done = 0;
    while (it != s.end()) {
        // With npos as the limit this is never reached and the whole text is converted; with 1 the
        // tail is copied unchanged after one character.
        if (done == limit) {
            out.append(it, s.end());
            break;
        }
        auto start = it;
        try {
            const char32_t c = utf8::next(it, s.end());
            utf8::append(upperOf(c), std::back_inserter(out));
        } catch (const utf8::exception&) {
            // Stepping a single byte past the start keeps the loop moving and lets decoding pick
            // up again at the next valid character.
            it = start + 1;
            out.push_back(*start);
        }
        ++done;
    }
    return out;
}

std::string unit(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

}  // namespace

void Util::Init() {
    sAppLaunchTime = std::chrono::steady_clock::now();
    // The check keeps a repeated call from leaking the handle, though the launch time is set anew
    // each time.
    if (sCurl == nullptr) sCurl = curl_easy_init();
}

uint32_t Util::GetElapsedTimeSinceLaunch() {
    const auto elapsed = std::chrono::steady_clock::now() - sAppLaunchTime;
    // The count is in milliseconds and wraps to 0 after about 49.7 days, the range of 32 bits.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

std::string Util::IntToString(long long n) {
    return std::to_string(n);
}

// Reads a leading decimal number. "12a" gives 12, or 0 when strict because text is left over; a 0
// therefore may mean either a real zero or a refusal. Values out of range are clamped by strtoll
// to the nearest limit.
long long Util::StringToInt(const std::string& s, bool strict) {
    const char* begin = s.c_str();
    char* end = nullptr;
    const long long value = std::strtoll(begin, &end, 10);
    if (strict && end != nullptr && *end != '\0') return 0;
    return value;
}

// Larger units appear only once reached, but every smaller one then follows even at zero. 3725
// seconds gives 1 hour, 62 - 60 = 2 minutes and 5 seconds; 3600 gives 1, 0 and 0. Zero takes the
// singular text, and a negative duration gives an empty string.
std::string Util::SecondsToCompleteString(int seconds) {
    if (seconds < 0) return "";
    std::string text;
    const int hours = seconds / 3600;
    if (seconds >= 3600) {
        text += std::to_string(hours) +
                unit(seconds > 7199 ? "weekly_challenge.lb_time.hours" : "weekly_challenge.lb_time.hour") +
                " ";
    }
    if (seconds >= 60) {
        const int minutes = seconds / 60 - hours * 60;
        text += std::to_string(minutes) +
                unit(minutes > 1 ? "weekly_challenge.lb_time.minutes" : "weekly_challenge.lb_time.minute") +
                " ";
    }
    const int rest = seconds % 60;
    text += std::to_string(rest) +
            unit(rest > 1 ? "weekly_challenge.lb_time.secs" : "weekly_challenge.lb_time.sec");
    return text;
}

// Shifts the current time by the difference in local hours and minutes, so the seconds of now are
// kept and the result may lie in the past. At 14:25:30, asking for 16:00 adds 7200 and takes off
// 1500 seconds, which gives 16:00:30 today.
long long Util::GetLocalEpochTimestamp(int hour, int minute) {
    const long long now = sNow();
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&t, &local);
    return now - static_cast<long long>(local.tm_hour - hour) * 3600 -
           static_cast<long long>(local.tm_min - minute) * 60;
}

bool Util::IsIpadNewVersionDevice() {
    return false;
}

std::string Util::StrUpper(const std::string& s) {
    return upperCase(s, 0, std::string::npos);
}

std::string Util::StrCapitalize(const std::string& s) {
    size_t first = 0;
    while (first < s.size() && std::isspace(static_cast<unsigned char>(s[first]))) ++first;
    // Text that is empty or all blanks has no letter to raise and is returned as it came.
    if (first == s.size()) return s;
    return upperCase(s, first, 1);
}

void Util::OpenWebPage(const std::string& url) {
    // Addresses come from configuration documents too: only web pages are opened, never a script
    // or another program's scheme.
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web) {
        cocos2d::log("Util: only http and https addresses are opened; one was refused");
        return;
    }
    if (auto* app = cocos2d::Application::getInstance()) app->openURL(url);
}

namespace {
const char kWhiteSpace[] = " \t\r\n\f\v";
}  // namespace

bool Util::ValidateEmail(std::string s) {
    if (s.find_first_of(kWhiteSpace) != std::string::npos) return false;
    const auto at = s.find('@');
    return at != std::string::npos && s.find('.', at) != std::string::npos;
}

std::string Util::TrimWhiteSpace(const std::string& s) {
    const auto first = s.find_first_not_of(kWhiteSpace);
    if (first == std::string::npos) return "";
    // The early return guarantees a character to keep, so the second search cannot fail. For "  ab
    // " the bounds are 2 and 3, giving a length of 2.
    return s.substr(first, s.find_last_not_of(kWhiteSpace) - first + 1);
}

// Compares byte by byte, ignoring case as the given locale defines it for single chars, so
// multi-byte letters match only where their bytes do. An empty pattern is found in any text but an
// empty one.
bool Util::StringSearch(const std::string& text, const std::string& pattern, bool /*ignored*/,
                        const std::locale& loc) {
    const auto& ctype = std::use_facet<std::ctype<char>>(loc);
    auto equal = [&ctype](char a, char b) { return ctype.toupper(a) == ctype.toupper(b); };
    return std::search(text.begin(), text.end(), pattern.begin(), pattern.end(), equal) != text.end();
}

// Replaces the first match only: "a-b-c" with "-" changed to "+" gives "a+b-c". A null or absent
// search text leaves the input as it was.
std::string Util::StringReplace(const std::string& text, const char* what, const std::string& with) {
    if (what == nullptr) return text;
    const auto at = text.find(what);
    if (at == std::string::npos) return text;
    std::string result = text;
    result.replace(at, std::char_traits<char>::length(what), with);
    return result;
}

std::string Util::UrlEscape(const std::string& s) {
    if (s.empty() || sCurl == nullptr) return "";
    // Curl allocates the escaped text, so it is copied into a string before curl_free releases it.
    char* escaped = curl_easy_escape(sCurl, s.data(), static_cast<int>(s.size()));
    if (escaped == nullptr) return "";
    std::string result = escaped;
    curl_free(escaped);
    return result;
}

std::string Util::GenerateUniqueID(unsigned n) {
    // Both bounds are inclusive, hence the minus one.
    std::uniform_int_distribution<unsigned> pick(0, kIDCharCount - 1);
    auto& engine = cocos2d::RandomHelper::getEngine();
    std::string id;
    id.reserve(n);
    for (unsigned i = 0; i < n; ++i) id.push_back(kIDChars[pick(engine)]);
    return id;
}

std::string Util::GetTruncatedString(std::string s) {
    if (s.size() <= 12) return s;
    // The limit counts bytes before the dots, so the result can be up to 15 bytes long.
    return CutAtCharacter(s, 12) + "...";
}

std::string Util::GetFacebookName() {
    FacebookImpl* social = FacebookImpl::GetInstance();
    if (!social->GetIsLoggedIn()) return "";
    const std::string first = social->GetFirstName();
    const std::string last = social->GetLastName();
    if (last.empty()) return first;
    return first + " " + last.front() + ".";
}

bool Util::DoesPlayerHaveGameWithFacebookFriendID(unsigned long long socialId) {
    GameListState* games = GameListManager::GetInstance()->FindLocalGameListState();
    if (games == nullptr) return false;
    const uint64_t user = UserManager::GetInstance()->GetIDByFacebookID(socialId);
    // The lookup answers 0 for a friend with no known user id, which must not be taken for an
    // opponent.
    if (user == 0) return false;
    const char* id = games->GetGameIDWithOpponent(user);
    if (id == nullptr) return false;
    const GameListState::Entry* entry = games->GetEntry(id);
    // A game marked for deletion still counts, even when its data is not held in memory.
    if (entry != nullptr && entry->markedForDelete) return true;
    return GameDataManager::GetInstance()->GetGameData(id) != nullptr;
}

void Util::SetClockForTesting(long long (*now)()) {
    // Null puts the system clock back, so the pointer is never left empty.
    sNow = now != nullptr ? now : systemNow;
}

std::string Util::CutAtCharacter(const std::string& text, size_t limit) {
    // Past this point text[limit] is a valid index, which the loop below relies on.
    if (text.size() <= limit) return text;
    size_t cut = limit;
    // A continuation byte (10xxxxxx) at the cut means the cut falls inside a character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // With "é" as bytes 1 and 2 of "aé", a limit of 2 lands on its second byte, steps back to 1
    // and returns "a".
    return text.substr(0, cut);
}
