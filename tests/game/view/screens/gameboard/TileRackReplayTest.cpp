// The replay board builds a rack from another player's guess track: whatever the track holds, the
// rack keeps twelve pool places and ignores what names no tile.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RackFixture.h"
#include "game/model/gameboard/processing/GuessingParser.h"

using namespace racktest;

namespace {

// Builds guess tracks with GuessingRecorder, reads them back through GuessingParser and plays the
// commands onto a rack for the word cat. Each case supplies set-tiles texts and the pool expected
// at the end, while the commands recorded after those texts carry ids outside the rack's own. The
// rack starts with its three slots alone and gains its pool from the first set-tiles command, so
// that command has to run before the arrangement is sampled. The short-pool tests use no track and
// call the rack directly.
struct HostileCase {
    const char* name;
    std::vector<std::string> setTiles;  // the set-tiles texts of the track, in order
    const char* pool;                   // the pool the replay shows, "_" for a free place
};

class TileRackReplayTest : public RackFixture, public ::testing::WithParamInterface<HostileCase> {
protected:
    // A track written by a client that trusts nobody's limits.
    static std::vector<char> hostileTrack(const std::vector<std::string>& setTiles) {
        GuessingRecorder recorder;
        recorder.startRecording(1.0f);
        for (const std::string& text : setTiles) {
            GuessingCommand command(GuessingCommand::SET_TILES);
            command.tiles = text;
            recorder.recordCommand(&command);
        }
        // The pool of a three-letter rack has ids 8 to 19, so 20 is the first id past it. The
        // second id, 0 or 8, does name a place, which leaves the first id as the one the rack has
        // to turn down.
        for (int id : {20, 63, 128, 200, 255}) {
            for (int code : {GuessingCommand::MOVE, GuessingCommand::SWAP, GuessingCommand::BOMBED_TILE_LOCK,
                             GuessingCommand::BOMBED_SWAP_LOCK}) {
                GuessingCommand command(code);
                command.firstTileId = id;
                command.secondTileId = code == GuessingCommand::MOVE ? 0 : 8;
                recorder.recordCommand(&command);
            }
        }
        GuessingCommand bomb(GuessingCommand::BOMB);
        // Sets bits 20 to 31 alone, so no pool id from 8 to 19 is in the mask. The field is
        // signed, and replay casts it back to unsigned before use.
        bomb.bombMask = static_cast<int>(0xFFF00000u);
        recorder.recordCommand(&bomb);
        return recorder.getGuessForSubmit();
    }

    // Takes the command by non-const reference because setTilesForPlayback upper-cases the text it
    // is given.
    static void replay(TileRackV2* rack, GuessingCommand& command) {
        switch (command.code) {
            case GuessingCommand::SET_TILES:
                rack->setTilesForPlayback(command.tiles);
                break;
            case GuessingCommand::MOVE:
                rack->moveRemoteTiles(command.firstTileId, command.secondTileId);
                break;
            case GuessingCommand::BOMB:
                rack->applyBombMask(static_cast<unsigned int>(command.bombMask));
                break;
            case GuessingCommand::BOMBED_TILE_LOCK:
            case GuessingCommand::BOMBED_SWAP_LOCK:
                rack->lockLetter(command.firstTileId);
                rack->moveRemoteTiles(command.firstTileId, command.secondTileId);
                break;
            default:
                break;
        }
    }

    TileRackV2* playbackRack(const std::string& word) {
        TileRackV2* rack = makeRack();
        std::string answer = word;
        rack->initForPlayback(answer);
        return rack;
    }
};

TEST_P(TileRackReplayTest, TheRackKeepsTwelvePoolPlacesAndIgnoresIdsThatNameNoTile) {
    const HostileCase& c = GetParam();
    GuessingParser parser;
    parser.setData(hostileTrack(c.setTiles));
    ASSERT_TRUE(parser.isValid());
    GuessingParser::Commands commands;
    // One step far longer than the track hands over the whole list at once.
    parser.step(1000.0f, commands, true);

    TileRackV2* rack = playbackRack("cat");
    bool poolBuilt = false;
    std::vector<std::string> afterSetTiles;
    for (const auto& command : commands) {
        replay(rack, *command);
        // Sampled after the first set-tiles command only, so in the Twice case the second text
        // must also leave the arrangement unchanged.
        if (command->code == GuessingCommand::SET_TILES && !poolBuilt) {
            poolBuilt = true;
            afterSetTiles = arrangement(rack);
        }
    }
    // Three slots and twelve pool places. Stops here on a mismatch, since the loop below indexes
    // up to 14.
    ASSERT_EQ(rack->getTiles().size(), 15u);
    EXPECT_EQ(pool(rack), c.pool);
    EXPECT_EQ(arrangement(rack), afterSetTiles) << "nothing after the set-tiles command named a tile";
    for (int k = 0; k < 12; ++k) {
        const LetterTile* tile = rack->getTiles()[3 + k];
        EXPECT_EQ(tile->_tileId, 8 + k);
        EXPECT_EQ(tile->getTileType(), LetterTile::POOL_LETTER);
        EXPECT_EQ(tile->isVisible(), !tile->getLetter().empty());
        EXPECT_EQ(tile->getPosition(), rack->getPositions()[3 + k]);
    }
}

// A thirteenth letter is dropped, missing letters leave free places, and a byte that is not UTF-8
// becomes one replacement character: C, that character, A and T, then eight free places.
const HostileCase kHostileTracks[] = {
    {"ThirteenLetters", {"abcdefghijklm"}, "ABCDEFGHIJKL"},
    {"FiveLetters", {"catde"}, "CATDE_______"},
    {"NoLetters", {""}, "____________"},
    {"Twice", {"ACDEFGHIKLMT", "ZZZZZZZZZZZZ"}, "ACDEFGHIKLMT"},
    {"NotUtf8",
     {"C\xff"
      "AT"},
     "C\xef\xbf\xbd"
     "AT________"},
};

INSTANTIATE_TEST_SUITE_P(Tracks, TileRackReplayTest, ::testing::ValuesIn(kHostileTracks),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

// Reuses playbackRack for tests without a parameter, so GetParam must not be called in them.
class TileRackShortPoolTest : public TileRackReplayTest {};

TEST_F(TileRackShortPoolTest, AShortPoolShufflesRecallsAndBombsWithinItsPlaces) {
    TileRackV2* rack = playbackRack("cat");
    std::string tiles = "catde";
    rack->setTilesForPlayback(tiles);
    EXPECT_EQ(tiles, "CATDE") << "the caller's text is upper-cased";
    // Pool place k has id 8 + k, so 9 is the A, moved here to the first slot. The later steps then
    // run with a filled slot and free pool places.
    rack->moveRemoteTiles(9, 0);
    rack->shuffleTiles(0xFFFFFFFFu);
    rack->compactTiles();
    rack->recallTiles();
    rack->applyBombMask(0xFFFFFFFFu);
    ASSERT_EQ(rack->getTiles().size(), 15u);
    EXPECT_EQ(pool(rack), "____________") << "a mask of every id removes every letter";
    EXPECT_EQ(slots(rack), "___");
}

TEST_F(TileRackShortPoolTest, ATileIsLookedUpOnlyWhereTheRackHasOne) {
    TileRackV2* rack = playbackRack("cat");  // slots only: the pool has not arrived yet
    ASSERT_EQ(rack->getTiles().size(), 3u);
    for (int index = 3; index < 15; ++index) EXPECT_EQ(rack->getTileAtIndex(index), nullptr) << index;
    EXPECT_EQ(rack->getTileAtIndex(-1), nullptr);
    EXPECT_NE(rack->getTileAtIndex(2), nullptr);
}

}  // namespace
