#pragma once

#include <cstdint>
#include <functional>
#include <string>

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

    // A URL holds at most this many characters; a longer one is refused, never sent cut.
    static constexpr size_t kMaxURLLength = 1023;

    // Calls into other parts of the game, plugged in at start-up; until then they do nothing.
    struct Links {
        // A reply said the session is no longer valid: log in again.
        std::function<void()> relogin;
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

    static void SetServerTime(int serverTime);
    // Local time now plus the server's lead at the last synchronisation, in 32-bit arithmetic.
    static int GetNow();
    static int GetServerStartTime();
    // Replaces the device clock (seconds); an empty function restores time().
    static void SetClock(std::function<long long()> clock);

    static ErrorCode ErrorStringToCode(const char* name);
    static const char* ErrorCodeToString(ErrorCode code);

    // --- Entry operations: server time ---
    static int GetServerTime(IRequestCallBack* callback, const void* context);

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
