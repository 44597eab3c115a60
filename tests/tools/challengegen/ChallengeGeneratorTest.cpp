// The weekly challenge recorded for local play: the loopback server loads it whole, and each drawing the
// board replays names its bundled word.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "Challenge.h"
#include "ChallengeGenerator.h"
#include "WordListData.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/model/gameboard/processing/DrawingTrackFormat.h"
#include "support/TempFolder.h"

namespace {

// A file that does not open reads as an empty string, and two of those compare equal, so callers
// first assert that the files were written.
std::string GenReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The word blocks and pen moves a replay of the track hands to the board.
struct Replay {
    // A set, so a word the track names several times counts once.
    std::set<std::string> words;
    int moves = 0;
    bool failed = false;
};

// Steps a parser through the whole track and gathers what it hands out. The limit of 1000 steps
// ends the loop even for a track that never reports its end; failed then stays false, and only the
// words and moves tell.
Replay ReplayOf(const std::string& track) {
    DrawingParser parser;
    parser.setData(std::vector<char>(track.begin(), track.end()));
    Replay replay;
    for (int step = 0; step < 1000 && !replay.failed; ++step) {
        DrawingParser::Commands commands;
        parser.step(1.0f, commands, true);
        for (const auto& command : commands) {
            if (command->type == DrawingTrackFormat::WORD) replay.words.insert(command->word.str());
            if (command->type == DrawingCommand::PEN_MOVE) ++replay.moves;
            if (command->type == DrawingCommand::DRAWING_ERROR) replay.failed = true;
            // Ends the outer loop, while the remaining commands of this step are still counted.
            if (command->type == DrawingCommand::END_OF_TRACK) step = 1000;
        }
    }
    return replay;
}

TEST(ChallengeGeneratorTest, TheServerLoadsTheWeekAndEachTrackNamesItsBundledWord) {
    cctest::TempFolder folder;
    std::string error;
    ASSERT_TRUE(ChallengeGenerator::Write(folder.path(), error)) << error;
    const std::optional<gameserver::Challenge> challenge = gameserver::Challenge::Load(folder.path(), error);
    // Has to be an ASSERT: the lines below read through the optional, which is empty when loading
    // fails.
    ASSERT_TRUE(challenge) << error;
    ASSERT_EQ(challenge->drawings.size(), 6u);
    ASSERT_EQ(challenge->bonusDrawings.size(), 2u);
    ASSERT_EQ(challenge->milestones.size(), 2u);
    EXPECT_EQ(challenge->milestones[0].drawingComp, 3);
    EXPECT_EQ(challenge->milestones[1].drawingComp, 6);
    for (const auto& milestone : challenge->milestones) EXPECT_EQ(milestone.quantity, 2);
    ASSERT_EQ(challenge->ads.size(), 1u);
    EXPECT_EQ(challenge->ads[0].every, 2);
    EXPECT_EQ(challenge->ads[0].rangeStart, 2);
    EXPECT_EQ(challenge->ads[0].rangeEnd, 6);
    EXPECT_EQ(challenge->minTurnCount, 0);
    EXPECT_LE(challenge->LargestReward(), 9);

    std::set<std::string> words;
    for (const ChallengeGenerator::Drawing& drawing : ChallengeGenerator::Drawings()) {
        // Adds the drawing's key to any failure message from this pass of the loop.
        SCOPED_TRACE(drawing.key);
        const gameserver::Challenge::Drawing* served = challenge->DrawingByKey(drawing.key);
        ASSERT_NE(served, nullptr);
        EXPECT_EQ(served->userId, ChallengeGenerator::kArtistId);
        EXPECT_GE(served->reward, 1);
        const Replay replay = ReplayOf(served->track);
        EXPECT_FALSE(replay.failed);
        EXPECT_GT(replay.moves, 0);
        // Comparing whole sets fails on a missing word as well as on an extra one.
        EXPECT_EQ(replay.words, std::set<std::string>{drawing.word});
        bool bundled = false;
        for (const wordlist::Word& word : wordlist::Words()) {
            // Matched by id, whereas the check above compares the word's text.
            if (word.id == drawing.wordId) bundled = true;
        }
        EXPECT_TRUE(bundled);
        words.insert(drawing.word);
    }
    // The set drops repeats, so eight entries mean eight different words; two drawings sharing one
    // would lower the count.
    EXPECT_EQ(words.size(), 8u);
}

// Compares the files byte for byte, so any output that varied from run to run, such as a time or
// an unordered listing, would show here.
TEST(ChallengeGeneratorTest, TwoRunsWriteTheSameFiles) {
    cctest::TempFolder first;
    cctest::TempFolder second;
    std::string error;
    ASSERT_TRUE(ChallengeGenerator::Write(first.path(), error)) << error;
    ASSERT_TRUE(ChallengeGenerator::Write(second.path(), error)) << error;
    EXPECT_EQ(GenReadAll(first.path() + "challenge.json"), GenReadAll(second.path() + "challenge.json"));
    for (const ChallengeGenerator::Drawing& drawing : ChallengeGenerator::Drawings())
        EXPECT_EQ(GenReadAll(first.path() + drawing.track), GenReadAll(second.path() + drawing.track));
}

// Relies on the folder's parent not existing. Write has to report the failure by its return value
// and leave a message; only a part of that message is compared, so the rest may change freely.
TEST(ChallengeGeneratorTest, AnUnwritableFolderIsTold) {
    std::string error;
    EXPECT_FALSE(ChallengeGenerator::Write("/nonexistent/challenge", error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
}

}  // namespace
