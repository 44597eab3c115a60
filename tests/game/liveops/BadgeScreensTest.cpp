// The badge screens: the scene of a completed badge on scheduler time (its words, their reveal, the
// coin animation and the reward it pays, where a touch leads) and a badge's detail popup.

#include "BadgeCompletionScene.h"

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "BadgeDictionary.h"
#include "BadgePopup.h"
#include "CurrencyManager.h"
#include "LiveOpsFixture.h"
#include "SoundManager.h"
#include "StarburstView.h"
#include "WordListBuilder.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/CustomButton.h"
#include "game/ui/Popup.h"
#include "platform/FileUtils.h"
#include "support/TempFolder.h"

namespace liveopstest {
namespace {

// One scheduler step in seconds. The time tolerances of the tests are multiples of it, so a
// coarser step loosens them as well.
constexpr float kFrame = 0.01f;

// Drives one scene through a made-up badge list. A test calls Badge, then Complete, then RunFor,
// in that order: the badge must be loaded before it can become pending, and it must be pending
// before the scene appears.
class BadgeCompletionSceneTest : public LiveOpsFixture {
protected:
    void SetUp() override {
        LiveOpsFixture::SetUp();
        auto* files = cocos2d::FileUtils::getInstance();
        writable = files->getWritablePath();
        // From here on the game writes below the temporary folder. The earlier path is kept so
        // that TearDown can put it back for the tests that follow.
        files->setWritablePath(folder.path() + "/");
        files->createDirectory(folder.path() + "/downloads");
        BadgeDictionary::GetInstance()->Reset();
        // The dictionary gets a pointer to this fixture's own map, so a test changes the player's
        // progress by writing to masks. The pointer must not outlive the fixture, which is why
        // TearDown resets the links.
        BadgeDictionary::GetLinks().userMasks = [this] { return &masks; };
        // Each sound is stored with the scene clock at the moment it plays, for SoundAt to look up
        // later.
        SoundManager::SetPlayHook([this](SoundTrack track) { sounds.push_back({track, clock}); });
        // A known balance, so that a payment shows as the difference from 100.
        CurrencyManager::GetInstance()->setCoinCount(100);
    }
    void TearDown() override {
        // The scene goes first, while the hooks and the dictionary it may use are still those of
        // the test. A test that removes the scene itself sets shown to null to skip this.
        if (shown != nullptr) {
            shown->screenDidDisappear();
            shown->removeFromParent();
        }
        SoundManager::SetPlayHook(nullptr);
        BadgeDictionary::GetInstance()->Reset();
        BadgeDictionary::GetLinks() = BadgeDictionary::Links();
        cocos2d::FileUtils::getInstance()->setWritablePath(writable);
        LiveOpsFixture::TearDown();
    }

    // The badge list with one badge 9 of these words and reward.
    void Badge(const std::vector<std::string>& words, int reward) {
        // The word list is built before the database is opened, because the inserts below need its
        // tables to exist.
        const std::string path = BadgeDictionary::GetBadgeFilePath();
        std::string error;
        ASSERT_TRUE(wordlist::BuildWordList(path, "en_us", error)) << error;
        std::string sql =
            "INSERT INTO achievements VALUES (9, 'Night Owl', 1, 'owl', " + std::to_string(reward) + ");";
        // The words are pasted into the SQL as they are, so a test word must not contain an
        // apostrophe.
        for (const std::string& word : words)
            sql += "INSERT INTO achievement_words VALUES ('" + word + "', 9);";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        // The rows are read only now, after the connection that wrote them is closed.
        BadgeDictionary::GetInstance()->Load();
        ASSERT_EQ(BadgeDictionary::GetInstance()->GetMap().count(9), 1u);
    }
    // The player draws the badge's last word: the badge is pending and the scene shows it.
    void Complete(const std::string& lastWord, size_t words) {
        // One bit per word in list order, with only the last one still missing: for 3 words 7 - 4
        // = 3, for 7 words 127 - 64 = 63. So lastWord has to be the last word given to Badge, and
        // the count has to fit the 8 bits of the mask.
        masks[9] = static_cast<uint8_t>((1u << words) - 1 - (1u << (words - 1)));
        ASSERT_EQ(BadgeDictionary::GetInstance()->CheckForNewBadgePending(lastWord), 9);
        Board()->setWord(lastWord);
        Show();
    }
    // The scene is created once and reused, so a second call makes the same object appear again.
    // The clock restarts at 0, which makes sound and reveal times relative to the latest
    // appearance.
    void Show() {
        if (shown == nullptr) {
            shown = BadgeCompletionScene::create();
            scene()->addChild(shown);
        }
        clock = 0;
        shown->screenWillAppear();
    }
    // Scheduler time in steps of 10 ms, the clock of the sounds following.
    void RunFor(float seconds) {
        // Adding one half rounds to the nearest step count: 0.5 s divided by a float 0.01 may come
        // out just under 50, and plain truncation would then lose a step.
        for (int step = 0; step < static_cast<int>(seconds / kFrame + 0.5f); ++step) {
            // The clock moves before the update, so a sound played within a step is stamped with
            // the time at the end of that step.
            clock += kFrame;
            director()->getScheduler()->update(kFrame);
        }
    }
    // When a label became fully visible, watched frame by frame.
    std::vector<float> RevealTimes(float until) {
        // A label that has not shown by the end of the watch keeps -1.
        std::vector<float> times(BadgeCompletionScene::kWordLabels, -1);
        while (clock < until) {
            RunFor(kFrame);
            for (int i = 0; i < BadgeCompletionScene::kWordLabels; ++i) {
                cocos2d::Label* label = shown->getWordLabel(i);
                // Any opacity above 0 counts, so this is the start of a fade. The time noted is
                // the start of the step: a label first seen at clock 1.76 is recorded as 1.75.
                // Later frames leave it unchanged.
                if (times[static_cast<size_t>(i)] < 0 && label->isVisible() && label->getOpacity() > 0)
                    times[static_cast<size_t>(i)] = clock - kFrame;
            }
        }
        return times;
    }
    static GameboardModel* Board() { return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD); }
    // The first time the track was played, or -1 if it was not.
    float SoundAt(SoundTrack track) const {
        for (const auto& [played, at] : sounds)
            if (played == track) return at;
        return -1;
    }
    // Counts only the coins that have become visible, while Coins counts them all, hidden ones
    // included. Together they tell the creation of the coins from their animation.
    int ShownCoins() const {
        int count = 0;
        for (cocos2d::Node* child : shown->getCoinContainer()->getChildren())
            count += child->getName() == "acoin" && child->isVisible();
        return count;
    }
    int Coins() const {
        int count = 0;
        for (cocos2d::Node* child : shown->getCoinContainer()->getChildren())
            count += child->getName() == "acoin";
        return count;
    }

    cctest::TempFolder folder;
    std::string writable;
    // Badge id to the bits of the words already drawn; a badge without an entry has none.
    std::map<uint32_t, uint8_t> masks;
    std::vector<std::pair<SoundTrack, float>> sounds;
    float clock = 0;
    // Borrowed: the running scene holds the reference through addChild.
    BadgeCompletionScene* shown = nullptr;
};

// Label 0 holds the drawn word and the others follow in list order, placed from right to left: fox
// at the right, then owl, then bat.
TEST_F(BadgeCompletionSceneTest, ThreeShortWordsShowInOneRowTheDrawnWordLastAndRightmost) {
    Badge({"owl", "bat", "fox"}, 25);
    Complete("fox", 3);
    EXPECT_EQ(shown->getNameLabel()->getString(), "Night Owl");
    EXPECT_EQ(shown->getWordLabel(0)->getString(), "fox");
    EXPECT_EQ(shown->getWordLabel(1)->getString(), "owl");
    EXPECT_EQ(shown->getWordLabel(2)->getString(), "bat");
    EXPECT_FALSE(shown->getWordLabel(3)->isVisible());
    const float top = shown->getWordLabel(0)->getPositionY();
    EXPECT_EQ(shown->getWordLabel(1)->getPositionY(), top);
    EXPECT_EQ(shown->getWordLabel(2)->getPositionY(), top);
    EXPECT_GT(shown->getWordLabel(0)->getPositionX(), shown->getWordLabel(1)->getPositionX());
    EXPECT_GT(shown->getWordLabel(1)->getPositionX(), shown->getWordLabel(2)->getPositionX());
    // An action starts on the step after it is run: each step here lands within two steps.
    const std::vector<float> times = RevealTimes(3);
    // The reveal runs against the label order, a quarter of a second apart, so the drawn word
    // comes last at 2.25 s.
    EXPECT_NEAR(times[2], 1.75f, 2.5f * kFrame);
    EXPECT_NEAR(times[1], 2.0f, 2.5f * kFrame);
    EXPECT_NEAR(times[0], 2.25f, 2.5f * kFrame);
    EXPECT_NEAR(SoundAt(SoundTrackReveal), 0.5f, 2.5f * kFrame);
    const float before = shown->getWordContainer()->getPositionY();
    // RevealTimes has already moved the clock to about 3 s, so only the rest is run. The words
    // must still stand at 4.45 s and have finished their drop by 4.85 s.
    RunFor(4.45f - clock);
    EXPECT_EQ(shown->getWordContainer()->getPositionY(), before);
    RunFor(0.4f);
    EXPECT_NEAR(shown->getWordContainer()->getPositionY(), -BadgeCompletionScene::kFooterDrop, 1e-3);
}

// The amount shown, the coins animated and the amount paid are separate values: a reward of 25
// reads "+25" and drops 25 / 10 = 2 coins, yet adds 1 to the balance.
struct RewardCase {
    const char* name;
    int reward;
    int coins;
    const char* total;
    // What the economy pays for it: amounts outside its reward table pay one coin.
    int paid;
};

class BadgeRewardTest : public BadgeCompletionSceneTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(BadgeRewardTest, TheRewardIsPaidOnceWithACoinPerTen) {
    const RewardCase& c = GetParam();
    Badge({"owl", "bat", "fox"}, c.reward);
    Complete("fox", 3);
    // No scheduler time has passed yet: the payment and the coin nodes are made when the scene
    // appears, and the animation only reveals them.
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), 100 + c.paid);
    EXPECT_EQ(Coins(), c.coins);
    EXPECT_EQ(shown->getCoinTotalLabel()->getString(), c.total);
    // "you earned" fades in from 4.75 s, then the coins hop half a second apart.
    RunFor(4.75f + 0.5f + 0.1f);
    // The minimum lets one check serve every case: at 5.35 s the first coin is out, but a reward
    // of 5 has no coin to show.
    EXPECT_EQ(ShownCoins(), std::min(c.coins, 1));
    RunFor(0.5f);
    EXPECT_EQ(ShownCoins(), std::min(c.coins, 2));
    // Long enough for the largest case: five coins are all out by 8.35 s.
    RunFor(0.5f * static_cast<float>(c.coins));
    EXPECT_EQ(ShownCoins(), c.coins);
    RunFor(3);
    EXPECT_EQ(shown->getCoinTotalLabel()->getOpacity(), 255);
    // Shown again without a new badge: nothing more is paid.
    shown->screenDidDisappear();
    // Disappearing has cleared the pending badge, so this appearance has nothing to pay for.
    Show();
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), 100 + c.paid);
}

INSTANTIATE_TEST_SUITE_P(Rewards, BadgeRewardTest,
                         ::testing::Values(RewardCase{"TwentyFive", 25, 2, "+25", 1},
                                           RewardCase{"Five", 5, 0, "+5", 5},
                                           RewardCase{"Fifty", 50, 5, "+50", 50}),
                         [](const ::testing::TestParamInfo<RewardCase>& info) {
                             // The name becomes part of the test's name, so it has to be unique
                             // and made of letters and digits.
                             return std::string(info.param.name);
                         });

TEST_F(BadgeCompletionSceneTest, ThePendingBadgeShownTwicePaysOnce) {
    Badge({"owl", "bat", "fox"}, 50);
    Complete("fox", 3);
    // Unlike the reward test, the scene has not disappeared in between, so the badge is still
    // pending and the scene itself has to avoid a second payment.
    Show();
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), 150);
}

TEST_F(BadgeCompletionSceneTest, FiveLongWordsPutTheUpperRowAtThreeQuarters) {
    // 24 extra letters make each word 33 to 36 letters long, too wide for the upper row at full
    // size.
    const std::string longer = "andagainandagainandagain";
    Badge({"hippopotamus" + longer, "rhinoceros" + longer, "crocodile" + longer, "chimpanzee" + longer,
           "armadillo" + longer},
          25);
    Complete("armadillo" + longer, 5);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(shown->getWordLabel(i)->isVisible());
    EXPECT_FLOAT_EQ(shown->getWordLabel(4)->getScale(), 0.75f);
    EXPECT_FLOAT_EQ(shown->getWordLabel(0)->getScale(), 1.0f);
    EXPECT_GT(shown->getWordLabel(4)->getPositionY(), shown->getWordLabel(0)->getPositionY());
}

TEST_F(BadgeCompletionSceneTest, MoreThanFiveWordsShowTheFirstFive) {
    Badge({"one", "two", "three", "four", "five", "six", "seven"}, 25);
    Complete("seven", 7);
    EXPECT_EQ(shown->getWordCount(), 5u);
    EXPECT_EQ(shown->getWordLabel(0)->getString(), "seven");
    // After the drawn word come the first four of the list, so "five" and "six" get no label.
    EXPECT_EQ(shown->getWordLabel(4)->getString(), "four");
    // Plays the timeline well past the reveal and the coins, with more words in the badge than
    // labels.
    RunFor(9);
}

TEST_F(BadgeCompletionSceneTest, OneWordShowsOneRow) {
    Badge({"owl"}, 25);
    // Nothing drawn yet: the single word both starts and completes the badge.
    masks[9] = 0;
    ASSERT_EQ(BadgeDictionary::GetInstance()->CheckForNewBadgePending("owl"), 9);
    Board()->setWord("owl");
    Show();
    EXPECT_TRUE(shown->getWordLabel(0)->isVisible());
    EXPECT_FALSE(shown->getWordLabel(1)->isVisible());
    RunFor(4);
}

TEST_F(BadgeCompletionSceneTest, AnUnknownPendingBadgePaysNothing) {
    Badge({"owl", "bat", "fox"}, 25);
    // The badge is loaded but no word was checked, so none is pending when the scene appears.
    Show();
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), 100);
}

TEST_F(BadgeCompletionSceneTest, LeavingClearsThePendingBadgeDropsTheCoinsAndStopsTheRays) {
    Badge({"owl", "bat", "fox"}, 25);
    Complete("fox", 3);
    RunFor(1);
    shown->screenDidDisappear();
    EXPECT_EQ(BadgeDictionary::GetInstance()->GetPendingBadgeId(), -1);
    EXPECT_EQ(shown->getCoinContainer()->getChildrenCount(), 0);
    // The angle is read after the scene has left; an exact match one second later means that no
    // update turns the rays any more.
    const float angle = shown->getStarburst()->getLines()[0].angle;
    RunFor(1);
    EXPECT_EQ(shown->getStarburst()->getLines()[0].angle, angle);
    EXPECT_EQ(Coins(), 0);
}

TEST_F(BadgeCompletionSceneTest, ATouchLeadsHomeAndTheBadgeButtonToTheBadges) {
    Badge({"owl", "bat", "fox"}, 25);
    Complete("fox", 3);
    RunFor(1);
    // A point away from the badge button, so the scene's own touch handling answers it.
    TapWorld(cocos2d::Vec2(100, 100));
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    TapNode(shown->getBadgeButton());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BADGES);
}

TEST_F(BadgeCompletionSceneTest, TheRaysStartFromTheFixedGeneratorState) {
    // The view is not added to a scene, so no update has moved the lines and the values are those
    // it was created with.
    StarburstView* rays = StarburstView::create();
    ASSERT_NE(rays, nullptr);
    const auto& lines = rays->getLines();
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines[0].alpha, 49);
    EXPECT_EQ(lines[1].alpha, 27);
    EXPECT_EQ(lines[2].alpha, 9);
    EXPECT_EQ(lines[3].alpha, 8);
    EXPECT_EQ(lines[4].alpha, 28);
    int sum = 0;
    for (const auto& line : lines) sum += line.alpha;
    // The sum covers the lines that are not checked singly. A different seed, or a different order
    // of drawing random numbers, changes these figures.
    EXPECT_EQ(sum, 3014);
    EXPECT_NEAR(lines[0].speed, 21.4497f, 1e-3);
    EXPECT_NEAR(lines[99].speed, 9.5968f, 1e-3);
    EXPECT_FLOAT_EQ(lines[50].angle, 180);
    EXPECT_EQ(rays->getRays()[0]->getOpacity(), 49);
}

class BadgePopupTest : public BadgeCompletionSceneTest {
protected:
    void TearDown() override {
        // A popup that closed itself may already be freed, so a test that closes it must set the
        // pointer to null before this runs.
        if (popup != nullptr && popup->getParent() != nullptr) popup->removeFromParent();
        BadgeCompletionSceneTest::TearDown();
    }
    // Badge has to be called first, as the popup looks up badge 9. The frame stepped at the end
    // lets the popup settle before its labels are measured.
    void Open() {
        popup = BadgePopup::create(9);
        ASSERT_NE(popup, nullptr);
        scene()->addChild(popup, 5);
        stepFrame();
    }
    // World coordinates, because labels in different rows have different parents and their own
    // positions cannot be compared. Gives -1 for a word without a label.
    float WordY(const std::string& word) {
        cocos2d::Label* label = LabelWithText(popup, word);
        return label != nullptr ? label->convertToWorldSpace(cocos2d::Vec2::ZERO).y : -1;
    }

    BadgePopup* popup = nullptr;
};

// Counts the posts of the notification that gives the collection its back button again.
class BackButtonPosts : public cocos2d::Ref {
public:
    BackButtonPosts() {
        cocos2d::__NotificationCenter::getInstance()->addObserver(
            this, callfuncO_selector(BackButtonPosts::on), BadgePopup::kEnableBackNotification, nullptr);
    }
    // The notification centre does not retain its observers, so this object, which lives on a
    // test's stack, must take itself off before it goes.
    ~BackButtonPosts() override {
        cocos2d::__NotificationCenter::getInstance()->removeObserver(this,
                                                                     BadgePopup::kEnableBackNotification);
    }
    void on(cocos2d::Ref*) { ++count; }
    int count = 0;
};

TEST_F(BadgePopupTest, FourWordsShowInTwoLinesOfTwo) {
    Badge({"owl", "bat", "fox", "elk"}, 25);
    Open();
    EXPECT_NE(LabelWithText(popup, "Night Owl"), nullptr);
    EXPECT_NE(LabelWithText(popup, "Draw these words to get the Night Owl badge!"), nullptr);
    EXPECT_EQ(WordY("owl"), WordY("bat"));
    EXPECT_EQ(WordY("fox"), WordY("elk"));
    EXPECT_GT(WordY("owl"), WordY("fox"));
    // No word is drawn here, so the picture is the one with the "_se" ending; a complete badge
    // takes "_l" instead.
    EXPECT_NE(popup->getImageUrl().find("owl_se.png"), std::string::npos) << popup->getImageUrl();
}

TEST_F(BadgePopupTest, FiveWordsShowInLinesOfThreeAndTwo) {
    Badge({"owl", "bat", "fox", "elk", "yak"}, 25);
    Open();
    EXPECT_EQ(WordY("bat"), WordY("owl"));
    EXPECT_EQ(WordY("fox"), WordY("owl"));
    EXPECT_EQ(WordY("elk"), WordY("yak"));
    EXPECT_GT(WordY("owl"), WordY("elk"));
}

TEST_F(BadgePopupTest, SixWordsShowNoWordRow) {
    Badge({"owl", "bat", "fox", "elk", "yak", "emu"}, 25);
    Open();
    // Beyond five words the sentence disappears along with the words.
    EXPECT_EQ(LabelWithText(popup, "Draw these words to get the Night Owl badge!"), nullptr);
    EXPECT_EQ(LabelWithText(popup, "owl"), nullptr);
}

TEST_F(BadgePopupTest, ACompleteBadgeShowsItsLargePicture) {
    Badge({"owl", "bat", "fox"}, 25);
    // Set before Open, so that the popup is created for a badge that is already complete.
    masks[9] = BadgeWords::kCompleteBit;
    Open();
    EXPECT_NE(popup->getImageUrl().find("owl_l.png"), std::string::npos) << popup->getImageUrl();
}

TEST_F(BadgePopupTest, ThePictureTellsTheCollectionAndTheOkRowClosesThePopupAfterItsTap) {
    Badge({"owl", "bat", "fox"}, 25);
    Open();
    // Created after the popup is open, so only posts caused by the taps are counted.
    BackButtonPosts posts;
    popup->OnClickHandler(popup->getImageTag(), kActionRowBody, nullptr, nullptr);
    stepFrame();
    EXPECT_EQ(posts.count, 1);
    EXPECT_NE(popup->getParent(), nullptr);
    // Closing drops the scene's reference. This extra one keeps the object alive so that its
    // parent can still be read afterwards.
    popup->retain();
    popup->OnClickHandler(popup->getOkTag(), kActionRowBody, nullptr, nullptr);
    // The builder is still answering the tap: the popup stays until the handler has returned.
    EXPECT_EQ(posts.count, 2);
    EXPECT_NE(popup->getParent(), nullptr);
    EXPECT_NE(popup->getPopup()->GetPopup()->getParent(), nullptr);
    stepFrame();
    EXPECT_EQ(popup->getParent(), nullptr);
    popup->release();
    popup = nullptr;
}

class BadgeScreensPixelTest : public BadgePopupTest, public ::testing::WithParamInterface<LiveOpsWindow> {};

// The completion scene at 8 s shows its blue badge button; the popup its blue header over the dimming.
TEST_P(BadgeScreensPixelTest, TheSceneAndThePopupShowTheirBundleArt) {
    // The window is sized before the scene is created, so that the scene is laid out for it.
    ShowAtWindow(GetParam());
    Badge({"owl", "bat", "fox"}, 25);
    Complete("fox", 3);
    RunFor(8);
    stepFrame();
    cctest::RgbaImage frame = readFrame();
    const uint8_t* button = ColourUnder(frame, shown->getBadgeButton(), 0.5f, 0.2f);
    EXPECT_TRUE(Bluish(button)) << int(button[0]) << "," << int(button[1]) << "," << int(button[2]);
    // The completion scene is taken away so that the second picture shows the popup without it;
    // the null pointer keeps TearDown from touching it again.
    shown->screenDidDisappear();
    shown->removeFromParent();
    shown = nullptr;
    Open();
    stepFrame();
    frame = readFrame();
    const uint8_t* header = ColourUnder(frame, RowPicture(popup, "Night Owl"), 0.1f, 0.5f);
    // The channels are cast to int because a uint8_t would be printed as a character.
    EXPECT_TRUE(Bluish(header)) << int(header[0]) << "," << int(header[1]) << "," << int(header[2]);
}

INSTANTIATE_TEST_SUITE_P(Windows, BadgeScreensPixelTest, ::testing::ValuesIn(kLiveOpsWindows),
                         LiveOpsWindowName);

}  // namespace
}  // namespace liveopstest
