/*
 * Exercises a tile rack from the outside: a test builds a rack through the fixture, acts on it by
 * simulated touches or direct calls, then compares slots and pool with what the rack reported. The
 * reports are recorded as guessing commands, sounds, notifications and analytics counts, so a test
 * often clears those records between its set-up and the step it measures. Racks built for playback
 * have a pool fixed by the test, which allows exact ids and masks; guessing racks are searched by
 * letter instead. The game list, bomb count and tracker are reached through singletons, so their
 * state is shared with the rack.
 */
#include "game/view/screens/gameboard/TileRackV2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "EventManager.h"
#include "GameDataManager.h"
#include "LocalNotificationManager.h"
#include "RackFixture.h"
#include "TitleBarBombRefreshEvent.h"
#include "game/model/GameData.h"
#include "game/ui/CCUIControlButton.h"

using namespace racktest;
using cocos2d::Vec2;
using ButtonState = cocos2d::extension::Control::State;

namespace {

// Adds to the fixture the helpers that need a game, a configuration or a fixed pool. Strings
// describe the rack: one character for each place, with an underscore where no letter lies.
class TileRackTest : public RackFixture {
protected:
    // The game manager is a singleton and outlives the test, so a game left active here would
    // still be active in the next one. The active id is cleared before the list it refers to, and
    // the fixture's own cleanup runs last.
    void TearDown() override {
        GameDataManager::GetInstance()->SetActiveGameID("");
        GameDataManager::GetInstance()->Clear();
        RackFixture::TearDown();
    }
    // The guess is made in a game with a streak of seven (the bomb analytics name it).
    static void activeGameWithStreakOfSeven() {
        auto* game = new GameData();
        game->SetGameKey("1:game_rack");
        // Six calls give a streak of seven because the count of a new game already stands at one;
        // the bomb button test reads the result back as genus "7".
        for (int i = 0; i < 6; ++i) game->OnStreakContinued();
        GameDataManager::GetInstance()->AddNewGameToList(game);
        GameDataManager::GetInstance()->SetActiveGameID(game->GetGameKey());
    }
    // The configuration's switch that lets a bomb press with more than one bomb left say so.
    static void useMultiBombs() {
        rapidjson::Document config;
        config.Parse(R"({"use_multi_bomb_feature": 1})");
        LocalNotificationManager::ParseNotificationJson(&config);
    }

    // A replay rack: the answer's slots and the pool exactly as given (ids 8 .. 19 in text order).
    TileRackV2* playbackRack(const std::string& word, const std::string& letters) {
        // The rack gets its answer first, which sets the slots, and its pool second. Both calls
        // receive local copies, so the strings passed by the test stay as they were.
        TileRackV2* rack = makeRack();
        std::string answer = word;
        rack->initForPlayback(answer);
        std::string pool = letters;
        rack->setTilesForPlayback(pool);
        return rack;
    }
    // The ids of the pool places in position order.
    static std::vector<int> poolIds(const TileRackV2* rack) {
        // The pool starts right behind the slots in the tile list, so position getLetterCount() is
        // its first place. For CAT that is position 3, while the id found there is 8 at the start:
        // positions and ids must not be mixed up.
        std::vector<int> ids;
        for (size_t i = rack->getLetterCount(); i < rack->getTiles().size(); ++i)
            ids.push_back(rack->getTiles()[i]->_tileId);
        return ids;
    }
    // The pool's hidden places, "x" for hidden and "." for shown, in position order.
    static std::string poolVisibility(const TileRackV2* rack) {
        std::string out;
        for (size_t i = rack->getLetterCount(); i < rack->getTiles().size(); ++i)
            out += rack->getTiles()[i]->isVisible() ? "." : "x";
        return out;
    }
    // Fills the slots from the pool with the letters, by taps.
    void spell(TileRackV2* rack, const std::vector<std::string>& letters) {
        // Each tap sends its letter to the leftmost free slot, so the order of the letters decides
        // the slots. The rack has to be interactive and every letter still in the pool.
        for (const std::string& letter : letters) tapPoolLetter(rack, letter);
    }
    // The red background alone is not enough: the label must be visible too, or the tile would
    // show red without its letter.
    static bool showsRed(const LetterTile* tile) {
        return tile->getBackground(LetterTile::BG_INCORRECT)->isVisible() && tile->getLabel()->isVisible();
    }
};

// --- Bulk operations ---

TEST_F(TileRackTest, TheFirstBombKeepsOneTileForEveryAnswerLetterAndRemovesFourOthers) {
    // Ids follow the text, so A is 8, C is 9, D to G are 10 to 13 and T is 19. The bomb spares A,
    // C and T and takes the first four others, which sets bits 10 to 13: 1024 + 2048 + 4096 + 8192
    // = 15360.
    TileRackV2* rack = playbackRack("CAT", "ACDEFGHIKLMT");
    rack->bombIncorrectLetters();
    ASSERT_EQ(commands->commands.size(), 1u);
    EXPECT_EQ(commands->commands[0].code, GuessingCommand::BOMB);
    EXPECT_EQ(commands->commands[0].bombMask, 15360);
    EXPECT_EQ(pool(rack), "ACHIKLMT____");
    // Compaction moves tiles with their ids: the removed ones wait, hidden, at the end.
    EXPECT_EQ(poolIds(rack), (std::vector<int>{8, 9, 14, 15, 16, 17, 18, 19, 10, 11, 12, 13}));
    EXPECT_EQ(poolVisibility(rack), "........xxxx");
    EXPECT_EQ(sounds, std::vector<SoundTrack>{SoundTrackExplosion});
    EXPECT_TRUE(rack->getIsInteractive());
    // The eight remaining tiles must also stand on the screen places of their new positions, as
    // compaction changes the order in the list and the drawing has to follow.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rack->getTiles()[3 + i]->getPosition(), rack->getPositions()[3 + i]);
}

TEST_F(TileRackTest, TheFirstBombKeepsRepeatedAnswerLetters) {
    // The answer needs two O and two T while the pool holds three of each. The surplus O (id 11)
    // and T (id 14) therefore count as wrong, together with A (8) and B (15), and make up the four
    // removed tiles. Sparing every O and T would give a different mask.
    TileRackV2* rack = playbackRack("TOOT", "AOOOTTTBCDEF");
    rack->bombIncorrectLetters();
    ASSERT_EQ(commands->commands.size(), 1u);
    EXPECT_EQ(commands->commands[0].bombMask, (1 << 8) | (1 << 11) | (1 << 14) | (1 << 15));
    EXPECT_EQ(pool(rack), "OOTTCDEF____");
}

// One row of the table for a later bomb, played on slots that hold CTA for the answer CAT.
struct RevealCase {
    const char* name;
    int start;          // the reveal's random start
    const char* slots;  // after the reveal
    int lockedSlot;
    // Slot places have the ids 0 to 2 here, and a letter moved into a slot is addressed by that
    // slot's id. With start 1 the A is taken from slot 2 and put into slot 1, so the source is 2
    // and the target 1.
    int sourceId, targetId;
};

class LaterBombTest : public TileRackTest, public ::testing::WithParamInterface<RevealCase> {};

TEST_P(LaterBombTest, LocksARightLetterInItsSlotAndPutsTheDisplacedOneWhereItCameFrom) {
    const RevealCase& c = GetParam();
    // The reveal looks for a slot from this number onwards, so fixing it makes the choice
    // repeatable. The lambda holds a reference to the test parameter, which stays alive for the
    // whole test.
    TileRackV2::GetLinks().revealRandom = [&c] { return c.start; };
    TileRackV2* rack = playbackRack("CAT", "ACDEFGHIKLMT");
    rack->moveRemoteTiles(9, 0);   // C into the first slot
    rack->moveRemoteTiles(19, 1);  // T into the second
    rack->moveRemoteTiles(8, 2);   // A into the third
    ASSERT_EQ(slots(rack), "CTA");
    // Filling the third slot already completed a word, CTA, and posted it. Clearing here leaves
    // only the guess caused by the reveal for the check below.
    notifications->guesses.clear();
    rack->revealPurchasedLetter();  // the first bomb of the rack removes letters
    // The first bomb has sent its own removal command. It is dropped so that the single command
    // expected next can only be the reveal.
    commands->commands.clear();
    rack->revealPurchasedLetter();
    ASSERT_EQ(commands->commands.size(), 1u);
    const GuessingCommand& reveal = commands->commands[0];
    EXPECT_EQ(reveal.code, GuessingCommand::BOMBED_SWAP_LOCK);
    EXPECT_EQ(reveal.firstTileId, c.sourceId);
    EXPECT_EQ(reveal.secondTileId, c.targetId);
    EXPECT_EQ(slots(rack), c.slots);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rack->getTiles()[i]->getLocked(), i == c.lockedSlot) << "slot " << i;
    // A locked letter is also marked for the player, by a label with reduced opacity.
    EXPECT_EQ(rack->getTiles()[c.lockedSlot]->getLabel()->getOpacity(), LetterTile::kDimmedLabelOpacity);
    EXPECT_EQ(notifications->guesses, std::vector<std::string>{"CAT"}) << "the reveal completes the word";
    EXPECT_TRUE(rack->getIsInteractive());
}

// Start 0 meets the C that is already right and moves on to slot 1, so it ends like start 1. Start
// 2 wants a T, finds it in slot 1 and sends the A back there; either way the row reads CAT, but a
// different slot is locked.
const RevealCase kReveals[] = {
    {"SecondSlot", 1, "CAT", 1, 2, 1},
    {"CorrectSlotIsSkipped", 0, "CAT", 1, 2, 1},
    {"ThirdSlot", 2, "CAT", 2, 1, 2},
};

INSTANTIATE_TEST_SUITE_P(Reveals, LaterBombTest, ::testing::ValuesIn(kReveals),
                         [](const ::testing::TestParamInfo<RevealCase>& info) { return info.param.name; });

// A nine-letter answer whose only D is the first pool tile: revealing it must lock that D, not the empty
// ninth slot, and leave the word one the player can finish.
class NineLetterRevealTest : public TileRackTest, public ::testing::WithParamInterface<int> {};

// Runs once for each slot as the start. With start 5 the rack must fetch the D, whose id is 8, the
// same number as the position of the ninth slot. Confusing the two would lock the wrong tile,
// which the check over all positions would show.
TEST_P(NineLetterRevealTest, TheRevealLocksTheLetterItPlacesAndTheWordCanBeFinished) {
    const int start = GetParam();
    const std::string word = "CROCODILE";
    TileRackV2::GetLinks().revealRandom = [start] { return start; };
    // The pool has the nine answer letters and X, Y, Z. Only these three can go in the first bomb,
    // so afterwards there is not one letter to spare, and a lost or wrongly locked letter makes
    // the word impossible to finish.
    TileRackV2* rack = playbackRack(word, "DCCEILOORXYZ");
    rack->setIsInteractive(true);
    rack->revealPurchasedLetter();  // the first bomb removes wrong letters
    rack->revealPurchasedLetter();
    const auto& tiles = rack->getTiles();
    for (int i = 0; i < static_cast<int>(tiles.size()); ++i)
        EXPECT_EQ(tiles[i]->getLocked(), i == start) << "position " << i;
    EXPECT_EQ(tiles[start]->getLetter(), word.substr(start, 1));
    // Going from left to right matters, since a tap fills the leftmost free slot. The revealed
    // slot is skipped because it already has its letter, so the letter tapped for position i lands
    // in slot i.
    for (int i = 0; i < 9; ++i)
        if (tiles[i]->getLetter().empty()) tapPoolLetter(rack, word.substr(i, 1));
    EXPECT_EQ(slots(rack), word);
    ASSERT_FALSE(notifications->guesses.empty());
    EXPECT_EQ(notifications->guesses.back(), word);
}

// The end of the range is excluded, so the starts are 0 to 8, one for each letter of CROCODILE.
INSTANTIATE_TEST_SUITE_P(StartSlots, NineLetterRevealTest, ::testing::Range(0, 9),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Slot" + std::to_string(info.param);
                         });

// Pool ids begin at 8, so a slot numbered simply by its position would collide with the pool from
// the ninth letter on. The words have 8, 9, 11 and 12 letters, which covers the last length
// without that problem and several beyond it.
TEST_F(TileRackTest, NoTwoPlacesOfALongAnswerShareAnId) {
    for (const char* word : {"elephant", "crocodile", "caterpillar", "refrigerator"}) {
        TileRackV2* rack = guessingRack(word);
        std::vector<int> ids;
        for (const LetterTile* tile : rack->getTiles()) ids.push_back(tile->_tileId);
        // Sorting puts equal ids next to each other, so adjacent_find reaching the end proves that
        // there is no duplicate.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << word;
        EXPECT_EQ(poolIds(rack), (std::vector<int>{8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})) << word;
        rack->removeFromParent();
    }
}

// With every slot right there is no letter left to place. The bomb must then send no command and
// move nothing, yet still leave the rack interactive, or the player could not go on.
TEST_F(TileRackTest, ALaterBombWithNothingToRevealChangesNothingAndGivesInteractionBack) {
    TileRackV2* rack = playbackRack("CAT", "CATDEFGHIKLM");
    rack->revealPurchasedLetter();  // the first bomb gives interaction back
    spell(rack, {"C", "A", "T"});
    ASSERT_EQ(slots(rack), "CAT");
    const auto before = arrangement(rack);
    commands->commands.clear();
    rack->revealPurchasedLetter();
    EXPECT_TRUE(commands->commands.empty());
    EXPECT_EQ(arrangement(rack), before);
    EXPECT_TRUE(rack->getIsInteractive());
}

struct ShuffleCase {
    const char* name;
    unsigned int seed;
};

class ShuffleTest : public TileRackTest, public ::testing::WithParamInterface<ShuffleCase> {};

// Two racks with the same letters, moves and seed must end alike. The comparison uses the full
// arrangement, while the checks inside the loop make sure that each shuffle only reorders the
// pool.
TEST_P(ShuffleTest, PermutesThePoolLettersOnlyAndTheSameSeedGivesTheSameArrangement) {
    const unsigned int seed = GetParam().seed;
    std::vector<std::vector<std::string>> results;
    for (int run = 0; run < 2; ++run) {
        TileRackV2* rack = playbackRack("ELEPHANT", "AEEHLNPTXYZQ");
        rack->moveRemoteTiles(9, 0);    // E
        rack->moveRemoteTiles(12, 1);   // L
        // With E, L and Y gone, three of the twelve pool places are free. The shuffle has to keep
        // them together at the end, which is why the text from the first underscore on must be
        // exactly three underscores.
        rack->applyBombMask(1u << 17);  // Y: one free pool place
        const std::string poolBefore = pool(rack);
        rack->shuffleTiles(seed);
        EXPECT_EQ(slots(rack), "EL______");
        const std::string poolAfter = pool(rack);
        EXPECT_EQ(poolAfter.substr(poolAfter.find('_')), "___") << poolAfter;
        // Sorted copies ignore the order, so equality means that no letter was lost, doubled or
        // changed.
        std::string sortedBefore = poolBefore, sortedAfter = poolAfter;
        std::sort(sortedBefore.begin(), sortedBefore.end());
        std::sort(sortedAfter.begin(), sortedAfter.end());
        EXPECT_EQ(sortedAfter, sortedBefore);
        results.push_back(arrangement(rack));
        rack->removeFromParent();
    }
    EXPECT_EQ(results[0], results[1]);
}

// The seeds include zero and the largest 32-bit value, the two ends of the unsigned range.
INSTANTIATE_TEST_SUITE_P(Seeds, ShuffleTest,
                         ::testing::Values(ShuffleCase{"Zero", 0}, ShuffleCase{"One", 1},
                                           ShuffleCase{"AllOnes", 0xFFFFFFFFu}),
                         [](const ::testing::TestParamInfo<ShuffleCase>& info) { return info.param.name; });

// The slots stay full and unchanged during the shuffle, so each guess posted must be the same
// word, CAT. The number of posts depends on the exchanges made and is left open.
TEST_F(TileRackTest, AShuffleWithAFullRowPostsTheGuessAgainAfterEveryExchange) {
    TileRackV2* rack = playbackRack("CAT", "ACDEFGHIKLMT");
    rack->moveRemoteTiles(9, 0);
    rack->moveRemoteTiles(8, 1);
    rack->moveRemoteTiles(19, 2);
    notifications->guesses.clear();
    rack->shuffleTiles(1);
    EXPECT_EQ(slots(rack), "CAT");
    ASSERT_FALSE(notifications->guesses.empty());
    for (const std::string& guess : notifications->guesses) EXPECT_EQ(guess, "CAT");
}

// The pool holds nothing but the answer, so there is nothing to remove. The plain bulk operation
// stays silent then, whereas the button's call still sends a command with mask 0.
TEST_F(TileRackTest, AnEmptyMaskIsSentOnlyByTheBombButtonsOwnCall) {
    TileRackV2* rack = playbackRack("CAT", "CAT");
    rack->bombIncorrectLetters();
    EXPECT_TRUE(commands->commands.empty());
    rack->onBombPressed(nullptr);
    ASSERT_EQ(commands->commands.size(), 1u);
    EXPECT_EQ(commands->commands[0].code, GuessingCommand::BOMB);
    EXPECT_EQ(commands->commands[0].bombMask, 0);
}

TEST_F(TileRackTest, UnknownIdsAndHighMaskBitsChangeNothing) {
    TileRackV2* rack = playbackRack("CAT", "ACDEFGHIKLMT");
    rack->moveRemoteTiles(9, 0);
    rack->compactTiles();  // every bomb mask compacts the pool, whatever it removes
    const auto before = arrangement(rack);
    // Bits 20 to 31 are set, all above the last pool id, 19. The calls after it use an unknown
    // source, an unknown target, a negative id and a lock on an id that does not exist; each must
    // be ignored.
    rack->applyBombMask(0xFFF00000u);
    rack->moveRemoteTiles(20, 8);
    rack->moveRemoteTiles(8, 255);
    rack->moveRemoteTiles(-56, 0);
    rack->lockLetter(25);
    EXPECT_EQ(arrangement(rack), before);
}

// Letters do not return to where they came from. The free places are the first and the last, and
// the slots are emptied from the left, so T goes to the first and A to the last: the two have
// changed ends. A second recall finds no letter to move and returns false.
TEST_F(TileRackTest, RecallSendsUnlockedSlotLettersToTheFreePlacesInPositionOrder) {
    TileRackV2* rack = playbackRack("CAT", "ACDEFGHIKLMT");
    rack->moveRemoteTiles(19, 0);  // T leaves the last place
    rack->moveRemoteTiles(8, 1);   // A leaves the first
    notifications->names.clear();
    EXPECT_TRUE(rack->recallTiles());
    EXPECT_EQ(slots(rack), "___");
    EXPECT_EQ(pool(rack), "TCDEFGHIKLMA");
    EXPECT_EQ(notifications->names, (std::vector<std::string>{"RecallEnable", "RecallDisable"}));
    EXPECT_FALSE(rack->recallTiles());
}

TEST_F(TileRackTest, RecallWithOnlyLockedLettersInTheSlotsMovesNothing) {
    TileRackV2* rack = playbackRack("CAT", "ACDEFGHIKLMT");
    rack->revealPurchasedLetter();
    rack->revealPurchasedLetter();  // C is placed and locked in the first slot
    ASSERT_EQ(slots(rack), "C__");
    const auto before = arrangement(rack);
    EXPECT_FALSE(rack->recallTiles());
    EXPECT_EQ(arrangement(rack), before);
}

// The title has to combine two sources: the count known from the server and the bombs spent here
// without an answer yet. Spending one of 5 shows 4 at once, and the server's own 4 must not be
// lowered again to 3.
TEST_F(TileRackTest, TheTitleCountsASpentBombOnceWhateverTheServerSaysMeanwhile) {
    CurrencyManager::GetInstance()->setBombCount(5);
    TileRackV2* rack = guessingRack("cat");
    const auto title = [rack] { return rack->getBombButton()->getTitleForState(ButtonState::NORMAL); };
    ASSERT_EQ(title(), "5");
    rack->revealPurchasedLetter();  // the server has not answered the spending yet
    for (ButtonState state : {ButtonState::NORMAL, ButtonState::HIGH_LIGHTED, ButtonState::DISABLED})
        EXPECT_EQ(rack->getBombButton()->getTitleForState(state), "4");
    CurrencyManager::GetInstance()->setBombCount(4);  // its answer
    EXPECT_EQ(title(), "4");
    rack->revealPurchasedLetter();
    EXPECT_EQ(title(), "3");
    // The count falls to zero before another reveal, so the title must stop at 0 and not go below
    // it.
    CurrencyManager::GetInstance()->setBombCount(0);
    rack->revealPurchasedLetter();
    EXPECT_EQ(title(), "0");
}

// The receiver takes a snapshot at the moment a command arrives, as code, slots and number of pool
// letters. A move or reveal arrives with the old arrangement, but a bomb arrives when 12 letters
// minus the A minus four removed ones have already become 7.
TEST_F(TileRackTest, MovesAndRevealsAreSentBeforeTheyActAndBombsAfter) {
    TileRackV2* rack = guessingRack("cat");
    std::vector<std::string> seenAtReceipt;
    commands->onReceive = [rack, &seenAtReceipt](const GuessingCommand& command) {
        const std::string letters = pool(rack);
        const auto inPool =
            letters.size() - static_cast<size_t>(std::count(letters.begin(), letters.end(), '_'));
        const bool locked = !rack->getTileByMarmaladeIndex(command.firstTileId);
        seenAtReceipt.push_back(std::to_string(command.code) + ":" + slots(rack) + ":" +
                                std::to_string(inPool) + (locked ? ":locked" : ""));
    };
    tapPoolLetter(rack, "A");       // a move: the slot is still free when it is sent
    rack->revealPurchasedLetter();  // the first bomb: sent once four letters are gone
    rack->revealPurchasedLetter();  // a reveal of C into the first slot, sent before C is locked
    EXPECT_EQ(seenAtReceipt, (std::vector<std::string>{"1:___:12", "3:A__:7", "11:A__:7"}));
    // The A was in the first slot, where C belongs. The reveal puts it back into the pool, so only
    // C is left in the row.
    EXPECT_EQ(slots(rack), "C__");
}

// --- Touches ---

TEST_F(TileRackTest, APoolTapMovesTheLetterToTheLeftmostFreeSlot) {
    TileRackV2* rack = guessingRack("cat");
    const int from = poolPositionOf(rack, "T");
    const int id = rack->getTiles()[from]->_tileId;
    tapPosition(rack, from);
    EXPECT_EQ(slots(rack), "T__");
    ASSERT_EQ(commands->commands.size(), 1u);
    EXPECT_EQ(commands->commands[0].code, GuessingCommand::MOVE);
    EXPECT_EQ(commands->commands[0].firstTileId, id);
    EXPECT_EQ(commands->commands[0].secondTileId, 0);
    EXPECT_EQ(sounds, std::vector<SoundTrack>{SoundTrackTileDrop});
    EXPECT_EQ(notifications->names, (std::vector<std::string>{"RecallEnable", "TilePressed"}));
    EXPECT_EQ(rack->getTiles()[0]->getTileType(), LetterTile::SLOT_LETTER);
    EXPECT_EQ(rack->getTiles()[0]->getPosition(), rack->getPositions()[0]);
}

// The pool still has letters, but no slot is free. The tap must give the invalid sound and put the
// letter back without a command, since nothing changed for the other side.
TEST_F(TileRackTest, APoolTapWithEverySlotFullPlaysInvalidAndSendsNothing) {
    TileRackV2* rack = guessingRack("cat");
    spell(rack, {"C", "A", "T"});
    EXPECT_EQ(notifications->guesses, std::vector<std::string>{"CAT"});
    commands->commands.clear();
    sounds.clear();
    const auto before = arrangement(rack);
    tapPoolLetter(rack, pool(rack).substr(pool(rack).find_first_not_of('_'), 1));
    EXPECT_TRUE(commands->commands.empty());
    EXPECT_EQ(sounds, std::vector<SoundTrack>{SoundTrackInvalid});
    EXPECT_EQ(arrangement(rack), before);
}

TEST_F(TileRackTest, AfterAWrongGuessALetterPutBackOnItsPlaceStaysRed) {
    TileRackV2* rack = guessingRack("cat");
    spell(rack, {"T", "A", "C"});
    ASSERT_EQ(notifications->guesses, std::vector<std::string>{"TAC"});
    rack->showIncorrect();
    ASSERT_TRUE(showsRed(rack->getTiles()[0]));
    EXPECT_TRUE(rack->getRedBar()->isVisible());
    EXPECT_FALSE(rack->getBlueBar()->isVisible());
    commands->commands.clear();
    // The letter is carried from slot 0 over a pool place and back before it is released. As it
    // ends where it began, the rack must stay in its incorrect state and the tile must be red
    // again.
    down(screenOf(rack, 0));
    move(screenOf(rack, 5));
    move(screenOf(rack, 0));
    up(screenOf(rack, 0));
    EXPECT_TRUE(commands->commands.empty());
    EXPECT_EQ(rack->getState(), TileRackV2::INCORRECT);
    EXPECT_TRUE(showsRed(rack->getTiles()[0]));
    EXPECT_EQ(rack->getTiles()[0]->getPosition(), rack->getPositions()[0]);
}

// A shuffle with full slots posts the guess again, so it can be answered as wrong again. That
// answer makes no sound after the shuffle; picking up a letter ends the silence, even if the
// letter only returns to its place.
TEST_F(TileRackTest, AfterAShuffleAWrongGuessIsSilentUntilTheNextPickUp) {
    TileRackV2* rack = guessingRack("cat");
    spell(rack, {"T", "A", "C"});
    rack->shuffleTiles(5);
    sounds.clear();
    rack->showIncorrect();
    EXPECT_TRUE(sounds.empty());
    down(screenOf(rack, 4));
    up(screenOf(rack, 4));  // every slot is full: the letter goes back
    sounds.clear();
    rack->showIncorrect();
    EXPECT_EQ(sounds, std::vector<SoundTrack>{SoundTrackInvalid});
}

// The command count stays at one after the last tap, which shows that the touch was refused and
// not merely undone.
TEST_F(TileRackTest, AfterACorrectGuessTouchesAreRefused) {
    TileRackV2* rack = guessingRack("cat");
    spell(rack, {"C", "A", "T"});
    commands->commands.clear();
    sounds.clear();
    rack->showCorrect();
    EXPECT_EQ(commands->codes(), std::vector<int>{GuessingCommand::CORRECT_GUESS});
    EXPECT_EQ(sounds, std::vector<SoundTrack>{SoundTrackFanfare});
    EXPECT_TRUE(rack->getGreenBar()->isVisible());
    EXPECT_TRUE(rack->getCorrectFlag()->isVisible());
    EXPECT_TRUE(rack->getCorrectLabel()->isVisible());
    EXPECT_FALSE(rack->getBlueBar()->isVisible());
    EXPECT_TRUE(rack->getTiles()[0]->getBackground(LetterTile::BG_CORRECT)->isVisible());
    const auto before = arrangement(rack);
    tapPosition(rack, 0);
    EXPECT_EQ(arrangement(rack), before);
    EXPECT_EQ(commands->commands.size(), 1u);
}

TEST_F(TileRackTest, TouchesWhileNotInteractiveOrAfterAResetMoveNothing) {
    TileRackV2* rack = guessingRack("cat");
    rack->setIsInteractive(false);
    tapPoolLetter(rack, "C");
    EXPECT_EQ(slots(rack), "___");
    rack->setIsInteractive(true);
    // The screen point is worked out before the reset, because the reset empties the tile list.
    const Vec2 place = screenOf(rack, 3);
    rack->reset();
    tap(place);
    EXPECT_TRUE(rack->getTiles().empty());
    EXPECT_TRUE(commands->commands.empty());
    EXPECT_TRUE(sounds.empty());
}

// The board may take the rack off the screen from inside what the rack reports (a command, the
// guess); the scene was the rack's only owner, and the touch that caused it must still finish.
TEST_F(TileRackTest, AnOwnerThatDropsTheRackWhileItReportsATouchEndsThatTouchCleanly) {
    TileRackV2* rack = guessingRack("cat");
    // Removing the rack here can destroy it while its own touch handler is still running. From
    // then on the test must not use the pointer, so it looks only at the recorded commands.
    commands->onReceive = [rack](const GuessingCommand&) { rack->removeFromParent(); };
    tapPoolLetter(rack, "C");
    EXPECT_EQ(commands->codes(), std::vector<int>{GuessingCommand::MOVE});
    stepFrame();
    tap(Vec2(160, 100));
    EXPECT_EQ(commands->commands.size(), 1u) << "a rack off the screen takes no touch";
}

// Takes the rack off the screen on the first post of one notification.
class RackDropper : public cocos2d::Ref {
public:
    // The notification center does not keep its observers alive, so the destructor has to
    // unregister this one. The rack is held as a plain pointer without a retain, since an extra
    // reference would keep it alive and defeat the test.
    RackDropper(cocos2d::Node* rack, const char* name) : _rack(rack), _name(name) {
        cocos2d::__NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(RackDropper::drop),
                                                                  name, nullptr);
    }
    ~RackDropper() override { cocos2d::__NotificationCenter::getInstance()->removeObserver(this, _name); }
    void drop(cocos2d::Ref*) {
        if (_rack != nullptr) _rack->removeFromParent();
        // Clearing the pointer makes later posts harmless: the rack may already be gone by then.
        _rack = nullptr;
    }

private:
    cocos2d::Node* _rack;
    const char* _name;
};

TEST_F(TileRackTest, AnOwnerThatDropsTheRackOnTheGuessEndsTheLastTouchCleanly) {
    TileRackV2* rack = guessingRack("cat");
    spell(rack, {"C", "A"});
    auto* dropper = new RackDropper(rack, "GameboardNotification_SubmitGuess");
    tapPoolLetter(rack, "T");
    dropper->release();
    EXPECT_EQ(notifications->guesses, std::vector<std::string>{"CAT"});
    // The three commands are the moves of C, A and T. The last one was sent before the guess that
    // removed the rack.
    EXPECT_EQ(commands->commands.size(), 3u);
}

TEST_F(TileRackTest, AnOwnerThatDropsTheRackOnABombRequestEndsTheTapCleanly) {
    activeGameWithStreakOfSeven();
    TileRackV2* rack = guessingRack("cat");
    CCUIControlButton* button = rack->getBombButton();
    const Vec2 centre = rack->convertToWorldSpace(
        Vec2(button->getBoundingBox().getMidX(), button->getBoundingBox().getMidY()));
    auto* dropper = new RackDropper(rack, "GameboardNotification_ConsumeCurrency");
    tap(centre);
    dropper->release();
    EXPECT_EQ(notifications->requests, std::vector<std::string>{"show_buy_bomb_popup"});
    EXPECT_EQ(XTracker::GetTracker()->GetLoggedCounts().size(), 1u) << "the request is still counted";
}

// Both refused drops must return the A to its own pool place with the invalid sound, one for each
// drop.
TEST_F(TileRackTest, DroppingOntoALockedLetterOrOutsideMovesNothing) {
    TileRackV2* rack = guessingRack("cat");
    rack->revealPurchasedLetter();
    rack->revealPurchasedLetter();  // C is locked in the first slot
    ASSERT_TRUE(rack->getTiles()[0]->getLocked());
    commands->commands.clear();
    sounds.clear();
    const int a = poolPositionOf(rack, "A");
    dragPosition(rack, a, 0);
    drag(screenOf(rack, a), Vec2(160, 470));
    EXPECT_TRUE(commands->commands.empty());
    EXPECT_EQ(sounds, (std::vector<SoundTrack>{SoundTrackInvalid, SoundTrackInvalid}));
    EXPECT_EQ(rack->getTiles()[a]->getLetter(), "A");
    EXPECT_EQ(rack->getTiles()[a]->getPosition(), rack->getPositions()[a]);
    tapPosition(rack, 0);  // a locked letter is not picked up
    EXPECT_TRUE(commands->commands.empty());
}

// Two slots hold letters and the third shows its empty frame, so both kinds of slot tile are
// covered, and the other tiles must stay visible.
TEST_F(TileRackTest, HidingTheSelectedTilesHidesTheSlotsAndTheirLettersOnly) {
    TileRackV2* rack = guessingRack("cat");
    spell(rack, {"C", "A"});
    rack->hideSelectedTiles();
    for (const LetterTile* tile : rack->getTiles()) {
        const bool frame = tile->getTileType() == LetterTile::SLOT_EMPTY;
        const bool slotLetter = tile->getTileType() == LetterTile::SLOT_LETTER;
        EXPECT_EQ(tile->isVisible(), !frame && !slotLetter) << tile->getLetter() << " " << tile->_tileId;
    }
}

TEST_F(TileRackTest, ALetterUnderADraggedTileGrowsUntilTheTileMovesOn) {
    TileRackV2* rack = guessingRack("cat");
    tapPoolLetter(rack, "C");
    const LetterTile* c = rack->getTiles()[0];
    const int a = poolPositionOf(rack, "A");
    // Scaling runs over several frames, so the size is compared only after thirty steps, when it
    // has reached its end value.
    const auto settle = [this] {
        for (int i = 0; i < 30; ++i) stepFrame();
    };
    down(screenOf(rack, a));
    move(screenOf(rack, 0));
    settle();
    EXPECT_NEAR(c->getScale(), LetterTile::kPressedScale, 1e-3f);
    move(screenOf(rack, 2));
    settle();
    EXPECT_NEAR(c->getScale(), 1.0f, 1e-3f);
    up(screenOf(rack, 2));
    EXPECT_EQ(slots(rack), "C_A");
}

// --- The bomb button ---

struct BombButtonCase {
    const char* name;
    int bombs;
    const char* request;
    const char* countedClass;  // of the analytics count in a game of streak 7
    int goodsUses;
};

class BombButtonTest : public TileRackTest, public ::testing::WithParamInterface<BombButtonCase> {};

// No bomb leads to the buying popup, the last bomb to the request that disables the button, and
// more than one to the message about bombs left. The analytics count is logged in all three cases,
// the use of goods only when there was a bomb to spend.
TEST_P(BombButtonTest, ATapAsksForWhatTheBombCountAllows) {
    const BombButtonCase& c = GetParam();
    CurrencyManager::GetInstance()->setBombCount(c.bombs);
    useMultiBombs();
    activeGameWithStreakOfSeven();
    TileRackV2* rack = guessingRack("cat");
    CCUIControlButton* button = rack->getBombButton();
    const Vec2 centre = rack->convertToWorldSpace(
        Vec2(button->getBoundingBox().getMidX(), button->getBoundingBox().getMidY()));
    tap(centre);
    EXPECT_EQ(notifications->requests, std::vector<std::string>{c.request});
    EXPECT_EQ(slots(rack), "___") << "the rack under the button takes no tile";
    const auto& counts = XTracker::GetTracker()->GetLoggedCounts();
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].counter, "flows");
    EXPECT_EQ(counts[0].kingdom, "game_actions");
    EXPECT_EQ(counts[0].className, c.countedClass);
    EXPECT_EQ(counts[0].genus, "7");
    const auto& uses = XTracker::GetTracker()->GetLoggedGoodsUses();
    ASSERT_EQ(static_cast<int>(uses.size()), c.goodsUses);
    for (const XTracker::GoodsUseCall& use : uses) {
        EXPECT_EQ(use.goodsName, "bomb");
        EXPECT_EQ(use.amount, -1);
        // The logged total is the count before the use: with five bombs it is 5 with an amount of
        // -1, not 4.
        EXPECT_EQ(use.total, c.bombs);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, BombButtonTest,
                         ::testing::Values(BombButtonCase{"None", 0, "show_buy_bomb_popup", "get_bombs", 0},
                                           BombButtonCase{"One", 1, "bomb_button_disabled", "bomb_use", 1},
                                           BombButtonCase{"Five", 5, "more_bombs_remaining", "bomb_use", 1}),
                         [](const ::testing::TestParamInfo<BombButtonCase>& info) {
                             return info.param.name;
                         });

// The controller asks the server to use a bomb and reveals at once; the count drops when the server
// answers. Taps made before the answers must not reveal more letters than the player has bombs.
TEST_F(TileRackTest, QuickTapsSpendNoMoreBombsThanThePlayerHas) {
    CurrencyManager::GetInstance()->setBombCount(2);
    useMultiBombs();
    TileRackV2* rack = guessingRack("cat");
    CCUIControlButton* button = rack->getBombButton();
    const Vec2 centre = rack->convertToWorldSpace(
        Vec2(button->getBoundingBox().getMidX(), button->getBoundingBox().getMidY()));
    int reveals = 0;
    // Stands in for the controller: it reveals a letter unless the request was for buying. A
    // failed ASSERT leaves only this lambda, not the whole test.
    const auto tapBomb = [&] {
        const size_t before = notifications->requests.size();
        tap(centre);
        ASSERT_EQ(notifications->requests.size(), before + 1);
        if (notifications->requests.back() == "show_buy_bomb_popup") return;
        ++reveals;
        rack->revealPurchasedLetter();  // what the controller does with the request
    };
    for (int i = 0; i < 3; ++i) tapBomb();
    EXPECT_EQ(reveals, 2);
    EXPECT_EQ(
        notifications->requests,
        (std::vector<std::string>{"more_bombs_remaining", "bomb_button_disabled", "show_buy_bomb_popup"}));
    EXPECT_EQ(button->getTitleForState(ButtonState::NORMAL), "0");
    // The server has confirmed one of two uses. Its count of 1 minus the use still unanswered
    // gives 0, so the title must not jump back to 1.
    CurrencyManager::GetInstance()->setBombCount(1);  // the server's answers to the two uses
    EXPECT_EQ(button->getTitleForState(ButtonState::NORMAL), "0");
    CurrencyManager::GetInstance()->setBombCount(0);
    tapBomb();
    EXPECT_EQ(reveals, 2);
    // With both uses confirmed, bought bombs count in full: 3 is shown as 3, and the next tap
    // finds more than one left.
    CurrencyManager::GetInstance()->setBombCount(3);  // bought
    EXPECT_EQ(button->getTitleForState(ButtonState::NORMAL), "3");
    tapBomb();
    EXPECT_EQ(reveals, 3);
    EXPECT_EQ(notifications->requests.back(), "more_bombs_remaining");
}

// Only the title is limited, here from 150 to 99. The event with its flag false carries a 7 that
// must be ignored, and the one with the flag true carries -3, which is shown as 0.
TEST_F(TileRackTest, TheBombTitleShowsAtMost99AndNeverANegativeCount) {
    CurrencyManager::GetInstance()->setBombCount(150);
    TileRackV2* rack = guessingRack("cat");
    for (ButtonState state : {ButtonState::NORMAL, ButtonState::HIGH_LIGHTED, ButtonState::DISABLED})
        EXPECT_EQ(rack->getBombButton()->getTitleForState(state), "99");
    TitleBarBombRefreshEvent unset(7, false);
    EventManager::GetInstance()->FireEvent(&unset);
    EXPECT_EQ(rack->getBombButton()->getTitleForState(ButtonState::NORMAL), "99");
    TitleBarBombRefreshEvent negative(-3, true);
    EventManager::GetInstance()->FireEvent(&negative);
    EXPECT_EQ(rack->getBombButton()->getTitleForState(ButtonState::NORMAL), "0");
}

// The handler is called directly, without a touch, so the refusal has to come from the handler
// itself. It is tried once with interaction off and once with interaction on after a correct
// guess, and neither call may post a request.
TEST_F(TileRackTest, TheBombButtonIsIgnoredWhileNotInteractiveOrAfterACorrectGuess) {
    TileRackV2* rack = guessingRack("cat");
    rack->setIsInteractive(false);
    rack->onRevealLetterPressed(nullptr, cocos2d::extension::Control::EventType::TOUCH_UP_INSIDE);
    rack->setIsInteractive(true);
    rack->showCorrect();
    rack->onRevealLetterPressed(nullptr, cocos2d::extension::Control::EventType::TOUCH_UP_INSIDE);
    EXPECT_TRUE(notifications->requests.empty());
}

}  // namespace
