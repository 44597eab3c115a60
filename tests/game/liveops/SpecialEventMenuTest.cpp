// The special event's challenge menu as the challenge hub shows it and the event's word menu as the
// word choice shows it: what each row says, which rows react, and what a tap starts.

#include "SpecialEventMenu.h"

#include <string>
#include <vector>

#include "BlitzquizManager.h"
#include "LiveOpsFixture.h"
#include "SpecialEventDrawMenu.h"
#include "Spinner.h"
#include "StringFormatter.h"
#include "base/NotificationCenter.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/MenuPopup.h"

namespace liveopstest {
namespace {

// Puts the player's record and the served event in place, builds a menu from them and reads the
// result back as texts, enabled rows, counted actions and pixels. EventRecord writes the player's
// side, with two words already drawn and the challenge states the test passes in; ServeEvent gives
// the event's side. The order matters: record first, menu second, and then a frame before the rows
// are looked up. Rows are found by the text they show, so a wrong text turns up as a null row. The
// last suite needs no menu and checks the icon's address.
std::string EventRecord(const std::string& challenges, const std::string& completion = "{}") {
    return R"({"EventID":7,"Words":{"DrawnV2":[11,12],"DisplayedV2":[]},"Challenges":)" + challenges +
           R"(,"Completion":)" + completion + "}";
}

class SpecialEventMenuTest : public LiveOpsFixture {
protected:
    void SetUp() override {
        LiveOpsFixture::SetUp();
        ServeEvent(3);
    }
    void TearDown() override {
        // Some tests never set this menu, such as the icon cases and the word menu's pixel test,
        // so it may still be null here.
        if (menu != nullptr) menu->removeFromParent();
        LiveOpsFixture::TearDown();
    }

    // Overwrites the pointer without detaching an earlier menu, so a test that shows the menu
    // twice has to remove the first one itself.
    void Show() {
        menu = SpecialEventMenu::create();
        ASSERT_NE(menu, nullptr);
        menu->setPosition(0, 300);
        scene()->addChild(menu);
        stepFrame();
    }
    // Needs a menu that is already built; it goes through the popup to the cocos2d menu that holds
    // the rows.
    cocos2d::Menu* List() const { return menu->getPopup()->GetPopup(); }
    static GameboardModel* Board() { return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD); }

    SpecialEventMenu* menu = nullptr;
};

TEST_F(SpecialEventMenuTest, OnlyTheFirstOfThreeFreshChallengesIsOpenTheOthersNameTheirPredecessor) {
    // Only challenge 1 has an entry in the record. Challenges 2 and 3 come from the served event
    // alone and so have to show as locked.
    LoadFeatures({{"Events", EventRecord(R"({"1":{"Unlocked":true}})")}});
    Show();
    cocos2d::MenuItem* first = RowWithText(List(), "0/3 guessed");
    cocos2d::MenuItem* second = RowWithText(List(), "Finish Part 1 to unlock");
    cocos2d::MenuItem* third = RowWithText(List(), "Finish Part 2 to unlock");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(first->isEnabled());
    EXPECT_FALSE(second->isEnabled());
    EXPECT_FALSE(third->isEnabled());
    EXPECT_NE(LabelWithText(List(), "Win 5 bombs!"), nullptr);
    // The expected time goes through the same formatter as the game's texts, so the test fixes the
    // two days and not their wording.
    EXPECT_NE(LabelWithText(List(), StringFormatter::TimeToString(2 * 86400) + " left"), nullptr)
        << ::testing::PrintToString(Texts(List()));
}

TEST_F(SpecialEventMenuTest, AFinishedPartShowsOneClosedRowAndABlankReward) {
    // One challenge is marked completed, and the Completion object marks the whole challenge part
    // as done. The single row and the changed reward line are expected from that record.
    LoadFeatures(
        {{"Events", EventRecord(R"({"1":{"Unlocked":true,"Completed":true}})", R"({"Challenges":true})")}});
    Show();
    const std::vector<std::string> texts = Texts(List());
    cocos2d::MenuItem* row = RowWithText(List(), "Completed!");
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isEnabled());
    EXPECT_NE(LabelWithText(List(), "Reward earned!"), nullptr);
    EXPECT_EQ(LabelWithText(List(), "Win 5 bombs!"), nullptr);
    EXPECT_EQ(LabelWithText(List(), "Part 1"), nullptr);
    // Searches all texts for the word, so a remaining time would be caught in whichever label it
    // stood.
    for (const std::string& text : texts) EXPECT_EQ(text.find("left"), std::string::npos) << text;
}

TEST_F(SpecialEventMenuTest, ARewardTextOverFiftyFiveBytesUsesTheSmallerHeaderFont) {
    LoadFeatures({{"Events", EventRecord(R"({"1":{"Unlocked":true}})")}});
    // Replaces the reward string, builds a new menu with it and returns the font size of the label
    // showing it, or 0 if there is no such label. The old menu goes first, so that the lookup
    // cannot meet two.
    auto sizeFor = [this](const std::string& text) {
        LocalizationManager::GetInstance()->GetStringTable().GetNode("events.reward", true)->value = text;
        if (menu != nullptr) menu->removeFromParent();
        Show();
        cocos2d::Label* label = LabelWithText(List(), text);
        return label != nullptr ? label->getTTFConfig().fontSize : 0.0f;
    };
    const float at55 = sizeFor(std::string(55, 'w'));
    const float at56 = sizeFor(std::string(56, 'w'));
    // Catches a label that was not found before its 0 becomes the divisor below.
    ASSERT_GT(at55, 0);
    // Comparing the ratio keeps the test free of the absolute sizes: 20 against 24 passes just as
    // 40 against 48 does.
    EXPECT_FLOAT_EQ(at56 / at55, 5.0f / 6.0f);
}

// Counts the board's entries into the timed board.
class TimedBoardEntries : public cocos2d::Ref {
public:
    void OnStateChange(cocos2d::Ref* object) {
        // Adds the comparison's result, 1 for the timed board and 0 for any other state.
        entries += GameboardModel::stateFromNotification(object) == GameboardModel::STATE_BLITZQUIZ;
    }
    int entries = 0;
};

// Taps on a completed row start nothing; taps on the running row start it once: one entry into the
// timed board (the server's count of reads is the hub's test with the loopback server).
TEST_F(SpecialEventMenuTest, TheRunningChallengeLoadsOnceHoweverOftenItIsTapped) {
    TimedBoardEntries board;
    cocos2d::__NotificationCenter::getInstance()->addObserver(
        &board, CC_CALLFUNCO_SELECTOR(TimedBoardEntries::OnStateChange),
        GameboardModel::kStateChangeNotification, nullptr);
    LoadFeatures(
        {{"Events", EventRecord(R"({"1":{"Unlocked":true,"Completed":true},"2":{"Unlocked":true}})")}});
    Show();
    // Two refreshes come before the taps, so the single start expected below must also hold for a
    // list that was refreshed more than once.
    menu->refreshItemStatus();
    menu->refreshItemStatus();
    cocos2d::MenuItem* running = RowWithText(List(), "0/3 guessed");
    ASSERT_NE(running, nullptr);
    cocos2d::MenuItem* done = RowWithText(List(), "Challenge completed!");
    ASSERT_NE(done, nullptr);
    TapNode(RowPicture(List(), "Challenge completed!"));
    // The completed row was tapped, and no start may have been counted by now; otherwise the total
    // below could not be put down to the running row.
    EXPECT_TRUE(Counts("flows", "blitz_q_event").empty());
    TapNode(RowPicture(List(), "0/3 guessed"));
    TapNode(RowPicture(List(), "0/3 guessed"));
    const std::vector<XTracker::CountCall> loads = Counts("flows", "blitz_q_event");
    // Two taps on the running row, one counted start. Its kingdom is the event's id, 7, and its
    // family the challenge's id, 2.
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].kingdom, "7");
    EXPECT_EQ(loads[0].family, "2");
    EXPECT_EQ(loads[0].className, "");
    EXPECT_EQ(Spinner::GetInstance()->getMessageLabel()->getString(), "Loading drawing...");
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ);
    EXPECT_EQ(BlitzquizManager::GetInstance()->GetChallengeMode(), BlitzquizManager::ModeEvent);
    EXPECT_EQ(KDEventsManager::_KDEventsRunningChallenge.id, 2);
    // The notification centre keeps a plain pointer to the observer, which lives on this
    // function's stack, so it is taken off before the function ends. Its count can still be read
    // afterwards.
    cocos2d::__NotificationCenter::getInstance()->removeObserver(&board,
                                                                 GameboardModel::kStateChangeNotification);
    EXPECT_EQ(board.entries, 1);
}

TEST_F(SpecialEventMenuTest, OddChallengeNamesShowAsTheyAre) {
    LoadFeatures({{"Events", EventRecord(R"({"1":{"Unlocked":true}})")}});
    // A copy is changed and then assigned back as a whole, before Show, because the menu takes the
    // names when it is built.
    auto challenges = KDEventsManager::_KDEventChallengeItems;
    challenges.front().name = std::string(10000, 'n');
    // Not valid UTF-8: C3 opens a two-byte sequence that 28 cannot continue, and FF occurs in no
    // sequence at all.
    challenges.back().name = "caf\xC3\x28 \xFF";
    KDEventsManager::_KDEventChallengeItems = challenges;
    Show();
    EXPECT_NE(RowWithText(List(), std::string(10000, 'n')), nullptr);
    EXPECT_NE(RowWithText(List(), "caf\xC3\x28 \xFF"), nullptr);
    // The third challenge has a new name, but its predecessor is still called Part 2, so its
    // unlock line is unchanged.
    EXPECT_NE(RowWithText(List(), "Finish Part 2 to unlock"), nullptr);
}

class SpecialEventMenuPixelTest : public SpecialEventMenuTest,
                                  public ::testing::WithParamInterface<LiveOpsWindow> {};

// The purple header over the running challenge's light purple row, in the window's pixels.
TEST_P(SpecialEventMenuPixelTest, TheHeaderAndTheRunningRowArePurple) {
    // The window is set before the menu is built, since the position below is worked out from the
    // visible area.
    ShowAtWindow(GetParam());
    LoadFeatures({{"Events", EventRecord(R"({"1":{"Unlocked":true}})")}});
    menu = SpecialEventMenu::create();
    ASSERT_NE(menu, nullptr);
    // Its list hangs down from its place, near the window's top as on the hub.
    menu->setPosition(director()->getVisibleOrigin() +
                      cocos2d::Vec2(0, director()->getVisibleSize().height - 20));
    scene()->addChild(menu);
    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    const cocos2d::Rect viewport = glView()->getViewPortRect();
    // Takes a point as fractions of the node's size, moves it to world coordinates and from there
    // to window pixels by the view's scale and the viewport's origin. World x 50 at scale 2 with
    // the viewport starting at 10 is pixel 110.
    auto colourAt = [&](cocos2d::Node* node, float fx, float fy) {
        const cocos2d::Size size = node->getContentSize();
        const cocos2d::Vec2 at = node->convertToWorldSpace(cocos2d::Vec2(size.width * fx, size.height * fy));
        return pixel(frame, static_cast<int>(at.x * glView()->getScaleX() + viewport.origin.x),
                     static_cast<int>(at.y * glView()->getScaleY() + viewport.origin.y));
    };
    const uint8_t* header = colourAt(RowPicture(List(), "Spring"), 0.1f, 0.5f);
    // Purple here means red and blue each more than 40 above green. The sums are computed as int,
    // so a green of 250 gives 290 and does not wrap round.
    EXPECT_GT(header[0], header[1] + 40) << int(header[0]) << "," << int(header[1]) << "," << int(header[2]);
    EXPECT_GT(header[2], header[1] + 40);
    const uint8_t* row = colourAt(RowPicture(List(), "0/3 guessed"), 0.6f, 0.95f);
    // The row is a pale tint whose channels lie close together, so a small margin of blue over
    // green has to do.
    EXPECT_GT(row[2], row[1] + 8) << int(row[0]) << "," << int(row[1]) << "," << int(row[2]);
}

// The word menu the word choice shows: the purple header over its light purple row of drawn words.
TEST_P(SpecialEventMenuPixelTest, TheWordMenusHeaderAndRowArePurple) {
    ShowAtWindow(GetParam());
    LoadFeatures({{"Events", EventRecord(R"({"1":{"Unlocked":true}})")}});
    SpecialEventDrawMenu* words = SpecialEventDrawMenu::create();
    ASSERT_NE(words, nullptr);
    words->setPosition(director()->getVisibleOrigin() +
                       cocos2d::Vec2(0, director()->getVisibleSize().height - 120));
    scene()->addChild(words);
    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    cocos2d::Menu* list = words->getPopup()->GetPopup();
    cocos2d::Node* headerRow = RowPicture(list, "Spring");
    // The 2 is the pair of drawn words in EventRecord; the 5 comes from the served event.
    cocos2d::Node* wordRow = RowPicture(list, "2/5 drawn");
    ASSERT_NE(headerRow, nullptr) << ::testing::PrintToString(Texts(list));
    ASSERT_NE(wordRow, nullptr) << ::testing::PrintToString(Texts(list));
    const uint8_t* header = ColourUnder(frame, headerRow, 0.1f, 0.5f);
    EXPECT_GT(header[0], header[1] + 40) << int(header[0]) << "," << int(header[1]) << "," << int(header[2]);
    EXPECT_GT(header[2], header[1] + 40);
    const uint8_t* row = ColourUnder(frame, wordRow, 0.6f, 0.95f);
    EXPECT_GT(row[2], row[1] + 8) << int(row[0]) << "," << int(row[1]) << "," << int(row[2]);
    // TearDown knows only the challenge menu, so this one is removed here.
    words->removeFromParent();
}

INSTANTIATE_TEST_SUITE_P(Windows, SpecialEventMenuPixelTest, ::testing::ValuesIn(kLiveOpsWindows),
                         LiveOpsWindowName);

struct IconCase {
    const char* name;
    const char* file;
    bool tablet;
    // What must follow the server's base address; an empty tail means that no address at all is
    // expected.
    const char* tail;
};

class EventIconTest : public SpecialEventMenuTest, public ::testing::WithParamInterface<IconCase> {};

// The document names the icon file: it stays one segment of the icon folder, escaped, or there is none.
TEST_P(EventIconTest, TheIconAddressKeepsTheFileInsideTheIconFolder) {
    const IconCase& c = GetParam();
    // Serves the event again with the case's file name, in place of the one from SetUp.
    ServeEvent(1, c.file);
    const bool wasTablet = DisplaySettings::isIPad;
    DisplaySettings::isIPad = c.tablet;
    const std::string url = KDEventsManager::GetEventIconURL();
    // The flag is global, so it is put back right after the one call that needs it, ahead of the
    // checks and the early return.
    DisplaySettings::isIPad = wasTablet;
    if (std::string(c.tail).empty()) {
        EXPECT_EQ(url, "");
        return;
    }
    // In the Escaped case the space becomes %20, the question mark %3F and the hash %23. Left as
    // they are, the last two would end the path and begin a query or a fragment.
    EXPECT_EQ(url, GameSettings::GetStaticAkamaiEndpointBaseString() + c.tail);
}

INSTANTIATE_TEST_SUITE_P(
    Icons, EventIconTest,
    ::testing::Values(IconCase{"Phone", "spring.png", false, "/events/icons/768x1024/spring.png"},
                      IconCase{"Tablet", "spring.png", true, "/events/icons/1536x2048/spring.png"},
                      IconCase{"Escaped", "a b?c#.png", false, "/events/icons/768x1024/a%20b%3Fc%23.png"},
                      IconCase{"Slash", "../../secret.png", false, ""}, IconCase{"DotDot", "..", false, ""},
                      IconCase{"Backslash", "a\\\\b.png", false, ""}),
    [](const ::testing::TestParamInfo<IconCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace liveopstest
