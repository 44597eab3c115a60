// Chaos play: two players play whole turns of one game while a schedule drawn from a seed arms the
// server's faults on the calls of each turn, restarts the server, kills a player with SIGKILL and starts
// it again, and keeps the server away from a drawer past its last retry. Runs only when CC_CHAOS_SEED
// is set (CC_CHAOS_TURNS turns, 20 by default; CC_CHAOS_WITHOUT leaves one upset out), so that the program's
// own run stays short; `make chaos` and the CTest entry set it. The seed and the schedule are printed first:
// the same seed draws the same schedule again.

#include <gtest/gtest.h>

#include <algorithm>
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

#include "Faults.h"
#include "GameServer.h"
#include "PlayerProcess.h"
#include "TwoPlayerFixture.h"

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
    Reward
};
const char* const kChaosCallNames[] = {
    "drawing-store", "game-store-by-drawer", "guess-store", "game-store-by-guesser",
    "game-read",     "command-append",       "reward"};
constexpr int kChaosCalls = static_cast<int>(std::size(kChaosCallNames));

struct ChaosFault {
    int kind;
    ChaosCall call;
};

struct ChaosTurn {
    std::vector<ChaosFault> faults;
    ChaosUpset upset = ChaosUpset::None;
};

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
    std::vector<ChaosTurn> schedule(static_cast<size_t>(turns));
    for (ChaosTurn& turn : schedule) {
        const int count = 2 + static_cast<int>(random() % 3);
        for (int i = 0; i < count; ++i)
            turn.faults.push_back({dealKind(), static_cast<ChaosCall>(random() % kChaosCalls)});
        turn.upset = dealUpset();
    }
    return schedule;
}

std::string DescribeChaosSchedule(unsigned seed, const std::vector<ChaosTurn>& schedule) {
    std::ostringstream out;
    out << "chaos seed " << seed << ", " << schedule.size() << " turns\n";
    for (size_t t = 0; t < schedule.size(); ++t) {
        out << "  turn " << t + 1 << ": " << ChaosUpsetName(schedule[t].upset) << ";";
        for (const ChaosFault& fault : schedule[t].faults)
            out << " " << kChaosFaultKinds[fault.kind].name << "@"
                << kChaosCallNames[static_cast<int>(fault.call)];
        out << "\n";
    }
    return out.str();
}

class ChaosPlay : public TwoPlayerFixture {
protected:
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
        armed.MoveTo(server->GetFaults());
        ASSERT_EQ(server->Start("127.0.0.1", port), port) << "the server comes back on its address";
    }

    // SIGKILL, then the same player's game started again and logged in from its own data.
    void KillAndRestart(std::unique_ptr<PlayerProcess>& player) {
        const bool isA = player.get() == a.get();
        ASSERT_TRUE(player->Kill());
        player = StartPlayer(isA ? "playerA" : "playerB", isA ? "1" : "2");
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
        }
        server->GetFaults().Add(fault);
    }
    static gameserver::Fault At(gameserver::Fault fault, const std::string& path, const std::string& key) {
        fault.path = path;
        fault.key = key;
        return fault;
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

    // The drawing the game could not send, sent again as a player does: the turn opened from the list
    // offers the drawing back, the same bytes, and the player sends it.
    void SendAgain(PlayerProcess& drawer, const Drawn& drawn) {
        const std::string opponent = &drawer == a.get() ? "playerB" : "playerA";
        PullUntilSeen(drawer, "Ready to play");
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

    // The guess as a player makes it, the drawer's word spelt; the word seen on the board.
    std::string Guess(PlayerProcess& guesser) {
        Do(guesser, "until-state 2 " + std::to_string(kStepFrames));
        Await(guesser, "Tap to guess");
        const std::string word = Do(guesser, "word");
        Do(guesser, "tap-label Tap to guess");
        Do(guesser, "until-replay-done 3000");
        Do(guesser, "frames 60");
        Do(guesser, "spell " + word);
        Do(guesser, "until-button " + std::to_string(kStepFrames * 2) + " GO");
        Do(guesser, "tap-button GO");
        Do(guesser, "until-state 10 " + std::to_string(kStepFrames));
        return word;
    }

    // The guesser killed at the next word choice, with its result's stores out; started again, it opens
    // the game from its list and is at the word choice again.
    void KillAtWordChoice(std::unique_ptr<PlayerProcess>& guesser, const std::string& opponent) {
        Do(*guesser, "frames 3");
        KillAndRestart(guesser);
        Settle(*guesser);
        PullUntilSeen(*guesser, opponent);
        Do(*guesser, "frames 20");
        Do(*guesser, "tap-label " + opponent);
        Do(*guesser, "until-state 10 " + std::to_string(kStepFrames));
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
        for (PlayerProcess* player : {a.get(), b.get()})
            out << NameOf(*player) << ": " << player->Call("status") << "; " << player->Call("labels")
                << "\n";
        out << "server " << key << ": " << ServerData(key) << "\n";
        out << "queue of A: " << ServerData(idA + ":commandqueue")
            << "\nqueue of B: " << ServerData(idB + ":commandqueue");
        std::cout << out.str() << std::endl;
    }

    // The upset named by `without` (CC_CHAOS_WITHOUT) is left out of the drawn schedule, so that the
    // rest of a seed's schedule can run past a fault already known.
    void Play(unsigned seed, int turns, const std::string& without) {
        std::vector<ChaosTurn> schedule = DrawChaosSchedule(seed, turns);
        for (ChaosTurn& turn : schedule)
            if (without == ChaosUpsetName(turn.upset)) turn.upset = ChaosUpset::None;
        const std::string told = DescribeChaosSchedule(seed, schedule);
        std::cout << told << std::flush;
        SCOPED_TRACE("chaos seed " + std::to_string(seed) + " and its schedule are printed first");

        SignUpBoth();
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
            const ChaosTurn& turn = schedule[static_cast<size_t>(t)];
            const bool drawerIsA = drawer == &a;
            const std::string drawerId = drawerIsA ? idA : idB;
            const std::string guesserId = drawerIsA ? idB : idA;
            for (const ChaosFault& fault : turn.faults) Arm(fault, key, drawerId, guesserId, gameId);

            const std::string word = TakeFirstWord(**drawer);
            StartDrawing(**drawer, drawerIsA ? kStrokesOfA : kStrokesOfB);
            const Drawn drawn = SendUnder(*drawer, turn.upset);
            EXPECT_EQ(Hex(ServerData(drawerId + ":drawing_" + gameId)), drawn.track)
                << "the server holds the drawing sent";

            OpenGame(**guesser, drawerIsA ? "playerA" : "playerB");
            if (t >= 1) WatchTheirGuess(**guesser);
            EXPECT_EQ(Guess(**guesser), word) << "the guesser's board shows the drawer's word";
            if (turn.upset == ChaosUpset::KillGuesser)
                KillAtWordChoice(*guesser, drawerIsA ? "playerA" : "playerB");
            Settle(**guesser);
            const long long now = FieldOf(ServerData(key), "CurrentScore");
            EXPECT_GT(now, score) << "each right guess adds to the score once";
            score = now;
            server->GetFaults().Clear();
            std::swap(drawer, guesser);
        }
        if (HasFailure()) return TellWhereTheyAre(key);
        // The next drawer leaves its word choice for the main screen.
        Do(**drawer, "tap-back");
        ExpectAllAgree("after " + std::to_string(turns) + " turns of seed " + std::to_string(seed));
        ExpectCachesAgree(key);
    }
};

TEST_F(ChaosPlay, EverySeededScheduleEndsWithAllRecordsAgreeing) {
    const char* seed = std::getenv("CC_CHAOS_SEED");
    if (seed == nullptr) GTEST_SKIP() << "set CC_CHAOS_SEED (make chaos SEED=n TURNS=n)";
    const char* turns = std::getenv("CC_CHAOS_TURNS");
    const char* without = std::getenv("CC_CHAOS_WITHOUT");
    Play(static_cast<unsigned>(std::stoul(seed)), turns ? std::stoi(turns) : 20, without ? without : "");
}

// The schedule is the seed's alone, and a few turns meet every fault kind and every upset.
TEST(ChaosSchedule, TheSameSeedDrawsTheSameScheduleAndDealsEveryKind) {
    for (unsigned seed : {1u, 2u, 77u}) {
        const std::vector<ChaosTurn> schedule = DrawChaosSchedule(seed, 5);
        EXPECT_EQ(DescribeChaosSchedule(seed, schedule),
                  DescribeChaosSchedule(seed, DrawChaosSchedule(seed, 5)));
        std::vector<int> kinds;
        std::vector<ChaosUpset> upsets;
        for (const ChaosTurn& turn : schedule) {
            for (const ChaosFault& fault : turn.faults) kinds.push_back(fault.kind);
            upsets.push_back(turn.upset);
        }
        std::sort(kinds.begin(), kinds.end());
        kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
        EXPECT_EQ(kinds.size(), std::size(kChaosFaultKinds)) << "seed " << seed;
        std::sort(upsets.begin(), upsets.end());
        EXPECT_EQ(std::unique(upsets.begin(), upsets.end()) - upsets.begin(), 5) << "seed " << seed;
    }
    EXPECT_NE(DescribeChaosSchedule(1, DrawChaosSchedule(1, 5)),
              DescribeChaosSchedule(1, DrawChaosSchedule(2, 5)));
}

}  // namespace
}  // namespace gametest
