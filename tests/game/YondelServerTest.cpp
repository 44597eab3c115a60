/*
 * Pins down the URLs YondelServer builds, the signature inside them, its clock, its error names
 * and its blob keys. YondelServer keeps its state for the whole process, so the fixture calls Init
 * before each test and then sets the app name, the secret and the device ID. The clock and the
 * base URLs are overridden by scoped members, which are built before SetUp runs and are therefore
 * in place when Init is called. Tests that need other settings change them and, for the base URLs,
 * call Init again.
 */
#include "YondelServer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "GameSettings.h"
#include "Helpers/util/MD5.h"
#include "StoreFixture.h"

namespace {

constexpr char kSecret[] = "Tq2UdJd9GrAq3CuBo2Zq";

// Works out the expected signature without YondelServer, as the hex text of the digest, 32
// characters long.
std::string md5(const std::string& text) {
    MD5 digest;
    digest.update(text.data(), static_cast<uint32_t>(text.size()));
    digest.finalize();
    return digest.hex_digest();
}

// The device clock the tests move by hand. It lives outside the fixture so that the clock lambda
// can read it without capturing anything.
long long sNow = 0;

class YondelServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before Init: the start time expected further down is the clock's value at that
        // moment.
        sNow = 1700000000;
        YondelServer::Init();
        YondelServer::SetAppName("vellorymobile");
        YondelServer::SetSecretKey(GameSettings::GetServerSecret().c_str());
        YondelServer::SetDeviceID("iPhone9,1");
    }
    gametest::ScopedServerClock clock{[] { return sNow; }};
    gametest::ScopedEnv main{"CC_SERVER_MAIN_URL", "https://main.test/"};
    gametest::ScopedEnv data{"CC_SERVER_MOBILE_DATA_URL", "https://data.test/"};
};

TEST_F(YondelServerTest, TheThreeFormsAreByteExact) {
    // The digest covers the app name, the device ID and the secret in this order. It takes the ID
    // with its plain comma, while the URL carries the same ID with %2C.
    const std::string signature = md5(std::string("vellorymobile") + "iPhone9,1" + kSecret);
    // Parameters arrive already escaped and are not escaped again, so "5%3Auser" appears
    // unchanged. This form carries neither device ID nor signature.
    EXPECT_EQ(
        YondelServer::MakeSecureURL(YondelServer::MobileData, "mobile_controller/blob/read", "key=%s",
                                    "5%3Auser"),
        "https://data.test/mobile_controller/blob/read?app_name=vellorymobile&sku=paid&v=1&key=5%3Auser");
    EXPECT_EQ(
        YondelServer::MakeSecureSignedURL(YondelServer::MobileData, "mobile_controller/currency_balance",
                                          "session_id=%s", "abc"),
        "https://data.test/mobile_controller/currency_balance?app_name=vellorymobile&device_id=iPhone9%2C1"
        "&signature=" +
            signature + "&sku=paid&v=1&session_id=abc");
    EXPECT_EQ(
        YondelServer::MakeSecureSignedLoginURL(YondelServer::Main, "mobile_controller/login",
                                               "email_address=%s", "a%40b.c"),
        "https://main.test/mobile_controller/login?app_name=vellorymobile&device_id=iPhone9%2C1&signature=" +
            signature + "&sku=paid&o_n=ios&o_v=&p_m=iphone5&d_l=en-us&v=1&email_address=a%40b.c");
}

// The ampersand before the parameters is written even when they are empty.
TEST_F(YondelServerTest, ACallWithoutParametersEndsInAnAmpersand) {
    const std::string url = YondelServer::MakeSecureSignedURL(YondelServer::MobileData,
                                                              "mobile_controller/server_time", "%s", "");
    const std::string tail = "&sku=paid&v=1&";
    ASSERT_GT(url.size(), tail.size());
    EXPECT_EQ(url.substr(url.size() - tail.size()), tail);
}

TEST_F(YondelServerTest, TheSignatureFollowsTheIdentityAndIsReusedUntilItChanges) {
    auto signatureOf = [](const std::string& url) {
        // 10 is the length of "signature=", so the 32 characters after it are the signature
        // itself.
        const size_t at = url.find("signature=") + 10;
        return url.substr(at, 32);
    };
    const std::string first =
        signatureOf(YondelServer::MakeSecureSignedURL(YondelServer::Main, "p", "%s", ""));
    EXPECT_EQ(first, signatureOf(YondelServer::MakeSecureSignedURL(YondelServer::Main, "p", "%s", "")));
    YondelServer::SetDeviceID("iPad5,3");
    const std::string second =
        signatureOf(YondelServer::MakeSecureSignedURL(YondelServer::Main, "p", "%s", ""));
    EXPECT_NE(first, second);
    EXPECT_EQ(second, md5(std::string("vellorymobile") + "iPad5,3" + kSecret));
}

// A second Init drops the identity SetUp had given, which leaves the signature field present but
// without a value.
TEST_F(YondelServerTest, BeforeAnyIdentityTheSignatureIsEmpty) {
    YondelServer::Init();
    EXPECT_NE(YondelServer::MakeSecureSignedURL(YondelServer::Main, "p", "%s", "").find("&signature=&"),
              std::string::npos);
}

TEST_F(YondelServerTest, AURLThatDoesNotFitIsRefusedNotCut) {
    const std::string fixed = YondelServer::MakeSecureURL(YondelServer::Main, "p", "%s", "");
    // The URL with empty parameters measures the fixed part, so this padding fills the limit
    // exactly. One more character must give an empty string, since a shortened URL would send a
    // wrong request.
    const std::string fits(YondelServer::kMaxURLLength - fixed.size(), 'x');
    EXPECT_EQ(YondelServer::MakeSecureURL(YondelServer::Main, "p", "%s", fits.c_str()).size(),
              YondelServer::kMaxURLLength);
    const std::string tooLong = fits + "y";
    EXPECT_EQ(YondelServer::MakeSecureURL(YondelServer::Main, "p", "%s", tooLong.c_str()), "");
    const std::string hugePath(5000, 'p');
    EXPECT_EQ(YondelServer::MakeSecureSignedLoginURL(YondelServer::Main, hugePath.c_str(), "%s", ""), "");
}

TEST_F(YondelServerTest, BaseURLsComeFromTheSettingsWithSecureDefaults) {
    EXPECT_EQ(YondelServer::GetSecureEndpoint(YondelServer::Main), "https://main.test/");
    gametest::ScopedEnv noMain("CC_SERVER_MAIN_URL", nullptr);
    gametest::ScopedEnv noData("CC_SERVER_MOBILE_DATA_URL", nullptr);
    // The base URLs are checked after a fresh Init, now without the two environment settings.
    YondelServer::Init();
    for (auto service : {YondelServer::Main, YondelServer::MobileData}) {
        const std::string base = YondelServer::GetSecureEndpoint(service);
        EXPECT_EQ(base.rfind("https://", 0), 0u) << base;
        EXPECT_EQ(base.back(), '/');
    }
}

TEST_F(YondelServerTest, TheSecretIsASettingWithTheShippedDefault) {
    EXPECT_EQ(GameSettings::GetServerSecret(), kSecret);
    // No Init follows: the secret is looked up when asked for, so a changed setting shows at once.
    gametest::ScopedEnv other("CC_SERVER_SECRET", "another-secret");
    EXPECT_EQ(GameSettings::GetServerSecret(), "another-secret");
}

// Half of the threads keep changing the device ID while all eight build URLs, so the signature may
// belong to any of the IDs. The check is therefore on the shape: the URL must end in this thread's
// own parameter, such as "3-17", and hold a 32-character signature. Text from another thread's URL
// would break one or the other.
TEST_F(YondelServerTest, URLsBuiltOnManyThreadsAtOnceAreEachWhole) {
    std::vector<std::thread> threads;
    // Each thread writes to its own element, so the counters need no lock, and they are read after
    // the joins.
    std::vector<int> broken(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &broken] {
            const std::string id = "dev" + std::to_string(t);
            for (int i = 0; i < 200; ++i) {
                if (t % 2 == 0) YondelServer::SetDeviceID(id.c_str());
                const std::string param = std::to_string(t) + "-" + std::to_string(i);
                const std::string url =
                    YondelServer::MakeSecureSignedURL(YondelServer::Main, "p", "n=%s", param.c_str());
                const size_t at = url.find("signature=");
                const bool whole = url.size() > param.size() &&
                                   url.compare(url.size() - param.size(), param.size(), param) == 0 &&
                                   at != std::string::npos && url.find('&', at) - at - 10 == 32;
                if (!whole) ++broken[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(broken[t], 0) << "thread " << t;
}

TEST_F(YondelServerTest, GetNowFollowsTheServerClockFromTheLastSynchronisation) {
    EXPECT_EQ(YondelServer::GetNow(), 1700000000);
    EXPECT_EQ(YondelServer::GetServerStartTime(), 1700000000);
    // The synchronisation fixes a lead of 100000000 seconds over the device clock, and GetNow adds
    // it to whatever that clock says. The start time moves to the synchronised value and then
    // stays there while the clock runs on.
    YondelServer::SetServerTime(1800000000);
    EXPECT_EQ(YondelServer::GetNow(), 1800000000);
    sNow += 100;
    EXPECT_EQ(YondelServer::GetNow(), 1800000100);
    EXPECT_EQ(YondelServer::GetServerStartTime(), 1800000000);
    sNow = 5;  // the device clock jumps; the lead measured at the synchronisation still holds
    EXPECT_EQ(YondelServer::GetNow(), 1800000000 + 5 - 1700000000);
    // Past 2038 the time goes on counting up.
    YondelServer::SetServerTime((1LL << 31) + 100);
    // The last synchronisation happened at device time 5, so the lead is 2^31 + 95. At device time
    // 65 that gives 2^31 + 160, beyond a signed 32-bit number.
    sNow += 60;
    EXPECT_EQ(YondelServer::GetNow(), (1LL << 31) + 160);
}

// Names must match exactly, including case and spaces. Two names share code 16, so going back from
// the code gives "revision_match" for both; a code outside the list gives "unknown".
TEST_F(YondelServerTest, ErrorNamesAndCodesMapBothWays) {
    EXPECT_EQ(YondelServer::ErrorStringToCode(nullptr), YondelServer::ErrorNone);
    EXPECT_EQ(YondelServer::ErrorStringToCode(""), YondelServer::ErrorNone);
    EXPECT_EQ(YondelServer::ErrorStringToCode("login"), YondelServer::ErrorLogin);
    EXPECT_EQ(YondelServer::ErrorStringToCode("revision_mismatch"), 16);
    EXPECT_EQ(YondelServer::ErrorStringToCode("revision_match"), 16);
    EXPECT_EQ(YondelServer::ErrorStringToCode("already_in_pool"), 30);
    EXPECT_EQ(YondelServer::ErrorStringToCode("Login"), YondelServer::ErrorUnknown);
    EXPECT_EQ(YondelServer::ErrorStringToCode("login "), YondelServer::ErrorUnknown);
    EXPECT_STREQ(YondelServer::ErrorCodeToString(YondelServer::ErrorRevisionMismatch), "revision_match");
    EXPECT_STREQ(YondelServer::ErrorCodeToString(YondelServer::ErrorLock), "lock");
    EXPECT_STREQ(YondelServer::ErrorCodeToString(static_cast<YondelServer::ErrorCode>(99)), "unknown");
    EXPECT_STREQ(YondelServer::ErrorCodeToString(YondelServer::ErrorUnknown), "unknown");
}

TEST_F(YondelServerTest, BlobKeysAreCutToTheCallersBuffer) {
    char buffer[8];
    // The return value is the full length, 5 + 1 + 8 = 14, as with snprintf, while the buffer
    // keeps 7 characters and the terminator. A result not below the buffer size tells the caller
    // that the key was cut.
    EXPECT_EQ(YondelServer::MakeBlobKey(12345, "gamelist", buffer, sizeof(buffer)), 14);
    EXPECT_STREQ(buffer, "12345:g");
}

}  // namespace
