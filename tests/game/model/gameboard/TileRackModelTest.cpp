/*
 * Tests how a TileRackModel builds a pool of letters around an answer and how it loads the costs
 * of reveals. The random letters depend on a clock that the fixture controls, which makes the
 * pools repeatable. Reveal costs travel from a fake host through the shop model into the model's
 * map. Both the shared Model and the host bridge are global, so the fixture sets them up for each
 * test and takes them down again.
 */
#include "game/model/gameboard/TileRackModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Helpers/TRQBridgeGameToApp.h"
#include "game/model/Model.h"
#include "game/model/shop/TRQShopModel.h"

namespace {

// A host that answers every product question with one fixed text.
class ProductHost : public TRQBridgeGameToApp {
public:
    std::string getShopProducts(int, int, bool) override { return products; }
    std::string products;
};

class TileRackModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops instances left in the shared Model, so that the get below builds a fresh one
        // through the factory.
        Model::sharedModel()->clearInstanceMap();
        Model::sharedModel()->addFactory(Model::TILE_RACK, &TileRackModel::create);
        model = Model::sharedModel()->get<TileRackModel>(Model::TILE_RACK);
        ASSERT_NE(model, nullptr);
        // The clock reads the field on each call, so a test moves time simply by changing it.
        model->setClock([this] { return second; });
        TRQBridgeGameToApp::setBridge(&host);
    }
    void TearDown() override {
        // The host and the clock's captured fixture die with the test, so both the bridge and the
        // model instance have to go first.
        TRQBridgeGameToApp::setBridge(nullptr);
        Model::sharedModel()->clearInstanceMap();
    }

    // Looks at bytes: an accented letter takes two bytes in UTF-8 and so does not count.
    static bool isLetter(const std::string& text) {
        return text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z';
    }
    // The pool without one copy of each of the given characters.
    static std::vector<std::string> without(std::vector<std::string> pool,
                                            const std::vector<std::string>& taken) {
        // Removes one copy per entry, so a random letter that happens to equal one of the answer's
        // stays in the rest and is still counted.
        for (const std::string& character : taken) {
            auto found = std::find(pool.begin(), pool.end(), character);
            EXPECT_NE(found, pool.end()) << character << " is missing";
            if (found != pool.end()) pool.erase(found);
        }
        return pool;
    }

    std::time_t second = 1700000000;
    TileRackModel* model = nullptr;
    ProductHost host;
};

TEST_F(TileRackModelTest, APoolHoldsTheAnswerAndRandomLettersSortedAndJoined) {
    const std::string answer = "CAT";
    const std::vector<std::string> pool = model->generateLetterPool(answer, 12, "en_us");
    ASSERT_EQ(pool.size(), 12u);
    EXPECT_TRUE(std::is_sorted(pool.begin(), pool.end()));
    const std::vector<std::string> added = without(pool, {"C", "A", "T"});
    // 12 tiles less the 3 of the answer.
    EXPECT_EQ(added.size(), 9u);
    for (const std::string& letter : added) EXPECT_TRUE(isLetter(letter)) << letter;
    std::string joined;
    for (const std::string& letter : pool) joined += letter;
    EXPECT_EQ(model->_poolText, joined);
    EXPECT_EQ(answer, "CAT");
}

TEST_F(TileRackModelTest, LettersOutsideTheAlphabetStayAndSortByTheirBytes) {
    const std::vector<std::string> pool = model->generateLetterPool("CAF\xc3\x89", 12, "en_us");
    ASSERT_EQ(pool.size(), 12u);
    // The first byte of the accented letter, 0xC3, is greater than that of Z, 0x5A, so it sorts
    // behind the plain letters.
    EXPECT_EQ(pool.back(), "\xc3\x89");
    for (const std::string& letter : without(pool, {"C", "A", "F", "\xc3\x89"}))
        EXPECT_TRUE(isLetter(letter));
}

TEST_F(TileRackModelTest, TheSameSecondGivesTheSameLetters) {
    const std::vector<std::string> first = model->generateLetterPool("CAT", 12, "en_us");
    // This literal holds only for the C library whose generator produced it; another library may
    // give different letters for the same seed.
    EXPECT_EQ(model->_poolText, "AABBCEIKSTUV") << "the C library's generator seeded with the second";
    const std::vector<std::string> again = model->generateLetterPool("CAT", 12, "en_us");
    EXPECT_EQ(again, first);
    bool changed = false;
    // Two different seeds may happen to give the same letters, so up to five later seconds are
    // tried, 1, 3, 6, 10 and 15 after the start.
    for (int later = 1; later <= 5 && !changed; ++later) {
        second += later;
        changed = model->generateLetterPool("CAT", 12, "en_us") != first;
    }
    EXPECT_TRUE(changed) << "the letters follow the second";
}

// The size is a minimum, not a limit: 14 letters stay 14 when 12 are asked for, and none is cut
// off.
TEST_F(TileRackModelTest, ALongAnswerAddsNoLetters) {
    const std::vector<std::string> pool = model->generateLetterPool("HIPPOPOTAMUSES", 12, "en_us");
    EXPECT_EQ(pool.size(), 14u);
    EXPECT_EQ(model->_poolText, "AEHIMOOPPPSSTU");
}

// The byte 0xFF cannot occur in UTF-8 and turns into U+FFFD, stored as three bytes. It counts as
// one character, so the pool of 3 is already full and needs no random letter.
TEST_F(TileRackModelTest, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    const std::vector<std::string> pool = model->generateLetterPool(
        "C\xff"
        "T",
        3, "en_us");
    EXPECT_EQ(pool, (std::vector<std::string>{"C", "T", "\xef\xbf\xbd"}));
}

TEST_F(TileRackModelTest, RevealCostsAreKeyedByOrder) {
    Model::sharedModel()->add(Model::SHOP, TRQShopModel::create());
    // Two products share order 2, so three products give two entries and the later one wins.
    host.products = R"([{"key": "reveal_a", "order": 2}, {"key": "reveal_b", "order": 1},
                        {"key": "reveal_c", "order": 2}])";
    model->fetchStarRevealCost();
    ASSERT_EQ(model->_revealCosts.size(), 2u);
    EXPECT_EQ(model->_revealCosts.at(1).key, "reveal_b");
    EXPECT_EQ(model->_revealCosts.at(2).key, "reveal_c") << "a later product replaces one of the same order";
}

TEST_F(TileRackModelTest, NoShopProductLeavesTheRevealCostsEmpty) {
    Model::sharedModel()->add(Model::SHOP, TRQShopModel::create());
    host.products = "[]";
    // The old entry is there so that an empty map proves the fetch clears earlier costs, not
    // merely that it adds none.
    model->_revealCosts[1] = TRQShopProductVO();
    model->fetchStarRevealCost();
    EXPECT_TRUE(model->_revealCosts.empty());
}

}  // namespace
