/*
 * Keeps the client's identity, builds request URLs from it, tracks server time, translates error
 * names and starts server operations. Init comes first: it empties the identity, loads the
 * endpoints and fills the error tables, so the identity setters have to follow it. The setters
 * only mark the signature stale, and the next signed URL computes it. Each URL is made in two
 * steps, a fixed part and then the caller's formatted parameters, and comes back empty if it would
 * exceed the limit. The entry operations pass their arguments to a newly allocated operation
 * object and return what its Execute gives.
 */
#include "YondelServer.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <random>

#include "GameSettings.h"
#include "Helpers/util/MD5.h"
#include "ServerBlobOps.h"
#include "ServerTimeOp.h"

namespace {

// One extra byte for the terminating null that vsnprintf writes, so exactly kMaxURLLength
// characters still fit.
constexpr size_t kURLBufferSize = YondelServer::kMaxURLLength + 1;

// The client's identity and hosts. Guarded by its mutex: the timed mode's worker threads build signed
// URLs while the main thread does.
struct State {
    // Not recursive: a method of State that holds it must not call another one that locks, or it
    // would block on itself.
    std::mutex mutex;
    std::string signature;
    std::string appName;
    std::string deviceId;
    std::string secret;
    std::string mainEndpoint;
    std::string mobileDataEndpoint;
    // Set by each identity change and cleared once the digest is renewed, so an unchanged identity
    // is hashed only once.
    bool signatureStale = false;

    // Hashes app name, device id and secret one after another with no separator: "a", "b" and "c"
    // digest as "abc". The order is part of the signature and must not change. The lock is held
    // throughout, so a setter on another thread cannot alter a field midway.
    std::string GetSignature() {
        std::lock_guard<std::mutex> lock(mutex);
        if (!signatureStale) return signature;
        signatureStale = false;
        MD5 digest;
        digest.update(appName.data(), static_cast<uint32_t>(appName.size()));
        digest.update(deviceId.data(), static_cast<uint32_t>(deviceId.size()));
        digest.update(secret.data(), static_cast<uint32_t>(secret.size()));
        digest.finalize();
        signature = digest.hex_digest();
        return signature;
    }

    // Returns a copy, since a reference would be read after the lock is released. Any service
    // other than Main gets the mobile data endpoint.
    std::string GetSecureEndpoint(YondelServer::Service service) {
        std::lock_guard<std::mutex> lock(mutex);
        return service == YondelServer::Main ? mainEndpoint : mobileDataEndpoint;
    }

    // The member pointer selects the field, so the three identity setters share one locked path.
    // Null is stored as empty text. It always marks the signature stale, which suits only fields
    // that are part of the digest.
    void Set(std::string State::*field, const char* value) {
        std::lock_guard<std::mutex> lock(mutex);
        this->*field = value != nullptr ? value : "";
        signatureStale = true;
    }

    std::string Get(std::string State::*field) {
        std::lock_guard<std::mutex> lock(mutex);
        return this->*field;
    }
};

// Built at first use, which C++ makes safe when several threads arrive together.
State& TheState() {
    static State state;
    return state;
}

// Guards both the replaceable source and the generator inside RandomRequestId.
std::mutex sRequestIdMutex;
std::function<std::string()> sRequestIdSource;

// The generator is shared and not thread-safe by itself, so callers must hold sRequestIdMutex, as
// NewRequestId does.
std::string RandomRequestId() {
    // Seeded once, from two random_device values: the first fills the upper 32 bits, the second
    // the lower. The cast comes before the shift because shifting a 32-bit value by 32 is
    // undefined.
    static std::mt19937_64 generator{[] {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ device();
    }()};
    // Two 64-bit numbers of 16 digits each plus the terminating null. The zero padding keeps the
    // length fixed: 255 becomes "00000000000000ff".
    char text[33];
    std::snprintf(text, sizeof(text), "%016llx%016llx", static_cast<unsigned long long>(generator()),
                  static_cast<unsigned long long>(generator()));
    return text;
}

// Seconds since 1970 in 64 bits: past 2038 a 32-bit time turns negative.
std::atomic<long long> _ServerTime{0};
// The local clock reading taken when _ServerTime was stored. The two belong together: their
// difference is the server's lead, so whoever sets one must set the other.
std::atomic<long long> _ServerTimeStart{0};
std::function<long long()> sClock;

long long LocalTime() {
    return sClock ? sClock() : static_cast<long long>(std::time(nullptr));
}

// Byte-wise order, so that lookups match names exactly.
struct CompareStrings {
    // Without this the map would order the pointers by address and miss an equal name stored
    // elsewhere.
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// The keys are pointers, not copies, so names put in must live as long as the table; the string
// literals of FillErrorTables do.
std::map<const char*, YondelServer::ErrorCode, CompareStrings>& NameToCode() {
    static std::map<const char*, YondelServer::ErrorCode, CompareStrings> table;
    return table;
}

std::map<YondelServer::ErrorCode, const char*>& CodeToName() {
    static std::map<YondelServer::ErrorCode, const char*> table;
    return table;
}

// Two names share ErrorRevisionMismatch. "revision_match" sorts before "revision_mismatch" because
// 'a' precedes 'i', and emplace ignores a code already present, so that code translates back to
// "revision_match". Both names still translate to the code.
void FillErrorTables() {
    static const std::pair<const char*, YondelServer::ErrorCode> kNames[] = {
        {"server", YondelServer::ErrorServer},
        {"invalid_password", YondelServer::ErrorInvalidPassword},
        {"invalid_account", YondelServer::ErrorInvalidAccount},
        {"missing_app_name", YondelServer::ErrorMissingAppName},
        {"missing_signature", YondelServer::ErrorMissingSignature},
        {"invalid_signature", YondelServer::ErrorInvalidSignature},
        {"invalid_access_token", YondelServer::ErrorInvalidAccessToken},
        {"validation", YondelServer::ErrorValidation},
        {"login", YondelServer::ErrorLogin},
        {"missing_params", YondelServer::ErrorMissingParams},
        {"invalid_params", YondelServer::ErrorInvalidParams},
        {"invalid_key", YondelServer::ErrorInvalidKey},
        {"existing_key", YondelServer::ErrorExistingKey},
        {"post", YondelServer::ErrorPost},
        {"revision_mismatch", YondelServer::ErrorRevisionMismatch},
        {"revision_match", YondelServer::ErrorRevisionMismatch},
        {"permission", YondelServer::ErrorPermission},
        {"lock", YondelServer::ErrorLock},
        {"not_enough_currency", YondelServer::ErrorNotEnoughCurrency},
        {"invalid_app_name", YondelServer::ErrorInvalidAppName},
        {"missing_device_id", YondelServer::ErrorMissingDeviceId},
        {"validation_email_format", YondelServer::ErrorValidationEmailFormat},
        {"validation_email_unique", YondelServer::ErrorValidationEmailUnique},
        {"validation_password_format", YondelServer::ErrorValidationPasswordFormat},
        {"validation_username_format", YondelServer::ErrorValidationUsernameFormat},
        {"validation_username_unique", YondelServer::ErrorValidationUsernameUnique},
        {"missing_email", YondelServer::ErrorMissingEmail},
        {"invalid_email", YondelServer::ErrorInvalidEmail},
        {"missing_ext_perm", YondelServer::ErrorMissingExtPerm},
        {"already_in_pool", YondelServer::ErrorAlreadyInPool},
    };
    // Clearing first lets Init run again with the same result; emplace would otherwise keep old
    // entries.
    NameToCode().clear();
    CodeToName().clear();
    for (const auto& [name, code] : kNames) NameToCode()[name] = code;
    // Walking the names in text order keeps the first name of a code that has two.
    for (const auto& [name, code] : NameToCode()) CodeToName().emplace(code, name);
}

// The fixed part of a URL into a buffer of this call's own; empty when it does not fit.
std::string FormatFixed(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string FormatFixed(const char* format, ...) {
    char buffer[kURLBufferSize];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so a result equal to the buffer
    // size or above means it was cut. A length of 1023 passes and 1024 is refused.
    if (length < 0 || static_cast<size_t>(length) >= sizeof(buffer)) return "";
    return std::string(buffer, static_cast<size_t>(length));
}

// The call's parameters behind the fixed part; empty when the whole URL does not fit.
std::string AppendParams(const std::string& fixed, const char* format, va_list args) {
    // An empty fixed part means FormatFixed already refused it. Going on would return the bare
    // parameters as if they were a URL.
    if (fixed.empty()) return "";
    char buffer[kURLBufferSize];
    // The fixed part has at most 1023 characters, so at least 1 byte remains, for the terminating
    // null. With 1000 characters used, room is 24 and the parameters may take 23.
    const size_t room = sizeof(buffer) - fixed.size();
    // A null format means no parameters; the URL then ends with the "&" of the fixed part.
    const int length = format != nullptr ? std::vsnprintf(buffer, room, format, args) : 0;
    if (length < 0 || static_cast<size_t>(length) >= room) return "";
    return fixed + std::string(buffer, static_cast<size_t>(length));
}

}  // namespace

// Returns the one shared, changeable set; a link left unassigned is an empty std::function, which
// must be tested before it is called.
YondelServer::Links& YondelServer::GetLinks() {
    static Links links;
    return links;
}

void YondelServer::Init() {
    const long long now = LocalTime();
    // Both times start at the same reading, so the lead is 0 and GetNow equals local time until
    // SetServerTime is called.
    _ServerTime = now;
    _ServerTimeStart = now;
    State& state = TheState();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.signature.clear();
        state.appName.clear();
        state.deviceId.clear();
        state.secret.clear();
        // With the flag off, the emptied signature is returned as it is until one of the setters
        // runs.
        state.signatureStale = false;
        state.mainEndpoint = GameSettings::GetMainServerEndpointBaseString();
        state.mobileDataEndpoint = GameSettings::GetMobileDataServerEndpointBaseString();
    }
    FillErrorTables();
}

// This and the next two setters do no hashing, so setting all three in a row costs a single digest
// at the next signed URL.
void YondelServer::SetAppName(const char* name) {
    TheState().Set(&State::appName, name);
}
void YondelServer::SetDeviceID(const char* deviceId) {
    TheState().Set(&State::deviceId, deviceId);
}
void YondelServer::SetSecretKey(const char* secret) {
    TheState().Set(&State::secret, secret);
}

std::string YondelServer::GetSecureEndpoint(Service service) {
    return TheState().GetSecureEndpoint(service);
}

std::string YondelServer::MakeSecureURL(Service service, const char* path, const char* format, ...) {
    State& state = TheState();
    // The temporaries behind the c_str() pointers live until the end of this full statement, so
    // they outlast the formatting. App name and SKU go in unescaped and must already be fit for a
    // URL.
    const std::string fixed =
        FormatFixed("%s%s?app_name=%s&sku=%s&v=%s&", state.GetSecureEndpoint(service).c_str(), path,
                    state.Get(&State::appName).c_str(), GameSettings::GetSKU().c_str(), "1");
    va_list args;
    va_start(args, format);
    // Held in a variable so that va_end runs before the return; the other two builders do the
    // same.
    std::string url = AppendParams(fixed, format, args);
    va_end(args);
    return url;
}

// The signature covers the device id as it was set, while the URL carries it escaped. Signing the
// escaped form would give a different digest for an id containing reserved characters.
std::string YondelServer::MakeSecureSignedURL(Service service, const char* path, const char* format, ...) {
    State& state = TheState();
    const std::string signature = state.GetSignature();
    const std::string fixed = FormatFixed(
        "%s%s?app_name=%s&device_id=%s&signature=%s&sku=%s&v=%s&", state.GetSecureEndpoint(service).c_str(),
        path, state.Get(&State::appName).c_str(), GameSettings::Escape(state.Get(&State::deviceId)).c_str(),
        signature.c_str(), GameSettings::GetSKU().c_str(), "1");
    va_list args;
    va_start(args, format);
    std::string url = AppendParams(fixed, format, args);
    va_end(args);
    return url;
}

// The signed form with extra device fields, which are fixed texts here and do not follow the
// actual device. The longer fixed part leaves the caller fewer characters within the same limit.
std::string YondelServer::MakeSecureSignedLoginURL(Service service, const char* path, const char* format,
                                                   ...) {
    State& state = TheState();
    const std::string signature = state.GetSignature();
    const std::string fixed =
        FormatFixed("%s%s?app_name=%s&device_id=%s&signature=%s&sku=%s&o_n=%s&o_v=%s&p_m=%s&d_l=%s&v=%s&",
                    state.GetSecureEndpoint(service).c_str(), path, state.Get(&State::appName).c_str(),
                    GameSettings::Escape(state.Get(&State::deviceId)).c_str(), signature.c_str(),
                    GameSettings::GetSKU().c_str(), "ios", GameSettings::Escape("").c_str(),
                    GameSettings::Escape("iphone5").c_str(), "en-us", "1");
    va_list args;
    va_start(args, format);
    std::string url = AppendParams(fixed, format, args);
    va_end(args);
    return url;
}

// Owner 42 and name "games" give "42:games" and return 8. With a size of 6 the buffer holds
// "42:ga" and the result is still 8, so a result of size or more shows that the key was cut. The
// owner is printed as signed, so values from 2^63 up come out negative.
int YondelServer::MakeBlobKey(uint64_t owner, const char* name, char* buffer, unsigned size) {
    return std::snprintf(buffer, size, "%lld:%s", static_cast<long long>(owner), name != nullptr ? name : "");
}

void YondelServer::SetServerTime(long long serverTime) {
    _ServerTime = serverTime;
    // Reads the local clock at the moment the server time is stored, so call this as soon as the
    // reply arrives; any delay becomes part of the lead.
    _ServerTimeStart = LocalTime();
}

// If the server time was set to 1000 at local time 900, then at local 950 this gives 950 + 1000 -
// 900 = 1050.
long long YondelServer::GetNow() {
    return LocalTime() + _ServerTime.load() - _ServerTimeStart.load();
}

// The value stored at the last synchronisation; unlike GetNow it does not advance.
long long YondelServer::GetServerStartTime() {
    return _ServerTime;
}

// The stored start time is not converted to the new clock. Install a clock before Init or
// SetServerTime, or GetNow mixes readings of two clocks.
void YondelServer::SetClock(std::function<long long()> clock) {
    sClock = std::move(clock);
}

// The plain clock without the server's lead, so it can differ from GetNow.
long long YondelServer::GetDeviceTime() {
    return sClock ? sClock() : static_cast<long long>(std::time(nullptr));
}

// The lock is held while the source runs, so a source must not call NewRequestId or
// SetRequestIdSource itself.
std::string YondelServer::NewRequestId() {
    std::lock_guard<std::mutex> lock(sRequestIdMutex);
    return sRequestIdSource ? sRequestIdSource() : RandomRequestId();
}

void YondelServer::SetRequestIdSource(std::function<std::string()> source) {
    std::lock_guard<std::mutex> lock(sRequestIdMutex);
    sRequestIdSource = std::move(source);
}

// No name means no error, while a name missing from the table gives ErrorUnknown. Case matters:
// "login" is found and "Login" is not. Before Init the table is empty, so every name is unknown.
YondelServer::ErrorCode YondelServer::ErrorStringToCode(const char* name) {
    if (name == nullptr || name[0] == '\0') return ErrorNone;
    const auto found = NameToCode().find(name);
    return found != NameToCode().end() ? found->second : ErrorUnknown;
}

// ErrorNone has no entry either, so it also yields "unknown"; test for it before showing the text.
// The result is a string literal and must not be freed.
const char* YondelServer::ErrorCodeToString(ErrorCode code) {
    const auto found = CodeToName().find(code);
    return found != CodeToName().end() ? found->second : "unknown";
}

namespace {

// The operation is created with new and not deleted here, so its lifetime is its own affair once
// Execute is called. Arguments are passed in the order given, which has to match the constructor
// of Op.
template <class Op, class... Args>
int Start(Args... args) {
    auto* op = new Op(args...);
    // The operation is not touched after this call; only the returned handle goes back to the
    // caller.
    return op->Execute();
}

}  // namespace

int YondelServer::GetServerTime(IRequestCallBack* callback, const void* context) {
    return Start<ServerTimeOp>(callback, context);
}

// This and the following blob operations differ only in the operation type they start. The blob
// pointer is passed on as it is, so the caller must not delete it afterwards.
int YondelServer::CreateBlob(ServerBlob* blob, IRequestCallBack* callback, const void* context) {
    return Start<CreateBlobOp>(blob, callback, context);
}

int YondelServer::StoreBlob(ServerBlob* blob, IRequestCallBack* callback, const void* context) {
    return Start<StoreBlobOp>(blob, callback, context);
}

int YondelServer::CompareAndStoreBlob(ServerBlob* blob, IRequestCallBack* callback, const void* context) {
    return Start<CASBlobOp>(blob, callback, context);
}

int YondelServer::AppendBlob(ServerBlob* blob, IRequestCallBack* callback, const void* context) {
    return Start<AppendBlobOp>(blob, callback, context);
}

int YondelServer::ReadBlob(ServerBlob* blob, IRequestCallBack* callback, const void* context) {
    return Start<ReadBlobOp>(blob, callback, context);
}

int YondelServer::CompareAndReadBlob(ServerBlob* blob, IRequestCallBack* callback, const void* context) {
    return Start<CARBlobOp>(blob, callback, context);
}

int YondelServer::DestroyBlob(ServerBlob* blob, IRequestCallBack* callback, const void* context) {
    return Start<DestroyBlobOp>(blob, callback, context);
}

int YondelServer::GetGameInitBlob(ServerBlob* blob, IRequestCallBack* callback, const void* context,
                                  bool flag) {
    return Start<GetGameInitBlobOp>(blob, callback, context, flag);
}

// The key is handed on as a bare pointer without a copy being made here, so it must be valid at
// least until this returns.
int YondelServer::ReadChallengeDrawingBlob(ServerBlob* blob, const char* key, IRequestCallBack* callback,
                                           const void* context) {
    return Start<ReadChallengeDrawingBlobOp>(blob, key, callback, context);
}
