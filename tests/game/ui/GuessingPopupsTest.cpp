// The guessing board's yes/no popups in a running scene: what each answer tells its opener and the
// board, and that a popup takes one answer however often it is tapped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "ContinueLater.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "GiveUp.h"
#include "GuessLaterPopup.h"
#include "LocalizationManager.h"
#include "PopupFixture.h"
#include "ShareMessagePopup.h"
#include "VirusGameManager.h"
#include "base/NotificationCenter.h"
#include "game/StartedRandomGame.h"
#include "game/ui/YesNoPopup.h"
#include "platform/FileUtils.h"
#include "support/TempFolder.h"

using namespace cocos2d;

namespace {

// Counts the board notifications the popups post.
class Posts : public Ref {
public:
    Posts() {
        auto* centre = __NotificationCenter::getInstance();
        centre->addObserver(this, callfuncO_selector(Posts::onPass), "GameboardNotification_Pass", nullptr);
        centre->addObserver(this, callfuncO_selector(Posts::onLater), "GameboardNotification_GuessLater",
                            nullptr);
    }
    // Deregisters both observers, so that the notification centre is not left calling an object
    // that is gone.
    ~Posts() override {
        __NotificationCenter::getInstance()->removeObserver(this, "GameboardNotification_Pass");
        __NotificationCenter::getInstance()->removeObserver(this, "GameboardNotification_GuessLater");
    }
    void onPass(Ref*) { names.push_back("pass"); }
    void onLater(Ref*) { names.push_back("later"); }
    // One entry for each post, in the order they came, so a double post shows as a repeated name.
    std::vector<std::string> names;
};

// Takes the midpoint of two opposite corners in world space, so the node's anchor, scale and
// parents are all accounted for. Corners at (100, 40) and (180, 80) give (140, 60).
Vec2 centreOf(const Node* node) {
    const Size size = node->getContentSize();
    const Vec2 a = node->convertToWorldSpace(Vec2::ZERO);
    const Vec2 b = node->convertToWorldSpace(Vec2(size.width, size.height));
    return (a + b) / 2;
}

class GuessingPopupsTest : public popuptest::PopupFixture {
protected:
    // Frames of 1/60 s for the given time.
    void frames(float seconds) {
        // The half rounds to the nearest frame: 0.03 s is 1.8 frames and becomes 2, and 0.2 s
        // becomes 12.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) stepFrame();
    }
    // The active game, the random game and the user id are shared by the whole process, so they
    // are put back for tests that never touch them.
    void TearDown() override {
        posts.names.clear();
        GameDataManager::GetInstance()->SetActiveGameID("");
        VirusGameManager::GetInstance()->Reset();
        GameSettings::SetMobileUserID(0);
        PopupFixture::TearDown();
    }
    // Shows a popup of type P and steps 0.2 s so that it has opened before it is tapped. Each
    // answer is stored as whether the callback's value was non-null. The popup keeps the pointer
    // to answers, so the vector must outlive it; with null no callback is set.
    template <class P>
    P* open(std::vector<bool>* answers) {
        // Counted before the popup is added, so a later count equal to this one means it has
        // closed, and one more means it is still there.
        others = scene()->getChildrenCount();
        P* popup = P::create();
        EXPECT_NE(popup, nullptr);
        if (answers != nullptr)
            popup->SetCallback([answers](void* value) { answers->push_back(value != nullptr); });
        scene()->addChild(popup, 6);
        frames(0.2f);
        return popup;
    }
    // Children of the scene besides the popup.
    ssize_t others = 0;
    Posts posts;
};

TEST_F(GuessingPopupsTest, GiveUpsYesTellsTheOpenerThenPassesOnceForTwoTaps) {
    std::vector<bool> answers;
    GiveUp* popup = open<GiveUp>(&answers);
    // Worked out before the first tap, since that tap closes the popup and its button can no
    // longer be asked. The second tap then lands on the same spot.
    const Vec2 yes = centreOf(popup->getPopupBuilder()->GetYesButton());
    tapAt(yes);
    tapAt(yes);
    frames(0.2f);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(posts.names, std::vector<std::string>{"pass"});
    EXPECT_EQ(scene()->getChildrenCount(), others) << "closed at once";
}

TEST_F(GuessingPopupsTest, GiveUpsNoZoomsAwayAndAYesDuringTheZoomDoesNothing) {
    std::vector<bool> answers;
    GiveUp* popup = open<GiveUp>(&answers);
    // Both centres are taken while the popup is at rest, because zooming away changes where its
    // buttons lie.
    const Vec2 no = centreOf(popup->getPopupBuilder()->GetNoButton());
    const Vec2 yes = centreOf(popup->getPopupBuilder()->GetYesButton());
    tapAt(no);
    // Two frames into the zoom: long enough for it to have begun, too short for it to have ended.
    frames(0.03f);
    tapAt(yes);
    // The handler is also called directly, so the answer must be refused by the popup itself even
    // if the tap missed the shrinking button.
    popup->OnClickHandler(-1, kActionYes, nullptr, nullptr);
    EXPECT_EQ(scene()->getChildrenCount(), others + 1) << "still zooming away";
    frames(0.2f);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(posts.names.empty());
    EXPECT_EQ(scene()->getChildrenCount(), others);
}

TEST_F(GuessingPopupsTest, AGiveUpWithoutCallbackStillPasses) {
    GiveUp* popup = open<GiveUp>(nullptr);
    tapAt(centreOf(popup->getPopupBuilder()->GetYesButton()));
    EXPECT_EQ(posts.names, std::vector<std::string>{"pass"});
}

TEST_F(GuessingPopupsTest, GuessLaterYesTellsTheOpenerWithNullClearsTheGameAndPostsOnce) {
    GameSettings::SetMobileUserID(1);
    ASSERT_NE(gametest::StartRandomGame(2, 1), nullptr);
    GameDataManager::GetInstance()->SetActiveGameID("some game");
    std::vector<bool> answers;
    GuessLaterPopup* popup = open<GuessLaterPopup>(&answers);
    const Vec2 yes = centreOf(popup->getPopupBuilder()->GetYesButton());
    tapAt(yes);
    // The first tap has closed the popup, so the pointer is dropped before anything can use it
    // again.
    popup = nullptr;
    tapAt(yes);
    // False stands for the null passed to the callback, not for a refusal: here Yes reports null,
    // where GiveUp's Yes reports a value.
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(posts.names, std::vector<std::string>{"later"});
    EXPECT_EQ(VirusGameManager::GetInstance()->GetActiveVGameData(), nullptr) << "the random game ended";
    EXPECT_EQ(GameDataManager::GetInstance()->GetActiveGameData(), nullptr);
    EXPECT_EQ(scene()->getChildrenCount(), others);
}

TEST_F(GuessingPopupsTest, TheShareMessageIsReadInsideTheShareCallbackOnce) {
    std::vector<std::string> messages;
    others = scene()->getChildrenCount();
    ShareMessagePopup* popup = ShareMessagePopup::create();
    ASSERT_NE(popup, nullptr);
    popup->setMessageText("look at this");
    // Yes passes the popup itself and cancel passes null. The text has to be read during the
    // callback, because the popup is gone from the scene once the click has been handled. The cast
    // from void* holds only if the pointer was passed as this same type.
    popup->SetCallback([&messages](void* value) {
        messages.push_back(value ? static_cast<ShareMessagePopup*>(value)->getMessageText() : "<cancel>");
    });
    scene()->addChild(popup, 6);
    frames(0.2f);
    popup->OnClickHandler(-1, kActionYes, nullptr, nullptr);
    EXPECT_EQ(messages, std::vector<std::string>{"look at this"});
    EXPECT_EQ(scene()->getChildrenCount(), others);
}

TEST_F(GuessingPopupsTest, ContinueLatersYesTellsTheOpenerWithItselfOnceAndClosesAtOnce) {
    // Keeps the raw pointers because this test checks which object was passed. They are only
    // compared, never followed, since the popup is closed by then.
    std::vector<void*> answers;
    others = scene()->getChildrenCount();
    ContinueLater* popup = ContinueLater::create();
    ASSERT_NE(popup, nullptr);
    popup->SetCallback([&answers](void* value) { answers.push_back(value); });
    scene()->addChild(popup, 6);
    frames(0.2f);
    const Vec2 yes = centreOf(popup->getPopupBuilder()->GetYesButton());
    void* const shown = popup;
    tapAt(yes);
    tapAt(yes);
    EXPECT_EQ(answers, std::vector<void*>{shown});
    EXPECT_EQ(scene()->getChildrenCount(), others) << "closed at once";
}

TEST_F(GuessingPopupsTest, ContinueLatersCancelZoomsAwayAndAYesDuringTheZoomDoesNothing) {
    std::vector<bool> answers;
    ContinueLater* popup = open<ContinueLater>(&answers);
    // Cancel is the builder's no button, so its answer arrives as null and is stored as false.
    const Vec2 cancel = centreOf(popup->getPopupBuilder()->GetNoButton());
    const Vec2 yes = centreOf(popup->getPopupBuilder()->GetYesButton());
    tapAt(cancel);
    frames(0.03f);
    tapAt(yes);
    popup->OnClickHandler(-1, kActionYes, nullptr, nullptr);
    EXPECT_EQ(scene()->getChildrenCount(), others + 1) << "still zooming away";
    frames(0.2f);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(scene()->getChildrenCount(), others);
}

// The board that holds the popup may end inside the yes callback (the board leaves its state).
TEST_F(GuessingPopupsTest, AContinueLaterYesWhoseOpenerRemovesTheBoardEndsCleanly) {
    // Counted before the board is added, so the last check shows that the board and the popup on
    // it are both gone.
    others = scene()->getChildrenCount();
    Node* board = Node::create();
    scene()->addChild(board);
    ContinueLater* popup = ContinueLater::create();
    ASSERT_NE(popup, nullptr);
    int answers = 0;
    // The popup is a child of the board, so removing the board takes the popup out of the scene
    // while its own click is still being handled.
    popup->SetCallback([&answers, board](void*) {
        ++answers;
        board->removeFromParent();
    });
    board->addChild(popup, 6);
    frames(0.2f);
    tapAt(centreOf(popup->getPopupBuilder()->GetYesButton()));
    // These frames run whatever the popup may have left scheduled, which would show up as a second
    // answer or a crash.
    frames(0.2f);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(scene()->getChildrenCount(), others);
}

// The size of the header's message label, found by its text; 0 without one.
float ContinueLaterMessageSize(const Node* node, const std::string& message) {
    // The size is kept in a different place for each kind of label: one with a font file has it in
    // its TTF config, one drawn with a system font has it apart.
    if (const auto* label = dynamic_cast<const Label*>(node);
        label != nullptr && label->getString() == message)
        return label->getTTFConfig().fontFilePath.empty() ? label->getSystemFontSize()
                                                          : label->getTTFConfig().fontSize;
    for (const Node* child : node->getChildren()) {
        // A child's 0 means that its branch holds no such label, so the search goes on with the
        // next child.
        if (const float size = ContinueLaterMessageSize(child, message); size > 0) return size;
    }
    return 0;
}

// The length of the message in bytes and the font size its label should then have.
struct ContinueLaterMessageCase {
    const char* name;
    size_t bytes;
    float size;
};

class ContinueLaterMessageTest : public GuessingPopupsTest,
                                 public ::testing::WithParamInterface<ContinueLaterMessageCase> {
protected:
    void TearDown() override {
        // The paths are restored first and the remembered lookups dropped next, so that loading
        // English finds the usual files and not those of the test's folder.
        FileUtils::getInstance()->setSearchPaths(searchPaths);
        FileUtils::getInstance()->purgeCachedEntries();
        LocalizationManager::GetInstance()->LoadLanguage("en_us");
        GuessingPopupsTest::TearDown();
    }
    // Read when the fixture is built, before the test body adds its folder, so it holds the paths
    // to go back to.
    std::vector<std::string> searchPaths = FileUtils::getInstance()->getSearchPaths();
    cctest::TempFolder folder;
};

// A language whose message runs past 55 bytes has it set a size smaller.
TEST_P(ContinueLaterMessageTest, ALongMessageIsSetASizeSmaller) {
    // The letter 'm' takes one byte and needs no escaping in JSON, so the length of the string is
    // exactly the number of bytes tested.
    const std::string message(GetParam().bytes, 'm');
    folder.write("translation/xx_XX/strings.json",
                 R"({"weekly_challenge":{"continue_menu":{"title":"T","msg":")" + message + R"("}}})");
    // True puts the folder at the front of the search, ahead of the paths already set.
    FileUtils::getInstance()->addSearchPath(folder.path(), true);
    // File lookups are cached, so an earlier result for the same name could otherwise hide the
    // file just written.
    FileUtils::getInstance()->purgeCachedEntries();
    LocalizationManager::GetInstance()->LoadLanguage("xx_XX");
    ContinueLater* popup = open<ContinueLater>(nullptr);
    // If no label shows the message the helper returns 0, which matches neither expected size, so
    // a missing message fails as well.
    EXPECT_EQ(ContinueLaterMessageSize(popup, message), GetParam().size);
}

// The two lengths stand on either side of the limit: 55 bytes keep size 6 and one byte more drops
// to 5.
INSTANTIATE_TEST_SUITE_P(Bytes, ContinueLaterMessageTest,
                         ::testing::Values(ContinueLaterMessageCase{"FiftyFive", 55, 6},
                                           ContinueLaterMessageCase{"FiftySix", 56, 5}),
                         [](const ::testing::TestParamInfo<ContinueLaterMessageCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, which
                             // is why the names are spelled out as words.
                             return info.param.name;
                         });

}  // namespace
