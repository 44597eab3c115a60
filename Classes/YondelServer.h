#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IRequestCallBack;
class ServerBlob;

// The game's client of its game server: the client's identity, the URL of every call, the request
// signature, server time, the error-name tables, and one entry operation per call. Every entry
// operation starts an operation object (YondelServerOp) and returns its request handle at once; the
// reply reaches the caller's IRequestCallBack on the main thread.
//
// URL building, the signature and the clock may be used from any thread.
class YondelServer {
public:
    enum Service : int { Main = 0, MobileData = 1 };

    enum ErrorCode : int {
        ErrorNone = 0,
        ErrorUnknown = 1,
        ErrorServer = 2,
        ErrorInvalidPassword = 3,
        ErrorInvalidAccount = 4,
        ErrorMissingAppName = 5,
        ErrorMissingSignature = 6,
        ErrorInvalidSignature = 7,
        ErrorInvalidAccessToken = 8,
        ErrorValidation = 9,
        ErrorLogin = 10,
        ErrorMissingParams = 11,
        ErrorInvalidParams = 12,
        ErrorInvalidKey = 13,
        ErrorExistingKey = 14,
        ErrorPost = 15,
        ErrorRevisionMismatch = 16,
        ErrorPermission = 17,
        ErrorLock = 18,
        ErrorNotEnoughCurrency = 19,
        ErrorInvalidAppName = 20,
        ErrorMissingDeviceId = 21,
        ErrorValidationEmailFormat = 22,
        ErrorValidationEmailUnique = 23,
        ErrorValidationPasswordFormat = 24,
        ErrorValidationUsernameFormat = 25,
        ErrorValidationUsernameUnique = 26,
        ErrorMissingEmail = 27,
        ErrorInvalidEmail = 28,
        ErrorMissingExtPerm = 29,
        ErrorAlreadyInPool = 30,
    };

    // Reward ids of fixed coin amounts; AnyCoinAmount carries its amount in the request.
    enum RewardType : int {
        Reward1Coin = 724,
        Reward2Coins = 776,
        Reward3Coins = 777,
        Reward4Coins = 1119,
        Reward5Coins = 1120,
        Reward6Coins = 1121,
        Reward7Coins = 1122,
        Reward8Coins = 1123,
        Reward9Coins = 1125,
        Reward10Coins = 1133,
        Reward20Coins = 1134,
        Reward30Coins = 1135,
        Reward40Coins = 1136,
        Reward50Coins = 1137,
        Reward60Coins = 1138,
        Reward70Coins = 1139,
        Reward80Coins = 1140,
        Reward90Coins = 1141,
        Reward100Coins = 1142,
        RewardAnyCoinAmount = 9876,
    };
    enum LeaderboardMode : int { LeaderboardBoard = 0, LeaderboardTimer = 1 };

    // A URL holds at most this many characters; a longer one is refused, never sent cut.
    static constexpr size_t kMaxURLLength = 1023;

    // Calls into other parts of the game, plugged in at start-up; until then they do nothing.
    struct Links {
        // A reply said the session is no longer valid: log in again.
        std::function<void()> relogin;
        // The version number every login-form call reports.
        std::function<int()> appVersionCode;
        // The opponent of each game of the local game list, in list order, repeats kept.
        std::function<std::vector<uint64_t>()> localOpponents;
        // The your-turn and their-turn games of the local game list.
        std::function<long long()> activeGames;
    };
    static Links& GetLinks();

    // Server time from the local clock, both service base URLs from the settings, empty identity,
    // error tables filled. Called once at start-up before anything else of the client.
    static void Init();
    static void SetAppName(const char* name);
    static void SetDeviceID(const char* deviceId);
    static void SetSecretKey(const char* secret);

    // The three URL forms: service base, path, "?", the fixed part ending in "&", then the call's own
    // parameters formatted from format. The builder escapes none of the call's parameters. Each call
    // returns its own text; the empty text when the URL would be longer than kMaxURLLength.
    static std::string MakeSecureURL(Service service, const char* path, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    static std::string MakeSecureSignedURL(Service service, const char* path, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    static std::string MakeSecureSignedLoginURL(Service service, const char* path, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    static std::string GetSecureEndpoint(Service service);

    // "<owner>:<name>" into the caller's buffer, cut to size - 1 characters; returns what snprintf did.
    static int MakeBlobKey(uint64_t owner, const char* name, char* buffer, unsigned size);

    static void SetServerTime(long long serverTime);
    // Local time now plus the server's lead at the last synchronisation, seconds since 1970.
    static long long GetNow();
    static long long GetServerStartTime();
    // Replaces the device clock (seconds); an empty function restores time().
    static void SetClock(std::function<long long()> clock);
    // The device clock, seconds since 1970.
    static long long GetDeviceTime();

    // A new request id: 32 random lower-case hexadecimal digits. Every call that changes state on the
    // server sends one, made once per call, so that the server can answer a re-sent request with the
    // reply it already gave instead of carrying the call out again. Safe from any thread.
    static std::string NewRequestId();
    // Replaces the source of request ids; an empty function restores the random one.
    static void SetRequestIdSource(std::function<std::string()> source);

    static ErrorCode ErrorStringToCode(const char* name);
    static const char* ErrorCodeToString(ErrorCode code);

    // --- Entry operations: server time ---
    static int GetServerTime(IRequestCallBack* callback, const void* context);

    // --- Entry operations: accounts, logins and user lookups ---
    static int CreateEmailAccount(const char* email, IRequestCallBack* callback, const void* context,
                                  const std::string& earlierRequestId = "");
    static int DoEmailLogin(const char* email, const char* password, IRequestCallBack* callback,
                            const void* context);
    static int DoFrictionlessLogin(IRequestCallBack* callback, const void* context);
    static int DoEmailCheck(const char* email, IRequestCallBack* callback, const void* context);
    static int DoFacebookLogin(IRequestCallBack* callback, const void* context);
    static int CreateFacebookAccount(IRequestCallBack* callback, const void* context);
    static int SetUserName(const char* userName, IRequestCallBack* callback, const void* context);
    // A null text leaves that detail unchanged.
    static int UpdateAccount(const char* userName, const char* email, const char* password,
                             IRequestCallBack* callback, const void* context);
    static int ForgotPasswordRequest(const char* email, IRequestCallBack* callback, const void* context);
    static int LookupUserByFacebookID(uint64_t socialId, IRequestCallBack* callback, const void* context);
    static int LookupUserByEmail(const char* email, IRequestCallBack* callback, const void* context);
    static int LookupUserByName(const char* userName, IRequestCallBack* callback, const void* context);
    static int LookupFacebookUsers(const uint64_t* socialIds, unsigned count, IRequestCallBack* callback,
                                   const void* context);
    static int GetGeoIPSetting(IRequestCallBack* callback, const void* context);
    static int SaveUniqueDeviceID(const char* udid, IRequestCallBack* callback, const void* context);
    static int RemoveUniqueDeviceID(const char* udid, IRequestCallBack* callback, const void* context);

    // --- Entry operations: matchmaking, push notifications, random games ---
    static int EnterRandomMatchQueue(IRequestCallBack* callback, const void* context);
    static int LeaveRandomMatchQueue(IRequestCallBack* callback, const void* context);
    static int SearchNoWaitRandomQueue(const char* newGameId, IRequestCallBack* callback,
                                       const void* context);
    static int LeaveNoWaitRandomQueue(const char* gameId, const char* locale, IRequestCallBack* callback,
                                      const void* context);
    static int StoreAPNSToken(const char* token, IRequestCallBack* callback, const void* context);
    static int StoreC2DMToken(const char* token, IRequestCallBack* callback, const void* context);
    static int RemoveToken(const char* token, IRequestCallBack* callback, const void* context);
    static int ResetNotificationBadge(const char* token, const char* os, IRequestCallBack* callback,
                                      const void* context);
    static int SendPushNotification(uint64_t userId, const char* alert, const char* name, int badge,
                                    IRequestCallBack* callback, const void* context);
    static int SendBulkPushNotification(std::vector<uint64_t> userIds, std::vector<uint64_t> socialIds,
                                        const char* alert, const char* name, int badge,
                                        IRequestCallBack* callback, const void* context);
    static int InitViralGame(const char* gameId, int gameCount, const char* notifMsg,
                             IRequestCallBack* callback, const void* context);
    static int LeaveFromViralPool(IRequestCallBack* callback, const void* context);
    // The desktop stand-in device's fetch of the pushes that reached it (DevicePushesOp).
    static int FetchDevicePushes(const char* token, long long after, IRequestCallBack* callback,
                                 const void* context);
    static int Query(const char* prop, IRequestCallBack* callback, const void* context);
    // A device is new only at its first check; a repeat of that check with its request id gets the
    // first answer.
    static int CheckIsNewInstallByInvite(const char* udid, uint64_t inviterId, IRequestCallBack* callback,
                                         const void* context, const std::string& earlierRequestId = "");

    // --- Entry operations: coins, rewards, inventory ---
    static int GetCurrencyBalance(IRequestCallBack* callback, const void* context);
    static int LoadInventory(IRequestCallBack* callback, const void* context);
    static int RequestReward(RewardType rewardId, uint64_t otherUserId, const char* reason,
                             std::string coinReason, IRequestCallBack* callback, const void* context,
                             int coinAmount, const std::string& earlierRequestId = "");
    static int RequestBombReward(int amount, const char* reason, IRequestCallBack* callback,
                                 const void* context);
    static int PurchaseProduct(unsigned productId, unsigned quantity, unsigned price, unsigned itemCount,
                               const char* productType, IRequestCallBack* callback, const void* context);
    static int SpendCoins(unsigned quantity, const char* reason, const char* item, IRequestCallBack* callback,
                          const void* context);
    static int ConsumeItem(long long inventoryItemId, unsigned quantity, IRequestCallBack* callback,
                           const void* context);

    // --- Entry operations: timed-challenge leaderboards. Safe to call from a worker thread. ---
    static int UpdateChallengeLeaderBoard(const char* wcId, const char* mcId, const char* allTimeId,
                                          unsigned wcs, unsigned mcd, unsigned ad, const char* gcId,
                                          unsigned gcs, bool timerEnabled, IRequestCallBack* callback,
                                          const void* context);
    static int GetChallengeLeaderBoard(const char* lbId, std::vector<unsigned char> body,
                                       LeaderboardMode mode, bool flag, IRequestCallBack* callback,
                                       const void* context);
    static int GetChallengePlayerCount(const char* lbId, IRequestCallBack* callback, const void* context);
    static int GrantChallengeMilestoneReward(const char* msId, const std::vector<unsigned char>& body,
                                             IRequestCallBack* callback, const void* context);

    // --- Entry operation: the random-game heartbeat ---
    static int RequestHeartbeat(IRequestCallBack* callback, const void* context);

    // --- Entry operations: blobs. Each takes a blob made with new; it belongs to the operation. ---
    static int CreateBlob(ServerBlob* blob, IRequestCallBack* callback, const void* context);
    static int StoreBlob(ServerBlob* blob, IRequestCallBack* callback, const void* context);
    static int CompareAndStoreBlob(ServerBlob* blob, IRequestCallBack* callback, const void* context);
    static int AppendBlob(ServerBlob* blob, IRequestCallBack* callback, const void* context);
    static int ReadBlob(ServerBlob* blob, IRequestCallBack* callback, const void* context);
    static int CompareAndReadBlob(ServerBlob* blob, IRequestCallBack* callback, const void* context);
    static int DestroyBlob(ServerBlob* blob, IRequestCallBack* callback, const void* context);
    static int GetGameInitBlob(ServerBlob* blob, IRequestCallBack* callback, const void* context, bool flag);
    static int ReadChallengeDrawingBlob(ServerBlob* blob, const char* key, IRequestCallBack* callback,
                                        const void* context);
};
