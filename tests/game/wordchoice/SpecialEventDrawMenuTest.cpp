// The special event's word menu on the word choice: the drawn-word progress it shows and the event
// words a tap on it lists.

#include <functional>
#include <string>

#include "2d/Menu.h"
#include "GameConstants.h"
#include "IncrementalFeatureManager.h"
#include "KDEventsManager.h"
#include "SpecialEventDrawMenu.h"
#include "TitleBar.h"
#include "WordChoiceFixture.h"
#include "base/JsonReader.h"
#include "game/ui/MenuPopup.h"

namespace wordchoicetest {
namespace {

class SpecialEventDrawMenuTest : public WordChoiceTest {
protected:
    void SetUp() override {
        WordChoiceTest::SetUp();
        // Freezes the server clock at a known second, so the event's timing doesn't depend on when
        // the test runs. TearDown takes this clock away again.
        YondelServer::SetClock([] { return kSecond; });
        rapidjson::Document event;
        // The literals join into one JSON text. Its words_completion of 5 is the total in "2/5
        // drawn", and the ID 7 comes back in the player's record and in the tracking calls.
        ASSERT_TRUE(cocos2d::JsonReader::parse(
            R"({"ID":7,"challenges":[{"ID":1,"name":"Part 1","drawings":[{"k":"a","c":1}]}],)"
            R"("words_completion":5,"rewards":{"draw":2,"challenges":5},"event":{"name":"Spring","filename":""}})",
            event));
        KDEventsManager::ParseKDEventsJson(event);
        // One day (86400 s) after the frozen clock, so the quest is still running during the test.
        GameConstants::SetQuestEndTime(kSecond + 86400);
    }
    void TearDown() override {
        KDEventsManager::Reset();
        YondelServer::SetClock(nullptr);
        WordChoiceTest::TearDown();
    }

    // Loads the player's event record with two drawn words and the given completion. The record is
    // JSON inside a JSON string, so the backslashes in these raw literals are real characters that
    // reach the parser, and the caller must escape the quotes in its argument the same way.
    void LoadEventRecord(const std::string& completion) {
        const std::string data = R"({\"EventID\":7,\"Words\":{\"DrawnV2\":[11,12],\"DisplayedV2\":[]},)"
                                 R"(\"Challenges\":{\"1\":{\"Unlocked\":true}},\"Completion\":)" +
                                 completion + "}";
        rapidjson::Document document;
        // The features are filed under the player's id, so the fixture's user id has to be the key
        // here.
        ASSERT_TRUE(cocos2d::JsonReader::parse(
            "{\"incfeature\":{\"" + std::to_string(userId) +
                "\":{\"revision\":1,\"value\":[{\"FeatureID\":\"Events\",\"Data\":\"" + data + "\"}]}}}",
            document));
        IncrementalFeatureManager::GetInstance()->LoadLocalFeature(document);
        // Guards against a record that was parsed but not accepted, which would otherwise only
        // show up as a missing menu.
        ASSERT_TRUE(KDEventsManager::IsEventsEnabled());
    }

    // Searches the whole screen and returns null if there is no such menu, which is how a test
    // sees that it was removed.
    SpecialEventDrawMenu* DrawMenu() const {
        SpecialEventDrawMenu* found = nullptr;
        // A named std::function, because the lambda has to call itself.
        std::function<void(cocos2d::Node*)> walk = [&](cocos2d::Node* node) {
            if (auto* menu = dynamic_cast<SpecialEventDrawMenu*>(node)) found = menu;
            for (cocos2d::Node* child : node->getChildren()) walk(child);
        };
        walk(screen());
        return found;
    }
    static bool HasText(cocos2d::Node* node, const std::string& text) {
        if (auto* label = dynamic_cast<cocos2d::Label*>(node); label != nullptr && label->getString() == text)
            return true;
        for (cocos2d::Node* child : node->getChildren())
            if (HasText(child, text)) return true;
        return false;
    }
    // The row picture holding the text: the labels' parent.
    static cocos2d::Node* RowWith(cocos2d::Node* node, const std::string& text) {
        // The match is made on a child and its parent is returned, so the starting node is never
        // tested for the text itself.
        for (cocos2d::Node* child : node->getChildren()) {
            auto* label = dynamic_cast<cocos2d::Label*>(child);
            if (label != nullptr && label->getString() == text) return node;
            if (cocos2d::Node* found = RowWith(child, text)) return found;
        }
        return nullptr;
    }
    int DrawEventCounts() const {
        int count = 0;
        // A call counts only if all three fields match. The kingdom "7" is the event's ID.
        for (const auto& call : XTracker::GetTracker()->GetLoggedCounts())
            count += call.counter == "flows" && call.kingdom == "7" && call.phylum == "draw_event" ? 1 : 0;
        return count;
    }
};

TEST_F(SpecialEventDrawMenuTest, TheRowCountsTheEventWordsDrawnAndItsTapListsTheEventWords) {
    // The empty completion means no part is finished, so the row shows progress: the words 11 and
    // 12 out of 5.
    LoadEventRecord("{}");
    enterWordChoice();
    SpecialEventDrawMenu* drawMenu = DrawMenu();
    ASSERT_NE(drawMenu, nullptr);
    EXPECT_TRUE(HasText(drawMenu, "Pick a word to draw"));
    EXPECT_TRUE(HasText(drawMenu, "2/5 drawn"));
    EXPECT_TRUE(screen()->getTitleBar()->isVisible());
    // The label's parent is tapped, since the picture is what takes the touch.
    cocos2d::Node* row = RowWith(drawMenu, "2/5 drawn");
    ASSERT_NE(row, nullptr);
    tapAt(centre(row));
    frames(3);
    EXPECT_EQ(DrawEventCounts(), 1);
    // One tap is tracked once, hides the title bar and puts the list of event words in place of
    // the event's own menu.
    EXPECT_FALSE(screen()->getTitleBar()->isVisible());
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->getKind(), WordSelectMenu::kEventWords);
    EXPECT_EQ(DrawMenu(), nullptr);
}

TEST_F(SpecialEventDrawMenuTest, AFinishedWordsPartShowsAClosedRowThatTakesNoTap) {
    // Marks the words part as finished while the record still lists only two drawn words, so it is
    // this mark and not the count that closes the row.
    LoadEventRecord(R"({\"Words\":true})");
    enterWordChoice();
    SpecialEventDrawMenu* drawMenu = DrawMenu();
    ASSERT_NE(drawMenu, nullptr);
    EXPECT_TRUE(HasText(drawMenu, "Completed!"));
    EXPECT_TRUE(HasText(drawMenu, "Reward earned!"));
    // The reward is no longer promised once it has been earned.
    EXPECT_FALSE(HasText(drawMenu, "Win 2 bombs!"));
    cocos2d::Node* row = RowWith(drawMenu, "Completed!");
    ASSERT_NE(row, nullptr);
    tapAt(centre(row));
    frames(3);
    // The tap is neither tracked nor answered with the event words.
    EXPECT_EQ(DrawEventCounts(), 0);
    EXPECT_NE(menu()->getKind(), WordSelectMenu::kEventWords);
}

}  // namespace
}  // namespace wordchoicetest
