// The offer of state 10: which three words the seed gives, when a new seed is drawn, and what every
// entry resets on the gameboard model.
#include <climits>
#include <cstdlib>
#include <functional>

#include "2d/Label.h"
#include "WordChoiceFixture.h"
#include "game/view/screens/BlankScreen.h"

namespace wordchoicetest {
namespace {

// One menu row as the tests compare it. The defaulted equality lets whole vectors of rows be
// checked with a single EXPECT_EQ.
struct Row {
    int tag;
    std::string difficultyText;
    int coins;
    bool operator==(const Row&) const = default;
};

// Reads the difficulty text from the drawn labels but the coins from the word itself through
// CoinValue.
std::vector<Row> rowsOf(WordSelectMenu* menu) {
    std::vector<Row> rows;
    for (const auto& [tag, word] : menu->getRows()) {
        std::string shown;
        for (cocos2d::Node* child : menu->getPopupBuilder()->GetRowSprite(tag)->getChildren()) {
            auto* label = dynamic_cast<cocos2d::Label*>(child);
            // A row can hold several labels, and the one at local z-order 3 is taken as the
            // difficulty text. Without such a label the text stays empty.
            if (label != nullptr && child->getLocalZOrder() == 3) shown = label->getString();
        }
        rows.push_back({tag, shown, WordSelectMenu::CoinValue(word)});
    }
    return rows;
}

TEST_F(WordChoiceTest, AFixedSeedShowsTheSameThreeRowsEasyMediumHard) {
    enterWordChoice();
    ASSERT_NE(menu(), nullptr);
    // The tags go up in steps of three, 2, 5 and 8, and the payout rises from top to bottom.
    const std::vector<Row> expected = {{2, "Easy", 1}, {5, "Medium", 2}, {8, "Hard", 3}};
    const std::vector<std::string> first = shownWords();
    EXPECT_EQ(rowsOf(menu()), expected);
    EXPECT_EQ(first, offerOf(controller->getOfferSeed()));
    // The header row is tag 1 and holds no word.
    EXPECT_EQ(menu()->getRows().count(1), 0u);

    // Filling the menu again with the same seed must give the same rows, so the words depend on
    // the seed and not on how often they are drawn.
    screen()->populateWords(controller->getOfferSeed());
    EXPECT_EQ(rowsOf(menu()), expected);
    EXPECT_EQ(shownWords(), first);
}

// A turn may begin while the screen before it still slides in (a game made within a few frames): the
// word choice then appears after the slide and shows the offer all the same.
TEST_F(WordChoiceTest, AnEntryDuringASlideShowsTheOfferOnceTheScreenAppears) {
    ScreenManager* screens = ScreenManager::sharedManager();
    // Both ids get the blank screen, so the slide runs without any other screen's behaviour.
    screens->registerScreen(ScreenID::BLANK, &BlankScreen::create);
    screens->registerScreen(ScreenID::GAME_STARTING, &BlankScreen::create);
    screens->pushScreen(ScreenID::BLANK, false);
    frames(2);
    screens->pushScreen(ScreenID::GAME_STARTING, true);
    // Makes sure the slide is really under way; otherwise the test would pass without covering its
    // case.
    ASSERT_TRUE(screens->getNavController()->isBusy());
    model->setState(GameboardModel::STATE_WORD_SELECT, true, true);
    // Sixty frames are one second of scene time, in which the slide ends and the word choice
    // appears.
    frames(60);
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(shownWords(), offerOf(controller->getOfferSeed()));
}

TEST_F(WordChoiceTest, BackAndEnterAgainShowsTheSameWordsEvenAFewSecondsLater) {
    enterWordChoice();
    const std::vector<std::string> first = shownWords();
    const uint32_t seed = controller->getOfferSeed();
    cocos2d::__NotificationCenter::getInstance()->postNotification(GameboardNotificationNames::BackButton);
    frames(12);
    EXPECT_EQ(model->getState(), GameboardModel::STATE_MAIN);
    // Moves the second, so a fresh draw would be seeded differently. The equal seed below shows
    // that the offer was kept, not drawn again with the same result.
    clock += 7;
    enterWordChoice();
    EXPECT_EQ(controller->getOfferSeed(), seed);
    EXPECT_EQ(shownWords(), first);
}

// What happens between two entries into the word choice.
struct NewSeedCase {
    const char* name;
    // Takes the base class because NewSeedTest is declared only below. The cases cast down, which
    // holds because each of these tests runs on a NewSeedTest object.
    std::function<void(WordChoiceTest&)> act;
};

class NewSeedTest : public WordChoiceTest, public ::testing::WithParamInterface<NewSeedCase> {
public:
    // Needs no leave() afterwards, since taking a word already moves the model to the drawing
    // state.
    void tapFirstWord() { tapAt(rowCentre(2)); }
    void tapFirstCategory() {
        ASSERT_FALSE(screen()->getCallouts().empty());
        tapAt(centre(screen()->getCallouts().at(0)));
    }
    // Goes to the main state, so that the following enterWordChoice is a real new entry.
    void leave() { model->setState(GameboardModel::STATE_MAIN, true, false); }
};

TEST_P(NewSeedTest, TheNextEntryDrawsANewSeed) {
    enterWordChoice();
    const uint32_t seed = controller->getOfferSeed();
    // Every case ends outside the word choice: two call leave, and the picked word switches to
    // drawing.
    GetParam().act(*this);
    frames(12);
    // A new second: a new draw from the clock-seeded generator.
    clock += 1;
    enterWordChoice();
    EXPECT_NE(controller->getOfferSeed(), seed);
    EXPECT_EQ(shownWords(), offerOf(controller->getOfferSeed()));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, NewSeedTest,
    ::testing::Values(
        NewSeedCase{"SubmittedGuess",
                    [](WordChoiceTest& t) {
                        // The guess is posted after the word choice has been left, so the new seed
                        // cannot depend on the screen being open.
                        static_cast<NewSeedTest&>(t).leave();
                        cocos2d::__NotificationCenter::getInstance()->postNotification(
                            GameboardNotificationNames::SubmitGuess);
                    }},
        NewSeedCase{"PickedWord", [](WordChoiceTest& t) { static_cast<NewSeedTest&>(t).tapFirstWord(); }},
        NewSeedCase{"TappedCategory",
                    [](WordChoiceTest& t) {
                        static_cast<NewSeedTest&>(t).tapFirstCategory();
                        static_cast<NewSeedTest&>(t).leave();
                    }}),
    [](const ::testing::TestParamInfo<NewSeedCase>& info) { return std::string(info.param.name); });

TEST_F(WordChoiceTest, TheSeedAdditionWrapsToTheLow32Bits) {
    // A match id whose value lies near the top of the 32-bit range.
    for (int i = 0; match->getUniqueValueForMatch() < 0xF0000000u; ++i) match->matchId = "wrap-" + std::to_string(i);
    // The loop above tries "wrap-0", "wrap-1" and so on until this value is at least 0xF0000000.
    const uint32_t unique = match->getUniqueValueForMatch();
    WordOfferRandom::GetLinks().draw = [] { return RAND_MAX; };
    enterWordChoice();
    // Added in 64 bits to keep the carry. With a RAND_MAX of 0x7FFFFFFF, a value of 0xF0000000
    // gives 0x16FFFFFFF, of which the seed keeps 0x6FFFFFFF.
    const uint64_t sum = static_cast<uint64_t>(unique) + static_cast<uint64_t>(RAND_MAX);
    // Without a sum above 32 bits, the check of the wrap would prove nothing.
    ASSERT_GT(sum, 0xFFFFFFFFull);
    EXPECT_EQ(controller->getOfferSeed(), static_cast<uint32_t>(sum & 0xFFFFFFFFull));
    EXPECT_EQ(shownWords(), offerOf(static_cast<uint32_t>(sum)));
}

TEST_F(WordChoiceTest, EveryEntryClearsTheCategory) {
    // The second pass enters again after leaving, so the reset is checked on a return as well as
    // on the first entry.
    for (int entry = 0; entry < 2; ++entry) {
        // Set before each entry, so the cleared values checked below must come from the entry
        // itself.
        model->setSelectedWordCategory(7);
        model->setCategory("Sports");
        enterWordChoice();
        EXPECT_EQ(model->getSelectedWordCategory(), -1) << "entry " << entry;
        EXPECT_EQ(model->getCategory(), "") << "entry " << entry;
        model->setState(GameboardModel::STATE_MAIN, false, false);
        frames(12);
    }
}

}  // namespace
}  // namespace wordchoicetest
