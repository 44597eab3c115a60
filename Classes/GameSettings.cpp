#include "GameSettings.h"

#include "PushNotificationManager.h"

#include <curl/curl.h>
#include <sqlite3.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "DeviceID.h"
#include "FacebookImpl.h"
#include "Fonts.h"
#include "Helpers/SqliteUtil.h"
#include "LanguageChangeEvent.h"
#include "LocalNotificationManager.h"
#include "SettingsWriteQueue.h"
#include "StandInSwitch.h"
#include "Util.h"
#include "XTracker.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Log.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"

const char* const GameSettings::OS_ANDROID = "android";
const char* const GameSettings::OS_IOS = "ios";
const char* const GameSettings::OS_UNKNOWN = "unknown";

namespace {

const char kSettingsFileName[] = "kvt_gamesettings";
const char kSKU[] = "paid";
const char kConfigEndpointBase[] = "https://config.drawguess.example/drawguess";
const char kStaticEndpointBase[] = "https://static.drawguess.example";
const char kDrawingsEndpointBase[] = "https://drawings.drawguess.example";
const char kMainServerEndpointBase[] = "https://api.drawguess.example/";
const char kMobileDataServerEndpointBase[] = "https://data.drawguess.example/";
// Shipped builds have always signed with this value; the server side must hold the same one.
const char kServerSecret[] = "Tq7RvLm2XcZe9KsPw3Hd";
const char kDefaultLocale[] = "en_us";
constexpr size_t kInstallIdLength = 32;

// Seeds of the value scrambler. Files written by earlier builds are read with these, so they never
// change.
constexpr uint32_t kScrambleSeedA = 0x6A09E667u;
constexpr uint32_t kScrambleSeedB = 0xBB67AE85u;
constexpr uint32_t kScrambleSeedC = 0x3C6EF372u;
constexpr uint32_t kScrambleSeedD = 0xA54FF53Au;

struct Settings {
    char installId[kInstallIdLength + 1] = {};
    char userName[32] = {};
    char emailLogin[128] = {};
    char emailLoginPassword[64] = {};
    bool loggedIntoFacebook = false;
    bool soundOff = false;
    char sessionId[128] = {};
    unsigned long long mobileUserId = 0;
    char reserved8[256] = {};
    int32_t reserved9 = 1;
    int32_t selectedLanguage = 0;
    char reserved12[128] = {};
    bool loggedIntoSina = false;
    unsigned long long sinaUserId = 0;
    int32_t reserved15 = 0;
    bool reserved16 = false;
    bool reserved17 = false;
    bool reserved18 = false;
    int32_t firstLoginTime = 2147483647;
    bool alertsEnabled = true;
    unsigned long long xid = 0;
    int32_t gameCompleteNotificationTime = 0;
    int32_t timesLoggedIn = 0;
    unsigned char reserved24[68] = {};
    int32_t reserved25 = 0;
    int32_t reserved26 = 0;
    int32_t reserved27 = 0;
    int32_t reserved28 = 0;
    int32_t popupShownForVersion = 0;
    char country[25] = {};
    bool frictionlessFBLogin = false;
    bool reserved32 = false;
    int32_t reserved34 = 0;
    int32_t reserved35 = 0;
    char anonUserId[128] = {};
    char anonToken[256] = {};
    unsigned long long anonTokenExpiry = 0;
    char anonUserPassword[16] = {};
    char reserved40[16] = {};
    bool pushPopupDisabled = false;
    int32_t pushPopupCount = 0;
    bool pushPopupYesSelected = false;
    int32_t turnOffAdsPopupCount = 0;
    int32_t turnOffAdsPopupTime = 0;
    bool isGuest = false;
    int32_t loginVariant = 0;
    char socialToken[256] = {};
    char pendingStorePurchases[2048] = {};
    char pendingInviteCheck[160] = {};
    // One line a grant still out (request id, friends, coins, account), for every account on the device.
    char pendingInviteGrant[1024] = {};
    char paidVideosToday[64] = {};
    bool a2uMode = false;
    bool a2uNudgeNotify = false;
};

struct MemoryValues {
    bool firstRun = false;
    bool loggedIn = false;
    bool firstInstall = false;
    bool inventoryLoaded = false;
    bool accountCreated = false;
    bool showFacebookReward = false;
    bool facebookReadPermission = false;
    unsigned int newWordThreshold = 0;
    LoginType loginType = LOGIN_TYPE_NONE;
    std::string rewardMessage;
};

Settings TheSettings;
MemoryValues sMemory;
std::string sDeviceLocale = kDefaultLocale;
std::unordered_map<std::string, std::string> MapLocaleToLanguageName;
std::vector<__LanguageLocaleInfo> LanguageNameToLocale;

sqlite3* _Database = nullptr;
sqlite3_stmt* _GetValueStatement = nullptr;
sqlite3_stmt* _StoreValueStatement = nullptr;
sqlite3_stmt* _FetchShownWordsStatement = nullptr;
sqlite3_stmt* _AddShownWordsStatement = nullptr;
sqlite3_stmt* _DeleteAllShownWordsStatement = nullptr;

enum class Kind { Text, Flag, Int32, UInt64, Raw };

struct Slot {
    SqliteKey key;
    Kind kind;
    void* field;
    size_t size;
    bool scrambled;
};

#define TEXT(k, f, s) \
    { k, Kind::Text, TheSettings.f, sizeof(TheSettings.f), s }
#define FLAG(k, f) \
    { k, Kind::Flag, &TheSettings.f, sizeof(bool), false }
#define INT32(k, f) \
    { k, Kind::Int32, &TheSettings.f, sizeof(int32_t), false }
#define UINT64(k, f) \
    { k, Kind::UInt64, &TheSettings.f, sizeof(unsigned long long), false }

const std::vector<Slot>& slots() {
    static const std::vector<Slot> table = {
        TEXT(SQLITE_KEY_INSTALL_ID, installId, false),
        TEXT(SQLITE_KEY_USER_NAME, userName, false),
        TEXT(SQLITE_KEY_EMAIL_LOGIN, emailLogin, true),
        TEXT(SQLITE_KEY_EMAIL_LOGIN_PASSWORD, emailLoginPassword, true),
        FLAG(SQLITE_KEY_LOGGED_INTO_FACEBOOK, loggedIntoFacebook),
        FLAG(SQLITE_KEY_SOUND_OFF, soundOff),
        TEXT(SQLITE_KEY_SESSION_ID, sessionId, true),
        UINT64(SQLITE_KEY_MOBILE_USER_ID, mobileUserId),
        TEXT(SQLITE_KEY_RESERVED_8, reserved8, false),
        INT32(SQLITE_KEY_RESERVED_9, reserved9),
        INT32(SQLITE_KEY_SELECTED_LANGUAGE, selectedLanguage),
        TEXT(SQLITE_KEY_RESERVED_12, reserved12, false),
        FLAG(SQLITE_KEY_LOGGED_INTO_SINA, loggedIntoSina),
        UINT64(SQLITE_KEY_SINA_USER_ID, sinaUserId),
        INT32(SQLITE_KEY_RESERVED_15, reserved15),
        FLAG(SQLITE_KEY_RESERVED_16, reserved16),
        FLAG(SQLITE_KEY_RESERVED_17, reserved17),
        FLAG(SQLITE_KEY_RESERVED_18, reserved18),
        INT32(SQLITE_KEY_FIRST_LOGIN_TIME, firstLoginTime),
        FLAG(SQLITE_KEY_ALERTS_ENABLED, alertsEnabled),
        UINT64(SQLITE_KEY_XID, xid),
        INT32(SQLITE_KEY_GAME_COMPLETE_NOTIFICATION_TIME, gameCompleteNotificationTime),
        INT32(SQLITE_KEY_TIMES_LOGGED_IN, timesLoggedIn),
        {SQLITE_KEY_RESERVED_24, Kind::Raw, TheSettings.reserved24, sizeof(TheSettings.reserved24), false},
        INT32(SQLITE_KEY_RESERVED_25, reserved25),
        INT32(SQLITE_KEY_RESERVED_26, reserved26),
        INT32(SQLITE_KEY_RESERVED_27, reserved27),
        INT32(SQLITE_KEY_RESERVED_28, reserved28),
        INT32(SQLITE_KEY_POPUP_SHOWN_FOR_VERSION, popupShownForVersion),
        TEXT(SQLITE_KEY_COUNTRY, country, true),
        FLAG(SQLITE_KEY_FRICTIONLESS_FB_LOGIN, frictionlessFBLogin),
        FLAG(SQLITE_KEY_RESERVED_32, reserved32),
        INT32(SQLITE_KEY_RESERVED_34, reserved34),
        INT32(SQLITE_KEY_RESERVED_35, reserved35),
        TEXT(SQLITE_KEY_ANON_USER_ID, anonUserId, true),
        TEXT(SQLITE_KEY_ANON_TOKEN, anonToken, true),
        UINT64(SQLITE_KEY_ANON_TOKEN_EXPIRY, anonTokenExpiry),
        TEXT(SQLITE_KEY_ANON_USER_PASSWORD, anonUserPassword, true),
        TEXT(SQLITE_KEY_RESERVED_40, reserved40, false),
        FLAG(SQLITE_KEY_PUSH_POPUP_DISABLED, pushPopupDisabled),
        INT32(SQLITE_KEY_PUSH_POPUP_COUNT, pushPopupCount),
        FLAG(SQLITE_KEY_PUSH_POPUP_YES_SELECTED, pushPopupYesSelected),
        INT32(SQLITE_KEY_TURN_OFF_ADS_POPUP_COUNT, turnOffAdsPopupCount),
        INT32(SQLITE_KEY_TURN_OFF_ADS_POPUP_TIME, turnOffAdsPopupTime),
        FLAG(SQLITE_KEY_IS_GUEST, isGuest),
        INT32(SQLITE_KEY_LOGIN_VARIANT, loginVariant),
        TEXT(SQLITE_KEY_SOCIAL_TOKEN, socialToken, true),
        TEXT(SQLITE_KEY_PENDING_STORE_PURCHASES, pendingStorePurchases, true),
        TEXT(SQLITE_KEY_PENDING_INVITE_CHECK, pendingInviteCheck, false),
        TEXT(SQLITE_KEY_PENDING_INVITE_GRANT, pendingInviteGrant, false),
        TEXT(SQLITE_KEY_PAID_VIDEOS_TODAY, paidVideosToday, false),
    };
    return table;
}

#undef TEXT
#undef FLAG
#undef INT32
#undef UINT64

const Slot* slotOf(SqliteKey key) {
    for (const Slot& slot : slots()) {
        if (slot.key == key) return &slot;
    }
    return nullptr;
}

// The longest prefix of text that fits capacity - 1 bytes without splitting a UTF-8 character.
size_t fittingLength(const char* text, size_t length, size_t capacity) {
    if (length < capacity) return length;
    size_t cut = capacity - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

void copyText(char* field, size_t capacity, const char* text, size_t length) {
    const size_t kept = fittingLength(text, length, capacity);
    std::memset(field, 0, capacity);
    std::memcpy(field, text, kept);
}

std::string textOf(const char* field) {
    return field;
}

// Numbers are stored least significant byte first whatever the host's order.
std::vector<unsigned char> littleEndian(unsigned long long value, size_t bytes) {
    std::vector<unsigned char> out(bytes);
    for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
    return out;
}

unsigned long long fromLittleEndian(const std::vector<unsigned char>& bytes, size_t width) {
    unsigned long long value = 0;
    for (size_t i = 0; i < width && i < bytes.size(); ++i)
        value |= static_cast<unsigned long long>(bytes[i]) << (8 * i);
    return value;
}

uint32_t rotr(uint32_t value, unsigned bits) {
    return (value >> bits) | (value << (32 - bits));
}

// --- The file ---

void CloseDatabase() {
    if (_Database == nullptr) return;
    SqliteUtil::Finalize({&_GetValueStatement, &_StoreValueStatement, &_FetchShownWordsStatement,
                          &_AddShownWordsStatement, &_DeleteAllShownWordsStatement});
    sqlite3_close(_Database);
    _Database = nullptr;
}

// A damaged file is kept beside the new one: it holds the install id and the account, which a person
// may still want back.
void replaceDamagedFile(const std::string& path) {
    const std::string copy = SqliteUtil::SetAside(path);
    if (!copy.empty()) {
        cocos2d::log("GameSettings: kept the damaged settings file as %s; starting a new one", copy.c_str());
        return;
    }
    cocos2d::log("GameSettings: could not keep the damaged settings file %s aside; removing it",
                 path.c_str());
    cocos2d::FileUtils::getInstance()->removeFile(path);
    cocos2d::FileUtils::getInstance()->removeFile(path + "-journal");
}

// What opening the file came to.
enum class FileState { Open, Busy, Missing };

FileState InitDatabase(bool allowRetry, bool waitWhenBusy);

// Starts over with a new file when the check found this one damaged (never when it merely could not
// be checked).
FileState retryWithNewFile(const std::string& path, bool allowRetry, bool waitWhenBusy) {
    CloseDatabase();
    if (!allowRetry) return FileState::Missing;
    replaceDamagedFile(path);
    return InitDatabase(false, waitWhenBusy);
}

// Without waiting, a statement that meets another connection's lock gives up at once.
void setWaitWhenBusy(sqlite3* db, bool wait) {
    if (wait) {
        SqliteUtil::WaitWhenBusy(db);
        return;
    }
    sqlite3_busy_handler(db, nullptr, nullptr);
}

FileState InitDatabase(bool allowRetry, bool waitWhenBusy) {
    const std::string path = GameSettings::GetSettingsFilePath();
    _Database = SqliteUtil::OpenPrivate(path);
    if (_Database == nullptr) return FileState::Missing;
    setWaitWhenBusy(_Database, waitWhenBusy);
    const SqliteUtil::Integrity integrity = SqliteUtil::CheckIntegrity(_Database);
    if (integrity != SqliteUtil::Integrity::Good) {
        if (waitWhenBusy) {
            cocos2d::log("GameSettings: integrity check of %s failed: %s", path.c_str(),
                         SqliteUtil::ErrorText(_Database).c_str());
        }
        if (integrity == SqliteUtil::Integrity::Damaged)
            return retryWithNewFile(path, allowRetry, waitWhenBusy);
        // Locked by another process past the busy timeout, or unreadable for now: the file is kept as
        // it is, and the settings stay in memory until it can be opened.
        if (waitWhenBusy) {
            cocos2d::log("GameSettings: %s is left untouched; settings stay in memory until it is free",
                         path.c_str());
        }
        CloseDatabase();
        return FileState::Busy;
    }
    sqlite3_exec(
        _Database,
        "create table if not exists gamesettings (key INTEGER PRIMARY KEY, value BLOB, encrypt INTEGER);",
        nullptr, nullptr, nullptr);
    sqlite3_exec(_Database, "pragma journal_mode=TRUNCATE;", nullptr, nullptr, nullptr);
    sqlite3_exec(_Database, "create table if not exists shown_words (word_id INTEGER PRIMARY KEY);", nullptr,
                 nullptr, nullptr);
    const int journal = sqlite3_exec(_Database, "pragma journal_mode=TRUNCATE;", nullptr, nullptr, nullptr);
    if (SqliteUtil::IsDamage(journal)) {
        cocos2d::log("GameSettings: %s cannot be written: %s", path.c_str(),
                     SqliteUtil::ErrorText(_Database).c_str());
        return retryWithNewFile(path, allowRetry, waitWhenBusy);
    }
    _GetValueStatement = SqliteUtil::Prepare(_Database, "select value,encrypt from gamesettings where key=?");
    _StoreValueStatement =
        SqliteUtil::Prepare(_Database, "insert or replace into gamesettings values (?,?,?)");
    _FetchShownWordsStatement = SqliteUtil::Prepare(_Database, "select word_id from shown_words");
    _AddShownWordsStatement = SqliteUtil::Prepare(_Database, "insert or replace into shown_words values (?)");
    _DeleteAllShownWordsStatement = SqliteUtil::Prepare(_Database, "delete from shown_words");
    setWaitWhenBusy(_Database, true);
    return FileState::Open;
}

// One write of bytes already scrambled as asked; false when the file refused it.
bool writeValue(int key, const std::vector<unsigned char>& bytes, bool scrambled) {
    if (_StoreValueStatement == nullptr) return false;
    sqlite3_bind_int(_StoreValueStatement, 1, key);
    sqlite3_bind_blob(_StoreValueStatement, 2, bytes.data(), static_cast<int>(bytes.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int(_StoreValueStatement, 3, scrambled ? 1 : 0);
    const int result = sqlite3_step(_StoreValueStatement);
    sqlite3_reset(_StoreValueStatement);
    // The bound copy may hold a secret; it goes now rather than at the next store.
    sqlite3_clear_bindings(_StoreValueStatement);
    return result == SQLITE_DONE;
}

// A retry of a refused write: the lock it met is likely still held, and the main thread must not
// wait for it again.
bool writeValueWithoutWaiting(int key, const std::vector<unsigned char>& bytes, bool scrambled) {
    if (_Database == nullptr) return false;
    setWaitWhenBusy(_Database, false);
    const bool stored = writeValue(key, bytes, scrambled);
    setWaitWhenBusy(_Database, true);
    return stored;
}

bool reopenSettingsFile();

SettingsWriteQueue& pendingWrites() {
    // Never destroyed: it may still be scheduled when the process ends.
    static auto* queue = new SettingsWriteQueue(writeValueWithoutWaiting, reopenSettingsFile);
    return *queue;
}

void StoreSetting(SqliteKey key, std::vector<unsigned char> bytes, bool scramble) {
    if (scramble) GameSettings::doSqliteCrypt(bytes);
    // The file is known busy: the write joins the waiting ones rather than meet the lock again.
    if (pendingWrites().IsWaiting()) {
        pendingWrites().Add(key, std::move(bytes), scramble);
        return;
    }
    if (_StoreValueStatement == nullptr) return;
    if (writeValue(key, bytes, scramble)) return;
    // The value is already in memory and on screen; it must reach the file too.
    cocos2d::log("GameSettings: setting %d was not stored (%s); trying again", static_cast<int>(key),
                 SqliteUtil::ErrorText(_Database).c_str());
    pendingWrites().Add(key, std::move(bytes), scramble);
}

// Writes the field of the key as it now stands in the record.
void StoreField(SqliteKey key) {
    const Slot* slot = slotOf(key);
    if (slot == nullptr) return;
    switch (slot->kind) {
        case Kind::Text: {
            const char* text = static_cast<const char*>(slot->field);
            std::vector<unsigned char> bytes(text, text + std::strlen(text) + 1);
            StoreSetting(key, std::move(bytes), slot->scrambled);
            return;
        }
        case Kind::Flag:
            StoreSetting(key, {static_cast<unsigned char>(*static_cast<bool*>(slot->field) ? 1 : 0)}, false);
            return;
        case Kind::Int32:
            StoreSetting(key, littleEndian(static_cast<uint32_t>(*static_cast<int32_t*>(slot->field)), 4),
                         false);
            return;
        case Kind::UInt64:
            StoreSetting(key, littleEndian(*static_cast<unsigned long long*>(slot->field), 8), false);
            return;
        case Kind::Raw: {
            const auto* raw = static_cast<const unsigned char*>(slot->field);
            StoreSetting(key, std::vector<unsigned char>(raw, raw + slot->size), false);
            return;
        }
    }
}

bool LoadSetting(SqliteKey key, std::vector<unsigned char>& bytes) {
    if (_GetValueStatement == nullptr) return false;
    sqlite3_bind_int(_GetValueStatement, 1, key);
    if (sqlite3_step(_GetValueStatement) != SQLITE_ROW) {
        sqlite3_reset(_GetValueStatement);
        return false;
    }
    const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(_GetValueStatement, 0));
    const int length = sqlite3_column_bytes(_GetValueStatement, 0);
    bytes.assign(blob, blob + (blob != nullptr ? length : 0));
    if (sqlite3_column_int(_GetValueStatement, 1) == 1) GameSettings::doSqliteCrypt(bytes);
    sqlite3_reset(_GetValueStatement);
    return true;
}

// Copies the stored bytes into the field; a value wider than its field is cut to fit, a text keeping
// its terminator.
void LoadField(const Slot& slot) {
    std::vector<unsigned char> bytes;
    if (!LoadSetting(slot.key, bytes)) return;
    switch (slot.kind) {
        case Kind::Text: {
            // A zero-length or null value is the empty text.
            const char* text = bytes.empty() ? "" : reinterpret_cast<const char*>(bytes.data());
            copyText(static_cast<char*>(slot.field), slot.size, text, strnlen(text, bytes.size()));
            return;
        }
        case Kind::Flag:
            if (!bytes.empty()) *static_cast<bool*>(slot.field) = bytes[0] != 0;
            return;
        case Kind::Int32:
            *static_cast<int32_t*>(slot.field) = static_cast<int32_t>(fromLittleEndian(bytes, 4));
            return;
        case Kind::UInt64:
            *static_cast<unsigned long long*>(slot.field) = fromLittleEndian(bytes, 8);
            return;
        case Kind::Raw:
            std::memset(slot.field, 0, slot.size);
            if (!bytes.empty()) std::memcpy(slot.field, bytes.data(), std::min(bytes.size(), slot.size));
            return;
    }
}

bool hasInstallId() {
    return std::any_of(std::begin(TheSettings.installId),
                       std::begin(TheSettings.installId) + kInstallIdLength, [](char c) { return c != 0; });
}

// The file was busy at start and is open now: what it holds replaces what this run only assumed (the
// install id made up for it, the empty login), except the values this run set itself meanwhile,
// which are newer and wait to be written. An install id the file does not have yet is stored.
void mergeStoredSettings() {
    const std::string assumedInstallId = TheSettings.installId;
    for (const Slot& slot : slots()) {
        if (!pendingWrites().Holds(slot.key)) LoadField(slot);
    }
    if (TheSettings.installId != assumedInstallId) {
        sMemory.firstRun = false;
        cocos2d::log("GameSettings: the settings file is free again; its install id and account are back");
        return;
    }
    StoreField(SQLITE_KEY_INSTALL_ID);
}

bool reopenSettingsFile() {
    if (InitDatabase(true, false) != FileState::Open) return false;
    mergeStoredSettings();
    return true;
}

template <size_t N>
void setText(char (&field)[N], SqliteKey key, const std::string& text) {
    copyText(field, N, text.data(), text.size());
    StoreField(key);
}

template <typename T>
void setValue(T& field, SqliteKey key, T value) {
    field = value;
    StoreField(key);
}

void fillLocaleTables() {
    static const std::pair<const char*, const char*> kLanguages[] = {
        {"en_us", "English"},    {"de_de", "Deutsch"},    {"fr_fr", "Français"}, {"es_es", "Español"},
        {"it_it", "Italiano"},   {"da_dk", "Dansk"},      {"no_no", "Norsk"},    {"sv_se", "Svenska"},
        {"nl_nl", "Nederlands"}, {"pt_br", "Português"},  {"ja_jp", "日本語"},   {"ko_kr", "한국어"},
        {"zh_tw", "中文(繁體)"}, {"zh_cn", "中文(简体)"},
    };
    if (MapLocaleToLanguageName.empty()) {
        MapLocaleToLanguageName["en"] = "English";
        for (const auto& [locale, name] : kLanguages) MapLocaleToLanguageName[locale] = name;
    }
    if (LanguageNameToLocale.empty()) {
        for (const auto& [locale, name] : kLanguages) LanguageNameToLocale.emplace_back(name, locale);
    }
}

std::string configured(const char* variable, const std::string& fallback) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0' ? value : fallback;
}

}  // namespace

// --- Start-up and storage ---

std::string GameSettings::GetSettingsFilePath() {
    return cocos2d::FileUtils::getInstance()->getWritablePath() + kSettingsFileName;
}

void GameSettings::Init() {
    fillLocaleTables();
    const FileState file = InitDatabase(true, true);
    LoadAllSettingsFromLocalStore();
    if (!hasInstallId()) {
        const std::string id = Util::GenerateUniqueID(kInstallIdLength);
        copyText(TheSettings.installId, sizeof(TheSettings.installId), id.data(), id.size());
        // A busy file may well hold an install id: it is read, not overwritten, once the file is free.
        if (file != FileState::Busy) StoreField(SQLITE_KEY_INSTALL_ID);
        sMemory.firstRun = true;
    }
    if (file == FileState::Busy) pendingWrites().WaitForFile();
}

bool GameSettings::IsWaitingForFile() {
    return pendingWrites().IsWaitingForFile();
}

void GameSettings::LoadAllSettingsFromLocalStore() {
    for (const Slot& slot : slots()) LoadField(slot);
}

void GameSettings::Shutdown() {
    // A last try for writes the file refused; what it still refuses is lost with the process.
    pendingWrites().Flush();
    pendingWrites().Clear();
    CloseDatabase();
    TheSettings = Settings();
    sMemory = MemoryValues();
    sDeviceLocale = kDefaultLocale;
}

void GameSettings::doSqliteCrypt(std::vector<unsigned char>& bytes) {
    uint32_t a = kScrambleSeedA;
    uint32_t b = kScrambleSeedB;
    uint32_t c = kScrambleSeedC;
    uint32_t d = kScrambleSeedD;
    for (unsigned char& byte : bytes) {
        const uint32_t f = a - rotr(d, 5);
        a = d ^ rotr(c, 15);
        const uint32_t g = f + a;
        byte = static_cast<unsigned char>(byte ^ (g % 255));
        d = c + b;
        c = f + b;
        b = g;
    }
}

// --- Stored settings ---

std::string GameSettings::GetInstallID() {
    return textOf(TheSettings.installId);
}
std::string GameSettings::GetUserName() {
    return textOf(TheSettings.userName);
}
void GameSettings::SetUserName(const std::string& name) {
    setText(TheSettings.userName, SQLITE_KEY_USER_NAME, name);
}
std::string GameSettings::GetEmailLogin() {
    return textOf(TheSettings.emailLogin);
}
void GameSettings::SetEmailLogin(const std::string& email) {
    setText(TheSettings.emailLogin, SQLITE_KEY_EMAIL_LOGIN, email);
}
std::string GameSettings::GetEmailLoginPassword() {
    return textOf(TheSettings.emailLoginPassword);
}
void GameSettings::SetEmailLoginPassword(const std::string& password) {
    setText(TheSettings.emailLoginPassword, SQLITE_KEY_EMAIL_LOGIN_PASSWORD, password);
}
bool GameSettings::GetIsLoggedIntoFacebook() {
    return TheSettings.loggedIntoFacebook;
}

void GameSettings::SetIsLoggedIntoFacebook(bool on) {
    if (on) {
        XTracker::GetTracker()->setXid(std::to_string(TheSettings.mobileUserId));
        XTracker::GetTracker()->SetXIDOld(FacebookImpl::GetInstance()->GetUserID().c_str());
    }
    setValue(TheSettings.loggedIntoFacebook, SQLITE_KEY_LOGGED_INTO_FACEBOOK, on);
}

bool GameSettings::GetSoundEnabled() {
    return !TheSettings.soundOff;
}

void GameSettings::SetSoundEnabled(bool on) {
    auto* audio = CocosDenshion::SimpleAudioEngine::getInstance();
    audio->setBackgroundMusicVolume(on ? 1.0f : 0.0f);
    audio->setEffectsVolume(on ? 1.0f : 0.0f);
    setValue(TheSettings.soundOff, SQLITE_KEY_SOUND_OFF, !on);
}

std::string GameSettings::GetSessionID() {
    return textOf(TheSettings.sessionId);
}
void GameSettings::SetSessionID(const std::string& sessionId) {
    setText(TheSettings.sessionId, SQLITE_KEY_SESSION_ID, sessionId);
}
unsigned long long GameSettings::GetMobileUserID() {
    return TheSettings.mobileUserId;
}

void GameSettings::SetMobileUserID(unsigned long long id) {
    if (id == 0) {
        XTracker::GetTracker()->ClearXIDOld();
    } else if (!TheSettings.loggedIntoFacebook) {
        XTracker::GetTracker()->setXid(std::to_string(id));
        XTracker::GetTracker()->SetXIDOld(std::to_string(id).c_str());
    }
    setValue(TheSettings.mobileUserId, SQLITE_KEY_MOBILE_USER_ID, id);
}

bool GameSettings::GetIsLoggedIntoSina() {
    return TheSettings.loggedIntoSina;
}
int GameSettings::GetFirstLoginTime() {
    return TheSettings.firstLoginTime;
}

void GameSettings::UpdateFirstLoginTime(int t) {
    if (t < TheSettings.firstLoginTime)
        setValue(TheSettings.firstLoginTime, SQLITE_KEY_FIRST_LOGIN_TIME, int32_t{t});
}

bool GameSettings::GetAlertsEnabled() {
    return TheSettings.alertsEnabled;
}

void GameSettings::SetAlertsEnabled(bool on) {
    if (!on) LocalNotificationManager::DisableNotifications();
    setValue(TheSettings.alertsEnabled, SQLITE_KEY_ALERTS_ENABLED, on);
}

unsigned long long GameSettings::GetXID() {
    return TheSettings.xid;
}
void GameSettings::SetXID(unsigned long long xid) {
    setValue(TheSettings.xid, SQLITE_KEY_XID, xid);
}
int GameSettings::GetLastChatNotificationTime() {
    return TheSettings.gameCompleteNotificationTime;
}

void GameSettings::UpdateGameCompleteNotificationTime(int t) {
    if (t > TheSettings.gameCompleteNotificationTime) {
        setValue(TheSettings.gameCompleteNotificationTime, SQLITE_KEY_GAME_COMPLETE_NOTIFICATION_TIME,
                 int32_t{t});
    }
}

int GameSettings::GetTimesLoggedIn() {
    return TheSettings.timesLoggedIn;
}
void GameSettings::SetTimesLoggedIn(int times) {
    setValue(TheSettings.timesLoggedIn, SQLITE_KEY_TIMES_LOGGED_IN, int32_t{times});
}
int GameSettings::getPopupShownForVersion() {
    return TheSettings.popupShownForVersion;
}
void GameSettings::setPopupShownForVersion(int version) {
    setValue(TheSettings.popupShownForVersion, SQLITE_KEY_POPUP_SHOWN_FOR_VERSION, int32_t{version});
}
std::string GameSettings::GetCountry() {
    return textOf(TheSettings.country);
}
void GameSettings::SetCountry(const std::string& country) {
    setText(TheSettings.country, SQLITE_KEY_COUNTRY, country);
}

bool GameSettings::GetFrictionlessFBLogin() {
    return TheSettings.emailLogin[0] != '\0' && TheSettings.emailLoginPassword[0] != '\0' &&
           TheSettings.frictionlessFBLogin;
}

void GameSettings::SetFrictionlessFBLogin(bool on) {
    setValue(TheSettings.frictionlessFBLogin, SQLITE_KEY_FRICTIONLESS_FB_LOGIN, on);
}
std::string GameSettings::GetAnonUserID() {
    return textOf(TheSettings.anonUserId);
}
void GameSettings::SetAnonUserID(const std::string& id) {
    setText(TheSettings.anonUserId, SQLITE_KEY_ANON_USER_ID, id);
}
std::string GameSettings::GetSocialToken() {
    return textOf(TheSettings.socialToken);
}
void GameSettings::SetSocialToken(const std::string& token) {
    setText(TheSettings.socialToken, SQLITE_KEY_SOCIAL_TOKEN, token);
}
std::string GameSettings::GetAnonToken() {
    return textOf(TheSettings.anonToken);
}
void GameSettings::SetAnonToken(const std::string& token) {
    setText(TheSettings.anonToken, SQLITE_KEY_ANON_TOKEN, token);
}
void GameSettings::SetAnonTokenExpiry(unsigned long long expiry) {
    setValue(TheSettings.anonTokenExpiry, SQLITE_KEY_ANON_TOKEN_EXPIRY, expiry);
}
bool GameSettings::GetIsAnonTokenExpired(unsigned long long now) {
    return now >= TheSettings.anonTokenExpiry;
}
unsigned long long GameSettings::GetAnonTokenExpiry() {
    return TheSettings.anonTokenExpiry;
}
std::string GameSettings::GetAnonUserPassword() {
    return textOf(TheSettings.anonUserPassword);
}
void GameSettings::SetAnonUserPassword(const std::string& password) {
    setText(TheSettings.anonUserPassword, SQLITE_KEY_ANON_USER_PASSWORD, password);
}
bool GameSettings::GetIsPushNotificationPopupDisabled() {
    return TheSettings.pushPopupDisabled;
}
void GameSettings::DisablePushNotificationPopUp() {
    setValue(TheSettings.pushPopupDisabled, SQLITE_KEY_PUSH_POPUP_DISABLED, true);
}
int GameSettings::GetIOSPushNotificationCount() {
    return TheSettings.pushPopupCount;
}

void GameSettings::UpdateTotalIOSPushNotificationCount() {
    TheSettings.pushPopupCount += 1;
    const auto limit = static_cast<int>(PushNotificationManager::GetTotalPopCount());
    if (TheSettings.pushPopupCount >= limit)
        setValue(TheSettings.pushPopupDisabled, SQLITE_KEY_PUSH_POPUP_DISABLED, true);
    StoreField(SQLITE_KEY_PUSH_POPUP_COUNT);
}

bool GameSettings::HasPushNotificationPopupYesSelected() {
    return TheSettings.pushPopupYesSelected;
}
void GameSettings::MarkPushNotificationPopupYesSelected() {
    setValue(TheSettings.pushPopupYesSelected, SQLITE_KEY_PUSH_POPUP_YES_SELECTED, true);
}
int GameSettings::GetNumTimesTurnOffAdsPopupShown() {
    return TheSettings.turnOffAdsPopupCount;
}
void GameSettings::SetNumTimesTurnOffAdsPopupShown(int times) {
    setValue(TheSettings.turnOffAdsPopupCount, SQLITE_KEY_TURN_OFF_ADS_POPUP_COUNT, int32_t{times});
}
int GameSettings::GetLastTimeTurnOffAdsPopupShown() {
    return TheSettings.turnOffAdsPopupTime;
}
void GameSettings::SetLastTimeTurnOffAdsPopupShown(int time) {
    setValue(TheSettings.turnOffAdsPopupTime, SQLITE_KEY_TURN_OFF_ADS_POPUP_TIME, int32_t{time});
}
std::string GameSettings::GetPendingStorePurchases() {
    return textOf(TheSettings.pendingStorePurchases);
}
void GameSettings::SetPendingStorePurchases(const std::string& pending) {
    setText(TheSettings.pendingStorePurchases, SQLITE_KEY_PENDING_STORE_PURCHASES, pending);
}
std::string GameSettings::GetPendingInviteCheck() {
    return textOf(TheSettings.pendingInviteCheck);
}
void GameSettings::SetPendingInviteCheck(const std::string& pending) {
    setText(TheSettings.pendingInviteCheck, SQLITE_KEY_PENDING_INVITE_CHECK, pending);
}
std::string GameSettings::GetPendingInviteGrant() {
    return textOf(TheSettings.pendingInviteGrant);
}
void GameSettings::SetPendingInviteGrant(const std::string& pending) {
    setText(TheSettings.pendingInviteGrant, SQLITE_KEY_PENDING_INVITE_GRANT, pending);
}
std::string GameSettings::GetPaidVideosToday() {
    return textOf(TheSettings.paidVideosToday);
}
void GameSettings::SetPaidVideosToday(const std::string& paid) {
    setText(TheSettings.paidVideosToday, SQLITE_KEY_PAID_VIDEOS_TODAY, paid);
}
bool GameSettings::IsGuest() {
    return TheSettings.isGuest;
}
void GameSettings::SetIsGuest(bool guest) {
    setValue(TheSettings.isGuest, SQLITE_KEY_IS_GUEST, guest);
}
int GameSettings::GetLoginVariant() {
    return TheSettings.loginVariant;
}
void GameSettings::SetLoginVariant(int variant) {
    setValue(TheSettings.loginVariant, SQLITE_KEY_LOGIN_VARIANT, int32_t{variant});
}

void GameSettings::ClearSessionData() {
    PushNotificationManager::RemovePushToken();
    SetSessionID("");
    SetCountry("");
    SetUserName("");
    SetMobileUserID(0);
    SetEmailLogin("");
    SetEmailLoginPassword("");
    sMemory.loggedIn = false;
    setValue(TheSettings.loggedIntoFacebook, SQLITE_KEY_LOGGED_INTO_FACEBOOK, false);
    setValue(TheSettings.loggedIntoSina, SQLITE_KEY_LOGGED_INTO_SINA, false);
    setValue(TheSettings.frictionlessFBLogin, SQLITE_KEY_FRICTIONLESS_FB_LOGIN, false);
    sMemory.accountCreated = false;
    sMemory.loginType = LOGIN_TYPE_NONE;
    setValue(TheSettings.isGuest, SQLITE_KEY_IS_GUEST, false);
}

// --- Social ids ---

int GameSettings::GetSNID() {
    if (TheSettings.loggedIntoFacebook) return 1;
    if (TheSettings.loggedIntoSina) return 30;
    if (sMemory.loggedIn) return 31;
    return 24;
}

std::string GameSettings::GetSNIDString() {
    return std::to_string(GetSNID());
}

std::string GameSettings::GetSNUID() {
    if (TheSettings.loggedIntoFacebook) return FacebookImpl::GetInstance()->GetUserID();
    if (TheSettings.loggedIntoSina) return std::to_string(TheSettings.sinaUserId);
    if (sMemory.loggedIn) return std::to_string(TheSettings.mobileUserId);
    return "";
}

// --- Kept in memory only ---

bool GameSettings::IsFirstRun() {
    return sMemory.firstRun;
}
void GameSettings::SetFirstRun(bool on) {
    sMemory.firstRun = on;
}
bool GameSettings::GetIsLoggedIn() {
    return sMemory.loggedIn;
}
void GameSettings::SetIsLoggedIn(bool on) {
    sMemory.loggedIn = on;
}
bool GameSettings::IsFirstInstall() {
    return sMemory.firstInstall;
}
void GameSettings::SetFirstInstall(bool on) {
    sMemory.firstInstall = on;
}
bool GameSettings::GetInventoryLoaded() {
    return sMemory.inventoryLoaded;
}
void GameSettings::SetInventoryLoaded(bool on) {
    sMemory.inventoryLoaded = on;
}
bool GameSettings::GetIsAccountCreated() {
    return sMemory.accountCreated;
}
void GameSettings::SetIsAccountCreate(bool on) {
    sMemory.accountCreated = on;
}
bool GameSettings::GetShowFacebookReward() {
    return sMemory.showFacebookReward;
}
void GameSettings::SetShowFacebookReward(bool on) {
    sMemory.showFacebookReward = on;
}
bool GameSettings::GetFacebookReadPermission() {
    return sMemory.facebookReadPermission;
}
void GameSettings::SetFacebookReadPermission(bool on) {
    sMemory.facebookReadPermission = on;
}
unsigned int GameSettings::GetNewWordThreshold() {
    return sMemory.newWordThreshold;
}
void GameSettings::SetNewWordThreshold(unsigned int threshold) {
    sMemory.newWordThreshold = threshold;
}
bool GameSettings::GetA2uMode() {
    return TheSettings.a2uMode;
}
void GameSettings::SetA2UMode(bool on) {
    TheSettings.a2uMode = on;
}
bool GameSettings::GetA2uNudgeNotify() {
    return TheSettings.a2uNudgeNotify;
}
void GameSettings::SetA2UNudgeNotify(bool on) {
    TheSettings.a2uNudgeNotify = on;
}
LoginType GameSettings::GetLoginInType() {
    return sMemory.loginType;
}
void GameSettings::SetLoginInType(LoginType type) {
    sMemory.loginType = type;
}
void GameSettings::SetRewardString(const std::string& message) {
    sMemory.rewardMessage = message;
}

// --- Locale ---

std::string GameSettings::GetDeviceLocale() {
    using cocos2d::LanguageType;
    auto* app = cocos2d::Application::getInstance();
    const LanguageType language = app != nullptr ? app->getCurrentLanguage() : LanguageType::ENGLISH;
    switch (language) {
        case LanguageType::GERMAN:
            sDeviceLocale = "de_de";
            break;
        case LanguageType::FRENCH:
            sDeviceLocale = "fr_fr";
            break;
        case LanguageType::SPANISH:
            sDeviceLocale = "es_es";
            break;
        case LanguageType::ITALIAN:
            sDeviceLocale = "it_it";
            break;
        case LanguageType::DANISH:
            sDeviceLocale = "da_dk";
            break;
        case LanguageType::NORWEGIAN:
            sDeviceLocale = "no_no";
            break;
        case LanguageType::SWEDISH:
            sDeviceLocale = "sv_se";
            break;
        case LanguageType::DUTCH:
            sDeviceLocale = "nl_nl";
            break;
        case LanguageType::PORTUGUESE:
            sDeviceLocale = "pt_br";
            break;
        case LanguageType::JAPANESE:
            sDeviceLocale = "ja_jp";
            break;
        case LanguageType::KOREAN:
            sDeviceLocale = "ko_kr";
            break;
        case LanguageType::CHINESE_TRADITIONAL:
            sDeviceLocale = "zh_tw";
            break;
        case LanguageType::CHINESE:
            sDeviceLocale = "zh_cn";
            break;
        default:
            sDeviceLocale = kDefaultLocale;
            break;
    }
    return sDeviceLocale;
}

std::string GameSettings::GetDefaultLocale() {
    return kDefaultLocale;
}

Language GameSettings::GetLanguageCode(const std::string& locale) {
    fillLocaleTables();
    for (size_t i = 0; i < LanguageNameToLocale.size(); ++i) {
        if (LanguageNameToLocale[i].locale == locale) return static_cast<Language>(LANGUAGE_EN_US + i);
    }
    return LANGUAGE_EN_US;
}

std::string GameSettings::GetLanguageStr(Language code) {
    fillLocaleTables();
    if (code == LANGUAGE_DEVICE) code = GetLanguageCode(GetDeviceLocale());
    if (code < LANGUAGE_DE_DE || code >= LANGUAGE_COUNT) return kDefaultLocale;
    return LanguageNameToLocale[static_cast<size_t>(code - LANGUAGE_EN_US)].locale;
}

std::string GameSettings::GetSelectedLocale() {
    if (TheSettings.selectedLanguage < 0 || TheSettings.selectedLanguage >= LANGUAGE_COUNT)
        TheSettings.selectedLanguage = 0;
    return GetLanguageStr(static_cast<Language>(TheSettings.selectedLanguage));
}

void GameSettings::SetSelectedLocale(const std::string& locale) {
    const Language code = GetLanguageCode(locale);
    if (code == TheSettings.selectedLanguage) return;
    TheSettings.selectedLanguage = code;
    Fonts::Refresh(locale);
    StoreField(SQLITE_KEY_SELECTED_LANGUAGE);
    LanguageChangeEvent event;
    EventManager::GetInstance()->FireEvent(&event);
}

bool GameSettings::IsLocaleSupported(const std::string& locale) {
    fillLocaleTables();
    return MapLocaleToLanguageName.count(locale) != 0;
}

const std::unordered_map<std::string, std::string>& GameSettings::GetLocaleToLanguageNameMap() {
    fillLocaleTables();
    return MapLocaleToLanguageName;
}

const std::vector<__LanguageLocaleInfo>& GameSettings::GetLanguageNameToLocaleVec() {
    fillLocaleTables();
    return LanguageNameToLocale;
}

// --- Edition, platform and hosts ---

// The edition this run plays as: "free" only when CC_EDITION says so; unset or unknown, the paid one.
std::string GameSettings::GetSKU() {
    return StandInSwitch::Read("CC_EDITION", {kSKU, "free"}, kSKU);
}
bool GameSettings::GetIsFreeVersion() {
    return GetSKU() == "free";
}

std::string GameSettings::GetOS() {
    using Platform = cocos2d::Application::Platform;
    auto* app = cocos2d::Application::getInstance();
    if (app == nullptr) return OS_UNKNOWN;
    const Platform platform = app->getTargetPlatform();
    if (platform == Platform::OS_ANDROID) return OS_ANDROID;
    if (platform == Platform::OS_IPHONE || platform == Platform::OS_IPAD) return OS_IOS;
    return OS_UNKNOWN;
}

std::string GameSettings::GetOSVersion() {
    return "IOS_" + DeviceID::GetOsVersion();
}
std::string GameSettings::GetDeviceID() {
    return DeviceID::GetDeviceModel();
}
bool GameSettings::GetIsQABuild() {
    return false;
}
bool GameSettings::IsDevLogin() {
    return false;
}
bool GameSettings::GetUseAmazonPayments() {
    return false;
}
std::string GameSettings::GetGuestMailDomain() {
    return configured("CC_GUEST_MAIL_DOMAIN", "guest.drawguess.example");
}
std::string GameSettings::GetConfigEndpointBaseString() {
    return configured("CC_CONFIG_URL", kConfigEndpointBase);
}
std::string GameSettings::GetStaticAkamaiEndpointBaseString() {
    return configured("CC_STATIC_URL", kStaticEndpointBase);
}
std::string GameSettings::GetDrawingAkamaiEndpointBaseString() {
    return configured("CC_DRAWINGS_URL", kDrawingsEndpointBase);
}
std::string GameSettings::GetMainServerEndpointBaseString() {
    return configured("CC_SERVER_MAIN_URL", kMainServerEndpointBase);
}
std::string GameSettings::GetMobileDataServerEndpointBaseString() {
    return configured("CC_SERVER_MOBILE_DATA_URL", kMobileDataServerEndpointBase);
}
std::string GameSettings::GetServerSecret() {
    return configured("CC_SERVER_SECRET", kServerSecret);
}

std::string GameSettings::Escape(const std::string& text) {
    CURL* handle = curl_easy_init();
    if (handle == nullptr) return text;
    char* escaped = curl_easy_escape(handle, text.data(), static_cast<int>(text.size()));
    std::string result = escaped != nullptr ? escaped : text;
    curl_free(escaped);
    curl_easy_cleanup(handle);
    return result;
}
