// Every call of the account, matchmaking, coin, leaderboard, heartbeat and blob families, as the
// loopback game server receives it: method, path, query and body, byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameSettings.h"
#include "Helpers/util/MD5.h"
#include "ServerBlob.h"
#include "ServerOpsFixture.h"
#include "YondelServer.h"
#include "YondelServerOp.h"

namespace {

using gametest::RequestRecorder;
using Call = std::function<void(IRequestCallBack*, unsigned long long user)>;

// One row of the table: a call to make and the request the loopback server must then have
// received. Rows are written as brace lists, so the fields are filled by position and a reordering
// here must be carried through the whole table.
struct WireCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // characters gtest accepts in a name, which leaves out spaces, dots and dashes.
    const char* name;
    // Takes the user id as an argument because the table is built when the tests are registered,
    // before a fixture exists to say who the player is. Rows that don't need the id leave that
    // parameter unnamed.
    Call call;
    // Compared exactly with what the server saw. The rows with GET expect an empty body; a POST
    // may also have one, as GetChallengeLeaderBoardEmptyBody shows.
    const char* method;
    // "$S", "$L" and "$P" stand for the fixed part of the signed, login and plain forms, "$session"
    // for the session id, "$user" for the player's user id, "$rid" for the call's request id.
    std::string target;
    // Goes through the same placeholder expansion as the target, so "$user" works inside JSON too.
    // Key order and the absence of spaces count, since the comparison is on the whole string.
    // Escaping shows here as it travels: StoreC2DMToken expects the token ab:cd as ab%3Acd inside
    // the JSON, while SendPushNotification expects quotes escaped with backslashes.
    std::string body;
};

// The test hands this out as the request id while a call is made, and puts the same constant where
// a row says "$rid". With a fresh id for each request the target could not be compared byte for
// byte.
constexpr char kRequestId[] = "5a0c93e1d7b24f6a8e1b2c3d4e5f6071";

// Copies the characters without a terminating zero, so the body the server receives has exactly
// the length of the text. Used by the calls that take their body as raw bytes.
std::vector<unsigned char> Bytes(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Builds the blob a row sends. The name goes in as the argument of a "%s" format, so a percent
// sign in it would stay text. The revision shows up in the expected target only for the cas, car,
// destroy and init_app rows; create, store, append and read are given one too, and their targets
// prove that it is not sent. An empty permission likewise leaves the parameter out, as CreateBlob
// and CreateBlobWithPermission show side by side.
ServerBlob* Blob(unsigned long long user, const char* name, long long revision, const char* permission = "") {
    auto* blob = new ServerBlob(user, "%s", name);
    // The writing rows expect this text as their body. The reading and destroying rows carry it as
    // well and expect an empty body, which shows that the data is not sent with a GET.
    blob->SetData(std::string("{}"));
    blob->SetRevision(revision);
    blob->SetPermissions(permission);
    return blob;
}

// Builds the table on the first call and returns the same one afterwards. The suite's range, the
// test names and the test body all go through it by index, so a new row becomes a new test with no
// other change, and the position of a row has no meaning beyond that index.
const std::vector<WireCase>& Cases() {
    using Y = YondelServer;
    // Targets are compared whole, so what a row lacks is checked as well: CurrencyBalance and
    // ReadBlob have no "$rid" because those calls must send no request id. Values are
    // percent-escaped, with a space as %20: "p&ss word" arrives as p%26ss%20word. The reward rows
    // pin down a choice of parameters: for another player other_user_id is sent and the amount 40
    // is not; for oneself, given as 0 or as the own id, an any-amount reward sends coin_amount
    // with an empty reason, and a fixed one keeps its reason and sends no amount.
    static const std::vector<WireCase> cases = {
        // Accounts, logins and lookups.
        {"CreateEmailAccount", [](auto* cb, auto) { Y::CreateEmailAccount("new+1@example.test", cb, nullptr); },
         "GET", "/mobile_controller/create_email_login?$Lemail_address=new%2B1%40example.test&locale=en_us&app_version=100&request_id=$rid",
         ""},
        {"EmailLogin", [](auto* cb, auto) { Y::DoEmailLogin("player@example.test", "p&ss word", cb, nullptr); },
         "GET",
         "/mobile_controller/login?$Lemail_address=player%40example.test&password=p%26ss%20word&locale=en_us&app_"
         "version=100&request_id=$rid",
         ""},
        {"FrictionlessLogin",
         [](auto* cb, auto) {
             // This login takes its credentials from the settings instead of from arguments, so
             // they are stored first. They are cleared as soon as the call returns, before the
             // request is awaited, so the row also requires the call to have read them by then.
             // The clearing keeps them out of the rows that run later. The "#" of the password
             // must arrive as %23, or it would end the query as a fragment.
             GameSettings::SetEmailLogin("stored@example.test");
             GameSettings::SetEmailLoginPassword("s3cret#1");
             Y::DoFrictionlessLogin(cb, nullptr);
             GameSettings::SetEmailLogin("");
             GameSettings::SetEmailLoginPassword("");
         },
         "GET",
         "/mobile_controller/login?$Lemail_address=stored%40example.test&password=s3cret%231&locale=en_us&app_"
         "version=100&request_id=$rid",
         ""},
        {"EmailCheck", [](auto* cb, auto) { Y::DoEmailCheck("player@example.test", cb, nullptr); }, "GET",
         "/mobile_controller/login?$Lemail_address=player%40example.test&password=&locale=en_us&app_version=100", ""},
        {"FacebookLogin", [](auto* cb, auto) { Y::DoFacebookLogin(cb, nullptr); }, "GET",
         "/mobile_controller/facebook_login?$Lsnid=1&fb_access_token=EAAB%20tok%2Fen%2B1&fbid=1234567890&email=fb%"
         "40example.test&fb_username=Ann%20L.&locale=en_us&app_version=100&request_id=$rid",
         ""},
        {"CreateFacebookAccount", [](auto* cb, auto) { Y::CreateFacebookAccount(cb, nullptr); }, "GET",
         "/mobile_controller/create_facebook_login?$Lsnid=1&fb_access_token=EAAB%20tok%2Fen%2B1&session_id=$"
         "session&fbid=1234567890&email=fb%40example.test&fb_username=Ann%20L.&locale=en_us&app_version=100&login_"
         "variant=0&request_id=$rid",
         ""},
        {"SetUserName", [](auto* cb, auto) { Y::SetUserName("Ann_Lee", cb, nullptr); }, "GET",
         "/mobile_controller/update_account?$Ssession_id=$session&username=Ann_Lee&request_id=$rid", ""},
        {"UpdateAccountAllThree",
         [](auto* cb, auto) { Y::UpdateAccount("newname", "new@example.test", "pw 123456", cb, nullptr); }, "GET",
         "/mobile_controller/update_account?$Ssession_id=$session&email=new%40example.test&username=newname&"
         "password=pw%20123456&request_id=$rid",
         ""},
        {"UpdateAccountPasswordOnly", [](auto* cb, auto) { Y::UpdateAccount(nullptr, "", "abcdef1", cb, nullptr); },
         "GET", "/mobile_controller/update_account?$Ssession_id=$session&password=abcdef1&request_id=$rid", ""},
        {"ForgotPassword", [](auto* cb, auto) { Y::ForgotPasswordRequest("player@example.test", cb, nullptr); },
         "GET", "/mobile_controller/forgot_password?$Semail=player%40example.test&request_id=$rid", ""},
        {"LookupBySocialId", [](auto* cb, auto) { Y::LookupUserByFacebookID(42, cb, nullptr); }, "GET",
         "/mobile_controller/mobile_user_lookup?$Stype=facebook_id&lookup_id=42&session_id=$session", ""},
        {"LookupByName", [](auto* cb, auto) { Y::LookupUserByName("Ann Lee", cb, nullptr); }, "GET",
         "/mobile_controller/mobile_user_lookup?$Stype=username&lookup_id=Ann%20Lee&session_id=$session", ""},
        {"LookupByEmail", [](auto* cb, auto) { Y::LookupUserByEmail("player@example.test", cb, nullptr); }, "GET",
         "/mobile_controller/mobile_user_lookup?$Stype=email&lookup_id=player%40example.test&session_id=$session",
         ""},
        {"LookupByNothing", [](auto* cb, auto) { Y::LookupUserByName("", cb, nullptr); }, "GET",
         "/mobile_controller/mobile_user_lookup?$Ssession_id=$session", ""},
        {"LookupFacebookUsers",
         [](auto* cb, auto) {
             // The count travels separately from the array, so the 2 in the call must follow its
             // length. The ids arrive as bare JSON numbers, [1,22]. The target is compared as
             // spelled, elibgible_players included, so respelling it on one side alone fails the
             // row.
             const uint64_t ids[] = {1, 22};
             Y::LookupFacebookUsers(ids, 2, cb, nullptr);
         },
         "POST", "/mobile_controller/multi_fb_mobile_user_lookup?$Ssession_id=$session&elibgible_players=1", "[1,22]"},
        {"ServerTime", [](auto* cb, auto) { Y::GetServerTime(cb, nullptr); }, "GET",
         "/mobile_controller/server_time?$S", ""},
        {"GeoIP", [](auto* cb, auto) { Y::GetGeoIPSetting(cb, nullptr); }, "GET", "/mobile_controller/default_sn?$S",
         ""},
        {"SaveUniqueDeviceID", [](auto* cb, auto) { Y::SaveUniqueDeviceID("dev-1", cb, nullptr); }, "POST",
         "/mobile_controller/save_device_id?$Ssession_id=$session&request_id=$rid", "{\"user_id\":$user,\"udid\":\"dev-1\"}"},
        {"RemoveUniqueDeviceID", [](auto* cb, auto) { Y::RemoveUniqueDeviceID("dev-1", cb, nullptr); }, "POST",
         "/mobile_controller/remove_device_id?$Ssession_id=$session&request_id=$rid", "{\"udid\":\"dev-1\"}"},
        // Matchmaking, push notifications, random games.
        {"EnterRandomMatchQueue", [](auto* cb, auto) { Y::EnterRandomMatchQueue(cb, nullptr); }, "POST",
         "/mobile_controller/v2_random_matchmaking?$Ssession_id=$session&locale=en_us&games_sent=1&request_id=$rid",
         "{\"exclusion\":[7,7,9]}"},
        {"EnterRandomMatchQueueWithoutGames",
         [](auto* cb, auto) {
             // Takes away the link that lists opponents: the call must still go out, with an empty
             // exclusion array instead of a missing key. With the link in place the row before
             // expects [7,7,9], where the repeated 7 is kept. games_sent=1 is the same in both, so
             // it does not depend on this link.
             Y::GetLinks().localOpponents = nullptr;
             Y::EnterRandomMatchQueue(cb, nullptr);
         },
         "POST", "/mobile_controller/v2_random_matchmaking?$Ssession_id=$session&locale=en_us&games_sent=1&request_id=$rid",
         "{\"exclusion\":[]}"},
        {"LeaveRandomMatchQueue", [](auto* cb, auto) { Y::LeaveRandomMatchQueue(cb, nullptr); }, "GET",
         "/mobile_controller/v2_cancel_random_matchmaking?$Ssession_id=$session&locale=en_us&request_id=$rid", ""},
        {"SearchNoWaitRandomQueue", [](auto* cb, auto) { Y::SearchNoWaitRandomQueue("g-1", cb, nullptr); }, "POST",
         "/mobile_controller/random_match_search_game?$Ssession_id=$session&locale=en_us&request_id=$rid",
         "{\"exclusion\":[7,7,9],\"new_game_id\":\"g-1\"}"},
        {"LeaveNoWaitRandomQueue", [](auto* cb, auto) { Y::LeaveNoWaitRandomQueue("g-1", "de_de", cb, nullptr); },
         "POST", "/mobile_controller/cancel_no_wait_random_matchmaking?$Ssession_id=$session&locale=en_us&request_id=$rid",
         "{\"game_id\":\"g-1\",\"locale\":\"de_de\"}"},
        {"StoreAPNSToken", [](auto* cb, auto) { Y::StoreAPNSToken("ab:cd/ef+", cb, nullptr); }, "GET",
         "/mobile_controller/store_apns_token?$Ssession_id=$session&token=ab%3Acd%2Fef%2B&app_version=100&request_id=$rid", ""},
        {"StoreC2DMToken", [](auto* cb, auto) { Y::StoreC2DMToken("ab:cd", cb, nullptr); }, "POST",
         "/mobile_controller/store_c2dm_token?$Ssession_id=$session&app_version=100&gcm=1&request_id=$rid",
         "{\"token\":\"ab%3Acd\"}"},
        {"RemoveToken", [](auto* cb, auto) { Y::RemoveToken("ab:cd", cb, nullptr); }, "POST",
         "/mobile_controller/remove_token?$Ssession_id=$session&request_id=$rid", "{\"token\":\"ab%3Acd\"}"},
        {"ResetNotificationBadge", [](auto* cb, auto) { Y::ResetNotificationBadge("ab:cd", "apns", cb, nullptr); },
         "POST", "/mobile_controller/reset_notification_badge?$Ssession_id=$session&os=apns&request_id=$rid",
         "{\"token\":\"ab%3Acd\"}"},
        {"SendPushNotification",
         [](auto* cb, auto user) { Y::SendPushNotification(user, "Your \"turn\"", "nudge_event", 2, cb, nullptr); },
         "POST", "/mobile_controller/ios_push_notification?$Ssession_id=$session&mobile_user_id=$user&request_id=$rid",
         "{\"alert\":\"Your \\\"turn\\\"\",\"badge\":2,\"name\":\"nudge_event\"}"},
        {"SendBulkPushNotification",
         [](auto* cb, auto) { Y::SendBulkPushNotification({3, 4}, {5}, "Hi", "install_event", 1, cb, nullptr); },
         "POST", "/mobile_controller/bulk_push_notification?$Ssession_id=$session&request_id=$rid",
         "{\"alert\":\"Hi\",\"badge\":1,\"name\":\"install_event\",\"gamelist_ids\":[3,4],\"facebook_ids\":[5]}"},
        {"SendBulkPushNotificationNoSocialIds",
         [](auto* cb, auto) { Y::SendBulkPushNotification({3}, {}, "Hi", "install_event", 1, cb, nullptr); }, "POST",
         "/mobile_controller/bulk_push_notification?$Ssession_id=$session&request_id=$rid",
         "{\"alert\":\"Hi\",\"badge\":1,\"name\":\"install_event\",\"gamelist_ids\":[3]}"},
        {"SendBulkPushNotificationNoLists",
         [](auto* cb, auto) { Y::SendBulkPushNotification({}, {}, "Hi", "install_event", 1, cb, nullptr); }, "POST",
         "/mobile_controller/bulk_push_notification?$Ssession_id=$session&request_id=$rid",
         "{\"alert\":\"Hi\",\"badge\":1,\"name\":\"install_event\"}"},
        {"InitViralGame", [](auto* cb, auto) { Y::InitViralGame("g-2", 4, "Play me", cb, nullptr); }, "POST",
         "/mobile_controller/init_viral_game?$Ssession_id=$session&request_id=$rid",
         "{\"game_id\":\"g-2\",\"game_count\":4,\"notif_msg\":\"Play me\"}"},
        {"LeaveFromViralPool", [](auto* cb, auto) { Y::LeaveFromViralPool(cb, nullptr); }, "GET",
         "/mobile_controller/leave_from_viral_pool?$Ssession_id=$session&request_id=$rid", ""},
        {"Query", [](auto* cb, auto) { Y::Query("IsPayer", cb, nullptr); }, "GET",
         "/mobile_controller/query?$Pprop=IsPayer&os=$os&session_id=$session", ""},
        {"CheckIsNewInstallByInvite", [](auto* cb, auto) { Y::CheckIsNewInstallByInvite("dev-1", 77, cb, nullptr); },
         "POST", "/mobile_controller/check_is_new_install_by_invite?$Ssession_id=$session&request_id=$rid",
         "{\"udid\":\"dev-1\"}"},
        // Coins, rewards, inventory.
        {"CurrencyBalance", [](auto* cb, auto) { Y::GetCurrencyBalance(cb, nullptr); }, "GET",
         "/mobile_controller/currency_balance?$Ssession_id=$session", ""},
        {"Inventory", [](auto* cb, auto) { Y::LoadInventory(cb, nullptr); }, "GET",
         "/mobile_controller/inventory?$Ssession_id=$session", ""},
        {"RewardForAnotherPlayer",
         [](auto* cb, auto) { Y::RequestReward(Y::Reward3Coins, 555, "guess", "", cb, nullptr, 0); }, "GET",
         "/mobile_controller/reward?$Ssession_id=$session&reward_id=777&other_user_id=555&reason=guess&request_id=$rid", ""},
        {"AnyAmountRewardForAnotherPlayer",
         [](auto* cb, auto) { Y::RequestReward(Y::RewardAnyCoinAmount, 555, "guess", "", cb, nullptr, 40); }, "GET",
         "/mobile_controller/reward?$Ssession_id=$session&reward_id=9876&other_user_id=555&reason=guess&request_id=$rid", ""},
        {"AnyAmountReward",
         [](auto* cb, auto) { Y::RequestReward(Y::RewardAnyCoinAmount, 0, "invite-reward", "", cb, nullptr, 40); },
         "GET", "/mobile_controller/reward?$Ssession_id=$session&reward_id=9876&coin_amount=40&reason=&request_id=$rid", ""},
        {"AnyAmountRewardNamingOneself",
         [](auto* cb, auto user) { Y::RequestReward(Y::RewardAnyCoinAmount, user, "ln-reward", "", cb, nullptr, 7); },
         "GET", "/mobile_controller/reward?$Ssession_id=$session&reward_id=9876&coin_amount=7&reason=&request_id=$rid", ""},
        {"FixedRewardNamingOneself",
         [](auto* cb, auto user) { Y::RequestReward(Y::Reward5Coins, user, "badge-unlocked", "", cb, nullptr, 0); },
         "GET", "/mobile_controller/reward?$Ssession_id=$session&reward_id=1120&reason=badge-unlocked&request_id=$rid", ""},
        {"BombReward", [](auto* cb, auto) { Y::RequestBombReward(3, "event-challenge-complete", cb, nullptr); },
         "POST", "/mobile_controller/incBombs?$Ssession_id=$session&reason=event-challenge-complete&request_id=$rid",
         "{\"user_id\":$user,\"reward_amount\":3}"},
        {"PurchaseProduct", [](auto* cb, auto) { Y::PurchaseProduct(1, 1, 20, 3, "Bomb", cb, nullptr); }, "GET",
         "/mobile_controller/product_purchase?$Ssession_id=$session&product_id=1&quantity=1&request_id=$rid", ""},
        {"SpendCoins", [](auto* cb, auto) { Y::SpendCoins(5, "refresh word", "word", cb, nullptr); }, "GET",
         "/mobile_controller/spend_coins?$Ssession_id=$session&quantity=5&reason=refresh_word&request_id=$rid", ""},
        {"ConsumeItem", [](auto* cb, auto) { Y::ConsumeItem(12, 1, cb, nullptr); }, "GET",
         "/mobile_controller/consume?$Ssession_id=$session&inventory_item_id=12&quantity=1&request_id=$rid", ""},
        // Timed-challenge leaderboards.
        {"UpdateChallengeLeaderBoard",
         [](auto* cb, auto) {
             // The numbers can be followed into the query: 4 arrives as wcs, 37 as gcs and true as
             // timer_enabled=1. version=2 is not among the arguments; the call adds it by itself.
             Y::UpdateChallengeLeaderBoard("wc_1", "mc_1", "all_1", 4, 1, 1, "wc_9_gc_4", 37, true, cb, nullptr);
         },
         "GET",
         "/mobile_controller/update_leader_board?$Ssession_id=$session&wc_id=wc_1&mc_id=mc_1&alltime_id=all_1&wcs=4&"
         "mcd=1&ad=1&gc_id=wc_9_gc_4&gcs=37&timer_enabled=1&version=2&request_id=$rid",
         ""},
        {"UpdateChallengeLeaderBoardWithoutTimer",
         [](auto* cb, auto) {
             // Differs from the row before in the flag alone. A false flag must be sent as
             // timer_enabled=0 and not be left out.
             Y::UpdateChallengeLeaderBoard("wc_1", "mc_1", "all_1", 4, 1, 1, "wc_9_gc_4", 37, false, cb, nullptr);
         },
         "GET",
         "/mobile_controller/update_leader_board?$Ssession_id=$session&wc_id=wc_1&mc_id=mc_1&alltime_id=all_1&wcs=4&"
         "mcd=1&ad=1&gc_id=wc_9_gc_4&gcs=37&timer_enabled=0&version=2&request_id=$rid",
         ""},
        {"GetChallengeLeaderBoard",
         [](auto* cb, auto) {
             // The bytes are passed through as the body unchanged. Neither the board kind nor the
             // flag after it appears in the request: the next row passes LeaderboardTimer and
             // false and expects the same target. Its empty vector must still give a POST, with an
             // empty body.
             Y::GetChallengeLeaderBoard("wc_1", Bytes("{\"gamelist_ids\":[7]}"), Y::LeaderboardBoard, true, cb,
                                        nullptr);
         },
         "POST", "/mobile_controller/get_leader_board?$Ssession_id=$session&lb_id=wc_1&version=2",
         "{\"gamelist_ids\":[7]}"},
        {"GetChallengeLeaderBoardEmptyBody",
         [](auto* cb, auto) { Y::GetChallengeLeaderBoard("wc_1", {}, Y::LeaderboardTimer, false, cb, nullptr); },
         "POST", "/mobile_controller/get_leader_board?$Ssession_id=$session&lb_id=wc_1&version=2", ""},
        {"GetChallengePlayerCount", [](auto* cb, auto) { Y::GetChallengePlayerCount("wc_9", cb, nullptr); }, "GET",
         "/mobile_controller/count_players_challenge_started?$Ssession_id=$session&lb_id=wc_9&version=2", ""},
        {"GrantChallengeMilestoneReward",
         [](auto* cb, auto) {
             // The id goes into the query and the JSON through to the body untouched. Unlike
             // get_leader_board, this call carries a request id.
             Y::GrantChallengeMilestoneReward("ms_3", Bytes("{\"reward_id\":5,\"quantity\":2}"), cb, nullptr);
         },
         "POST", "/mobile_controller/grant_challenge_reward?$Ssession_id=$session&ms_id=ms_3&request_id=$rid",
         "{\"reward_id\":5,\"quantity\":2}"},
        // Heartbeat.
        {"Heartbeat", [](auto* cb, auto) { Y::RequestHeartbeat(cb, nullptr); }, "POST",
         "/mobile_controller/v_hb_strike?$Ssession_id=$session&request_id=$rid", "{\"gc\":5,\"v_gc\":0}"},
        // Blobs.
        {"CreateBlob", [](auto* cb, auto user) { Y::CreateBlob(Blob(user, "game_1", 1), cb, nullptr); }, "POST",
         "/mobile_controller/blob/create?$Pkey=$user%3Agame_1&bucket=&session_id=$session&request_id=$rid", "{}"},
        {"CreateBlobWithPermission",
         [](auto* cb, auto user) { Y::CreateBlob(Blob(user, "game_1", 1, "everyone"), cb, nullptr); }, "POST",
         "/mobile_controller/blob/create?$Pkey=$user%3Agame_1&permission=everyone&bucket=&session_id=$session&"
         "request_id=$rid",
         "{}"},
        {"StoreBlob", [](auto* cb, auto user) { Y::StoreBlob(Blob(user, "user", 1), cb, nullptr); }, "POST",
         "/mobile_controller/blob/store?$Pkey=$user%3Auser&bucket=&session_id=$session&request_id=$rid", "{}"},
        {"CompareAndStoreBlob",
         [](auto* cb, auto user) { Y::CompareAndStoreBlob(Blob(user, "user", 7), cb, nullptr); }, "POST",
         "/mobile_controller/blob/cas?$Pkey=$user%3Auser&bucket=&session_id=$session&revision=7&request_id=$rid",
         "{}"},
        {"AppendBlob", [](auto* cb, auto user) { Y::AppendBlob(Blob(user, "commandqueue", 1), cb, nullptr); },
         "POST",
         "/mobile_controller/blob/append?$Pkey=$user%3Acommandqueue&bucket=&session_id=$session&request_id=$rid",
         "{}"},
        {"DestroyBlob", [](auto* cb, auto user) { Y::DestroyBlob(Blob(user, "user", 3), cb, nullptr); }, "GET",
         "/mobile_controller/blob/destroy?$Pkey=$user%3Auser&bucket=&session_id=$session&revision=3&request_id=$rid",
         ""},
        {"ReadBlob", [](auto* cb, auto user) { Y::ReadBlob(Blob(user, "user", 1), cb, nullptr); }, "GET",
         "/mobile_controller/blob/read?$Pkey=$user%3Auser&bucket=&session_id=$session", ""},
        {"CompareAndReadBlob",
         [](auto* cb, auto user) { Y::CompareAndReadBlob(Blob(user, "user", 4), cb, nullptr); }, "GET",
         "/mobile_controller/blob/car?$Pkey=$user%3Auser&bucket=&session_id=$session&revision=4", ""},
        {"GetGameInitBlob",
         [](auto* cb, auto user) { Y::GetGameInitBlob(Blob(user, "gamelist", 0), cb, nullptr, true); }, "GET",
         "/mobile_controller/blob/init_app?$Pkey=$user%3Agamelist&bucket=&session_id=$session&revision=0", ""},
    };
    // Callers may keep references into the table, as the test does with its row, because the
    // static vector is const and never reallocates.
    return cases;
}

// Gives the digest as hex text, the form in which the signature stands in the query.
std::string Md5(const std::string& text) {
    MD5 digest;
    // The digest takes a 32-bit length, hence the cast; the texts hashed here are a few dozen
    // characters long.
    digest.update(text.data(), static_cast<uint32_t>(text.size()));
    // Closes the computation, so it has to come after the last update and before the hex text is
    // read.
    digest.finalize();
    return digest.hex_digest();
}

// Replaces from left to right in place. The text to find must not be empty: an empty one matches
// at every position and the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not expanded again. If "$rid" is found at 5, the 32 characters of the id take its
    // place and the search goes on at 37.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The parameter is an index into Cases(), not a row. The user id, the wait for the network and the
// list of received requests come from the base fixture.
class ServerOpsWireTest : public gametest::ServerOpsTest, public ::testing::WithParamInterface<size_t> {
protected:
    // Turns a row's text into what this run should see. It works on its own copy, since the table
    // is shared, and runs inside the test because the session id and user id are known only there.
    // Matching is case-sensitive, which keeps "$S" and "$session" apart: in
    // "$Ssession_id=$session" the first two characters become the fixed part and the rest becomes
    // session_id= with the id.
    std::string Expand(std::string text) const {
        // Worked out here from its parts instead of being asked of the code under test, so a
        // change in how requests are signed fails the rows. The hashed text has the device id with
        // its plain comma, while the query carries it escaped as %2C; hashing the escaped form
        // would give another digest.
        const std::string signature = Md5(std::string("vellorymobile") + "iPhone9,1" + "Tq7RvLm2XcZe9KsPw3Hd");
        // Shared by the signed and the login form, so the order app_name, device_id, signature is
        // fixed for both.
        const std::string identity = "app_name=vellorymobile&device_id=iPhone9%2C1&signature=" + signature;
        // Each fixed part ends in "&", so a row writes its own first parameter straight after the
        // placeholder. A call without parameters of its own, such as ServerTime, is expected to
        // end in that "&".
        ReplaceAll(text, "$S", identity + "&sku=paid&v=1&");
        // The login form puts its extra parameters between sku and v. o_v is expected to be
        // present with an empty value, not left out.
        ReplaceAll(text, "$L", identity + "&sku=paid&o_n=ios&o_v=&p_m=iphone5&d_l=en-us&v=1&");
        // The plain form has neither device_id nor signature. The Query row and the blob rows use
        // it.
        ReplaceAll(text, "$P", "app_name=vellorymobile&sku=paid&v=1&");
        // Read after the call has been answered, so a row using it holds only as long as its call
        // leaves the stored session id as it was.
        ReplaceAll(text, "$session", GameSettings::GetSessionID());
        // Needs the dollar sign to match: "$user%3Auser" becomes the id, an escaped colon and the
        // literal blob name user.
        ReplaceAll(text, "$user", std::to_string(userId));
        ReplaceAll(text, "$os", GameSettings::GetOS());
        ReplaceAll(text, "$rid", kRequestId);
        return text;
    }
};

// Makes one call, waits until the network is idle, then compares the single request the server
// noted with the row. The answer is checked last, through the recorder that was handed to the
// call.
TEST_P(ServerOpsWireTest, TheServerReceivesExactlyThisRequest) {
    const WireCase& wire = Cases()[GetParam()];
    // Lives on the stack while the call holds a pointer to it, so the answer has to arrive before
    // the test returns; the wait below sees to that.
    RequestRecorder recorder;
    // Starts at a value that is no HTTP status, so a missing callback cannot pass for a 200.
    int status = 0;
    // Copies the status while the callback runs, so the test needs no pointer to the op
    // afterwards.
    recorder.onCallback = [&status](YondelServerOp* op) { status = op->httpStatus; };
    // Has to be in place before the call, or the request would carry an id the row can't know.
    YondelServer::SetRequestIdSource([] { return std::string(kRequestId); });
    wire.call(&recorder, userId);
    // The source is static and would outlast this test, so it is taken out again. That happens
    // before the wait, which means that the id must be drawn during the call itself.
    YondelServer::SetRequestIdSource(nullptr);
    // Stops the test on a timeout, since the list of requests would not be complete yet.
    ASSERT_TRUE(AwaitIdle());
    const auto received = Received();
    // Must stop the test, because the lines below read the first element. It also catches a call
    // that sends a second request.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, wire.method);
    EXPECT_EQ(received[0].target, Expand(wire.target));
    EXPECT_EQ(received[0].body, Expand(wire.body));
    // Every call has a handler on the server: it is answered, never "not found".
    EXPECT_EQ(recorder.seen.calls, 1);
    // The callback count alone would also accept an error answer; the status tells the two apart.
    EXPECT_EQ(status, 200);
}

// The range leaves out its end, so the indices run from 0 to the last row. The name function
// replaces the bare index, so a failure is reported under a name ending in /EmailLogin, for
// example; gtest refuses to run with two equal names.
INSTANTIATE_TEST_SUITE_P(AllCalls, ServerOpsWireTest, ::testing::Range<size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return Cases()[info.param].name; });

}  // namespace
