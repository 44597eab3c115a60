/*
 * Checks the settings store from both sides: what the GameSettings getters return, and which rows,
 * bytes and permissions its SQLite file holds. A typical test calls Init, changes values through
 * the setters, then runs Shutdown and Init again so that the getters answer from the file.
 * GameSettings is one global state, so tests shut it down before they edit the raw file. The lock
 * fixtures hold the file from a second connection, answer the wait for it with a callback, and
 * step the cocos2d scheduler by hand to run the retries of queued writes. The damage tests rewrite
 * the file between two starts and look at what the next Init keeps.
 */
#include "GameSettings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Fonts.h"
#include "LanguageChangeEvent.h"
#include "PushNotificationManager.h"
#include "StoreFixture.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"

using gametest::ScopedEnv;

namespace {

// The SQLite helpers open a connection of their own, so they see what has been committed to the
// file and not what GameSettings holds in memory.
class GameSettingsTest : public gametest::StoreTest {
protected:
    // No separator is added here, so writable.path() has to end in one.
    std::string path() const { return writable.path() + "kvt_gamesettings"; }

    // Drops the values held in memory and loads them again, so a getter called afterwards shows
    // what reached the file.
    void restart() {
        GameSettings::Shutdown();
        GameSettings::Init();
    }

    // The stored row of a key, read with SQLite directly: its bytes and its encrypt column.
    bool row(int key, std::string& bytes, int& encrypt) const {
        sqlite3* db = nullptr;
        // Read-only and without the create flag, so looking at a row can neither change the file
        // nor make a missing one. EXPECT is used because ASSERT needs a function that returns
        // void.
        EXPECT_EQ(sqlite3_open_v2(path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "select value, encrypt from gamesettings where key=?", -1, &statement,
                           nullptr);
        sqlite3_bind_int(statement, 1, key);
        // Without a row, bytes and encrypt keep what the caller passed in; callers set encrypt
        // beforehand so that a stale value shows.
        const bool found = sqlite3_step(statement) == SQLITE_ROW;
        if (found) {
            // Copied by length because stored text contains a zero byte, and before the finalize
            // below, which ends the life of the blob pointer.
            bytes.assign(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                         static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
            encrypt = sqlite3_column_int(statement, 1);
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return found;
    }

    // Runs SQL on the settings file as another program would.
    void exec(const std::string& sql) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        char* message = nullptr;
        const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        // The message belongs to SQLite, so its text is copied before it is freed. It stays null
        // when the SQL succeeds.
        const std::string text = message != nullptr ? message : "";
        sqlite3_free(message);
        sqlite3_close(db);
        // Checked last, since a failed ASSERT returns at once and would skip the free and the
        // close. It leaves this helper but not the calling test.
        ASSERT_EQ(result, SQLITE_OK) << text;
    }

    // The stored text of a key as the file holds it now, terminator dropped; "(none)" without a row.
    std::string storedText(int key) const {
        std::string bytes;
        int encrypt = -1;
        if (!row(key, bytes, encrypt)) return "(none)";
        // For the seven bytes "before" plus terminator, find gives 6 and the six letters are
        // returned. Bytes without a terminator come back whole, as find then gives npos.
        return bytes.substr(0, bytes.find('\0'));
    }

    bool exists(const std::string& name) const { return std::ifstream(writable.path() + name).good(); }

    // These values must stay equal to those in the secrets list. Tests search the file and the log
    // for that list, and a text that was never stored would pass the search without proving
    // anything.
    void setSecrets() {
        GameSettings::SetEmailLogin("player.one@mail.test");
        GameSettings::SetEmailLoginPassword("hunter2-password");
        GameSettings::SetSessionID("session-8f3a9c1d77e2");
        GameSettings::SetAnonToken("anon-token-5b7e0c4419aa");
        GameSettings::SetAnonUserPassword("guestpass-91");
    }

    // In the same order as the calls in setSecrets.
    const std::vector<std::string> secrets{"player.one@mail.test", "hunter2-password", "session-8f3a9c1d77e2",
                                           "anon-token-5b7e0c4419aa", "guestpass-91"};
};

// An empty text also passes, so the caller checks the length separately. The cast is needed
// because isalnum is undefined for negative char values, which bytes above 127 can be.
bool isLettersAndDigits(const std::string& text) {
    for (char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Keeps the permission bits and drops the file type. When stat fails the zeroed struct gives 0, so
// a missing file cannot pass for one with mode 0600.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

}  // namespace

TEST_F(GameSettingsTest, FirstStartMakesAnInstallIdThatLaterStartsKeep) {
    GameSettings::Init();
    const std::string id = GameSettings::GetInstallID();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(isLettersAndDigits(id)) << id;
    EXPECT_TRUE(GameSettings::IsFirstRun());
    EXPECT_TRUE(GameSettings::GetAlertsEnabled());
    // The largest 32-bit int stands for "no login yet": the update rule keeps the earlier time, so
    // the first real time replaces it.
    EXPECT_EQ(GameSettings::GetFirstLoginTime(), 2147483647);
    EXPECT_EQ(GameSettings::GetMobileUserID(), 0u);

    std::string stored;
    int encrypt = -1;
    ASSERT_TRUE(row(SQLITE_KEY_INSTALL_ID, stored, encrypt));
    // Text is stored with its terminator, which makes this row 33 bytes for an id of 32
    // characters.
    EXPECT_EQ(stored, id + std::string(1, '\0'));
    EXPECT_EQ(encrypt, 0);

    // Written during the first run, so the restart has a value besides the id to bring back.
    GameSettings::SetUserName("Picasso");
    restart();
    EXPECT_EQ(GameSettings::GetInstallID(), id);
    EXPECT_FALSE(GameSettings::IsFirstRun());
    EXPECT_EQ(GameSettings::GetUserName(), "Picasso");
}

TEST_F(GameSettingsTest, TheFileIsOwnerOnlyEvenWhenAnOlderBuildLeftItOpen) {
    GameSettings::Init();
    // A write makes SQLite create the journal, whose mode is checked next. It has to remain on
    // disk after the commit, because modeOf gives 0 for a missing file.
    GameSettings::SetSessionID("written through the journal");
    EXPECT_EQ(modeOf(path()), 0600u);
    EXPECT_EQ(modeOf(path() + "-journal"), 0600u);

    GameSettings::Shutdown();
    // Opened up while no connection is held; the next Init must narrow an existing file and not
    // just create new ones with the right mode.
    chmod(path().c_str(), 0644);
    GameSettings::Init();
    EXPECT_EQ(modeOf(path()), 0600u);
}

TEST_F(GameSettingsTest, SecretsAreScrambledInTheFileAndComeBackUnchanged) {
    GameSettings::Init();
    setSecrets();
    GameSettings::SetCountry("NO");
    GameSettings::SetAnonUserID("guest-4471");
    GameSettings::SetUserName("plain-name-xyz");
    // Closed before the raw bytes are read, so the search covers the finished file.
    GameSettings::Shutdown();

    const std::string file = readWritable("kvt_gamesettings");
    for (const std::string& secret : secrets) EXPECT_EQ(file.find(secret), std::string::npos) << secret;
    // The control for the loop above: a value stored in the clear is found by the same search, so
    // not finding the secrets means they were transformed.
    EXPECT_NE(file.find("plain-name-xyz"), std::string::npos);

    std::string stored;
    int encrypt = -1;
    // Seven keys, matching the five values of setSecrets plus the country and the guest id. Their
    // encrypt column tells the next load to run the scrambler on the bytes.
    for (int key : {2, 3, 6, 30, 36, 37, 39}) {
        ASSERT_TRUE(row(key, stored, encrypt)) << key;
        EXPECT_EQ(encrypt, 1) << key;
    }
    ASSERT_TRUE(row(SQLITE_KEY_USER_NAME, stored, encrypt));
    EXPECT_EQ(encrypt, 0);

    // A fresh load has to undo the scrambling, since the getters would otherwise return the
    // transformed bytes.
    GameSettings::Init();
    EXPECT_EQ(GameSettings::GetEmailLogin(), "player.one@mail.test");
    EXPECT_EQ(GameSettings::GetEmailLoginPassword(), "hunter2-password");
    EXPECT_EQ(GameSettings::GetSessionID(), "session-8f3a9c1d77e2");
    EXPECT_EQ(GameSettings::GetAnonToken(), "anon-token-5b7e0c4419aa");
    EXPECT_EQ(GameSettings::GetAnonUserPassword(), "guestpass-91");
    EXPECT_EQ(GameSettings::GetCountry(), "NO");
    EXPECT_EQ(GameSettings::GetAnonUserID(), "guest-4471");
}

// Pins exact output bytes, because files on disk hold values in this form and a different result
// would make them unreadable.
TEST_F(GameSettingsTest, TheScramblerKeepsTheFormatEarlierFilesWereWrittenIn) {
    std::vector<unsigned char> bytes{'s', 'e', 'c', 'r', 'e', 't', 0};
    GameSettings::doSqliteCrypt(bytes);
    // Works in place and keeps the length, terminator included. Position matters as well as value:
    // the letter e becomes 0xAC at index 1 and 0xC8 at index 4.
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0x8E, 0xAC, 0xB0, 0x28, 0xC8, 0xEF, 0x12}));
    // The same call also unscrambles, so running it twice gives the input back and running it once
    // too often on a stored value would garble it.
    GameSettings::doSqliteCrypt(bytes);
    EXPECT_EQ(bytes, (std::vector<unsigned char>{'s', 'e', 'c', 'r', 'e', 't', 0}));

    std::vector<unsigned char> empty;
    GameSettings::doSqliteCrypt(empty);
    EXPECT_TRUE(empty.empty());
}

TEST_F(GameSettingsTest, ADamagedFileIsKeptAsideAndANewOneStartedWithoutLoggingSecrets) {
    GameSettings::Init();
    const std::string oldId = GameSettings::GetInstallID();
    setSecrets();
    GameSettings::Shutdown();

    // Breaking the header makes the file unreadable as a database.
    std::string damaged = readWritable("kvt_gamesettings");
    // Sixteen bytes replace the sixteen of SQLite's header string, so the length and all later
    // bytes stay as they were.
    damaged.replace(0, 16, "NOT A DATABASE!!");
    std::ofstream(path(), std::ios::binary | std::ios::trunc) << damaged;

    // Capture starts just before Init so that the log holds the messages of the recovery and
    // nothing from the setup.
    testing::internal::CaptureStdout();
    GameSettings::Init();
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_NE(log.find("kvt_gamesettings.corrupt"), std::string::npos) << log;
    for (const std::string& secret : secrets) EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    // Compared byte for byte: the copy set aside must be the damaged file itself, not a repaired
    // or shortened one.
    EXPECT_EQ(readWritable("kvt_gamesettings.corrupt"), damaged);
    EXPECT_NE(GameSettings::GetInstallID(), oldId);
    EXPECT_TRUE(GameSettings::IsFirstRun());
    EXPECT_EQ(GameSettings::GetSessionID(), "");
    EXPECT_EQ(modeOf(path()), 0600u);

    // Shows that the replacement is a working store: a value written to it survives a restart.
    GameSettings::SetUserName("after");
    restart();
    EXPECT_EQ(GameSettings::GetUserName(), "after");
}

TEST_F(GameSettingsTest, WithoutAFileSettingsLiveInMemoryOnly) {
    auto* files = cocos2d::FileUtils::getInstance();
    // Must come before Init, which then finds no folder to create its file in. The calls below
    // still have to work from memory.
    files->setWritablePath(writable.path() + "missing/folder/");
    GameSettings::Init();
    EXPECT_EQ(GameSettings::GetInstallID().size(), 32u);
    GameSettings::SetSessionID("kept-in-memory");
    EXPECT_EQ(GameSettings::GetSessionID(), "kept-in-memory");
}

TEST_F(GameSettingsTest, LongTextIsCutToItsFieldOnACharacterBoundary) {
    GameSettings::Init();
    // 16 bytes of room, one for the terminator: the two-byte "ø" at bytes 14-15 does not fit.
    GameSettings::SetAnonUserPassword("abcdefghijklmnø");
    EXPECT_EQ(GameSettings::GetAnonUserPassword(), "abcdefghijklmn");
    // Here the limit is 24 bytes of text. The value is cut when it is set, so the getter shows the
    // short form before and after the restart.
    GameSettings::SetCountry(std::string(400, 'x'));
    EXPECT_EQ(GameSettings::GetCountry(), std::string(24, 'x'));
    restart();
    EXPECT_EQ(GameSettings::GetCountry(), std::string(24, 'x'));
}

// Invite grants still out, one line each, for every account on the device: a few of them with a long
// request id and account come back whole after a restart (a cut line could name another account).
TEST_F(GameSettingsTest, TheInviteGrantsStillOutOfSeveralAccountsComeBackWhole) {
    GameSettings::Init();
    std::string grants;
    // A line is 36 characters of request id, 7 for " 9 225 ", 20 digits of account and a newline,
    // 64 in all. Eight lines make 512 bytes, and the field needs room for the terminator on top.
    // The accounts lie close to the 64-bit maximum, so they have the full 20 digits.
    for (int account = 0; account < 8; ++account) {
        grants += "0f8fad5b-d9cb-469f-a165-70867728950" + std::to_string(account) + " 9 225 " +
                  std::to_string(18446744073709551000ull + account) + "\n";
    }
    GameSettings::SetPendingInviteGrant(grants);
    restart();
    EXPECT_EQ(GameSettings::GetPendingInviteGrant(), grants);
}

TEST_F(GameSettingsTest, UpdateRulesKeepTheEarliestAndLatestTimes) {
    GameSettings::Init();
    GameSettings::UpdateFirstLoginTime(5000);
    // Later than the stored 5000, so it is ignored; the first login time can only move back.
    GameSettings::UpdateFirstLoginTime(6000);
    EXPECT_EQ(GameSettings::GetFirstLoginTime(), 5000);
    GameSettings::UpdateGameCompleteNotificationTime(300);
    // Earlier than the stored 300, so it is ignored. The result is read through the chat getter,
    // which reports the time this update sets.
    GameSettings::UpdateGameCompleteNotificationTime(200);
    EXPECT_EQ(GameSettings::GetLastChatNotificationTime(), 300);

    GameSettings::SetAnonTokenExpiry(1000);
    EXPECT_FALSE(GameSettings::GetIsAnonTokenExpired(999));
    // The expiry second itself counts as expired: with an expiry of 1000, time 999 is still good
    // and 1000 is not.
    EXPECT_TRUE(GameSettings::GetIsAnonTokenExpired(1000));

    restart();
    EXPECT_EQ(GameSettings::GetFirstLoginTime(), 5000);
    EXPECT_EQ(GameSettings::GetLastChatNotificationTime(), 300);
    EXPECT_TRUE(GameSettings::GetIsAnonTokenExpired(1000));
}

TEST_F(GameSettingsTest, TheUpgradePopupVersionIsReadBackAsStored) {
    GameSettings::Init();
    // Zero is the answer while no version has been stored.
    EXPECT_EQ(GameSettings::getPopupShownForVersion(), 0);
    GameSettings::setPopupShownForVersion(5);
    EXPECT_EQ(GameSettings::getPopupShownForVersion(), 5);
    restart();
    EXPECT_EQ(GameSettings::getPopupShownForVersion(), 5);
}

TEST_F(GameSettingsTest, ThePushPromptStopsAtTheConfiguredMaximum) {
    PushNotificationManager::Reset();
    GameSettings::Init();
    GameSettings::UpdateTotalIOSPushNotificationCount();
    GameSettings::UpdateTotalIOSPushNotificationCount();
    // Two counts leave the prompt on and the third turns it off, so the limit in force here is 3.
    EXPECT_FALSE(GameSettings::GetIsPushNotificationPopupDisabled());
    GameSettings::UpdateTotalIOSPushNotificationCount();
    EXPECT_TRUE(GameSettings::GetIsPushNotificationPopupDisabled());
    EXPECT_EQ(GameSettings::GetIOSPushNotificationCount(), 3);
    restart();
    EXPECT_TRUE(GameSettings::GetIsPushNotificationPopupDisabled());
    EXPECT_EQ(GameSettings::GetIOSPushNotificationCount(), 3);
}

TEST_F(GameSettingsTest, LoggingOutClearsTheAccount) {
    GameSettings::Init();
    setSecrets();
    GameSettings::SetMobileUserID(77);
    GameSettings::SetFrictionlessFBLogin(true);
    GameSettings::SetIsLoggedIntoFacebook(true);
    GameSettings::SetIsLoggedIn(true);
    GameSettings::SetIsGuest(true);
    EXPECT_TRUE(GameSettings::GetFrictionlessFBLogin());
    // The Facebook login decides the id even though the logged-in and guest flags are set as well.
    EXPECT_EQ(GameSettings::GetSNID(), 1);

    GameSettings::ClearSessionData();
    EXPECT_FALSE(GameSettings::GetFrictionlessFBLogin());
    // Back to the value given for a player who is not logged in, the same 24 that the next test
    // starts from.
    EXPECT_EQ(GameSettings::GetSNID(), 24);
    EXPECT_EQ(GameSettings::GetSNUID(), "");
    EXPECT_EQ(GameSettings::GetMobileUserID(), 0u);
    // Reading again after a restart shows that the clearing reached the file; cleared in memory
    // alone, the session and password would return here.
    restart();
    EXPECT_EQ(GameSettings::GetSessionID(), "");
    EXPECT_EQ(GameSettings::GetEmailLoginPassword(), "");
    EXPECT_FALSE(GameSettings::IsGuest());
    EXPECT_FALSE(GameSettings::GetIsLoggedIntoFacebook());
}

TEST_F(GameSettingsTest, SocialIdsFollowTheWayThePlayerLoggedIn) {
    GameSettings::Init();
    // Larger than 32 bits can hold, so a narrowed id would show up in the text compared below.
    GameSettings::SetMobileUserID(1234567890123ull);
    // Having a user id is not enough: the social id changes when the logged-in flag is set, not
    // before.
    EXPECT_EQ(GameSettings::GetSNIDString(), "24");
    GameSettings::SetIsLoggedIn(true);
    EXPECT_EQ(GameSettings::GetSNID(), 31);
    EXPECT_EQ(GameSettings::GetSNUID(), "1234567890123");
}

namespace {

// Notes the selected locale, and the fonts in force, at each language change.
class LanguageListener {
public:
    // Registers this object and its method; the destructor must unregister the same pair, or the
    // event manager would keep a pointer to an object that is gone.
    LanguageListener() {
        EventManager::GetInstance()->RegisterForEvent(this, &LanguageListener::OnLanguageChange);
    }
    ~LanguageListener() {
        EventManager::GetInstance()->UnRegisterForEvent(this, &LanguageListener::OnLanguageChange);
    }
    // The event argument is ignored. Locale and font are read at the moment of the call, so an
    // entry proves that both were already switched when the event was sent.
    void OnLanguageChange(LanguageChangeEvent*) {
        changes.push_back(GameSettings::GetSelectedLocale() + " " + Fonts::GOTHAM_BLACK);
    }

    std::vector<std::string> changes;
};

}  // namespace

TEST_F(GameSettingsTest, SelectingALanguageStoresItRefreshesFontsAndTellsOnce) {
    // Created before Init, so an event sent during the start would be recorded too and would break
    // the exact comparison below.
    LanguageListener listener;
    auto& changes = listener.changes;
    GameSettings::Init();

    GameSettings::SetSelectedLocale("ko_kr");
    EXPECT_EQ(GameSettings::GetSelectedLocale(), "ko_kr");
    EXPECT_EQ(Fonts::GOTHAM_BLACK, "GothamNarrow-Bold.ttf");
    // Selecting the language already in force must not send a second event.
    GameSettings::SetSelectedLocale("ko_kr");
    EXPECT_EQ(changes, std::vector<std::string>{"ko_kr GothamNarrow-Bold.ttf"});

    // An unknown locale falls back to en_us. That differs from ko_kr, so it counts as a change and
    // brings the total to two.
    GameSettings::SetSelectedLocale("xx_yy");
    EXPECT_EQ(GameSettings::GetSelectedLocale(), "en_us");
    EXPECT_EQ(Fonts::GOTHAM_BLACK, "Gotham-Black.ttf");
    EXPECT_EQ(changes.size(), 2u);

    GameSettings::SetSelectedLocale("fr_fr");
    restart();
    EXPECT_EQ(GameSettings::GetSelectedLocale(), "fr_fr");
}

// One row of the table: name becomes the end of the test name, so it must be unique and made of
// letters and digits; lang is the LANG value to set and locale the answer expected.
struct DeviceLocaleCase {
    const char* name;
    const char* lang;
    const char* locale;
};

class DeviceLocaleTest : public gametest::StoreTest,
                         public ::testing::WithParamInterface<DeviceLocaleCase> {};

TEST_P(DeviceLocaleTest, TheDeviceLanguageComesFromTheEnvironment) {
    // Set before Init, which chooses the language from the environment when the new file holds
    // none.
    ScopedEnv lang("LANG", GetParam().lang);
    GameSettings::Init();
    EXPECT_EQ(GameSettings::GetSelectedLocale(), GetParam().locale);
    EXPECT_EQ(GameSettings::GetDeviceLocale(), GetParam().locale);
}

// The rows cover more than a plain language and region: nb maps to no_no, the script Hant decides
// for zh_tw although the region is US, and languages outside the menu, as well as the bare "C",
// give en_us.
const DeviceLocaleCase kDeviceLocales[] = {
    {"German", "de_DE.UTF-8", "de_de"},
    {"NorwegianBokmal", "nb_NO.UTF-8", "no_no"},
    {"Norwegian", "no_NO.UTF-8", "no_no"},
    {"TraditionalChinese", "zh_Hant_US", "zh_tw"},
    {"SimplifiedChinese", "zh_CN.UTF-8", "zh_cn"},
    {"BrazilianPortuguese", "pt_BR.UTF-8", "pt_br"},
    {"Unlisted", "xx_YY.UTF-8", "en_us"},
    {"Russian", "ru_RU.UTF-8", "en_us"},
    {"Posix", "C", "en_us"},
};

// Turns each row into a test of its own, so a failure names its language, with an ending such as
// "/German".
INSTANTIATE_TEST_SUITE_P(Languages, DeviceLocaleTest, ::testing::ValuesIn(kDeviceLocales),
                         [](const ::testing::TestParamInfo<DeviceLocaleCase>& info) {
                             return info.param.name;
                         });

TEST_F(GameSettingsTest, AStoredLanguageOutsideTheTableFollowsTheDevice) {
    ScopedEnv lang("LANG", "sv_SE.UTF-8");
    GameSettings::Init();
    // Creates the row that the update below changes; an UPDATE on a missing key would succeed and
    // alter nothing.
    GameSettings::SetSelectedLocale("de_de");
    GameSettings::Shutdown();
    // Values beyond either end of the table. Each pass closes the settings first, so the edit
    // happens between two starts.
    for (int bad : {15, -1}) {
        sqlite3* db = nullptr;
        sqlite3_open(path().c_str(), &db);
        // Lowest byte first, as a four-byte int lies in memory on a little-endian machine: 15
        // gives 0F 00 00 00 and -1 gives four bytes of FF.
        const unsigned char bytes[4] = {static_cast<unsigned char>(bad), static_cast<unsigned char>(bad >> 8),
                                        static_cast<unsigned char>(bad >> 16),
                                        static_cast<unsigned char>(bad >> 24)};
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "update gamesettings set value=? where key=11", -1, &statement, nullptr);
        // SQLITE_TRANSIENT has SQLite copy the bytes during the call.
        sqlite3_bind_blob(statement, 1, bytes, 4, SQLITE_TRANSIENT);
        sqlite3_step(statement);
        sqlite3_finalize(statement);
        sqlite3_close(db);

        GameSettings::Init();
        EXPECT_EQ(GameSettings::GetSelectedLocale(), "sv_se") << bad;
        // Shut down before the row is read, so that anything written on the way out would be seen
        // as well.
        GameSettings::Shutdown();
        std::string stored;
        int encrypt = 0;
        ASSERT_TRUE(row(SQLITE_KEY_SELECTED_LANGUAGE, stored, encrypt));
        EXPECT_EQ(stored, std::string(reinterpret_cast<const char*>(bytes), 4)) << "changed in memory only";
    }
}

TEST_F(GameSettingsTest, LocaleTablesListTheFourteenLanguagesInMenuOrder) {
    const auto& menu = GameSettings::GetLanguageNameToLocaleVec();
    // An ASSERT, because indexing entry 6 of a shorter list would read past its end.
    ASSERT_EQ(menu.size(), 14u);
    EXPECT_EQ(menu.front().locale, "en_us");
    EXPECT_EQ(menu.front().languageName, "English");
    EXPECT_EQ(menu[6].locale, "no_no");
    EXPECT_EQ(menu.back().languageName, "中文(简体)");
    // One entry more than the menu. A bare "en" counts as supported, while "en_gb" does not.
    EXPECT_EQ(GameSettings::GetLocaleToLanguageNameMap().size(), 15u);
    EXPECT_TRUE(GameSettings::IsLocaleSupported("en"));
    EXPECT_FALSE(GameSettings::IsLocaleSupported("en_gb"));
    EXPECT_EQ(GameSettings::GetLanguageCode("zh_tw"), LANGUAGE_ZH_TW);
    // Unknown input does not fail in either direction: a strange locale text and a number outside
    // the enum both end at English.
    EXPECT_EQ(GameSettings::GetLanguageCode("klingon"), LANGUAGE_EN_US);
    EXPECT_EQ(GameSettings::GetLanguageStr(static_cast<Language>(99)), "en_us");
}

TEST_F(GameSettingsTest, ThePlatformAnswersAreThoseOfThePhoneOrTablet) {
    {
        // The inner block ends before the outer variables are set, so the two groups of
        // environment changes do not overlap.
        ScopedEnv model("CC_DEVICE_MODEL", nullptr);
        ScopedEnv version("CC_OS_VERSION", nullptr);
        EXPECT_EQ(GameSettings::GetOS(), "ios");
        EXPECT_EQ(GameSettings::GetDeviceID(), "iPhone");
        EXPECT_EQ(GameSettings::GetOSVersion(), "IOS_7.0");
        // With no model given, the kind of device picks the default name. The operating system
        // answer stays the same.
        ScopedEnv kind("CC_DEVICE_KIND", "tablet");
        EXPECT_EQ(GameSettings::GetOS(), "ios");
        EXPECT_EQ(GameSettings::GetDeviceID(), "iPad");
    }
    ScopedEnv model("CC_DEVICE_MODEL", "iPad3,4");
    ScopedEnv version("CC_OS_VERSION", "10.3");
    // A given model is returned as it stands, while the version gets a prefix: "10.3" becomes
    // "IOS_10.3".
    EXPECT_EQ(GameSettings::GetDeviceID(), "iPad3,4");
    EXPECT_EQ(GameSettings::GetOSVersion(), "IOS_10.3");
    EXPECT_EQ(GameSettings::GetSKU(), "paid");
    EXPECT_FALSE(GameSettings::GetIsFreeVersion());
}

TEST_F(GameSettingsTest, EscapePercentEncodes) {
    // Encoding goes byte by byte: the two UTF-8 bytes of é give %C3%A9. A space becomes %20 and
    // not a plus sign, and the slash is encoded too.
    EXPECT_EQ(GameSettings::Escape("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
    EXPECT_EQ(GameSettings::Escape(""), "");
}

TEST_F(GameSettingsTest, SoundSwitchesBothVolumesAndIsStoredAsSoundOff) {
    GameSettings::Init();
    auto* audio = CocosDenshion::SimpleAudioEngine::getInstance();
    GameSettings::SetSoundEnabled(false);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.0f);
    std::string stored;
    int encrypt = -1;
    ASSERT_TRUE(row(SQLITE_KEY_SOUND_OFF, stored, encrypt));
    // The stored flag is the reverse of the setting: sound disabled is saved as a single byte 1,
    // and the getter turns it round again after the restart.
    EXPECT_EQ(stored, std::string(1, '\1'));
    restart();
    EXPECT_FALSE(GameSettings::GetSoundEnabled());
    GameSettings::SetSoundEnabled(true);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
    EXPECT_TRUE(GameSettings::GetSoundEnabled());
}

// --- Another process on the same file ---

// A first start with an account; what a later start must find again.
class SettingsLockTest : public GameSettingsTest {
protected:
    // The base fixture goes first because the settings need its folder. Ending with Shutdown
    // leaves a complete, closed file, so that a test can take its lock before it calls Init
    // itself.
    void SetUp() override {
        GameSettingsTest::SetUp();
        GameSettings::Init();
        installId = GameSettings::GetInstallID();
        GameSettings::SetEmailLogin("player.one@mail.test");
        GameSettings::SetEmailLoginPassword("hunter2-password");
        GameSettings::SetSessionID("session-8f3a9c1d77e2");
        GameSettings::Shutdown();
    }

    // The same id together with a false IsFirstRun means that the old file was read, not replaced
    // by a new one.
    void expectTheAccountKept() {
        EXPECT_EQ(GameSettings::GetInstallID(), installId);
        EXPECT_FALSE(GameSettings::IsFirstRun());
        EXPECT_EQ(GameSettings::GetEmailLogin(), "player.one@mail.test");
        EXPECT_EQ(GameSettings::GetEmailLoginPassword(), "hunter2-password");
        EXPECT_EQ(GameSettings::GetSessionID(), "session-8f3a9c1d77e2");
    }

    std::string installId;
};

TEST_F(SettingsLockTest, AStartWhileAnotherConnectionWritesWaitsForItAndKeepsTheAccount) {
    // An exclusive lock shuts out readers too, so Init cannot even load the values until it is
    // released.
    gametest::HeldLock lock(path(), "BEGIN EXCLUSIVE");
    int waits = 0;
    // Called when the file is found locked; returning true asks for another try. The lock is
    // released in the first call, so the try that follows can succeed.
    gametest::ScopedBusyWait wait([&](int) {
        ++waits;
        lock.Release();
        return true;
    });
    GameSettings::Init();
    // Without this the test could pass although Init never met the lock.
    EXPECT_GT(waits, 0);
    expectTheAccountKept();
    // A busy file must not be mistaken for a damaged one and moved aside.
    EXPECT_FALSE(exists("kvt_gamesettings.corrupt"));
}

TEST_F(SettingsLockTest, AStartAgainstALockThatOutlastsTheWaitLeavesTheFileForTheNextStart) {
    const std::string before = readWritable("kvt_gamesettings");
    {
        gametest::HeldLock lock(path(), "BEGIN EXCLUSIVE");
        // Returning false gives up at once, like a wait that has run out, without spending real
        // time.
        gametest::ScopedBusyWait wait([](int) { return false; });
        testing::internal::CaptureStdout();
        GameSettings::Init();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("left untouched"), std::string::npos) << log;
        GameSettings::SetUserName("only for this run");
        EXPECT_EQ(GameSettings::GetUserName(), "only for this run");
        // Still inside the block, so this run ends with the lock in place and has no chance to
        // write its name to the file.
        GameSettings::Shutdown();
    }
    EXPECT_FALSE(exists("kvt_gamesettings.corrupt"));
    EXPECT_EQ(readWritable("kvt_gamesettings"), before);
    GameSettings::Init();
    expectTheAccountKept();
    // The name set in the locked run lived in memory and is gone, while the account is intact.
    EXPECT_EQ(GameSettings::GetUserName(), "");
}

TEST_F(SettingsLockTest, ASetterThatMeetsABusyFileIsStoredOnceTheFileIsFree) {
    GameSettings::Init();
    GameSettings::SetUserName("before");
    auto* scheduler = cocos2d::Director::getInstance()->getScheduler();
    {
        // This lock blocks writers but still lets others read, so the failure comes from storing
        // the value and not from loading it.
        gametest::HeldLock lock(path(), "BEGIN IMMEDIATE");
        int waits = 0;
        gametest::ScopedBusyWait wait([&](int) {
            ++waits;
            return false;
        });
        testing::internal::CaptureStdout();
        GameSettings::SetUserName("after");
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_GT(waits, 0) << "the connection waits for the lock before it gives up";
        EXPECT_NE(log.find("setting 1 was not stored"), std::string::npos) << log;
        // The getter answers with the new value even though storing it failed.
        EXPECT_EQ(GameSettings::GetUserName(), "after");
        // The first try comes after a second, and fails while the lock is held.
        scheduler->update(1.1f);
    }
    // The lock is already gone here and the old name is still stored: a free file alone does not
    // trigger the write, the timer does.
    EXPECT_EQ(storedText(SQLITE_KEY_USER_NAME), "before");
    // The next try waits twice as long.
    scheduler->update(1.5f);
    EXPECT_EQ(storedText(SQLITE_KEY_USER_NAME), "before");
    // 1.5 and 0.6 add up to 2.1 seconds since the failed try, just past the doubled wait of two.
    scheduler->update(0.6f);
    EXPECT_EQ(storedText(SQLITE_KEY_USER_NAME), "after");
    restart();
    EXPECT_EQ(GameSettings::GetUserName(), "after");
}

TEST_F(SettingsLockTest, AValueStoredMeanwhileIsNotOverwrittenByAnOlderWaitingOne) {
    GameSettings::Init();
    {
        gametest::HeldLock lock(path(), "BEGIN IMMEDIATE");
        gametest::ScopedBusyWait wait([](int) { return false; });
        GameSettings::SetUserName("older");
    }
    // Stored directly, now that the file is free. It has to cancel the "older" value still waiting
    // for its retry.
    GameSettings::SetUserName("newer");
    // Long enough for the one-second retry to fall due, so a leftover "older" would be written
    // here and show up below.
    cocos2d::Director::getInstance()->getScheduler()->update(5.0f);
    EXPECT_EQ(storedText(SQLITE_KEY_USER_NAME), "newer");
    restart();
    EXPECT_EQ(GameSettings::GetUserName(), "newer");
}

// Another program holds the file for three seconds of a fake clock while the game starts. Each wait
// for the lock moves the clock by a tenth of a second and gives up after two seconds, as the real wait
// does; the frames move it by their delta time. The lock goes once the clock reaches three seconds.
class SettingsLockedAtStartTest : public SettingsLockTest {
protected:
    static constexpr double kLockSeconds = 3.0;
    static constexpr double kWaitStep = 0.1;

    // The base setup writes the account, so the lock is taken after it. The callback comes last
    // because it reaches the lock through advance.
    void SetUp() override {
        SettingsLockTest::SetUp();
        lock = std::make_unique<gametest::HeldLock>(path(), "BEGIN EXCLUSIVE");
        wait = std::make_unique<gametest::ScopedBusyWait>([this](int attempt) {
            ++waits;
            // With attempts counted from 0, attempt 19 gives 2.0 seconds and goes on, and attempt
            // 20 gives 2.1 and gives up. One full wait thus moves the clock by two seconds, short
            // of the three at which the lock goes.
            if ((attempt + 1) * kWaitStep > SqliteUtil::kBusyTimeoutMs / 1000.0) return false;
            advance(kWaitStep);
            return true;
        });
    }
    // The callback uses the lock and this object, so it is removed first. Both are gone before the
    // base fixture cleans up.
    void TearDown() override {
        wait.reset();
        lock.reset();
        SettingsLockTest::TearDown();
    }

    // Once past three seconds, each further call releases again, so Release has to accept a lock
    // that is already free.
    void advance(double seconds) {
        now += seconds;
        if (now >= kLockSeconds) lock->Release();
    }
    // The clock moves before the scheduler runs, so a retry due in the frame that reaches three
    // seconds already finds the file free.
    void frame(float dt) {
        advance(dt);
        cocos2d::Director::getInstance()->getScheduler()->update(dt);
    }

    std::unique_ptr<gametest::HeldLock> lock;
    std::unique_ptr<gametest::ScopedBusyWait> wait;
    // Advanced by waits and frames alike, so time spent blocked in Init counts toward the lock's
    // three seconds.
    double now = 0;
    int waits = 0;
};

TEST_F(SettingsLockedAtStartTest, TheStoredInstallIdAndLoginComeBackInTheSameRunWithTheRunsOwnWrites) {
    GameSettings::Init();
    // Guards the setup: if Init had waited long enough to outlive the lock, the checks below would
    // test nothing.
    ASSERT_TRUE(lock->IsHeld());
    EXPECT_NE(GameSettings::GetInstallID(), installId) << "nothing could be read yet";
    const int waitsAtStart = waits;
    for (int i = 0; i < 5; ++i) GameSettings::SetUserName("set while locked " + std::to_string(i));
    GameSettings::SetSoundEnabled(false);
    EXPECT_EQ(waits, waitsAtStart) << "setters of a file known busy queue without waiting";
    EXPECT_EQ(GameSettings::GetUserName(), "set while locked 4");

    while (now < kLockSeconds + 1.0) frame(0.25f);
    EXPECT_FALSE(lock->IsHeld());
    // Values the run had not set are now taken from the file, the install id among them. The name
    // and the sound switch were set during the lock and win over what was stored.
    expectTheAccountKept();
    EXPECT_EQ(GameSettings::GetUserName(), "set while locked 4");
    EXPECT_FALSE(GameSettings::GetSoundEnabled());
    // The temporary id from the start must not be written over the stored one, or the next start
    // would lose the installation's identity.
    EXPECT_EQ(storedText(SQLITE_KEY_INSTALL_ID), installId);
    EXPECT_EQ(storedText(SQLITE_KEY_USER_NAME), "set while locked 4");

    // What the next start finds.
    GameSettings::Shutdown();
    GameSettings::Init();
    expectTheAccountKept();
    EXPECT_EQ(GameSettings::GetUserName(), "set while locked 4");
    EXPECT_FALSE(GameSettings::GetSoundEnabled());
    EXPECT_FALSE(exists("kvt_gamesettings.corrupt"));
}

TEST_F(SettingsLockedAtStartTest, ALoginMadeWhileTheFileWasBusyIsKeptOverTheStoredOne) {
    GameSettings::Init();
    // Set before the file could be read, so the later load has to skip this key while still
    // filling in the others.
    GameSettings::SetEmailLogin("player.two@mail.test");
    while (now < kLockSeconds + 1.0) frame(0.25f);
    EXPECT_EQ(GameSettings::GetInstallID(), installId);
    EXPECT_EQ(GameSettings::GetEmailLogin(), "player.two@mail.test");
    EXPECT_EQ(GameSettings::GetSessionID(), "session-8f3a9c1d77e2") << "what the run did not set is read";
    // Shows that the kept login was also written to the file, not just preferred in memory.
    restart();
    EXPECT_EQ(GameSettings::GetEmailLogin(), "player.two@mail.test");
}

TEST_F(SettingsLockTest, OnceASetterFindsTheFileBusyLaterSettersDoNotWaitAgain) {
    GameSettings::Init();
    auto* scheduler = cocos2d::Director::getInstance()->getScheduler();
    {
        gametest::HeldLock lock(path(), "BEGIN IMMEDIATE");
        int waits = 0;
        gametest::ScopedBusyWait wait([&](int) {
            ++waits;
            return false;
        });
        // The first setter still believes the file is free, so it is the one that waits. Its count
        // is the baseline for the rest.
        GameSettings::SetUserName("first");
        const int waitsOfTheFirst = waits;
        EXPECT_GT(waitsOfTheFirst, 0);
        GameSettings::SetCountry("se");
        GameSettings::SetTimesLoggedIn(4);
        // Replaces the queued "first" under the same key, so a single value per setting is left to
        // store.
        GameSettings::SetUserName("second");
        scheduler->update(1.1f);
        EXPECT_EQ(waits, waitsOfTheFirst) << "neither the setters nor the retry wait for the lock again";
    }
    // The failed retry doubled the delay to two seconds; 2.1 gets past it, and all three settings
    // are stored.
    scheduler->update(2.1f);
    restart();
    EXPECT_EQ(GameSettings::GetUserName(), "second");
    EXPECT_EQ(GameSettings::GetCountry(), "se");
    EXPECT_EQ(GameSettings::GetTimesLoggedIn(), 4);
}

// --- Damage ---

TEST_F(GameSettingsTest, ACheckThatReportsDamageKeepsTheFileAside) {
    GameSettings::Init();
    const std::string oldId = GameSettings::GetInstallID();
    GameSettings::Shutdown();
    gametest::BreakAnIndex(path());
    // Taken after the damage and before Init, so it is exactly what the copy set aside must
    // contain.
    const std::string damaged = readWritable("kvt_gamesettings");

    GameSettings::Init();
    EXPECT_EQ(readWritable("kvt_gamesettings.corrupt"), damaged);
    // A new id and a first run show that the store began again instead of going on with the
    // damaged file.
    EXPECT_NE(GameSettings::GetInstallID(), oldId);
    EXPECT_TRUE(GameSettings::IsFirstRun());
}

TEST_F(GameSettingsTest, AnEarlierDamagedCopyIsNeverOverwritten) {
    std::vector<std::string> damaged;
    for (int i = 0; i < 3; ++i) {
        GameSettings::Init();
        GameSettings::SetUserName("start " + std::to_string(i));
        GameSettings::Shutdown();
        std::string bytes = readWritable("kvt_gamesettings");
        // Fifteen characters and one digit again fill the sixteen bytes of the header, and the
        // digit makes each damaged file distinct.
        bytes.replace(0, 16, "NOT A DATABASE!" + std::to_string(i));
        std::ofstream(path(), std::ios::binary | std::ios::trunc) << bytes;
        damaged.push_back(bytes);
    }
    // Each Init sets aside the damage of the pass before it, so this extra one is needed for the
    // third file.
    GameSettings::Init();
    EXPECT_EQ(readWritable("kvt_gamesettings.corrupt"), damaged[0]);
    // The first copy keeps the plain name and later ones get a rising number.
    EXPECT_EQ(readWritable("kvt_gamesettings.corrupt.1"), damaged[1]);
    EXPECT_EQ(readWritable("kvt_gamesettings.corrupt.2"), damaged[2]);
}

// --- Values another build may have left ---

TEST_F(GameSettingsTest, ZeroLengthAndNullValuesReadAsEmpty) {
    GameSettings::Init();
    const std::string id = GameSettings::GetInstallID();
    GameSettings::SetUserName("someone");
    GameSettings::SetEmailLogin("player.one@mail.test");
    GameSettings::SetMobileUserID(77);
    GameSettings::SetIsLoggedIntoFacebook(true);
    GameSettings::Shutdown();
    // Rows with zero-length and NULL values, some marked as encrypted, cover text, numbers and
    // flags. SQLite returns a null pointer and length 0 for them, so the load must not expect a
    // terminator or a full-sized number.
    exec(
        "insert or replace into gamesettings values (1, x'', 0);"
        "insert or replace into gamesettings values (2, x'', 1);"
        "insert or replace into gamesettings values (4, NULL, 0);"
        "insert or replace into gamesettings values (7, NULL, 0);"
        "insert or replace into gamesettings values (12, NULL, 0);"
        "insert or replace into gamesettings values (24, x'', 0);"
        "insert or replace into gamesettings values (36, NULL, 1);");

    GameSettings::Init();
    // The id is unchanged, so the odd rows did not make the whole file count as damaged. They read
    // as empty text, 0 and false.
    EXPECT_EQ(GameSettings::GetInstallID(), id);
    EXPECT_EQ(GameSettings::GetUserName(), "");
    EXPECT_EQ(GameSettings::GetEmailLogin(), "");
    EXPECT_EQ(GameSettings::GetAnonUserID(), "");
    EXPECT_EQ(GameSettings::GetMobileUserID(), 0u);
    EXPECT_FALSE(GameSettings::GetIsLoggedIntoFacebook());
}
