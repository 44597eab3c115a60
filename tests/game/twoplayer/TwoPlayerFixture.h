#pragma once

// Two players of the whole game against one loopback server, each in a process of its own: the
// steps of a game as players take them, the waits players make, and the server's records. Runs of
// several games (faults, kills, free play) derive from it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ConfigDocuments.h"
#include "ExperimentService.h"
#include "GameServer.h"
#include "PlayerProcess.h"
#include "Storage.h"
#include "support/TempFolder.h"
#include "support/WaitBudget.h"

namespace gametest {

inline std::string ThisProgram() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

inline std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

inline std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Window points (y up) on each player's canvas: a cross and a bar for A, a slash and a bar for B.
inline const std::vector<std::string> kStrokesOfA = {"190 130 290 230 12", "290 130 190 230 12",
                                                     "170 180 310 180 10"};
inline const std::vector<std::string> kStrokesOfB = {"200 120 280 240 10", "180 210 300 210 8"};

// What a drawing turn left: the track the board recorded and the drawer's own canvas at the send.
struct Drawn {
    std::string track;
    std::string canvas;
};

// What a guessing turn showed its player.
struct Guessed {
    std::string boardWord;
    // The canvas after the replay, and the track replayed into a fresh canvas of the same sizes:
    // "W H VW VH HASH INKED".
    std::string canvas;
    std::string replayed;
};

// Two players, each in a process of their own running the whole game headless, against one loopback
// server in this process (where faults can be armed). Every wait is a bounded number of scripted
// frames; the players' clocks move only by those frames.
class TwoPlayerFixture : public ::testing::Test {
protected:
    static constexpr int kLoginFrames = 3000;
    static constexpr int kStepFrames = 900;
    // Pulls a player makes before giving up on an expected move.
    static constexpr int kPulls = 8;
    // How long a read of the server's records waits for the server's own writes to end.
    static constexpr int kStorageWaitMs =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(cctest::kWaitBudget).count());

    void SetUp() override {
        if (std::getenv("CC_TWOPLAYER_CLIENT") != nullptr) GTEST_SKIP() << "this process is a player";
        options.databasePath = serverFolder.path() + "/server.db3";
        server = std::make_unique<gameserver::GameServer>(options);
        ASSERT_GT(server->Start(), 0);
    }

    void TearDown() override {
        for (auto* player : {&a, &b, &referee}) {
            if (*player) {
                EXPECT_EQ((*player)->Quit(), 0);
            }
            player->reset();
        }
        if (server) server->Stop();
    }

    std::unique_ptr<PlayerProcess> StartPlayer(const std::string& name, const std::string& seed,
                                               bool referee = false) {
        const std::string base = server->BaseURL();
        std::map<std::string, std::string> env = {
            {"CC_TWOPLAYER_CLIENT", "1"},
            {"CC_DATA_DIR", dataFolder.path() + "/" + name},
            {"CC_PLAYER_NAME", name},
            {"CC_RANDOM_SEED", seed},
            {"CC_SERVER_MAIN_URL", base},
            {"CC_SERVER_MOBILE_DATA_URL", base},
            {"CC_CONFIG_URL", base + gameserver::kStaticBasePath},
            {"CC_DRAWINGS_URL", base + "drawings"},
            {"CC_TRACKING_URL", base + gameserver::kExperimentsPath},
            {"CC_TRACKING_SCHEME", "http"},
        };
        if (referee) env["CC_TWOPLAYER_REFEREE"] = "1";
        for (const auto& [name, value] : playerEnv) env[name] = value;
        auto player = std::make_unique<PlayerProcess>(ThisProgram(), env);
        EXPECT_TRUE(player->Running()) << name;
        return player;
    }

    // The answer to a command that must succeed, without its "ok"; a failure names the player's state.
    // After the first failure the flow stops, so that the failure is told once.
    std::string Do(PlayerProcess& player, const std::string& command) {
        if (HasFailure()) return "";
        const std::string answer = player.Call(command);
        if (answer.rfind("ok", 0) != 0) {
            const std::string failed = Where() + NameOf(player) + ": " + command + " -> " + answer;
            const std::string picture = Picture(player, "failed");
            ADD_FAILURE() << failed << "; the screen: " << picture;
            TellFailure(failed + "; picture " + picture);
            return "";
        }
        return answer.size() > 3 ? answer.substr(3) : "";
    }

    // Where the flow stands, for the report of a failure ("seed 3, turn 2, step guess: "); a run of its
    // own kind tells more.
    virtual std::string Where() const { return ""; }
    // The first failure of the test on a line of its own, which a run of many seeds reports for each.
    void TellFailure(const std::string& what) {
        if (failureTold) return;
        failureTold = true;
        std::cout << "step failed: " << what << std::endl;
    }
    bool failureTold = false;
    // A picture of the player's screen as it stands, in CC_TWOPLAYER_SHOTS (else the system's temporary
    // folder, where it is kept); its path, or why there is none.
    std::string Picture(PlayerProcess& player, const std::string& what) {
        static int taken = 0;
        const char* folder = std::getenv("CC_TWOPLAYER_SHOTS");
        const std::string path = (folder != nullptr ? std::string(folder) : ::testing::TempDir()) + "/" +
                                 std::to_string(getpid()) + "-" + std::to_string(++taken) + "-" + what + "-" +
                                 NameOf(player) + ".png";
        return player.Call("shot " + path).rfind("ok", 0) == 0 ? path : "none (the player does not answer)";
    }
    std::string NameOf(const PlayerProcess& player) const {
        return &player == a.get() ? "A" : &player == b.get() ? "B" : "referee";
    }

    std::vector<std::string> Labels(PlayerProcess& player) { return Split(Do(player, "labels"), '|'); }

    // --- Steps of the flow, each as a player does it ---

    void SignUpBoth() {
        a = StartPlayer("playerA", "1");
        b = StartPlayer("playerB", "2");
        for (PlayerProcess* player : {a.get(), b.get()}) {
            Do(*player, "until-user " + std::to_string(kLoginFrames));
            // The new player's command queue exists before anyone sends to it.
            Do(*player, "until-queue 600");
            Do(*player, "until-state 15 600");
        }
        idA = Do(*a, "user");
        idB = Do(*b, "user");
    }

    // The games list dragged down past the refresh threshold and let go.
    void Pull(PlayerProcess& player) {
        Do(player, "until-state 15 " + std::to_string(kStepFrames));
        // The main screen slides in before its list takes a drag.
        Do(player, "until-screen MainScene " + std::to_string(kStepFrames));
        Do(player, "frames 60");
        Do(player, "touch down 240 200");
        Do(player, "frames 1");
        Do(player, "touch move 240 150");
        Do(player, "frames 1");
        Do(player, "touch move 240 100");
        Do(player, "frames 1");
        Do(player, "touch up 240 100");
        // The queue read, then the reads of the games it names.
        for (int i = 0; i < 3; ++i) {
            Do(player, "frames 20");
            Do(player, "until-idle " + std::to_string(kStepFrames));
        }
    }

    // Pulls, each with its reads and retries ended, until the server holds no command for the player:
    // like PullUntilSeen, a player pulls again when a read of the last pull came back too late.
    void PullUntilQueueRead(PlayerProcess& player, const std::string& id) {
        for (int pull = 0; pull < kPulls && !HasFailure(); ++pull) {
            Pull(player);
            Settle(player);
            if (ServerData(id + ":commandqueue") == "\n") return;
        }
    }

    // A label shown, then the frames that a popup takes to zoom in.
    void Await(PlayerProcess& player, const std::string& label) {
        Do(player, "until-label " + std::to_string(kStepFrames) + " " + label);
        Do(player, "frames 20");
    }

    // Whether the label shows within the frames; no failure when it does not.
    bool Sees(PlayerProcess& player, const std::string& label, int frames) {
        if (HasFailure()) return false;
        return player.Ok("until-label " + std::to_string(frames) + " " + label);
    }

    // The games list pulled until the label shows, as a player pulls again while a move of the
    // opponent is still on its way: another device's requests end when they end, not by a frame count.
    void PullUntilSeen(PlayerProcess& player, const std::string& label) {
        for (int pull = 0; pull < kPulls; ++pull) {
            Pull(player);
            if (Sees(player, label, 60)) return;
        }
        if (!HasFailure())
            ADD_FAILURE() << NameOf(player) << " never sees " << label << " in " << kPulls << " pulls";
    }

    // The player's own requests done: each saved record and each command to the opponent out, retries
    // included (a retry waits at least a second, so no request may be out for a while before it).
    void Settle(PlayerProcess& player) {
        for (int round = 0; round < 3; ++round) {
            Do(player, "until-idle " + std::to_string(kStepFrames * 4));
            Do(player, "frames 70");
        }
        Do(player, "until-idle " + std::to_string(kStepFrames * 4));
    }

    void CreateGameAgainst(PlayerProcess& player, const std::string& opponent) {
        Await(player, "Start a game");
        Do(player, "tap-label Start a game");
        Await(player, "By e-mail or username");
        Do(player, "tap-label By e-mail or username");
        Await(player, "E-mail or username");
        Do(player, "tap-label E-mail or username");
        Do(player, "text " + opponent);
        Do(player, "tap-label Start game");
        EXPECT_EQ(Do(player, "status").substr(0, 8), "state=16");
        Do(player, "until-state 10 " + std::to_string(kStepFrames));
    }

    // The easy word of the offer, the first row.
    std::string TakeFirstWord(PlayerProcess& player) {
        Do(player, "until-label " + std::to_string(kStepFrames) + " Easy");
        Do(player, "frames 30");
        const std::vector<std::string> labels = Labels(player);
        auto easy = std::find(labels.begin(), labels.end(), "Easy");
        // A word offered for the first time carries the new-word tag before its own label.
        if (easy != labels.end() && easy + 1 != labels.end() && *(easy + 1) == "NEW") ++easy;
        if (easy == labels.end() || easy + 1 == labels.end()) {
            ADD_FAILURE() << NameOf(player) << " has no offer";
            return "";
        }
        const std::string word = *(easy + 1);
        Do(player, "tap-label " + word);
        Do(player, "until-state 1 " + std::to_string(kStepFrames));
        return word;
    }

    // The tap that starts the drawing, then the strokes.
    void StartDrawing(PlayerProcess& player, const std::vector<std::string>& strokes) {
        Await(player, "Tap to draw");
        Do(player, "tap-label Tap to draw");
        Do(player, "frames 30");
        for (const std::string& stroke : strokes) Do(player, "stroke " + stroke);
        Do(player, "frames 10");
    }

    // Sends what is drawn and leaves the sent popup once the player's requests are done; the track
    // the board recorded and the canvas the drawer saw.
    Drawn Send(PlayerProcess& player) {
        Drawn drawn;
        drawn.track = Do(player, "track");
        drawn.canvas = Do(player, "canvas");
        Do(player, "tap-done");
        Do(player, "frames 20");
        Do(player, "tap-button Send");
        Await(player, "OK");
        Do(player, "tap-label OK");
        Do(player, "until-state 15 " + std::to_string(kStepFrames));
        Settle(player);
        return drawn;
    }

    Drawn DrawAndSend(PlayerProcess& player, const std::vector<std::string>& strokes) {
        StartDrawing(player, strokes);
        return Send(player);
    }

    // The game under the player's turn, opened from the main screen.
    void OpenGame(PlayerProcess& player, const std::string& opponent) {
        PullUntilSeen(player, "Ready to play");
        Do(player, "frames 20");
        Do(player, "tap-label " + opponent);
        // The game opens at its start; a record already at hand may take the board on to the turn's first
        // step while the start screen still shows.
        const std::string status = Do(player, "status");
        EXPECT_TRUE(status.rfind("state=16", 0) == 0 ||
                    status.find("screen=GameStartingScene") != std::string::npos)
            << NameOf(player) << " opened the game: " << status;
    }

    // From the tap-to-guess card to the next turn's word choice: the replay watched, the word spelt,
    // the result and next-turn scenes through to GO.
    Guessed GuessTurn(PlayerProcess& player, const Drawn& drawn) {
        Guessed seen;
        Do(player, "until-state 2 " + std::to_string(kStepFrames));
        Await(player, "Tap to guess");
        seen.boardWord = Do(player, "word");
        Do(player, "tap-label Tap to guess");
        Do(player, "until-replay-done 3000");
        // The last strokes reach the canvas a few frames after the track has ended.
        Do(player, "frames 60");
        seen.canvas = Do(player, "canvas");
        seen.replayed = Replayed(seen.canvas, drawn.track);
        Do(player, "spell " + seen.boardWord);
        Do(player, "until-button " + std::to_string(kStepFrames * 2) + " GO");
        Do(player, "tap-button GO");
        Do(player, "until-state 10 " + std::to_string(kStepFrames));
        // A store the server refused waits a retry delay in this player's time, which passes only while
        // this player runs: it lands before the other player goes on.
        Do(player, "until-idle " + std::to_string(kStepFrames));
        return seen;
    }

    // The track replayed by the referee on a canvas of the sizes the player's canvas told.
    std::string Replayed(const std::string& canvas, const std::string& track) {
        if (HasFailure()) return "";
        if (!referee) {
            referee = StartPlayer("referee", "3", true);
            Do(*referee, "frames 120");
        }
        const std::vector<std::string> sizes = Split(canvas, ' ');
        if (sizes.size() < 4) return "";
        return Do(*referee,
                  "replay " + sizes[0] + " " + sizes[1] + " " + sizes[2] + " " + sizes[3] + " " + track);
    }

    // The drawer's look at the opponent's guess of their last drawing, before their own guess: the
    // tap-to-watch card in the middle of the board, the replay, the result and next-turn scenes.
    void WatchTheirGuess(PlayerProcess& player) {
        Do(player, "until-state 3 " + std::to_string(kStepFrames));
        Do(player, "frames 30");
        Do(player, "tap 240 175");
        Do(player, "until-button " + std::to_string(kStepFrames * 2) + " GO");
        Do(player, "tap-button GO");
    }

    // --- The server's records ---

    std::optional<gameserver::StoredBlob> ServerBlob(const std::string& key) {
        gameserver::Storage storage(options.databasePath, kStorageWaitMs);
        std::optional<gameserver::StoredBlob> blob = storage.ReadBlob("", key);
        storage.FinishCall();
        return blob;
    }
    std::string ServerData(const std::string& key) {
        std::optional<gameserver::StoredBlob> blob = ServerBlob(key);
        return blob ? blob->data : "<none>";
    }
    long long ServerCoins(const std::string& userId) {
        gameserver::Storage storage(options.databasePath, kStorageWaitMs);
        const long long coins = storage.Coins(std::stoll(userId));
        storage.FinishCall();
        return coins;
    }
    // "key json" of the one game the player holds.
    std::pair<std::string, std::string> GameOf(PlayerProcess& player) {
        const std::string games = Do(player, "games");
        EXPECT_EQ(games.find(';'), std::string::npos) << NameOf(player) << " holds one game: " << games;
        const size_t space = games.find(' ');
        if (space == std::string::npos) return {};
        return {games.substr(0, space), games.substr(space + 1)};
    }

    // A number field of a game record's text; -1 when it has none.
    static long long FieldOf(const std::string& json, const std::string& name) {
        std::smatch found;
        if (!std::regex_search(json, found, std::regex("\"" + name + "\":(-?[0-9]+)"))) return -1;
        return std::stoll(found[1]);
    }

    // Both players see the same game as the server, with the same coins, no error shown, and no
    // command left in either queue; the server's game record.
    std::string ExpectAllAgree(const std::string& when) {
        SCOPED_TRACE(when);
        Settle(*a);
        Settle(*b);
        PullUntilQueueRead(*a, idA);
        PullUntilQueueRead(*b, idB);
        const auto [keyA, gameA] = GameOf(*a);
        const auto [keyB, gameB] = GameOf(*b);
        EXPECT_EQ(keyA, keyB);
        EXPECT_EQ(gameA, ServerData(keyA));
        EXPECT_EQ(gameB, ServerData(keyB));
        // The faults fall on stores, never on a reward: the coins shown agree on the fault runs too.
        EXPECT_EQ(std::stoll("0" + Do(*a, "coins")), ServerCoins(idA));
        EXPECT_EQ(std::stoll("0" + Do(*b, "coins")), ServerCoins(idB));
        EXPECT_EQ(ServerData(idA + ":commandqueue"), "\n");
        EXPECT_EQ(ServerData(idB + ":commandqueue"), "\n");
        EXPECT_EQ(Do(*a, "error"), "0");
        EXPECT_EQ(Do(*b, "error"), "0");
        return ServerData(keyA);
    }

    // The moments of the flow at which faults are armed, with the game's id.
    enum class Step { ADraws, BGuesses, BDraws, AGuesses };
    using Arming = std::function<void(Step step, const std::string& gameId)>;

    // A starts a game with B by user name and draws; B finds it under their turn once it is sent,
    // watches the replay and spells the word, then draws back; A watches B's guess and guesses B's
    // drawing. So each player plays a whole turn of each kind. The checks hold on every run.
    void PlayWholeGame(const Arming& arm) {
        SignUpBoth();
        CreateGameAgainst(*a, "playerB");
        // Nothing of the creation is still out when the faults of the first move are armed.
        Settle(*a);
        PullUntilSeen(*b, "Their Turn");
        const std::vector<std::string> waiting = Labels(*b);
        EXPECT_NE(std::find(waiting.begin(), waiting.end(), "Their Turn"), waiting.end())
            << "B sees A's turn";
        EXPECT_EQ(std::find(waiting.begin(), waiting.end(), "Ready to play"), waiting.end());
        const std::string key = GameOf(*a).first;
        const std::string gameId = key.substr(std::min(key.size(), key.find("game_") + 5));

        arm(Step::ADraws, gameId);
        const std::string wordOfA = TakeFirstWord(*a);
        const Drawn byA = DrawAndSend(*a, kStrokesOfA);
        EXPECT_EQ(Hex(ServerData(idA + ":drawing_" + gameId)), byA.track)
            << "the server holds what A recorded";

        arm(Step::BGuesses, gameId);
        OpenGame(*b, "playerA");
        const Guessed guessedByB = GuessTurn(*b, byA);
        ExpectReplayShowsTheDrawing(guessedByB, byA, wordOfA);

        arm(Step::BDraws, gameId);
        const std::string wordOfB = TakeFirstWord(*b);
        const Drawn byB = DrawAndSend(*b, kStrokesOfB);
        EXPECT_EQ(Hex(ServerData(idB + ":drawing_" + gameId)), byB.track)
            << "the server holds what B recorded";
        const std::string afterB = ExpectAllAgree("after B's guess and drawing");

        arm(Step::AGuesses, gameId);
        OpenGame(*a, "playerB");
        WatchTheirGuess(*a);
        const Guessed guessedByA = GuessTurn(*a, byB);
        ExpectReplayShowsTheDrawing(guessedByA, byB, wordOfB);

        // A leaves the next word choice for the main screen, where the games list is refreshed.
        Do(*a, "tap-back");
        const std::string afterA = ExpectAllAgree("after A's guess");
        // Agreeing is not enough: each right guess is in the record.
        EXPECT_GT(FieldOf(afterB, "CurrentScore"), 0) << afterB;
        EXPECT_GT(FieldOf(afterA, "CurrentScore"), FieldOf(afterB, "CurrentScore")) << afterA;
        EXPECT_GT(FieldOf(afterA, "CurrentStreak"), FieldOf(afterB, "CurrentStreak")) << afterA;
    }

    // The word was the drawer's, and the guesser's replay ended where a referee's replay of the track
    // on a canvas of the same sizes ends. On boards of the same sizes the guesser's canvas is the
    // drawer's own; the boards of this window fit canvases of different sizes.
    void ExpectReplayShowsTheDrawing(const Guessed& seen, const Drawn& drawn, const std::string& word) {
        EXPECT_EQ(seen.boardWord, word);
        EXPECT_EQ(seen.canvas, seen.replayed);
        EXPECT_NE(seen.canvas.substr(seen.canvas.rfind(' ') + 1), "0") << "the replay drew on the canvas";
        if (SizesOf(seen.canvas) == SizesOf(drawn.canvas)) {
            EXPECT_EQ(seen.canvas, drawn.canvas);
        }
    }
    // "W H VW VH" of a canvas told as "W H VW VH HASH INKED".
    static std::string SizesOf(const std::string& canvas) {
        const std::vector<std::string> parts = Split(canvas, ' ');
        return parts.size() < 4 ? "" : parts[0] + " " + parts[1] + " " + parts[2] + " " + parts[3];
    }

    // Every blob of both players with its revision, and their coins; times aside.
    std::string ServerRecords() {
        gameserver::Storage storage(options.databasePath, kStorageWaitMs);
        std::ostringstream out;
        for (const std::string& id : {idA, idB}) {
            if (id.empty()) continue;
            for (const auto& [key, blob] : storage.BlobsOf(std::stoll(id))) {
                const bool track =
                    key.find(":drawing_") != std::string::npos || key.find(":guess_") != std::string::npos;
                out << key << " revision " << blob.revision << " "
                    << (track ? Hex(blob.data) : WithoutTimes(blob.data)) << "\n";
            }
            out << id << " coins " << storage.Coins(std::stoll(id)) << "\n";
        }
        storage.FinishCall();
        return out.str();
    }
    static std::string WithoutTimes(const std::string& data) {
        // The dates, and the drawing time, which the drawing turn measures on the wall clock.
        static const std::regex times(
            "\"(CreationTime|LastMoveTime|StreakStartTime|LastLoginTime|TotalDrawTime)\":-?[0-9.]+");
        return std::regex_replace(data, times, "\"$1\":T");
    }

    // The records a clean run leaves, from the first clean run of this process.
    static std::string& CleanRecords() {
        static std::string records;
        return records;
    }
    // Plays a clean game in a fresh server and players, for a test that needs the clean records first.
    void PlayCleanReference() {
        TwoPlayerFixture reference;
        reference.SetUp();
        reference.PlayWholeGame([](Step, const std::string&) {});
        if (!reference.HasFailure() && CleanRecords().empty()) CleanRecords() = reference.ServerRecords();
        reference.TearDown();
    }
    void TestBody() override {}
    // A file of a player's data folder, whole; empty when there is none.
    std::string FileOf(const std::string& player, const std::string& file) {
        std::ifstream in(dataFolder.path() + "/" + player + "/" + file);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // How often part stands in text, the runs apart.
    static int CountOf(const std::string& text, const std::string& part) {
        int count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }

    gameserver::Options options;
    // Settings every player process starts with besides the fixture's own (a run of its own kind).
    std::map<std::string, std::string> playerEnv;
    cctest::TempFolder serverFolder;
    cctest::TempFolder dataFolder;
    std::unique_ptr<gameserver::GameServer> server;
    std::unique_ptr<PlayerProcess> a;
    std::unique_ptr<PlayerProcess> b;
    std::unique_ptr<PlayerProcess> referee;
    std::string idA;
    std::string idB;
};

}  // namespace gametest
