#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// The numbered settings rows of the settings file.
enum SqliteKey : int {
    SQLITE_KEY_INSTALL_ID = 0,
    SQLITE_KEY_USER_NAME = 1,
    SQLITE_KEY_EMAIL_LOGIN = 2,
    SQLITE_KEY_EMAIL_LOGIN_PASSWORD = 3,
    SQLITE_KEY_LOGGED_INTO_FACEBOOK = 4,
    SQLITE_KEY_SOUND_OFF = 5,
    SQLITE_KEY_SESSION_ID = 6,
    SQLITE_KEY_MOBILE_USER_ID = 7,
    SQLITE_KEY_RESERVED_8 = 8,
    SQLITE_KEY_RESERVED_9 = 9,
    SQLITE_KEY_SELECTED_LANGUAGE = 11,
    SQLITE_KEY_RESERVED_12 = 12,
    SQLITE_KEY_LOGGED_INTO_SINA = 13,
    SQLITE_KEY_SINA_USER_ID = 14,
    SQLITE_KEY_RESERVED_15 = 15,
    SQLITE_KEY_RESERVED_16 = 16,
    SQLITE_KEY_RESERVED_17 = 17,
    SQLITE_KEY_RESERVED_18 = 18,
    SQLITE_KEY_FIRST_LOGIN_TIME = 19,
    SQLITE_KEY_ALERTS_ENABLED = 20,
    SQLITE_KEY_XID = 21,
    SQLITE_KEY_GAME_COMPLETE_NOTIFICATION_TIME = 22,
    SQLITE_KEY_TIMES_LOGGED_IN = 23,
    SQLITE_KEY_RESERVED_24 = 24,
    SQLITE_KEY_RESERVED_25 = 25,
    SQLITE_KEY_RESERVED_26 = 26,
    SQLITE_KEY_RESERVED_27 = 27,
    SQLITE_KEY_RESERVED_28 = 28,
    SQLITE_KEY_POPUP_SHOWN_FOR_VERSION = 29,
    SQLITE_KEY_COUNTRY = 30,
    SQLITE_KEY_FRICTIONLESS_FB_LOGIN = 31,
    SQLITE_KEY_RESERVED_32 = 32,
    SQLITE_KEY_RESERVED_34 = 34,
    SQLITE_KEY_RESERVED_35 = 35,
    SQLITE_KEY_ANON_USER_ID = 36,
    SQLITE_KEY_ANON_TOKEN = 37,
    SQLITE_KEY_ANON_TOKEN_EXPIRY = 38,
    SQLITE_KEY_ANON_USER_PASSWORD = 39,
    SQLITE_KEY_RESERVED_40 = 40,
    SQLITE_KEY_PUSH_POPUP_DISABLED = 41,
    SQLITE_KEY_PUSH_POPUP_COUNT = 42,
    SQLITE_KEY_PUSH_POPUP_YES_SELECTED = 43,
    SQLITE_KEY_TURN_OFF_ADS_POPUP_COUNT = 44,
    SQLITE_KEY_TURN_OFF_ADS_POPUP_TIME = 45,
    SQLITE_KEY_IS_GUEST = 46,
    SQLITE_KEY_LOGIN_VARIANT = 47,
    SQLITE_KEY_SOCIAL_TOKEN = 48,
    SQLITE_KEY_PENDING_STORE_PURCHASES = 52,
    SQLITE_KEY_PENDING_INVITE_CHECK = 49,
    SQLITE_KEY_PENDING_INVITE_GRANT = 50,
    SQLITE_KEY_PAID_VIDEOS_TODAY = 53,
};

// The languages a player can pick; 0 follows the device.
enum Language : int {
    LANGUAGE_DEVICE = 0,
    LANGUAGE_EN_US = 1,
    LANGUAGE_DE_DE,
    LANGUAGE_FR_FR,
    LANGUAGE_ES_ES,
    LANGUAGE_IT_IT,
    LANGUAGE_DA_DK,
    LANGUAGE_NO_NO,
    LANGUAGE_SV_SE,
    LANGUAGE_NL_NL,
    LANGUAGE_PT_BR,
    LANGUAGE_JA_JP,
    LANGUAGE_KO_KR,
    LANGUAGE_ZH_TW,
    LANGUAGE_ZH_CN,
    LANGUAGE_COUNT,
};

enum LoginType : int { LOGIN_TYPE_FACEBOOK = 0, LOGIN_TYPE_EMAIL = 1, LOGIN_TYPE_NONE = 2 };

struct __LanguageLocaleInfo {
    __LanguageLocaleInfo(std::string languageName, std::string localeCode)
        : locale(std::move(localeCode)), languageName(std::move(languageName)) {}
    std::string locale;
    std::string languageName;
};

// The player's local settings: one static record whose numbered fields are written through, one row
// per field, to "kvt_gamesettings" in the writable folder, plus the answers that do not change during
// a run (edition, platform, device model, locale tables).
class GameSettings {
public:
    static const char* const OS_ANDROID;
    static const char* const OS_IOS;
    static const char* const OS_UNKNOWN;

    // --- Start-up and storage ---
    static void Init();
    static void LoadAllSettingsFromLocalStore();
    // Closes the file and puts the record back to its defaults, as at process start.
    static void Shutdown();
    static std::string GetSettingsFilePath();
    // Whether the file was busy at start and has not been read since: until it is, the install id
    // and the account are only assumed, and nothing that depends on them should start.
    static bool IsWaitingForFile();

    // --- Stored settings ---
    static std::string GetInstallID();
    static std::string GetUserName();
    static void SetUserName(const std::string& name);
    static std::string GetEmailLogin();
    static void SetEmailLogin(const std::string& email);
    static std::string GetEmailLoginPassword();
    static void SetEmailLoginPassword(const std::string& password);
    static bool GetIsLoggedIntoFacebook();
    static void SetIsLoggedIntoFacebook(bool on);
    static bool GetSoundEnabled();
    static void SetSoundEnabled(bool on);
    static std::string GetSessionID();
    static void SetSessionID(const std::string& sessionId);
    static unsigned long long GetMobileUserID();
    static void SetMobileUserID(unsigned long long id);
    static bool GetIsLoggedIntoSina();
    static int GetFirstLoginTime();
    static void UpdateFirstLoginTime(int t);
    static bool GetAlertsEnabled();
    static void SetAlertsEnabled(bool on);
    static unsigned long long GetXID();
    static void SetXID(unsigned long long xid);
    static int GetLastChatNotificationTime();
    static void UpdateGameCompleteNotificationTime(int t);
    static int GetTimesLoggedIn();
    static void SetTimesLoggedIn(int times);
    static int getPopupShownForVersion();
    static void setPopupShownForVersion(int version);
    static std::string GetCountry();
    static void SetCountry(const std::string& country);
    static bool GetFrictionlessFBLogin();
    static void SetFrictionlessFBLogin(bool on);
    static std::string GetAnonUserID();
    static void SetAnonUserID(const std::string& id);
    // The social network's access token of the current social login; empty when logged out there.
    static std::string GetSocialToken();
    static void SetSocialToken(const std::string& token);
    static std::string GetAnonToken();
    static void SetAnonToken(const std::string& token);
    static void SetAnonTokenExpiry(unsigned long long expiry);
    static bool GetIsAnonTokenExpired(unsigned long long now);
    static unsigned long long GetAnonTokenExpiry();
    static std::string GetAnonUserPassword();
    static void SetAnonUserPassword(const std::string& password);
    static bool GetIsPushNotificationPopupDisabled();
    static void DisablePushNotificationPopUp();
    static int GetIOSPushNotificationCount();
    static void UpdateTotalIOSPushNotificationCount();
    static bool HasPushNotificationPopupYesSelected();
    static void MarkPushNotificationPopupYesSelected();
    static int GetNumTimesTurnOffAdsPopupShown();
    static void SetNumTimesTurnOffAdsPopupShown(int times);
    static int GetLastTimeTurnOffAdsPopupShown();
    static void SetLastTimeTurnOffAdsPopupShown(int time);
    // The store purchases completed and not yet credited by the server, one per line, so that the
    // next login hands them over again; kept scrambled, as they carry receipts.
    static std::string GetPendingStorePurchases();
    static void SetPendingStorePurchases(const std::string& pending);
    // The invite calls still unanswered, so that a restart asks again with the same request ids.
    static std::string GetPendingInviteCheck();
    static void SetPendingInviteCheck(const std::string& pending);
    static std::string GetPendingInviteGrant();
    static void SetPendingInviteGrant(const std::string& pending);
    // The rewarded videos the server paid on its day, as "player day count": kept across launches, so
    // that a day's last paid video stays the last after a restart of the game.
    static std::string GetPaidVideosToday();
    static void SetPaidVideosToday(const std::string& paid);
    static bool IsGuest();
    static void SetIsGuest(bool guest);
    static int GetLoginVariant();
    static void SetLoginVariant(int variant);
    static void ClearSessionData();

    // --- Social ids ---
    static int GetSNID();
    static std::string GetSNIDString();
    static std::string GetSNUID();

    // --- Kept in memory only ---
    static bool IsFirstRun();
    static void SetFirstRun(bool on);
    static bool GetIsLoggedIn();
    static void SetIsLoggedIn(bool on);
    static bool IsFirstInstall();
    static void SetFirstInstall(bool on);
    static bool GetInventoryLoaded();
    static void SetInventoryLoaded(bool on);
    static bool GetIsAccountCreated();
    static void SetIsAccountCreate(bool on);
    static bool GetShowFacebookReward();
    static void SetShowFacebookReward(bool on);
    static bool GetFacebookReadPermission();
    static void SetFacebookReadPermission(bool on);
    static unsigned int GetNewWordThreshold();
    static void SetNewWordThreshold(unsigned int threshold);
    static bool GetA2uMode();
    static void SetA2UMode(bool on);
    static bool GetA2uNudgeNotify();
    static void SetA2UNudgeNotify(bool on);
    static LoginType GetLoginInType();
    static void SetLoginInType(LoginType type);
    static void SetRewardString(const std::string& message);

    // --- Locale ---
    static std::string GetDeviceLocale();
    static std::string GetDefaultLocale();
    static Language GetLanguageCode(const std::string& locale);
    static std::string GetLanguageStr(Language code);
    static std::string GetSelectedLocale();
    static void SetSelectedLocale(const std::string& locale);
    static bool IsLocaleSupported(const std::string& locale);
    static const std::unordered_map<std::string, std::string>& GetLocaleToLanguageNameMap();
    static const std::vector<__LanguageLocaleInfo>& GetLanguageNameToLocaleVec();

    // --- Edition, platform and hosts ---
    static std::string GetSKU();
    static bool GetIsFreeVersion();
    static std::string GetOS();
    static std::string GetOSVersion();
    // The device model text; CC_DEVICE_MODEL overrides the stand-in's "iPhone" ("iPad" on a tablet).
    static std::string GetDeviceID();
    static bool GetIsQABuild();
    static bool IsDevLogin();
    static bool GetUseAmazonPayments();
    // The configuration documents' host, without a closing "/"; CC_CONFIG_URL replaces it.
    static std::string GetConfigEndpointBaseString();
    // The host of the badge pictures, without a closing "/"; CC_STATIC_URL replaces it.
    static std::string GetStaticAkamaiEndpointBaseString();
    // The drawings content host, without a closing "/"; CC_DRAWINGS_URL replaces it.
    static std::string GetDrawingAkamaiEndpointBaseString();
    // The game server's two service base URLs, each ending in "/", and the secret its requests are
    // signed with. CC_SERVER_MAIN_URL, CC_SERVER_MOBILE_DATA_URL and CC_SERVER_SECRET replace them (a
    // local play server is plain http). The secret is never logged.
    static std::string GetMainServerEndpointBaseString();
    static std::string GetMobileDataServerEndpointBaseString();
    static std::string GetServerSecret();
    // The mail domain of the guest accounts' made-up addresses; CC_GUEST_MAIL_DOMAIN replaces it.
    static std::string GetGuestMailDomain();
    static std::string Escape(const std::string& text);

    // Scrambles or unscrambles in place; applying it twice restores the bytes. Not a cipher: anyone
    // with this program can undo it.
    static void doSqliteCrypt(std::vector<unsigned char>& bytes);
};
