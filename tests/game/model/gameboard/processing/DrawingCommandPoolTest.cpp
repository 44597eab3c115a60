/*
 * Checks that a command pool recycles memory without disturbing commands that are still
 * referenced. The helper fill makes pen moves with recognisable values and holds them through
 * shared pointers; expectIntact later looks for those values, so a block handed out twice would
 * show up as a changed x, y or word. The pool is used with and without an announced count, and is
 * also destroyed while its commands are in use.
 */
#include "game/model/gameboard/processing/DrawingCommandPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/model/gameboard/processing/DrawingCommand.h"

namespace {

using Commands = std::vector<boost::shared_ptr<DrawingCommand>>;

// Makes count pen moves at x, the first carrying a word, as a playback of that many records does.
Commands fill(DrawingCommandPool& pool, float x, size_t count, bool atOnce) {
    // Announcing the count up front is what sets the fast-forward case apart from the
    // frame-by-frame one.
    if (atOnce) pool.expect(count);
    Commands made;
    for (size_t i = 0; i < count; ++i) {
        made.push_back(pool.make(DrawingCommand::PEN_MOVE));
        made.back()->x = x;
        made.back()->y = static_cast<float>(i);
    }
    // Needs a count of at least one, since front() of an empty vector is undefined.
    made.front()->word = "word " + std::to_string(static_cast<int>(x));
    pool.expect(0);
    return made;
}

void expectIntact(const Commands& commands, float x) {
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front()->word, "word " + std::to_string(static_cast<int>(x)));
    for (size_t i = 0; i < commands.size(); ++i) {
        ASSERT_EQ(commands[i]->type, DrawingCommand::PEN_MOVE) << i;
        ASSERT_EQ(commands[i]->x, x) << i;
        ASSERT_EQ(commands[i]->y, static_cast<float>(i)) << i;
    }
}

class DrawingCommandPoolTest : public ::testing::TestWithParam<bool> {};

// Commands someone still holds are never handed out again; the memory of released ones is, so a
// parser that replays again and again does not grow.
TEST_P(DrawingCommandPoolTest, ReusesReleasedBlocksAndNeverHeldOnes) {
    const bool atOnce = GetParam();
    const size_t count = atOnce ? 40000 : 1500;
    DrawingCommandPool pool;
    Commands held = fill(pool, 1, count, atOnce);
    size_t blocksAfterSecondRound = 0;
    for (int round = 0; round < 5; ++round) {
        Commands passing = fill(pool, 2, count, atOnce);
        expectIntact(passing, 2);
        // Held commands pin their blocks, and the first passing round may need new ones. From the
        // second round on, released blocks must suffice, so the count has to stay level.
        if (round == 1) blocksAfterSecondRound = pool.getBlockCount();
    }
    EXPECT_EQ(pool.getBlockCount(), blocksAfterSecondRound);
    expectIntact(held, 1);
}

INSTANTIATE_TEST_SUITE_P(Playback, DrawingCommandPoolTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "FastForward" : "InFrames");
});

TEST(DrawingCommandPoolLifetime, CommandsOutliveThePool) {
    auto pool = std::make_unique<DrawingCommandPool>();
    Commands held = fill(*pool, 3, 20000, true);
    Commands small = fill(*pool, 4, 10, false);
    // The shared pointers must keep the memory valid after the pool itself is gone.
    pool.reset();
    expectIntact(held, 3);
    expectIntact(small, 4);
}

TEST(CommandTextTest, ReadsAndCopiesLikeAString) {
    DrawingCommand command;
    EXPECT_TRUE(command.word.empty());
    EXPECT_EQ(command.word, "");
    const std::string word = "lighthouse";
    command.word = word;
    // The copy must keep its text when the source is assigned another afterwards.
    DrawingCommand copy = command;
    command.word = "";
    EXPECT_EQ(copy.word, "lighthouse");
    EXPECT_EQ(copy.word.size(), 10u);
    EXPECT_STREQ(copy.word.c_str(), "lighthouse");
    const std::string& asString = copy.word;
    EXPECT_EQ(asString, word);
    EXPECT_TRUE(command.word.empty());
}

}  // namespace
