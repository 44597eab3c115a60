#pragma once

#include <cstdint>
#include <locale>
#include <string>

// Stateless text and time helpers shared by the whole game; Init takes the launch time and makes the
// URL-escape handle once.
class Util {
public:
    static void Init();
    // Milliseconds since Init on the monotonic clock.
    static uint32_t GetElapsedTimeSinceLaunch();
    static std::string IntToString(long long n);
    // Base 10, leading blanks and a sign allowed, reading stops at the first non-digit; with strict
    // set, anything after the number gives 0.
    static long long StringToInt(const std::string& s, bool strict);
    // "1h 2mins 5secs" in the loaded language's unit words; empty for negative counts.
    static std::string SecondsToCompleteString(int seconds);
    // Today at that local hour and minute, keeping the seconds of the current minute.
    static long long GetLocalEpochTimestamp(int hour, int minute);
    static bool IsIpadNewVersionDevice();
    // Upper case for ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters in UTF-8 text; other
    // characters, and bytes that are not valid UTF-8, are kept as they are. Touches no locale.
    static std::string StrUpper(const std::string& s);
    // The first character that is not white space in upper case, as StrUpper does it.
    static std::string StrCapitalize(const std::string& s);
    static void OpenWebPage(const std::string& url);
    // An at sign with a full stop after it, and no white space anywhere: a phone keyboard's blank
    // inside an address is a typing slip the server would keep as part of it.
    static bool ValidateEmail(std::string s);
    // Without the white space (blanks, tabs, line ends) at either end.
    static std::string TrimWhiteSpace(const std::string& s);
    static bool StringSearch(const std::string& text, const std::string& pattern, bool ignored,
                             const std::locale& loc);
    // Replaces the first occurrence only; an empty what inserts at the start.
    static std::string StringReplace(const std::string& text, const char* what, const std::string& with);
    // Percent-encoded; empty when s is empty or Init has not run.
    static std::string UrlEscape(const std::string& s);
    // n characters of 0-9, A-Z and a-z drawn from the engine's random engine.
    static std::string GenerateUniqueID(unsigned n);
    // At most limit bytes, never ending inside a UTF-8 character.
    static std::string CutAtCharacter(const std::string& text, size_t limit);
    // At most 12 bytes, else the first 12 and "...".
    static std::string GetTruncatedString(std::string s);
    // The name the social-network account requests send: "" unless the social client is logged in;
    // the first name, a blank, the last name's first byte and "."; the first name alone without a
    // last name.
    static std::string GetFacebookName();
    // Whether the local game list has a game with the player of that social id: one marked for deletion
    // or whose game record is loaded.
    static bool DoesPlayerHaveGameWithFacebookFriendID(unsigned long long socialId);

    // Test seam: the local time used by GetLocalEpochTimestamp.
    static void SetClockForTesting(long long (*now)());
};
