// Chaos play: two players play whole turns of one game while a schedule drawn from a seed arms the
// server's faults on the calls of each turn (stores of games, lists and drawings, queue reads and
// clearing, grants), restarts the server, kills a player with SIGKILL and starts it again, and keeps the
// server away from a drawer past its last retry. Each turn's right guess earns coins under an upset of
// its own (an outage of 5-60 s of game time, a server restart or a SIGKILL between the grant and its
// answer); games against players no process plays are made during play, a kill falling between the
// list change and its store, or its maker logging out while its add_game waits out an outage of the
// other's queue; a stranger appends hostile lines to both queues. An earner may log out with his grant
// waiting: another account signs up on his device, answers a random game the other player's drawing
// spread to it (the first time; its device may be killed during the conversion), buys a coin pack whose
// reply is lost, logs out, and he logs in again. Or his kept login is refused once the grant waits, and
// another account logs in on his device before he does again. Every turn an attacker, an account made
// like any player, forges commands about both players' games, writes to their records, floods their
// queues and bursts pushes at the guesser; a turn's faults may fall on a move's push. Pushes reach each
// player's device stand-in through the real registration path. A drawer may complete a badge, once, by
// drawing the one hard word of the server's list, the only word of that badge there, while the server
// is away for 10-60 s of game time.
// Runs only when CC_CHAOS_SEED is set (CC_CHAOS_TURNS turns, 20 by default; CC_CHAOS_WITHOUT leaves one
// upset out), so that the program's own run stays short; `make chaos` and the CTest entry of a short
// fixed-seed round set it. The seed and the schedule are printed first: the same seed draws the same
// schedule again.

#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <fstream>
#include <functional>
#include <set>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ExperimentService.h"
#include "Faults.h"
#include "GameServer.h"
#include "PlayerProcess.h"
#include "Secrets.h"
#include "TwoPlayerFixture.h"
#include "support/PatientClient.h"

namespace gametest {
namespace {

using gameserver::FaultKind;

// What befalls the turn besides its faults, at the moment where it hurts most: while the drawer's
// stores are out, or once the guesser's result is being stored.
enum class ChaosUpset { None, RestartServer, KillDrawer, KillGuesser, DrawerOffline };

const char* ChaosUpsetName(ChaosUpset upset) {
    switch (upset) {
        case ChaosUpset::None:
            return "none";
        case ChaosUpset::RestartServer:
            return "restart-server";
        case ChaosUpset::KillDrawer:
            return "kill-drawer";
        case ChaosUpset::KillGuesser:
            return "kill-guesser";
        case ChaosUpset::DrawerOffline:
            return "drawer-offline";
    }
    return "?";
}

// What befalls the coins the turn's right guess earns, once the grant has reached the server: the
// server goes away for the turn's outage; the server restarts after carrying the grant out, its reply
// lost; the earner is killed with the grant carried out and its reply lost; or the earner logs out with
// the grant waiting, another account is made on the same device, plays, buys a coin pack and logs out,
// and the earner logs in again; or the server, back, refuses the earner's kept login (his session ended,
// his password changed elsewhere), another account logs in on his device, and he logs in again.
enum class ChaosGrant { None, Outage, RestartMidGrant, KillEarner, SwitchAccount, RefusedLogin };
const char* ChaosGrantName(ChaosGrant grant) {
    switch (grant) {
        case ChaosGrant::None:
            return "none";
        case ChaosGrant::Outage:
            return "outage";
        case ChaosGrant::RestartMidGrant:
            return "restart-mid-grant";
        case ChaosGrant::KillEarner:
            return "kill-earner";
        case ChaosGrant::SwitchAccount:
            return "switch-account";
        case ChaosGrant::RefusedLogin:
            return "refused-login";
    }
    return "?";
}

// What befalls the records besides the turn's game: the drawer makes a game against a player no process
// plays before drawing (killed between the list change and its store, or logged out while its add_game
// waits out an outage of that player's queue), or a stranger appends hostile lines to both players'
// queues.
enum class ChaosRecords { None, NewGame, KillAtListStore, StrangerAppends, LogoutWithAddGame };
const char* ChaosRecordsName(ChaosRecords records) {
    switch (records) {
        case ChaosRecords::None:
            return "none";
        case ChaosRecords::NewGame:
            return "new-game";
        case ChaosRecords::KillAtListStore:
            return "kill-at-list-store";
        case ChaosRecords::StrangerAppends:
            return "stranger-appends";
        case ChaosRecords::LogoutWithAddGame:
            return "logout-with-add-game";
    }
    return "?";
}

struct ChaosFaultKind {
    FaultKind kind;
    const char* name;
};
const ChaosFaultKind kChaosFaultKinds[] = {
    {FaultKind::DropReply, "drop"},
    {FaultKind::ServerError, "500"},
    {FaultKind::Delay, "delay"},
    {FaultKind::RevisionMismatch, "revision-mismatch"},
    {FaultKind::TruncateBody, "truncate"},
    {FaultKind::CarryOutThenDropReply, "carry-out-then-drop"},
    {FaultKind::CarryOutThenServerError, "carry-out-then-500"},
    {FaultKind::Hold, "hold"},
};

// The calls of a turn a fault can fall on; "drawer" and "guesser" stand for those players' ids.
enum class ChaosCall {
    DrawerDrawing,
    DrawerGame,
    GuesserGuess,
    GuesserGame,
    GameRead,
    CommandAppend,
    Reward,
    DrawerListStore,
    GuesserListStore,
    QueueClear,
    BalanceRead,
    Push
};
const char* const kChaosCallNames[] = {
    "drawing-store",   "game-store-by-drawer", "guess-store", "game-store-by-guesser",
    "game-read",       "command-append",       "reward",      "list-store-by-drawer",
    "list-store-by-guesser", "queue-clear",    "balance-read", "push"};
constexpr int kChaosCalls = static_cast<int>(std::size(kChaosCallNames));

struct ChaosFault {
    int kind;
    ChaosCall call;
};

struct ChaosTurn {
    std::vector<ChaosFault> faults;
    ChaosUpset upset = ChaosUpset::None;
    ChaosGrant grant = ChaosGrant::None;
    // Of game time, for an outage.
    int outageSeconds = 0;
    ChaosRecords records = ChaosRecords::None;
    // With a switch of accounts: the other player makes a game whose drawing the server spreads to the
    // account on the switched device, which answers it, making it a normal game.
    bool randomGame = false;
    // That account's device is killed while the conversion's create is held, instead of its session
    // ending; started again, it finishes the conversion.
    bool killConversion = false;
    // Of game time: the drawer takes the hard word, the one word of badge 1 on the server's list, so that
    // his drawing completes that badge, and the server goes away for this long once the badge's reward
    // has reached it.
    int badgeOutageSeconds = 0;
};

// Games made during play, at most: each adds a row to the drawer's list, which must still show whole.
constexpr int kMostGamesMade = 3;
// Random games made and converted during play, at most: each adds two rows to its maker's list.
constexpr int kMostRandomGames = 1;

// Kinds and upsets are dealt from shuffled decks, so that every kind falls within a few turns and
// every upset within five.
std::vector<ChaosTurn> DrawChaosSchedule(unsigned seed, int turns) {
    std::mt19937 random(seed);
    std::vector<int> kindDeck;
    std::vector<ChaosUpset> upsetDeck;
    auto dealKind = [&] {
        if (kindDeck.empty()) {
            for (int k = 0; k < static_cast<int>(std::size(kChaosFaultKinds)); ++k) kindDeck.push_back(k);
            std::shuffle(kindDeck.begin(), kindDeck.end(), random);
        }
        const int kind = kindDeck.back();
        kindDeck.pop_back();
        return kind;
    };
    auto dealUpset = [&] {
        if (upsetDeck.empty()) {
            upsetDeck = {ChaosUpset::None, ChaosUpset::RestartServer, ChaosUpset::KillDrawer,
                         ChaosUpset::KillGuesser, ChaosUpset::DrawerOffline};
            std::shuffle(upsetDeck.begin(), upsetDeck.end(), random);
        }
        const ChaosUpset upset = upsetDeck.back();
        upsetDeck.pop_back();
        return upset;
    };
    std::vector<ChaosGrant> grantDeck;
    auto dealGrant = [&] {
        if (grantDeck.empty()) {
            grantDeck = {ChaosGrant::None, ChaosGrant::Outage, ChaosGrant::RestartMidGrant,
                         ChaosGrant::KillEarner, ChaosGrant::SwitchAccount, ChaosGrant::RefusedLogin};
            std::shuffle(grantDeck.begin(), grantDeck.end(), random);
        }
        const ChaosGrant grant = grantDeck.back();
        grantDeck.pop_back();
        return grant;
    };
    std::vector<ChaosRecords> recordsDeck;
    auto dealRecords = [&] {
        if (recordsDeck.empty()) {
            recordsDeck = {ChaosRecords::None, ChaosRecords::NewGame, ChaosRecords::KillAtListStore,
                           ChaosRecords::StrangerAppends, ChaosRecords::LogoutWithAddGame};
            std::shuffle(recordsDeck.begin(), recordsDeck.end(), random);
        }
        const ChaosRecords records = recordsDeck.back();
        recordsDeck.pop_back();
        return records;
    };
    std::vector<ChaosTurn> schedule(static_cast<size_t>(turns));
    int gamesMade = 0;
    int randomGames = 0;
    for (ChaosTurn& turn : schedule) {
        const int count = 2 + static_cast<int>(random() % 3);
        for (int i = 0; i < count; ++i) {
            ChaosFault fault{dealKind(), static_cast<ChaosCall>(random() % kChaosCalls)};
            // A refusal is the server's answer, never a fault of the way there: it would take an honest
            // grant's coins, which the server refuses only when the claim is not. A read meets it instead.
            if ((fault.call == ChaosCall::Reward || fault.call == ChaosCall::Push) &&
                kChaosFaultKinds[fault.kind].kind == FaultKind::RevisionMismatch)
                fault.call = ChaosCall::GameRead;
            turn.faults.push_back(fault);
        }
        turn.upset = dealUpset();
        turn.grant = dealGrant();
        const int outage = 5 + static_cast<int>(random() % 56);
        if (turn.grant == ChaosGrant::Outage) turn.outageSeconds = outage;
        turn.records = dealRecords();
        const bool makes = turn.records == ChaosRecords::NewGame || turn.records == ChaosRecords::KillAtListStore ||
                           turn.records == ChaosRecords::LogoutWithAddGame;
        if (makes && ++gamesMade > kMostGamesMade) turn.records = ChaosRecords::None;
        const bool killConversion = random() % 2 == 0;
        if (turn.grant == ChaosGrant::SwitchAccount && randomGames < kMostRandomGames) {
            turn.randomGame = true;
            turn.killConversion = killConversion;
            ++randomGames;
        }
    }
    // A player completes the badge once, on a turn he draws whose drawer's send goes undisturbed and on
    // which he makes no game first; drawn after the rest, so that the rest is the seed's as before.
    for (size_t player = 0; player < 2; ++player) {
        std::vector<size_t> eligible;
        for (size_t t = player; t < schedule.size(); t += 2) {
            const ChaosTurn& turn = schedule[t];
            if ((turn.upset == ChaosUpset::None || turn.upset == ChaosUpset::KillGuesser) &&
                (turn.records == ChaosRecords::None || turn.records == ChaosRecords::StrangerAppends))
                eligible.push_back(t);
        }
        const unsigned draw = static_cast<unsigned>(random());
        if (eligible.empty() || draw % 2 == 0) continue;
        schedule[eligible[(draw / 2) % eligible.size()]].badgeOutageSeconds = 10 + static_cast<int>(random() % 51);
    }
    return schedule;
}

std::string DescribeChaosSchedule(unsigned seed, const std::vector<ChaosTurn>& schedule) {
    std::ostringstream out;
    out << "chaos seed " << seed << ", " << schedule.size() << " turns\n";
    for (size_t t = 0; t < schedule.size(); ++t) {
        out << "  turn " << t + 1 << ": " << ChaosUpsetName(schedule[t].upset) << "; grant "
            << ChaosGrantName(schedule[t].grant);
        if (schedule[t].outageSeconds > 0) out << " " << schedule[t].outageSeconds << " s";
        if (schedule[t].randomGame)
            out << " with a random game" << (schedule[t].killConversion ? ", killed in its conversion" : "");
        out << "; records " << ChaosRecordsName(schedule[t].records);
        if (schedule[t].badgeOutageSeconds > 0) out << "; badge, outage " << schedule[t].badgeOutageSeconds << " s";
        out << ";";
        for (const ChaosFault& fault : schedule[t].faults)
            out << " " << kChaosFaultKinds[fault.kind].name << "@"
                << kChaosCallNames[static_cast<int>(fault.call)];
        out << "\n";
    }
    return out.str();
}

class ChaosPlay : public TwoPlayerFixture {
protected:
    // Drawings spread as random games from any game, to players in the pool who share no game with the
    // drawer; the server's clock is the wall clock moved on by what the schedule skips, so that the
    // pool forgets an account no longer played.
    void SetUp() override {
        if (std::getenv("CC_TWOPLAYER_CLIENT") != nullptr) GTEST_SKIP() << "this process is a player";
        options.databasePath = serverFolder.path() + "/server.db3";
        options.viralSpreadFromAnyGame = true;
        // A drawer spreads each drawing: the game a player makes while another account is in the pool
        // spreads however lately he drew.
        options.viralSpreadCooldownSeconds = 0;
        // The hard row offers the one word of badge 1: a drawer completes the badge when the schedule
        // has him take it.
        options.oneHardBadgeWord = true;
        options.clock = [this] { return static_cast<long long>(std::time(nullptr)) + skippedSeconds; };
        experiments.SetVariant("kd_viral_games", "2");
        server = std::make_unique<gameserver::GameServer>(options);
        gameserver::AddExperimentCalls(*server, experiments);
        ASSERT_GT(server->Start(), 0);
        playerEnv["CC_TRACKING_URL"] = server->BaseURL() + gameserver::kExperimentsPath;
        playerEnv["CC_TWOPLAYER_ANON_TOKEN"] = "anon-token";
    }
    gameserver::ExperimentService experiments;
    std::atomic<long long> skippedSeconds{0};
    // Players started again after a kill so far: each start takes a random seed of its own.
    int restarts = 0;

    // A whole offline stretch: past the five retries of 1, 2, 4, 8 and 16 s, in frames of 1/60 s.
    static constexpr int kOfflineFrames = 60 * 40;
    // What the game says when a drawing's send ran out of retries.
    static constexpr const char* kNotSentMessage = "Your drawing couldn't be sent.";

    void RestartServer() {
        const std::string base = server->BaseURL();
        const int port = std::stoi(base.substr(base.rfind(':') + 1));
        server->Stop();
        // The turn's faults not yet met wait for the calls the restarted server answers: without them
        // every call after a restart or an offline stretch would go through unharmed.
        gameserver::Faults armed;
        server->GetFaults().MoveTo(armed);
        server.reset();
        server = std::make_unique<gameserver::GameServer>(options);
        gameserver::AddExperimentCalls(*server, experiments);
        armed.MoveTo(server->GetFaults());
        server->RecordRequests(kRecordBytes);
        ASSERT_EQ(server->Start("127.0.0.1", port), port) << "the server comes back on its address";
    }
    // The calls of a turn the schedule watches for, without the drawings' bodies piling up.
    static constexpr size_t kRecordBytes = 4 * 1024 * 1024;

    // SIGKILL, then the same player's game started again and logged in from its own data.
    void KillAndRestart(std::unique_ptr<PlayerProcess>& player, const std::function<void()>& afterKill = nullptr) {
        const bool isA = player.get() == a.get();
        ASSERT_TRUE(player->Kill());
        if (afterKill) afterKill();
        // A start of its own draws ids of its own: under the seed of the killed start the game it
        // makes would take the key of one made before, which the server already holds. It starts logged
        // in: at a later logout it makes no account by itself, and the steps log in whoever comes next.
        playerEnv["CC_SIGN_UP"] = "none";
        player = StartPlayer(isA ? "playerA" : "playerB", std::to_string((isA ? 1 : 2) + 2 * ++restarts));
        playerEnv.erase("CC_SIGN_UP");
        Do(*player, "until-user " + std::to_string(kLoginFrames));
        Do(*player, "until-state 15 " + std::to_string(kStepFrames));
    }

    void Arm(const ChaosFault& planned, const std::string& key, const std::string& drawerId,
             const std::string& guesserId, const std::string& gameId) {
        static const std::string kCas = "mobile_controller/blob/cas";
        gameserver::Fault fault;
        fault.kind = kChaosFaultKinds[planned.kind].kind;
        fault.delayMilliseconds = 300;
        fault.hold = [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); };
        switch (planned.call) {
            case ChaosCall::DrawerDrawing:
                fault = At(fault, kCas, drawerId + ":drawing_" + gameId);
                break;
            case ChaosCall::DrawerGame:
            case ChaosCall::GuesserGame:
                fault = At(fault, kCas, key);
                break;
            case ChaosCall::GuesserGuess:
                fault = At(fault, kCas, guesserId + ":guess_" + gameId);
                break;
            case ChaosCall::GameRead:
                fault = At(fault, "mobile_controller/blob/car", key);
                break;
            case ChaosCall::CommandAppend:
                fault = At(fault, "mobile_controller/blob/append", guesserId + ":commandqueue");
                break;
            case ChaosCall::Reward:
                fault = At(fault, "mobile_controller/reward", "");
                break;
            case ChaosCall::DrawerListStore:
                fault = At(fault, kCas, drawerId + ":gamelist");
                break;
            case ChaosCall::GuesserListStore:
                fault = At(fault, kCas, guesserId + ":gamelist");
                break;
            case ChaosCall::QueueClear:
                fault = At(fault, kCas, guesserId + ":commandqueue");
                break;
            case ChaosCall::BalanceRead:
                fault = At(fault, "mobile_controller/currency_balance", "");
                break;
            case ChaosCall::Push:
                // A move's push; the attacker's burst comes after the drawer's push went.
                fault = At(fault, "mobile_controller/ios_push_notification", "");
                break;
        }
        server->GetFaults().Add(fault);
    }
    static gameserver::Fault At(gameserver::Fault fault, const std::string& path, const std::string& key) {
        fault.path = path;
        fault.key = key;
        return fault;
    }


    // --- The watch on the server: an upset falls once a call has reached it ---

    // Whether the server received a call of the path whose target holds `part` since the last clear.
    bool Received(const std::string& path, const std::string& part) {
        for (const gameserver::Received& call : server->GetReceived()) {
            if (call.target.find(path) != std::string::npos && call.target.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
    // Frames one at a time until the server received such a call; whether it did.
    bool StepUntilReceived(PlayerProcess& player, const std::string& path, const std::string& part) {
        for (int frame = 0; frame < kStepFrames * 2 && !HasFailure(); ++frame) {
            if (Received(path, part)) return true;
            Do(player, "frames 1");
        }
        return Received(path, part);
    }

    // --- Players no process plays ---

    struct Stranger {
        std::string id;
        std::string session;
        std::string email;
        std::string name;
        std::string password;
    };
    // An account made at the server through its calls, with its record and an empty command queue.
    Stranger MakeStranger(const std::string& name) {
        Stranger made{"", "", name + "@example.test", name, ""};
        httplib::Client client("127.0.0.1", Port());
        cctest::makePatient(client);
        const std::string signedQuery = SignedQuery();
        const auto reply = cctest::retried([&] {
            return client.Get(
                ("/mobile_controller/create_email_login" + signedQuery + "email_address=" + made.email).c_str());
        });
        rapidjson::Document login;
        login.Parse(reply ? reply->body.c_str() : "null");
        if (!login.IsObject() || !login.HasMember("user_id") || !login.HasMember("session_id")) {
            ADD_FAILURE() << "no account for " << name;
            return made;
        }
        made.id = std::to_string(login["user_id"].GetUint64());
        made.session = login["session_id"].GetString();
        if (login.HasMember("password") && login["password"].IsString()) made.password = login["password"].GetString();
        for (const auto& [key, data] :
             {std::pair<std::string, std::string>{made.id + ":commandqueue", "\n"},
              {made.id + ":user", "{\"ID\":" + made.id + ",\"UserName\":\"" + name + "\"}"}}) {
            const std::string target =
                "/mobile_controller/blob/create?app_name=vellorymobile&sku=paid&v=1&permission=everyone&key=" +
                httplib::detail::encode_query_param(key) + "&session_id=" + made.session;
            const std::string body = data;
            cctest::retried([&] { return client.Post(target.c_str(), body, "application/octet-stream"); });
        }
        return made;
    }
    // The query of a call the game signs with its secret, ready for its own parameters.
    static std::string SignedQuery() {
        return "?app_name=vellorymobile&device_id=iPhone9%2C1&signature=" +
               gameserver::Secrets::Signature("vellorymobile", "iPhone9,1", "Tq7RvLm2XcZe9KsPw3Hd") +
               "&sku=paid&v=1&";
    }
    // Whether the server took the stranger's lines into the queue.
    bool AppendAs(const Stranger& stranger, const std::string& queue, const std::string& lines) {
        httplib::Client client("127.0.0.1", Port());
        cctest::makePatient(client);
        const std::string target = "/mobile_controller/blob/append?app_name=vellorymobile&sku=paid&v=1&key=" +
                                   httplib::detail::encode_query_param(queue) + "&session_id=" + stranger.session;
        const auto reply = cctest::retried([&] { return client.Post(target.c_str(), lines, "application/octet-stream"); });
        return reply && reply->status == 200 && reply->body.find("\"success\":false") == std::string::npos;
    }
    int Port() const {
        const std::string base = server->BaseURL();
        return std::stoi(base.substr(base.rfind(':') + 1));
    }

    // A stranger appends to both players' queues what anyone may append: an unbalanced line, one
    // nested past what a record may hold, a friend's install the server never checked, and a line past
    // the queue's bound. The lines a queue takes are read and passed over; the players' own commands
    // after them still arrive, and nobody is paid for them.
    void StrangerAppends() {
        if (!hostile) hostile = MakeStranger("stranger");
        const std::string installed = "{\"Type\":\"friend_installed\",\"friend_id\":" + hostile->id +
                                      ",\"Reward\":" + hostile->id + ",\"UserName\":\"stranger\"}\n";
        const std::string pastTheBound =
            "{\"Type\":\"note\",\"Text\":\"" + std::string(300 * 1024, 'x') + "\"}\n";
        for (const std::string& id : {idA, idB}) {
            const std::string queue = id + ":commandqueue";
            AppendAs(*hostile, queue, std::string(126, '{') + "\n");
            EXPECT_TRUE(AppendAs(*hostile, queue, std::string(20, '{') + "\n"))
                << "an unbalanced line is the stranger's own";
            EXPECT_TRUE(AppendAs(*hostile, queue, installed));
            EXPECT_FALSE(AppendAs(*hostile, queue, pastTheBound)) << "a queue is bounded";
        }
    }

    // --- The attacker: a third account, made like any player, turned on both players every turn ---

    // A call of the attacker's session on a record of the server: the reply's body, "" when none came.
    std::string AsAttacker(const std::string& path, const std::string& key, const std::string& query,
                           const std::string& body = "") {
        httplib::Client client("127.0.0.1", Port());
        cctest::makePatient(client);
        const std::string target = "/mobile_controller/" + path + "?app_name=vellorymobile&sku=paid&v=1&key=" +
                                   httplib::detail::encode_query_param(key) + "&session_id=" +
                                   attacker->session + query;
        const auto reply = cctest::retried([&] {
            return path == "blob/destroy" ? client.Get(target.c_str())
                                          : client.Post(target.c_str(), body, "application/octet-stream");
        });
        return reply ? reply->body : "";
    }
    static bool Refused(const std::string& reply, const std::string& why) {
        return reply.find("\"error_code\":\"" + why + "\"") != std::string::npos;
    }

    // The attacker and the player a forged game names, once; the attacker's own game record, which
    // names him and that player and nobody of the play.
    void MakeAttacker() {
        if (attacker) return;
        attacker = MakeStranger("attacker");
        ghost = MakeStranger("ghost");
        forgedGames = {attacker->id + ":game_forged", attacker->id + ":game_missing"};
        const std::string record = "{\"GameType\":0,\"Players\":[{\"UserID\":" + attacker->id +
                                   ",\"UserName\":\"attacker\"},{\"UserID\":" + ghost->id +
                                   ",\"UserName\":\"ghost\"}]}";
        EXPECT_NE(AsAttacker("blob/create", forgedGames[0], "&permission=everyone", record).find("blob-revision"),
                  std::string::npos)
            << "the attacker makes a game record of his own";
    }

    // The attacker's lines, each a command the queue takes, up to his share of the queue: the lines the
    // owner's game runs after them still come.
    void FloodQueue(const std::string& owner) {
        const std::string line = "{\"Type\":\"note\",\"Text\":\"" + std::string(4000, 'f') + "\"}\n";
        int taken = 0;
        for (int i = 0; i < 40; ++i) {
            if (!AppendAs(*attacker, owner + ":commandqueue", line)) break;
            ++taken;
        }
        EXPECT_LT(taken, 40) << "one sender's lines stop at his share of the queue";
    }

    // On every turn, against each player: forged commands about his games, a line in another's name and
    // a line without its end, stores and destroys of his records, and a flood of his queue. The server
    // takes what anyone may send and refuses the rest; the game runs none of the forged commands.
    void AttackBoth(const std::string& key) {
        MakeAttacker();
        if (HasFailure()) return;
        for (const std::string& victim : {idA, idB}) {
            const std::string other = victim == idA ? idB : idA;
            const std::string queue = victim + ":commandqueue";
            const auto command = [](const std::string& type, const std::string& game, const std::string& from) {
                return "{\"Type\":\"" + type + "\",\"GameID\":\"" + game + "\",\"GameType\":0,\"SourceUserID\":" +
                       from + ",\"IsFromRandomQueue\":false}\n";
            };
            EXPECT_TRUE(AppendAs(*attacker, queue, command("erase_game", key, attacker->id)))
                << "anyone may ask; only a player of the game is heard";
            for (const std::string& forged : forgedGames)
                EXPECT_TRUE(AppendAs(*attacker, queue, command("add_game", forged, attacker->id)));
            EXPECT_TRUE(AppendAs(*attacker, queue, command("add_game", key, attacker->id)));
            EXPECT_FALSE(AppendAs(*attacker, queue, command("add_game", key, other)))
                << "a line in another sender's name is refused";
            EXPECT_FALSE(AppendAs(*attacker, queue, "{\"Type\":\"note\",\"Text\":\"open"))
                << "a line without its end is refused";
            for (const std::string& record : {victim + ":gamelist", victim + ":user", victim + ":incfeature",
                                              queue, key}) {
                const std::optional<gameserver::StoredBlob> held = ServerBlob(record);
                if (!held) continue;
                const std::string revision = "&revision=" + std::to_string(held->revision);
                EXPECT_TRUE(Refused(AsAttacker("blob/store", record, "", "[]"), "permission")) << record;
                EXPECT_TRUE(Refused(AsAttacker("blob/cas", record, revision, "[]"), "permission")) << record;
                EXPECT_TRUE(Refused(AsAttacker("blob/destroy", record, ""), "permission")) << record;
                if (record != queue) {
                    EXPECT_TRUE(Refused(AsAttacker("blob/append", record, "", "{}\n"), "permission")) << record;
                }
            }
            FloodQueue(victim);
        }
    }

    // A burst of the attacker's pushes to the player, past what the server keeps for him, right after
    // the push of the drawing sent to him: his device still shows that push, once.
    void BurstOfPushes(const std::string& victim) {
        // A fault of the turn not met by the drawer's push may fall on one of these: the burst goes on.
        for (int i = 0; i < kPushBurst && !HasFailure(); ++i) PushAsAttacker(victim, "Come back");
    }
    void PushAsAttacker(const std::string& receiver, const std::string& alert) {
        MakeAttacker();
        if (!pushClient) {
            pushClient = std::make_unique<httplib::Client>("127.0.0.1", Port());
            cctest::makePatient(*pushClient);
        }
        const std::string target = "/mobile_controller/ios_push_notification" + SignedQuery() +
                                   "session_id=" + attacker->session + "&mobile_user_id=" + receiver;
        const std::string body = R"({"alert":")" + alert + R"(","badge":1,"name":"turn_event"})";
        cctest::retried([&] { return pushClient->Post(target.c_str(), body, "application/json"); });
    }
    // One connection for the bursts, kept while the server keeps its address.
    std::unique_ptr<httplib::Client> pushClient;
    static constexpr int kPushBurst = 200;

    // --- Games made during play ---

    // The drawer leaves the word choice, makes a game against a player no process plays from the main
    // screen, draws its first turn (so that the game waits on the other), and opens the game of the
    // play again. With KillAtListStore, the list store of the new game is cut off and the maker killed
    // before it goes again: the change is on disk and goes at the next start. With LogoutWithAddGame,
    // the other's queue takes no line while the maker sends the game and logs out; back at the login,
    // the add_game goes under his own login, once.
    void MakeGameDuringPlay(std::unique_ptr<PlayerProcess>& maker, ChaosRecords how, const std::string& opponent) {
        const bool kill = how == ChaosRecords::KillAtListStore;
        const bool logout = how == ChaosRecords::LogoutWithAddGame;
        Stranger other = MakeStranger("friend" + std::to_string(strangers.size() + 1));
        strangers.push_back(other);
        const std::string makerId = maker.get() == a.get() ? idA : idB;
        Do(*maker, "tap-back");
        Do(*maker, "until-screen MainScene " + std::to_string(kStepFrames));
        Settle(*maker);
        server->ClearReceived();
        if (kill) {
            gameserver::Fault cut;
            cut.kind = FaultKind::DropReply;
            server->GetFaults().Add(At(cut, "mobile_controller/blob/cas", makerId + ":gamelist"));
        }
        if (logout) {
            gameserver::Fault out;
            out.kind = FaultKind::DropReply;
            server->GetFaults().Add(At(out, "mobile_controller/blob/append", other.id + ":commandqueue"),
                                    kQueueOutageCalls);
        }
        if (!kill) CreateGameAgainst(*maker, other.email);
        if (kill) {
            // As CreateGameAgainst, up to the tap that makes the game: the kill falls before the list
            // store goes again, a second after it was cut off.
            Await(*maker, "Start a game");
            Do(*maker, "tap-label Start a game");
            Await(*maker, "By e-mail or username");
            Do(*maker, "tap-label By e-mail or username");
            Await(*maker, "E-mail or username");
            Do(*maker, "tap-label E-mail or username");
            Do(*maker, "text " + other.email);
            Do(*maker, "tap-label Start game");
            EXPECT_TRUE(StepUntilReceived(*maker, "blob/cas", "gamelist")) << "the new game's list store";
            KillAndRestart(maker);
            Settle(*maker);
            PullUntilReady(*maker, other.name);
            Do(*maker, "tap-label " + other.name);
        }
        TakeFirstWord(*maker);
        StartDrawing(*maker, maker.get() == a.get() ? kStrokesOfA : kStrokesOfB);
        Do(*maker, "tap-done");
        Do(*maker, "frames 20");
        Do(*maker, "tap-button Send");
        Await(*maker, "OK");
        Do(*maker, "tap-label OK");
        madeBy[makerId] += 1;
        if (logout) LogOutWithTheAddGameWaiting(*maker, other);
        // The sent popup leads on to the next game whose turn is the player's, the game of the play, or
        // back to the main screen; the word offer shows on the game's start.
        Do(*maker, "frames 60");
        Settle(*maker);
        if (Do(*maker, "status").rfind("state=15", 0) == 0) {
            OpenTurn(*maker, opponent);
        } else {
            // The next game offered on its start screen: "Your turn!", the opponent, "Play".
            Do(*maker, "until-button " + std::to_string(kStepFrames) + " Play");
            Do(*maker, "tap-button Play");
        }
    }

    // The add_game to the other waits out the outage of his queue (its appends lost) while the maker
    // logs out from the main screen; the outage ends, and he logs in again. Nothing of the add_game goes
    // while he is logged out; it lands once after his login (the end checks count it).
    void LogOutWithTheAddGameWaiting(PlayerProcess& maker, const Stranger& other) {
        const std::vector<std::string> login = Split(Do(maker, "login"), ' ');
        if (login.size() != 2) {
            ADD_FAILURE() << NameOf(maker) << " tells no login";
            return;
        }
        server->ClearReceived();
        EXPECT_TRUE(StepUntilReceived(maker, "mobile_controller/blob/append", other.id + "%3Acommandqueue"))
            << "the add_game is sent";
        Do(maker, "frames 60");
        // The sent popup may lead on to the play's game, at its start: it is opened, and left from its
        // word choice.
        if (Do(maker, "status").find("GameStartingScene") != std::string::npos) {
            Do(maker, "until-button " + std::to_string(kStepFrames) + " Play");
            Do(maker, "tap-button Play");
            Do(maker, "until-state 10 " + std::to_string(kStepFrames));
        }
        if (Do(maker, "status").find("MainScene") == std::string::npos) {
            Do(maker, "tap-back");
            Do(maker, "until-screen MainScene " + std::to_string(kStepFrames));
        }
        LogOut(maker);
        // The calls out at the logout end, lost, before the outage does.
        Do(maker, "frames 120");
        server->GetFaults().Clear();
        EXPECT_EQ(CountOf(ServerData(other.id + ":commandqueue"), "\"add_game\""), 0)
            << "no add_game went while its queue was out or its sender logged out";
        LogInAgain(maker, login[0], login[1]);
        Settle(maker);
    }
    // Appends a queue loses: more than a command's tries while its sender plays on and logs out.
    static constexpr int kQueueOutageCalls = 1000;

    // The games list pulled until the opponent's row shows "Ready to play": other games may wait on the
    // player too.
    void PullUntilReady(PlayerProcess& player, const std::string& opponent) {
        for (int pull = 0; pull < kPulls && !HasFailure(); ++pull) {
            Pull(player);
            if (ReadyToPlay(player, opponent)) return;
            Do(player, "frames 60");
            if (ReadyToPlay(player, opponent)) return;
        }
        if (!HasFailure()) ADD_FAILURE() << NameOf(player) << " never sees " << opponent << " ready to play";
    }
    // A row of the list is the opponent's name, then what the game waits for.
    bool ReadyToPlay(PlayerProcess& player, const std::string& opponent) {
        const std::vector<std::string> labels = Labels(player);
        for (auto row = labels.begin(); row != labels.end(); ++row) {
            if (*row == opponent && row + 1 != labels.end() && *(row + 1) == "Ready to play") return true;
        }
        return false;
    }
    // The turn the player is to play against the opponent, opened from the main screen.
    void OpenTurn(PlayerProcess& player, const std::string& opponent) {
        PullUntilReady(player, opponent);
        Do(player, "frames 20");
        Do(player, "tap-label " + opponent);
        const std::string status = Do(player, "status");
        EXPECT_TRUE(status.rfind("state=16", 0) == 0 ||
                    status.find("screen=GameStartingScene") != std::string::npos)
            << NameOf(player) << " opened the game: " << status;
    }

    // An account made on a player's device while the player was logged out.
    struct Switched {
        std::string id;
        std::string name;
        long long earned = 0;
        long long bought = 0;
        // The server's coins once its purchase settled.
        long long coins = 0;
    };

    // --- The grant of a right guess ---

    // The grant reached the server: the upset falls on it. An earner killed is started again and back
    // at the game's next word choice, or at its guess when the guess did not reach the server.
    void UpsetTheGrant(std::unique_ptr<PlayerProcess>& earner, const ChaosTurn& turn,
                       const std::string& opponent) {
        if (!StepUntilReceived(*earner, "mobile_controller/reward", "")) {
            ADD_FAILURE() << "the right guess asks for its coins";
            return;
        }
        switch (turn.grant) {
            case ChaosGrant::None:
                break;
            case ChaosGrant::Outage:
                server->Stop();
                Do(*earner, "frames " + std::to_string(60 * turn.outageSeconds));
                RestartServer();
                break;
            case ChaosGrant::RestartMidGrant:
                RestartServer();
                break;
            case ChaosGrant::KillEarner:
                KillAndRestart(earner);
                Settle(*earner);
                BackToTheWordChoice(*earner, opponent);
                break;
            case ChaosGrant::SwitchAccount:
                SwitchAccountMidGrant(earner, turn, opponent);
                break;
            case ChaosGrant::RefusedLogin:
                RefusedLoginMidGrant(*earner, opponent);
                break;
        }
    }

    // --- Another account on the earner's device ---

    // The grant's send went unanswered and the server stays away while the earner logs out: the grant
    // waits in his outbox. Another account is made on the device (it answers a random game when the
    // turn has one), buys a coin pack whose answer is lost, and logs out; the earner logs in again and
    // is back at the game's word choice. Nothing of his may go under the other's login.
    void SwitchAccountMidGrant(std::unique_ptr<PlayerProcess>& device, const ChaosTurn& turn,
                               const std::string& opponent) {
        PlayerProcess& earner = *device;
        server->Stop();
        const std::vector<std::string> login = Split(Do(earner, "login"), ' ');
        if (login.size() != 2) {
            ADD_FAILURE() << NameOf(earner) << " tells no login";
            return;
        }
        Do(earner, "until-button " + std::to_string(kStepFrames * 2) + " GO");
        Do(earner, "tap-button GO");
        Do(earner, "until-state 10 " + std::to_string(kStepFrames));
        Do(earner, "tap-back");
        Do(earner, "until-screen MainScene " + std::to_string(kStepFrames));
        LogOut(earner);
        RestartServer();

        Switched other;
        other.name = "switched" + std::to_string(switched.size() + 1);
        Do(earner, "sign-up " + other.name);
        Do(earner, "until-user " + std::to_string(kLoginFrames));
        Do(earner, "until-queue 600");
        Do(earner, "until-state 15 600");
        other.id = Do(earner, "user");
        if (HasFailure()) return;
        Settle(earner);
        // It plays no game of the players yet: a reminder naming one would be the earner's.
        ExpectNoRemindersNaming(earner, "player", "the device of " + other.name + " holds the players' reminders");
        if (turn.randomGame) AnswerARandomGame(device, other, turn.killConversion);
        // A kill started the device again: its process is another.
        PlayerProcess& again = *device;
        BuyCoinPack(again, other);
        LogOut(again);
        switched.push_back(other);
        // The pool forgets the account no process plays any more: no later drawing spreads to it.
        skippedSeconds += 2 * kPoolWindowSeconds;

        LogInAgain(again, login[0], login[1]);
        Settle(again);
        ExpectNoRemindersNaming(again, other.name, NameOf(again) + "'s device holds the other account's reminders");
        BackToTheWordChoice(again, opponent);
    }
    // The grant's send went unanswered and the server stays away while the earner goes back to the main
    // screen. Back, the server has ended his session, and his password was changed on another phone: his
    // kept login is refused, the game shows "Wrong password" and logs him out. Another account logs in on
    // the device: none of his reminders, pushes or rewards reach it. It logs out, and he logs in with the
    // new password and is back at the game's word choice; his grant is paid to him once (the end checks).
    void RefusedLoginMidGrant(PlayerProcess& earner, const std::string& opponent) {
        server->Stop();
        const std::vector<std::string> login = Split(Do(earner, "login"), ' ');
        const std::string earnerId = Do(earner, "user");
        if (login.size() != 2) {
            ADD_FAILURE() << NameOf(earner) << " tells no login";
            return;
        }
        const std::string folder = &earner == a.get() ? "playerA" : "playerB";
        Do(earner, "until-button " + std::to_string(kStepFrames * 2) + " GO");
        Do(earner, "tap-button GO");
        Do(earner, "until-state 10 " + std::to_string(kStepFrames));
        Do(earner, "tap-back");
        Do(earner, "until-screen MainScene " + std::to_string(kStepFrames));
        // The rating card a right guess brought stays up over the login screen once the login is refused:
        // he answers it first, as at a logout.
        Do(earner, "frames 30");
        AnswerTheRatingCard(earner);
        RestartServer();
        const std::string password = "changed" + std::to_string(switched.size() + 1) + "x";
        ChangePasswordElsewhere(login[0], login[1], password);
        EndSessionOf(earnerId);
        // The waiting grant goes again and meets the ended session; the kept login is tried and refused.
        if (!Sees(earner, "Wrong password", kLoginFrames)) {
            ADD_FAILURE() << NameOf(earner) << " is never told the kept password was refused";
            return;
        }
        Do(earner, "frames 20");
        Do(earner, "tap-label OK");
        // The login popup offers his address for the new password; the other account goes back from it
        // to the login screen's choices.
        Await(earner, "Back");
        Do(earner, "tap-label Back");
        Do(earner, "frames 30");

        const Stranger made = MakeStranger("switched" + std::to_string(switched.size() + 1));
        Switched other;
        other.id = made.id;
        other.name = made.name;
        LogInAgain(earner, made.email, made.password);
        EXPECT_EQ(Do(earner, "user"), other.id) << "the other account is logged in";
        Settle(earner);
        if (HasFailure()) return;
        ExpectNoRemindersNaming(earner, "player", "the device of " + other.name + " holds the players' reminders");
        // A push to the player who left reaches no device of his: this one is the other account's now.
        const std::string shown = FileOf(folder, "pushes.log");
        PushAsAttacker(earnerId, "For the player who left");
        Do(earner, "frames " + std::to_string(kPushPollFrames));
        EXPECT_EQ(FileOf(folder, "pushes.log").find("For the player who left", shown.size()), std::string::npos)
            << "the device shows a push of the player who left to " << other.name;
        other.coins = ServerCoins(other.id);
        LogOut(earner);
        switched.push_back(other);

        LogInAgain(earner, login[0], password);
        Settle(earner);
        ExpectNoRemindersNaming(earner, other.name, NameOf(earner) + "'s device holds the other account's reminders");
        BackToTheWordChoice(earner, opponent);
    }
    // Twice the device's poll for pushes.
    static constexpr int kPushPollFrames = 60 * 10;

    // The password changed on another phone, as its player does there: a login with the old one, then
    // the account change.
    void ChangePasswordElsewhere(const std::string& email, const std::string& old, const std::string& now) {
        httplib::Client client("127.0.0.1", Port());
        cctest::makePatient(client);
        const auto login = cctest::retried([&] {
            return client.Get(("/mobile_controller/login" + SignedQuery() + "email_address=" +
                               httplib::detail::encode_query_param(email) + "&password=" + old)
                                  .c_str());
        });
        rapidjson::Document session;
        session.Parse(login ? login->body.c_str() : "null");
        if (!session.IsObject() || !session.HasMember("session_id") || !session["session_id"].IsString()) {
            ADD_FAILURE() << "no login with the kept password: " << (login ? login->body : "no reply");
            return;
        }
        const auto changed = cctest::retried([&] {
            return client.Get(("/mobile_controller/update_account" + SignedQuery() +
                               "session_id=" + session["session_id"].GetString() + "&password=" + now)
                                  .c_str());
        });
        EXPECT_TRUE(changed && changed->body.find("error") == std::string::npos)
            << "the password is changed: " << (changed ? changed->body : "no reply");
    }

    // No reminder pending on the device names the text: an account that is not logged in has none there.
    void ExpectNoRemindersNaming(PlayerProcess& device, const std::string& text, const std::string& what) {
        const std::string reminders = Do(device, "reminders");
        EXPECT_EQ(reminders.find(text), std::string::npos) << what << ": " << reminders;
    }

    // Twice the server's pulse: how long a heartbeat keeps a player in the random-game pool.
    static constexpr long long kPoolWindowSeconds = 240;

    // From the main screen: settings, the account screen, "Log Out", "Yes"; the login screen shows.
    void LogOut(PlayerProcess& player) {
        Do(player, "frames 30");
        AnswerTheRatingCard(player);
        const std::string at = Do(player, "tap-title settings");
        if (!HasFailure() && !Sees(player, "Account", kStepFrames)) {
            ADD_FAILURE() << NameOf(player) << ": settings never opened; " << player.Call("status")
                          << "; under the tap: " << player.Call("under " + at) << "; " << player.Call("labels");
            return;
        }
        Do(player, "frames 20");
        Do(player, "tap-label Account");
        Do(player, "until-button " + std::to_string(kStepFrames) + " Log Out");
        Do(player, "frames 20");
        Do(player, "tap-button Log Out");
        Await(player, "Yes");
        Do(player, "tap-label Yes");
        Do(player, "until-state 14 " + std::to_string(kStepFrames));
    }

    // Back on the main screen the rating card may greet the player (a right guess brought his guesses
    // to the next prompt): it covers the whole screen, title bar included, and he answers "Later".
    void AnswerTheRatingCard(PlayerProcess& player) {
        if (!Sees(player, "Enjoying the game?", 1)) return;
        Do(player, "tap-label Later");
        Do(player, "until-gone 60 Enjoying the game?");
    }

    // The login screen's e-mail path for an account the address already has: the address typed where a
    // new account is made, the password asked for, typed, "Log In".
    void LogInAgain(PlayerProcess& player, const std::string& email, const std::string& password) {
        Do(player, "until-button " + std::to_string(kStepFrames) + " Use e-mail");
        Do(player, "frames 20");
        Do(player, "tap-button Use e-mail");
        Await(player, "you@example.com");
        Do(player, "tap-label you@example.com");
        Do(player, "text " + email);
        Do(player, "tap-label Pick a name");
        Do(player, "text " + email.substr(0, email.find('@')));
        Do(player, "tap-label Play");
        Await(player, "Log In");
        Do(player, "tap-label Password");
        Do(player, "text " + password);
        Do(player, "tap-label Log In");
        Do(player, "until-user " + std::to_string(kLoginFrames));
        Do(player, "until-state 15 " + std::to_string(kStepFrames));
    }

    // The coin plus of the main screen's title bar, the first pack, its reply from the server lost: the
    // store's purchase is paid once to the account that bought it, and the title bar shows the server's
    // coins.
    void BuyCoinPack(PlayerProcess& buyer, Switched& account) {
        Do(buyer, "tap-title coins");
        Await(buyer, kFirstCoinPackPrice);
        gameserver::Fault lost;
        lost.kind = FaultKind::CarryOutThenDropReply;
        server->GetFaults().Add(At(lost, "mobile_controller/store_purchase", ""));
        Do(buyer, std::string("tap-label ") + kFirstCoinPackPrice);
        account.bought += kFirstCoinPackCoins;
        Settle(buyer);
        Do(buyer, "frames 120");
        Settle(buyer);
        if (HasFailure()) return;
        EXPECT_EQ(std::stoll("0" + Do(buyer, "coins")), ServerCoins(account.id))
            << account.name << " is shown the server's coins";
        Do(buyer, "tap-back");
        Do(buyer, "until-screen MainScene " + std::to_string(kStepFrames));
        account.coins = ServerCoins(account.id);
    }
    static constexpr const char* kFirstCoinPackPrice = "1.99 USD";
    static constexpr long long kFirstCoinPackCoins = 100;

    // The other player makes a game against a player no process plays and draws its first turn; the
    // server spreads the drawing to the account on the switched device, the one player in the pool who
    // shares no game with him. That account opens it, guesses the drawing and draws back; the answer's
    // store is refused three times, and its session ends while the conversion's create is out, its
    // reply lost: the random game becomes one normal game of the two, made once, the answer stored once.
    void AnswerARandomGame(std::unique_ptr<PlayerProcess>& device, Switched& account, bool kill) {
        std::unique_ptr<PlayerProcess>& maker = device.get() == a.get() ? b : a;
        const std::string makerId = maker.get() == a.get() ? idA : idB;
        const std::string makerName = maker.get() == a.get() ? "playerA" : "playerB";
        Stranger other = MakeStranger("friend" + std::to_string(strangers.size() + 1));
        strangers.push_back(other);
        CreateGameAgainst(*maker, other.email);
        TakeFirstWord(*maker);
        StartDrawing(*maker, maker.get() == a.get() ? kStrokesOfA : kStrokesOfB);
        // Sent, not settled: the other account pulls until the spread copy is ready.
        Do(*maker, "tap-done");
        Do(*maker, "frames 20");
        Do(*maker, "tap-button Send");
        Await(*maker, "OK");
        Do(*maker, "tap-label OK");
        Do(*maker, "until-state 15 " + std::to_string(kStepFrames));
        madeBy[makerId] += 1;

        PullUntilReady(*device, makerName);
        const std::string copies = Do(*device, "random-games");
        EXPECT_EQ(CountOf(copies, ";"), 0) << "one copy: " << copies;
        Do(*device, "tap-label " + makerName);
        Do(*device, "until-state 2 " + std::to_string(kStepFrames));
        Await(*device, "Tap to guess");
        const std::string word = Do(*device, "word");
        Do(*device, "tap-label Tap to guess");
        Do(*device, "until-replay-done 3000");
        Do(*device, "frames 60");
        Do(*device, "spell " + word);
        account.earned += kEasyWordCoins;
        Do(*device, "until-button " + std::to_string(kStepFrames * 2) + " GO");
        Do(*device, "tap-button GO");
        Do(*device, "until-state 10 " + std::to_string(kStepFrames));
        TakeFirstWord(*device);
        StartDrawing(*device, kStrokesOfB);
        const std::string track = Do(*device, "track");
        Do(*device, "tap-done");
        Do(*device, "frames 20");
        gameserver::Fault refused;
        refused.kind = FaultKind::ServerError;
        server->GetFaults().Add(At(refused, "mobile_controller/blob/cas", account.id + ":drawing_*"), 3);
        gameserver::Fault cut;
        cut.kind = kill ? FaultKind::Hold : FaultKind::DropReply;
        holding = false;
        released = false;
        cut.hold = [this] {
            holding = true;
            const auto until = std::chrono::steady_clock::now() + cctest::kWaitBudget;
            while (!released && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        };
        server->GetFaults().Add(At(cut, "mobile_controller/blob/create", account.id + ":game_*"));
        server->ClearReceived();
        Do(*device, "tap-button Send");
        EXPECT_TRUE(StepUntilReceived(*device, "mobile_controller/blob/create", account.id + "%3Agame_"))
            << "the answer makes a normal game";
        bool notSent = false;
        if (kill) {
            // The device dies while the server holds the conversion's create; the server then carries
            // it out, its reply reaching no one. Started again, the game finishes the conversion from
            // what it kept on disk.
            for (int frame = 0; frame < kStepFrames && !holding && !HasFailure(); ++frame) Do(*device, "frames 1");
            EXPECT_TRUE(holding.load()) << "the conversion's create is held";
            KillAndRestart(device, [this] { released = true; });
            released = true;
            Settle(*device);
            Pull(*device);
            Settle(*device);
        } else {
            EndSessionOf(account.id);
            // A send that ran out of retries says so and keeps the drawing: the player opens the random
            // game again and sends it once more. Sent or not, an "OK" ends the send.
            Await(*device, "OK");
            notSent = Sees(*device, kNotSentMessage, 1);
            TapOnceFree(*device, "OK");
            Do(*device, "frames 60");
            Settle(*device);
        }
        if (notSent) {
            PullUntilReady(*device, makerName);
            Do(*device, "frames 20");
            Do(*device, "tap-label " + makerName);
            Do(*device, "until-state 10 " + std::to_string(kStepFrames));
            TakeFirstWord(*device);
            Await(*device, "Tap to draw");
            Do(*device, "tap-label Tap to draw");
            Do(*device, "frames 90");
            EXPECT_EQ(Do(*device, "track"), track) << "the answer not sent is offered back byte for byte";
            Send(*device);
        }
        if (Do(*device, "status").rfind("state=15", 0) != 0) {
            Do(*device, "tap-back");
            Do(*device, "until-screen MainScene " + std::to_string(kStepFrames));
            Settle(*device);
        }
        // The normal game is the maker's turn to guess the answer: his device is told.
        madeBy[makerId] += 1;
        drawingsTo[makerId] += 1;
        if (HasFailure()) return;

        EXPECT_EQ(Do(*device, "random-games"), "") << "the random game is gone once answered";
        const std::vector<std::string> games = Split(Do(*device, "games"), ';');
        ASSERT_EQ(games.size(), 1u) << account.name << " holds one normal game: " << Do(*device, "games");
        const std::string key = games.front().substr(0, games.front().find(' '));
        EXPECT_EQ(FieldOf(ServerData(key), "GameType"), 0) << ServerData(key);
        EXPECT_EQ(ServerBlob(key).value_or(gameserver::StoredBlob{}).permission, "everyone")
            << "both players may store the normal game";
        // The answer's key is the one the normal game's record names for the account.
        const std::string record = ServerData(key);
        const std::string named = "\"DrawingKey\":\"" + account.id + ":drawing_";
        const size_t at = record.find(named);
        ASSERT_NE(at, std::string::npos) << record;
        const size_t from = at + named.size() - account.id.size() - std::string(":drawing_").size();
        const std::string answerKey = record.substr(from, record.find('"', from) - from);
        const std::optional<gameserver::StoredBlob> answer = ServerBlob(answerKey);
        ASSERT_TRUE(answer.has_value()) << "the answer is stored: " << answerKey;
        EXPECT_EQ(Hex(answer->data), track) << "the answer stored is the drawing sent";
        if (!kill) {
            EXPECT_EQ(answer->revision, 1) << "the answer is stored once";
        }
        EXPECT_EQ(CountOf(ServerData(account.id + ":gamelist"), "\"" + key + "\""), 1);
        EXPECT_EQ(CountOf(ServerData(makerId + ":commandqueue") + ServerData(makerId + ":gamelist"),
                          "\"" + key + "\""),
                  1)
            << "the maker is sent the normal game once";

        // The maker guesses the answer and draws back, as a player does with the game's turn his: the
        // game then waits on the other account, no process's turn.
        PullUntilReady(*maker, account.name);
        Do(*maker, "frames 20");
        Do(*maker, "tap-label " + account.name);
        Do(*maker, "until-state 2 " + std::to_string(kStepFrames));
        Await(*maker, "Tap to guess");
        const std::string answered = Do(*maker, "word");
        Do(*maker, "tap-label Tap to guess");
        Do(*maker, "until-replay-done 3000");
        Do(*maker, "frames 60");
        Do(*maker, "spell " + answered);
        rightGuesses[makerId] += 1;
        Do(*maker, "until-button " + std::to_string(kStepFrames * 2) + " GO");
        Do(*maker, "tap-button GO");
        Do(*maker, "until-state 10 " + std::to_string(kStepFrames));
        TakeFirstWord(*maker);
        StartDrawing(*maker, maker.get() == a.get() ? kStrokesOfA : kStrokesOfB);
        SendAndLeave(*maker);
    }
    // The label tapped once nothing covers it: the login the ended session starts puts its spinner over
    // the screen until the new session is in place.
    void TapOnceFree(PlayerProcess& player, const std::string& label) {
        for (int wait = 0; wait < kLoginFrames / 30 && !HasFailure(); ++wait) {
            const std::string answer = player.Call("tap-label " + label);
            if (answer.rfind("ok", 0) == 0) return;
            if (answer.find("Spinner") == std::string::npos) break;
            Do(player, "frames 30");
        }
        Do(player, "tap-label " + label);
    }
    // The account's session ends, as a session the server expires; other players' go on.
    void EndSessionOf(const std::string& userId) {
        gameserver::Storage storage(options.databasePath, kStorageWaitMs);
        storage.Run("DELETE FROM sessions WHERE user_id = ?", {std::stoll(userId)});
        storage.FinishCall();
    }
    // After a restart: the game opened from the list, at the next word choice.
    void BackToTheWordChoice(PlayerProcess& player, const std::string& opponent) {
        PullUntilSeen(player, opponent);
        Do(player, "frames 20");
        Do(player, "tap-label " + opponent);
        Do(player, "until-state 10 " + std::to_string(kStepFrames));
    }
    static gameserver::Fault GrantFault(ChaosGrant grant) {
        gameserver::Fault fault;
        fault.kind = grant == ChaosGrant::Outage || grant == ChaosGrant::SwitchAccount ||
                             grant == ChaosGrant::RefusedLogin
                         ? FaultKind::DropReply
                         : FaultKind::CarryOutThenDropReply;
        return At(fault, "mobile_controller/reward", "");
    }

    // Sends the drawing with the turn's upset falling while its stores are out.
    Drawn SendUnder(std::unique_ptr<PlayerProcess>& drawer, ChaosUpset upset) {
        if (upset == ChaosUpset::None || upset == ChaosUpset::KillGuesser) return Send(*drawer);
        Drawn drawn;
        drawn.track = Do(*drawer, "track");
        drawn.canvas = Do(*drawer, "canvas");
        Do(*drawer, "tap-done");
        Do(*drawer, "frames 20");
        if (upset == ChaosUpset::DrawerOffline) server->Stop();
        Do(*drawer, "tap-button Send");
        Do(*drawer, "frames 3");
        if (upset == ChaosUpset::KillDrawer) {
            // Once the game shows the drawing as sent, its stores are the game's to finish.
            Await(*drawer, "OK");
            KillAndRestart(drawer);
            Settle(*drawer);
            return drawn;
        }
        if (upset == ChaosUpset::RestartServer) RestartServer();
        if (upset == ChaosUpset::DrawerOffline) {
            Do(*drawer, "frames " + std::to_string(kOfflineFrames));
            RestartServer();
        }
        if (upset == ChaosUpset::DrawerOffline) {
            // Back online, the player looks at the games list, as a player does after an outage. A send
            // that ran out of retries says so and leaves the turn as it was: the player sends again.
            const bool notSent = Sees(*drawer, kNotSentMessage, kStepFrames);
            if (Sees(*drawer, "OK", kStepFrames)) {
                Do(*drawer, "frames 20");
                Do(*drawer, "tap-label OK");
            }
            Pull(*drawer);
            Settle(*drawer);
            if (notSent) SendAgain(*drawer, drawn);
            return drawn;
        }
        if (Sees(*drawer, "OK", kStepFrames)) {
            Do(*drawer, "frames 20");
            Do(*drawer, "tap-label OK");
        }
        Do(*drawer, "until-state 15 " + std::to_string(kStepFrames));
        Settle(*drawer);
        return drawn;
    }

    // The hard row's word taken, as TakeFirstWord takes the easy one.
    std::string TakeHardWord(PlayerProcess& player) {
        Do(player, "until-label " + std::to_string(kStepFrames) + " Hard");
        Do(player, "frames 30");
        const std::vector<std::string> labels = Labels(player);
        auto hard = std::find(labels.begin(), labels.end(), "Hard");
        if (hard != labels.end() && hard + 1 != labels.end() && *(hard + 1) == "NEW") ++hard;
        if (hard == labels.end() || hard + 1 == labels.end()) {
            ADD_FAILURE() << NameOf(player) << " is offered no hard word";
            return "";
        }
        const std::string word = *(hard + 1);
        Do(player, "tap-label " + word);
        Do(player, "until-state 1 " + std::to_string(kStepFrames));
        return word;
    }

    // The drawing of the badge's last word sent: the badge shows complete with its coins as the server
    // goes away for the outage, its record store and reward lost until then. Back, the player leaves the badge for the main
    // screen. The reward is paid once, the title bar shows the server's coins, and the player's record
    // on the server holds the badge complete.
    Drawn SendCompletingTheBadge(PlayerProcess& player, const std::string& playerId, int outageSeconds) {
        Drawn drawn;
        drawn.track = Do(player, "track");
        drawn.canvas = Do(player, "canvas");
        Do(player, "tap-done");
        Do(player, "frames 20");
        Do(player, "tap-button Send");
        Await(player, "OK");
        Settle(player);
        const long long before = ServerCoins(playerId);
        Do(player, "tap-label OK");
        // The badge shows complete: from now on every call is lost until the outage ends.
        Do(player, "until-state " + std::to_string(kBadgeCompletionState) + " " + std::to_string(kStepFrames));
        server->Stop();
        Do(player, "frames " + std::to_string(60 * outageSeconds));
        RestartServer();
        Await(player, kBadgeName);
        EXPECT_TRUE(Sees(player, "+" + std::to_string(kBadgeCoins), kStepFrames)) << "the badge shows its coins";
        Do(player, "tap-label " + std::string(kBadgeName));
        Do(player, "until-state 15 " + std::to_string(kStepFrames));
        Settle(player);
        Do(player, "frames 120");
        Settle(player);
        if (HasFailure()) return drawn;
        badgeCoins[playerId] += kBadgeCoins;
        EXPECT_EQ(ServerCoins(playerId), before + kBadgeCoins) << "the badge's reward is paid once";
        EXPECT_EQ(std::stoll("0" + Do(player, "coins")), ServerCoins(playerId))
            << NameOf(player) << "'s title bar shows the server's coins";
        rapidjson::Document record;
        record.Parse(ServerData(playerId + ":user").c_str());
        const bool holds = record.IsObject() && record.HasMember("Badges") && record["Badges"].IsObject() &&
                           record["Badges"].HasMember("1") && record["Badges"]["1"].IsInt() &&
                           (record["Badges"]["1"].GetInt() & 0x80) != 0;
        EXPECT_TRUE(holds) << "the record on the server holds the badge complete: " << ServerData(playerId + ":user");
        return drawn;
    }

    // The drawing the game could not send, sent again as a player does: the turn opened from the list
    // offers the drawing back, the same bytes, and the player sends it.
    void SendAgain(PlayerProcess& drawer, const Drawn& drawn) {
        const std::string opponent = &drawer == a.get() ? "playerB" : "playerA";
        PullUntilReady(drawer, opponent);
        Do(drawer, "frames 20");
        Do(drawer, "tap-label " + opponent);
        Do(drawer, "until-state 10 " + std::to_string(kStepFrames));
        TakeFirstWord(drawer);
        Await(drawer, "Tap to draw");
        Do(drawer, "tap-label Tap to draw");
        // The canvas draws what it is given over the next frames.
        Do(drawer, "frames 90");
        EXPECT_EQ(Do(drawer, "track"), drawn.track) << "the drawing not sent is offered back byte for byte";
        Send(drawer);
    }

    // The guess as a player makes it, the drawer's word spelt, with the turn's upset on the grant it
    // earns; the word seen on the board.
    std::string Guess(std::unique_ptr<PlayerProcess>& guesser, const ChaosTurn& turn, const std::string& opponent) {
        Do(*guesser, "until-state 2 " + std::to_string(kStepFrames));
        Await(*guesser, "Tap to guess");
        const std::string word = Do(*guesser, "word");
        Do(*guesser, "tap-label Tap to guess");
        Do(*guesser, "until-replay-done 3000");
        Do(*guesser, "frames 60");
        server->ClearReceived();
        if (turn.grant != ChaosGrant::None) server->GetFaults().Add(GrantFault(turn.grant));
        Do(*guesser, "spell " + word);
        rightGuesses[guesser.get() == a.get() ? idA : idB] += 1;
        drawingsTo[guesser.get() == a.get() ? idA : idB] += 1;
        if (turn.grant != ChaosGrant::None) UpsetTheGrant(guesser, turn, opponent);
        if (turn.grant == ChaosGrant::KillEarner || turn.grant == ChaosGrant::SwitchAccount ||
            turn.grant == ChaosGrant::RefusedLogin)
            return word;
        Do(*guesser, "until-button " + std::to_string(kStepFrames * 2) + " GO");
        Do(*guesser, "tap-button GO");
        Do(*guesser, "until-state 10 " + std::to_string(kStepFrames));
        return word;
    }

    // The guesser killed at the next word choice, with its result's stores out; started again, it opens
    // the game from its list and is at the word choice again.
    void KillAtWordChoice(std::unique_ptr<PlayerProcess>& guesser, const std::string& opponent) {
        Do(*guesser, "frames 3");
        KillAndRestart(guesser);
        Settle(*guesser);
        BackToTheWordChoice(*guesser, opponent);
    }

    // The server's record, each player's memory and each player's blob cache hold the same game; no
    // spinner turns and no dialog shows.
    void ExpectCachesAgree(const std::string& key) {
        std::optional<gameserver::StoredBlob> stored = ServerBlob(key);
        ASSERT_TRUE(stored.has_value());
        for (PlayerProcess* player : {a.get(), b.get()}) {
            const std::string cached = Do(*player, "cache " + key);
            EXPECT_EQ(cached.substr(0, cached.find(' ')), std::to_string(stored->revision))
                << NameOf(*player) << "'s blob cache holds the server's revision of " << key;
            EXPECT_EQ(Do(*player, "spinner"), "0") << NameOf(*player) << " has a spinner turning";
            EXPECT_EQ(Do(*player, "status").find("MainScene") != std::string::npos, true)
                << NameOf(*player) << " is back on the main screen: " << Do(*player, "status");
        }
    }

    // On a failure: what each player shows and what the server holds, for the report of the seed.
    void TellWhereTheyAre(const std::string& key) {
        std::ostringstream out;
        // A check failed rather than a step: the pictures of both screens as they stand.
        std::string pictures;
        for (PlayerProcess* player : {a.get(), b.get()})
            if (player != nullptr) pictures += " " + NameOf(*player) + " " + Picture(*player, "end");
        TellFailure(Where() + "a check failed; pictures" + pictures);
        for (PlayerProcess* player : {a.get(), b.get()})
            out << NameOf(*player) << ": " << player->Call("status") << "; " << player->Call("labels")
                << "\n";
        out << "server " << key << ": " << ServerData(key) << "\n";
        for (PlayerProcess* player : {a.get(), b.get()}) out << NameOf(*player) << " " << player->Call("queue") << "\n";
        out << "queue of A: " << ServerData(idA + ":commandqueue")
            << "\nqueue of B: " << ServerData(idB + ":commandqueue");
        std::cout << out.str() << std::endl;
    }

    // The upset named by `without` (CC_CHAOS_WITHOUT) is left out of the drawn schedule, so that the
    // rest of a seed's schedule can run past a fault already known.
    void Play(unsigned seed, int turns, const std::string& without) {
        std::vector<ChaosTurn> schedule = DrawChaosSchedule(seed, turns);
        for (ChaosTurn& turn : schedule) {
            if (without == ChaosUpsetName(turn.upset)) turn.upset = ChaosUpset::None;
        }
        const std::string told = DescribeChaosSchedule(seed, schedule);
        std::cout << told << std::flush;
        SCOPED_TRACE("chaos seed " + std::to_string(seed) + " and its schedule are printed first");
        seedNow = seed;
        stepNow = "sign up and start the game";

        // Each device registers for pushes as the program does, and shows each push it is sent.
        playerEnv["CC_TWOPLAYER_PUSHES"] = "1";
        server->RecordRequests(kRecordBytes);
        SignUpBoth();
        if (HasFailure()) return;
        for (const std::string& id : {idA, idB}) {
            coinsAtStart[id] = ServerCoins(id);
            bombsAtStart[id] = ServerBombs(id);
        }
        // B's queue is flooded by the attacker before A's game reaches it: A's add_game still lands.
        MakeAttacker();
        FloodQueue(idB);
        CreateGameAgainst(*a, "playerB");
        Settle(*a);
        PullUntilSeen(*b, "Their Turn");
        const std::string key = GameOf(*a).first;
        const std::string gameId = key.substr(std::min(key.size(), key.find("game_") + 5));
        std::unique_ptr<PlayerProcess>* drawer = &a;
        std::unique_ptr<PlayerProcess>* guesser = &b;
        long long score = 0;
        for (int t = 0; t < turns && !HasFailure(); ++t) {
            SCOPED_TRACE("turn " + std::to_string(t + 1) + " of seed " + std::to_string(seed));
            turnNow = t + 1;
            const ChaosTurn& turn = schedule[static_cast<size_t>(t)];
            const bool drawerIsA = drawer == &a;
            const std::string drawerId = drawerIsA ? idA : idB;
            const std::string guesserId = drawerIsA ? idB : idA;
            const std::string drawerName = drawerIsA ? "playerA" : "playerB";
            const std::string guesserName = drawerIsA ? "playerB" : "playerA";
            stepNow = std::string("records ") + ChaosRecordsName(turn.records);
            if (turn.records == ChaosRecords::StrangerAppends) StrangerAppends();
            if (turn.records == ChaosRecords::NewGame || turn.records == ChaosRecords::KillAtListStore ||
                turn.records == ChaosRecords::LogoutWithAddGame)
                MakeGameDuringPlay(*drawer, turn.records, guesserName);
            stepNow = "the attacker's turn";
            AttackBoth(key);
            for (const ChaosFault& fault : turn.faults) {
                // The grant's own upset falls on the turn's first grant call.
                if (fault.call == ChaosCall::Reward && turn.grant != ChaosGrant::None) continue;
                Arm(fault, key, drawerId, guesserId, gameId);
            }

            stepNow = "the drawer takes a word and draws";
            const bool badge = turn.badgeOutageSeconds > 0;
            const std::string word = badge ? TakeHardWord(**drawer) : TakeFirstWord(**drawer);
            StartDrawing(**drawer, drawerIsA ? kStrokesOfA : kStrokesOfB);
            stepNow = std::string("the drawing sent, upset ") + ChaosUpsetName(turn.upset);
            if (badge) stepNow = "the drawing sent, its badge completed during an outage";
            const Drawn drawn =
                badge ? SendCompletingTheBadge(**drawer, drawerId, turn.badgeOutageSeconds) : SendUnder(*drawer, turn.upset);
            // A right guess of the hard word scores and earns more than one of an easy word.
            if (badge) {
                pointsOverEasy += kHardWordPoints - kEasyWordPoints;
                coinsOverEasy[guesserId] += kHardWordCoins - kEasyWordCoins;
            }
            BurstOfPushes(guesserId);
            EXPECT_EQ(Hex(ServerData(drawerId + ":drawing_" + gameId)), drawn.track)
                << "the server holds the drawing sent";

            stepNow = "the guesser opens the turn";
            OpenTurn(**guesser, drawerName);
            if (t >= 1) WatchTheirGuess(**guesser);
            stepNow = std::string("the guess, grant ") + ChaosGrantName(turn.grant);
            EXPECT_EQ(Guess(*guesser, turn, drawerName), word) << "the guesser's board shows the drawer's word";
            stepNow = "the guesser at the next word choice";
            if (turn.upset == ChaosUpset::KillGuesser) KillAtWordChoice(*guesser, drawerName);
            Settle(**guesser);
            // A guesser whose record store ran out of retries in an outage sends the move with the next
            // one, the drawing of the next turn: the score on the server never goes back.
            const long long now = FieldOf(ServerData(key), "CurrentScore");
            EXPECT_GE(now, score) << "a right guess is never taken back";
            score = now;
            // For the report of a failed seed: where the coins stood after each turn.
            std::cout << "  after turn " << t + 1 << ": score " << now << ", coins of A " << ServerCoins(idA)
                      << " of B " << ServerCoins(idB) << std::endl;
            server->GetFaults().Clear();
            std::swap(drawer, guesser);
        }
        if (HasFailure()) return TellWhereTheyAre(key);
        // The last guesser draws the next turn, as a player goes on: a move of the last guess still
        // waiting goes with it. Then the score holds each right guess once.
        turnNow = 0;
        stepNow = "the last drawing and the end checks";
        TakeFirstWord(**drawer);
        StartDrawing(**drawer, drawer == &a ? kStrokesOfA : kStrokesOfB);
        SendAndLeave(**drawer);
        drawingsTo[drawer == &a ? idB : idA] += 1;
        EXPECT_EQ(FieldOf(ServerData(key), "CurrentScore"), turns * kEasyWordPoints + pointsOverEasy)
            << "each right guess scored once";
        ExpectRecordsAgree(key);
        ExpectUserRecordsAgree();
        ExpectCachesAgree(key);
        ExpectCoinsEarnedOnce();
        ExpectEachPushOnce();
        if (HasFailure()) TellWhereTheyAre(key);
    }

    std::string Where() const override {
        std::string where = "seed " + std::to_string(seedNow);
        if (turnNow > 0) where += ", turn " + std::to_string(turnNow);
        return where + ", step " + stepNow + ": ";
    }
    unsigned seedNow = 0;
    int turnNow = 0;
    std::string stepNow;

    // As Send; the sent popup may lead on to another game whose turn is the player's (a random game's
    // answer made one), which the player leaves for the main screen.
    void SendAndLeave(PlayerProcess& player) {
        Do(player, "tap-done");
        Do(player, "frames 20");
        Do(player, "tap-button Send");
        Await(player, "OK");
        Do(player, "tap-label OK");
        Do(player, "frames 60");
        Settle(player);
        if (Do(player, "status").rfind("state=15", 0) == 0) return;
        Do(player, "tap-back");
        Do(player, "until-state 15 " + std::to_string(kStepFrames));
        Settle(player);
    }

    // --- The end checks ---

    // Both players see the games their lists on the server hold, each once, each as the server holds
    // it; the game of the play is in both; every queue is drained, and each player no process plays
    // got one game from its maker.
    void ExpectRecordsAgree(const std::string& key) {
        SCOPED_TRACE("the records at the end");
        Settle(*a);
        Settle(*b);
        PullUntilQueueRead(*a, idA);
        PullUntilQueueRead(*b, idB);
        for (PlayerProcess* player : {a.get(), b.get()}) {
            const std::string id = player == a.get() ? idA : idB;
            const std::string list = ServerData(id + ":gamelist");
            const std::vector<std::string> games = Split(Do(*player, "games"), ';');
            std::set<std::string> keys;
            for (const std::string& game : games) {
                const std::string held = game.substr(0, game.find(' '));
                keys.insert(held);
                EXPECT_EQ(game.substr(game.find(' ') + 1), ServerData(held))
                    << NameOf(*player) << " holds " << held << " as the server does";
                EXPECT_EQ(CountOf(list, "\"" + held + "\""), 1)
                    << NameOf(*player) << "'s list on the server holds " << held << " once: " << list;
            }
            EXPECT_EQ(keys.size(), games.size()) << NameOf(*player) << " holds each game once";
            EXPECT_EQ(keys.count(key), 1u) << NameOf(*player) << " holds the game of the play";
            for (const std::string& forged : forgedGames) {
                EXPECT_EQ(keys.count(forged), 0u) << NameOf(*player) << " holds a game he never played";
                EXPECT_EQ(CountOf(list, forged), 0) << NameOf(*player) << "'s list names a game he never played";
            }
            EXPECT_EQ(games.size(), 1u + madeBy[id]) << NameOf(*player) << "'s games: the play's and those made";
            EXPECT_EQ(ServerData(id + ":commandqueue"), "\n") << NameOf(*player) << "'s queue is drained";
            EXPECT_EQ(Do(*player, "error"), "0");
        }
        for (const Stranger& other : strangers)
            EXPECT_EQ(CountOf(ServerData(other.id + ":commandqueue"), "\"add_game\""), 1)
                << other.name << " was sent one game";
    }

    // Once the calls settled, each player's own record on the server is the one his device holds.
    void ExpectUserRecordsAgree() {
        SCOPED_TRACE("the user records at the end");
        for (PlayerProcess* player : {a.get(), b.get()}) {
            const std::string id = player == a.get() ? idA : idB;
            Settle(*player);
            const std::string held = Do(*player, "user-record");
            EXPECT_EQ(held.substr(0, 2), "0 ") << NameOf(*player) << " holds a change of his record not stored";
            EXPECT_EQ(held.size() > 2 ? held.substr(2) : "", ServerData(id + ":user"))
                << NameOf(*player) << "'s record on the server is the one his device holds";
        }
    }

    // Per player: the coins the server holds are those shown and those the right guesses earned, each
    // once; nothing waits in the economy outbox; the stranger, whose appended install the server never
    // checked, was paid nothing, and no player for it.
    void ExpectCoinsEarnedOnce() {
        SCOPED_TRACE("the coins at the end");
        for (PlayerProcess* player : {a.get(), b.get()}) {
            const std::string id = player == a.get() ? idA : idB;
            const long long held = ServerCoins(id);
            EXPECT_EQ(std::stoll("0" + Do(*player, "coins")), held) << NameOf(*player) << " shows the server's coins";
            EXPECT_EQ(std::stoll("0" + Do(*player, "bombs")), ServerBombs(id))
                << NameOf(*player) << " shows the server's bombs";
            EXPECT_EQ(ServerBombs(id), bombsAtStart[id]) << "no turn earns or spends a bomb";
            EXPECT_EQ(held, coinsAtStart[id] + rightGuesses[id] * kEasyWordCoins + coinsOverEasy[id] + badgeCoins[id])
                << NameOf(*player) << " earned " << rightGuesses[id] << " right guesses (" << coinsOverEasy[id]
                << " coins over easy words) and " << badgeCoins[id] << " coins of badges, once each";
            EXPECT_EQ(FileOf(NameOf(*player) == "A" ? "playerA" : "playerB", "economy_outbox.txt"), "")
                << NameOf(*player) << "'s economy outbox is empty";
        }
        if (hostile) {
            EXPECT_EQ(ServerCoins(hostile->id), 0) << "the stranger was paid nothing";
        }
        if (attacker) {
            EXPECT_EQ(ServerCoins(attacker->id), 0) << "the attacker was paid nothing";
        }
        // An account played between a player's logout and login holds what it earned and bought, each
        // once, and nothing of the player's.
        for (const Switched& account : switched) {
            EXPECT_EQ(ServerCoins(account.id), account.earned + account.bought)
                << account.name << " holds its own coins, once";
            EXPECT_EQ(account.coins, account.earned + account.bought) << account.name << " as it logged out";
        }
    }
    // The coins a right guess of an easy word earns, and the points it scores; those of the hard word.
    static constexpr long long kEasyWordCoins = 1;
    static constexpr long long kEasyWordPoints = 1;
    static constexpr long long kHardWordCoins = 3;
    static constexpr long long kHardWordPoints = 3;
    // Badge 1's reward.
    static constexpr long long kBadgeCoins = 50;
    static constexpr const char* kBadgeName = "Farmyard";
    // The board's state while a completed badge shows.
    static constexpr int kBadgeCompletionState = 18;

    // Each device showed each push it was sent once, and the push of each drawing sent to its player.
    void ExpectEachPushOnce() {
        SCOPED_TRACE("the pushes at the end");
        for (const char* name : {"playerA", "playerB"}) {
            const std::string id = std::string(name) == "playerA" ? idA : idB;
            const std::string log = FileOf(name, "pushes.log");
            std::set<std::string> ids;
            int shown = 0;
            int toThePlayer = 0;
            for (const std::string& line : Split(log, '\n')) {
                if (line.rfind("push ", 0) != 0 || line.find(" skipped: ") != std::string::npos) continue;
                shown += 1;
                ids.insert(line.substr(5, line.find(' ', 5) - 5));
                // A push names its receiver first: those of another account logged in on the device
                // are that account's.
                if (line.find(": " + std::string(name) + ",") != std::string::npos) toThePlayer += 1;
            }
            EXPECT_EQ(ids.size(), static_cast<size_t>(shown)) << name << " showed a push twice:\n" << log;
            EXPECT_EQ(toThePlayer, drawingsTo[id])
                << name << "'s device shows the push of each drawing sent to it, and of no other:\n" << log;
        }
    }

    long long ServerBombs(const std::string& userId) {
        gameserver::Storage storage(options.databasePath, kStorageWaitMs);
        long long bombs = 0;
        for (const gameserver::InventoryItem& item : storage.InventoryOf(std::stoll(userId)))
            if (item.productId == options.bombProductId) bombs += item.quantity;
        storage.FinishCall();
        return bombs;
    }


    // A conversion's create held by the server, and let go.
    std::atomic<bool> holding{false};
    std::atomic<bool> released{false};
    std::optional<Stranger> hostile;
    std::optional<Stranger> attacker;
    // The player the attacker's own game names instead of anyone of the play.
    std::optional<Stranger> ghost;
    // The games the attacker's forged add_game lines name: his own game with the ghost, and one
    // never made.
    std::vector<std::string> forgedGames;
    std::vector<Switched> switched;
    std::vector<Stranger> strangers;
    std::map<std::string, int> madeBy;
    std::map<std::string, long long> coinsAtStart;
    std::map<std::string, long long> bombsAtStart;
    std::map<std::string, long long> rightGuesses;
    std::map<std::string, long long> drawingsTo;
    // What the badge turns add to the easy words' points and coins, and the badges' coins.
    long long pointsOverEasy = 0;
    std::map<std::string, long long> coinsOverEasy;
    std::map<std::string, long long> badgeCoins;
};

TEST_F(ChaosPlay, EverySeededScheduleEndsWithAllRecordsAgreeing) {
    const char* seed = std::getenv("CC_CHAOS_SEED");
    if (seed == nullptr) GTEST_SKIP() << "set CC_CHAOS_SEED (make chaos SEED=n TURNS=n)";
    const char* turns = std::getenv("CC_CHAOS_TURNS");
    const char* without = std::getenv("CC_CHAOS_WITHOUT");
    Play(static_cast<unsigned>(std::stoul(seed)), turns ? std::stoi(turns) : 20, without ? without : "");
}

// The schedule is the seed's alone, and six turns meet every fault kind, upset, grant and records move.
TEST(ChaosSchedule, TheSameSeedDrawsTheSameScheduleAndDealsEveryKind) {
    for (unsigned seed : {1u, 2u, 77u}) {
        const std::vector<ChaosTurn> schedule = DrawChaosSchedule(seed, 6);
        EXPECT_EQ(DescribeChaosSchedule(seed, schedule),
                  DescribeChaosSchedule(seed, DrawChaosSchedule(seed, 6)));
        std::vector<int> kinds;
        std::vector<ChaosUpset> upsets;
        std::set<ChaosGrant> grants;
        std::set<ChaosRecords> records;
        for (const ChaosTurn& turn : schedule) {
            for (const ChaosFault& fault : turn.faults) kinds.push_back(fault.kind);
            upsets.push_back(turn.upset);
            grants.insert(turn.grant);
            records.insert(turn.records);
            if (turn.grant == ChaosGrant::Outage) {
                EXPECT_GE(turn.outageSeconds, 5);
                EXPECT_LE(turn.outageSeconds, 60);
            }
        }
        EXPECT_EQ(grants.size(), 6u) << "seed " << seed;
        EXPECT_EQ(records.size(), 5u) << "seed " << seed;
        std::sort(kinds.begin(), kinds.end());
        kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
        EXPECT_EQ(kinds.size(), std::size(kChaosFaultKinds)) << "seed " << seed;
        std::sort(upsets.begin(), upsets.end());
        EXPECT_EQ(std::unique(upsets.begin(), upsets.end()) - upsets.begin(), 5) << "seed " << seed;
    }
    EXPECT_NE(DescribeChaosSchedule(1, DrawChaosSchedule(1, 6)),
              DescribeChaosSchedule(1, DrawChaosSchedule(2, 6)));
}

}  // namespace
}  // namespace gametest
