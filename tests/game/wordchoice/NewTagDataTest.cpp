// The record of the new words already shown: how it reads, writes and tags.
#include <rapidjson/document.h>

#include "2d/Label.h"
#include "IncrementalFeatureManager.h"
#include "NewTagData.h"
#include "WordChoiceFixture.h"

namespace wordchoicetest {
namespace {

// An unordered set has no fixed iteration order, so its ids are sorted before they are compared
// with a list.
std::vector<unsigned> sorted(const std::unordered_set<unsigned>& ids) {
    std::vector<unsigned> list(ids.begin(), ids.end());
    std::sort(list.begin(), list.end());
    return list;
}

class NewTagDataTest : public ::testing::Test {
protected:
    // Only ids above 6 can count as new in these tests. The setting is global, so TearDown sets it
    // to 0 again.
    void SetUp() override { GameSettings::SetNewWordThreshold(6); }
    void TearDown() override { GameSettings::SetNewWordThreshold(0); }
    void read(const char* json) {
        rapidjson::Document document;
        document.Parse(json);
        ASSERT_FALSE(document.HasParseError()) << json;
        // Reading replaces the ids held before: a second read without usable ids leaves the set
        // empty.
        record.ReadFromObject(document);
    }
    std::string write() {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        // The record writes only its own member, so the surrounding object has to be opened and
        // closed here.
        writer.StartObject();
        EXPECT_TRUE(record.WriteToJSON(writer));
        writer.EndObject();
        return buffer.GetString();
    }
    NewTagData record;
};

TEST_F(NewTagDataTest, StoredIdsAtOrBelowTheThresholdAndDuplicatesFallAway) {
    // With the threshold at 6, both 5s are dropped and the two 7s become one entry. Then 7 is not
    // new because it was used, 8 is new, and 6 is not because it equals the threshold.
    read(R"({"UsedNewWordIds": [5, 5, 7, 7]})");
    EXPECT_EQ(sorted(record.GetUsedNewWordIds()), std::vector<unsigned>{7});
    EXPECT_FALSE(record.IsNewWord(7));
    EXPECT_TRUE(record.IsNewWord(8));
    EXPECT_FALSE(record.IsNewWord(6));
}

TEST_F(NewTagDataTest, ElementsThatAreNoUnsignedIdAreSkipped) {
    // A negative number, a fraction, a string and 4294967296, which is one more than 32 unsigned
    // bits can hold, are passed over one by one. The valid 9 between them is still read.
    read(R"({"UsedNewWordIds": [-1, 3.5, "9", 9, 4294967296]})");
    EXPECT_EQ(sorted(record.GetUsedNewWordIds()), std::vector<unsigned>{9});
    // A bare number in place of the array is read as no ids at all.
    read(R"({"UsedNewWordIds": 9})");
    EXPECT_TRUE(record.GetUsedNewWordIds().empty());
}

TEST_F(NewTagDataTest, AnEmptySetWritesAnEmptyArray) {
    EXPECT_EQ(write(), R"({"UsedNewWordIds":[]})");
    record.AddUsedNewWordId(12);
    EXPECT_EQ(write(), R"({"UsedNewWordIds":[12]})");
}

TEST_F(WordChoiceTest, AWordIsTaggedNewOnlyTheFirstTimeItIsOffered) {
    // The fixture's player is new: his feature blob is made on the server.
    IncrementalFeatureManager::GetInstance()->LoadLocalFeature();
    settle();
    NewTagData* record = IncrementalFeatureManager::GetInstance()->FindLocalRecord<NewTagData>();
    ASSERT_NE(record, nullptr);
    const std::vector<WordListItem> offer = words->getWordsForUser(77, 2, false);
    ASSERT_EQ(offer.size(), 3u);
    // Builds a fresh menu from the same offer and counts the labels reading NEW that sit directly
    // on its rows. Each comparison adds 0 or 1.
    auto newTags = [this, &offer] {
        WordSelectMenu* made = WordSelectMenu::create(offer, WordSelectMenu::kRegularOffer, 0);
        scene()->addChild(made);
        int tags = 0;
        for (cocos2d::Sprite* row : made->getPopupBuilder()->GetRowSprites()) {
            for (cocos2d::Node* child : row->getChildren()) {
                auto* label = dynamic_cast<cocos2d::Label*>(child);
                tags += label != nullptr && label->getString() == "NEW";
            }
        }
        return tags;
    };
    // Building the first menu tags all three words and records them as used, so the second menu
    // made from the same offer has no tag left.
    EXPECT_EQ(newTags(), 3);
    EXPECT_EQ(newTags(), 0);
    EXPECT_EQ(record->GetUsedNewWordIds().size(), 3u);
    settle();
    const std::vector<gameserver::Received> stores = received("blob/cas");
    ASSERT_FALSE(stores.empty());
    // The last store is taken because it holds the latest state. The ids are searched for as plain
    // text, which doesn't depend on how the blob is laid out.
    const std::string stored = stores.back().body;
    for (const WordListItem& word : offer)
        EXPECT_NE(stored.find(std::to_string(word.id)), std::string::npos) << word.id << " in " << stored;
    // Comes after the last use of the record, which was obtained from this manager.
    IncrementalFeatureManager::Dispose();
}

}  // namespace
}  // namespace wordchoicetest
