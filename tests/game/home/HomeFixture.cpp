/*
 * Shows the main screen in a window of the test's size and drives it with touches given in world
 * points. SetUp adds the badge state, screen and links on top of the base fixture, and TearDown
 * takes the links away before the base goes down. The touch methods convert through WindowPoint,
 * the one place that knows the scale and the flipped y. TextCentre supplies points for them from
 * the text of a label. WriteBadges swaps the word list file first and reloads the badge dictionary
 * afterwards.
 */
#include "HomeFixture.h"

#include <sqlite3.h>

#include <cstdio>

#include "2d/Label.h"
#include "BadgeDictionary.h"
#include "BadgeScene.h"
#include "BadgeScreenController.h"
#include "ConfigDocuments.h"
#include "WordListBuilder.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/GLViewImpl.h"
#include "support/InjectedInput.h"

namespace gametest {

void HomeFixture::SetUp() {
    MainScreenFixture::SetUp();
    if (HasFatalFailure()) return;
    const HomeWindow& window = GetParam();
    ShowAtWindowSize(window.width, window.height, window.tablet);
    // The checks read nodes, taps and records, never the screen: at the larger windows filling the
    // frames cost more than all else.
    drawFramesUnseen();
    // The badge pictures come from the loopback server's static host.
    trackingEnv.push_back(std::make_unique<ScopedEnv>(
        "CC_STATIC_URL", (server->BaseURL() + gameserver::kStaticBasePath).c_str()));
    // Starts from default links, so that nothing set earlier stays in the shared object.
    BadgeDictionary::GetLinks() = BadgeDictionary::Links();
    // The function captures this fixture, so it must not be called once the fixture is gone;
    // TearDown replaces the links for that reason.
    BadgeDictionary::GetLinks().userMasks = [this] { return &badgeMasks; };
    Board()->setController(GameboardModel::STATE_BADGES, new BadgeScreenController());
    ScreenManager::sharedManager()->registerScreen(ScreenID::BADGES, &BadgeScene::createScreen);
}

void HomeFixture::TearDown() {
    BadgeDictionary::GetLinks() = BadgeDictionary::Links();
    BadgeDictionary::GetInstance()->Reset();
    MainScreenFixture::TearDown();
}

void HomeFixture::WriteBadges(int count, int wordsEach, const std::vector<std::string>& names) {
    const std::string target = BadgeDictionary::GetBadgeFilePath();
    // Built beside the real file and renamed over it at the end, so the target path does not hold
    // a half-written list.
    const std::string fresh = target + ".new";
    std::string error;
    ASSERT_TRUE(wordlist::BuildWordList(fresh, "en_us", error)) << error;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(fresh.c_str(), &db), SQLITE_OK);
    // One transaction for all the rows, which spares SQLite a commit for each insert. The badges
    // that came with the built list are deleted first.
    std::string sql = "BEGIN; DELETE FROM achievements; DELETE FROM achievement_words;";
    for (int i = 1; i <= count; ++i) {
        const std::string id = std::to_string(i);
        // Ids start at 1 and names at 0: with one name and a count of 2, badge 1 takes names[0]
        // and badge 2 becomes "Badge 2".
        const std::string name = static_cast<size_t>(i) <= names.size() ? names[i - 1] : "Badge " + id;
        sql += "INSERT INTO achievements VALUES (" + id + ", '" + name + "', 1, 'badge" + id + "', 50);";
        for (int w = 0; w < wordsEach; ++w) {
            sql += "INSERT INTO achievement_words VALUES ('word" + id + "_" + std::to_string(w) + "', " + id +
                   ");";
        }
    }
    sql += "COMMIT;";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(std::rename(fresh.c_str(), target.c_str()), 0);
    // The dictionary drops what it read from the old file before it loads the new one.
    BadgeDictionary::GetInstance()->Reset();
    BadgeDictionary::GetInstance()->Load();
}

cocos2d::Vec2 HomeFixture::WindowPoint(const cocos2d::Vec2& world) const {
    const cocos2d::Rect viewport = glView()->getViewPortRect();
    // World y runs up and the scaling counts from the top, so y is flipped here and back on
    // return. With a design height of 320, scale 2, no viewport offset and a window 640 high, y
    // 300 is 40 from the top and comes out as 600.
    const float fromTop =
        (glView()->getDesignResolutionSize().height - world.y) * glView()->getScaleY() + viewport.origin.y;
    return {world.x * glView()->getScaleX() + viewport.origin.x,
            static_cast<float>(GetParam().height) - fromTop};
}

void HomeFixture::Tap(float x, float y) {
    const cocos2d::Vec2 at = WindowPoint({x, y});
    // The class name is needed: a plain Tap(x, y) would call this method again without end.
    MainScreenFixture::Tap(at.x, at.y);
}

void HomeFixture::Press(const cocos2d::Vec2& world) {
    const cocos2d::Vec2 at = WindowPoint(world);
    cctest::InjectedInput(gl()).touch(cocos2d::InputEvent::Type::TouchBegan, at.x, at.y);
    stepFrame();
}

void HomeFixture::Move(const cocos2d::Vec2& world) {
    const cocos2d::Vec2 at = WindowPoint(world);
    cctest::InjectedInput(gl()).touch(cocos2d::InputEvent::Type::TouchMoved, at.x, at.y);
    stepFrame();
}

void HomeFixture::Release(const cocos2d::Vec2& world) {
    const cocos2d::Vec2 at = WindowPoint(world);
    cctest::InjectedInput(gl()).touch(cocos2d::InputEvent::Type::TouchEnded, at.x, at.y);
    stepFrame();
    stepFrame();
}

void HomeFixture::Cancel(const cocos2d::Vec2& world) {
    const cocos2d::Vec2 at = WindowPoint(world);
    cctest::InjectedInput(gl()).touch(cocos2d::InputEvent::Type::TouchCancelled, at.x, at.y);
    stepFrame();
}

cocos2d::Vec2 HomeFixture::TextCentre(cocos2d::Node* root, const std::string& text) {
    // A hidden node ends the search for its whole subtree, as its children are not drawn either.
    if (root == nullptr || !root->isVisible()) return {-1, -1};
    if (auto* label = dynamic_cast<cocos2d::Label*>(root); label != nullptr && label->getString() == text) {
        return CentreOf(label);
    }
    for (cocos2d::Node* child : root->getChildren()) {
        const cocos2d::Vec2 found = TextCentre(child, text);
        // A negative x stands for not found, so the search goes on with the next child; the first
        // match in depth-first order wins.
        if (found.x >= 0) return found;
    }
    return {-1, -1};
}

void HomeFixture::Frames(int count) {
    for (int i = 0; i < count; ++i) stepFrame();
}

}  // namespace gametest
