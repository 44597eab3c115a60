// The language screen reached from the settings popup: the mark on the language in use, a choice stored
// once and the whole game switched to it (texts reloaded, screens built anew, its word list fetched),
// and close back to where the screen was opened from.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "EventManager.h"
#include "Fonts.h"
#include "GameSettings.h"
#include "GameSettingsMenu.h"
#include "LanguageChangeEvent.h"
#include "LanguageSelectionScene.h"
#include "SettingsFixture.h"
#include "game/ui/ErrorPopup.h"
#include "game/ui/PopupTypes.h"
#include "ui/ScrollView.h"

namespace gametest {
namespace {

// Drives the language screen by taps and checks the mark, the stored locale and the word list
// requests that follow a choice. Rows are found by the names in this table, and Marked joins Row
// with HasShownMark to tell which language the screen presents as in use. StoreLanguageCode writes
// the setting straight into its database file and StoredLocale reads it back after a restart of
// GameSettings, so neither relies on values held in memory. A choice replaces the scene, so tests
// wait for the spinner to go and call Settle before they look up the screen or its rows again.
const char* const kLanguageNames[] = {"English", "Deutsch", "Français",   "Español",    "Italiano",
                                      "Dansk",   "Norsk",   "Svenska",    "Nederlands", "Português",
                                      "日本語",  "한국어",  "中文(繁體)", "中文(简体)"};

// Counts LanguageChangeEvent.
class LanguageChangeCounter {
public:
    LanguageChangeCounter() {
        EventManager::GetInstance()->RegisterForEvent(this, &LanguageChangeCounter::on);
    }
    // Must undo the constructor's registration with the same object and method, or the event
    // manager would go on calling a destroyed counter.
    ~LanguageChangeCounter() {
        EventManager::GetInstance()->UnRegisterForEvent(this, &LanguageChangeCounter::on);
    }
    void on(LanguageChangeEvent*) { ++count; }
    int count = 0;
};

// A hidden node ends the search of its branch, since its children are not drawn either. The mark
// therefore counts only when every node from the starting one down to it is visible.
bool HasShownMark(cocos2d::Node* node) {
    if (!node->isVisible()) return false;
    if (node->getTag() == kActionRadio) return true;
    for (cocos2d::Node* child : node->getChildren()) {
        if (HasShownMark(child)) return true;
    }
    return false;
}

class LanguageScreenTest : public SettingsFixture {
protected:
    void TearDown() override {
        // The locale is put back before the base tear-down, while the fixture is still up, so a
        // chosen language does not carry over.
        GameSettings::SetSelectedLocale("en_us");
        SettingsFixture::TearDown();
    }

    void OpenLanguages() {
        OpenSettings();
        TapText(SettingsPopup(), "settings_menu.language");
        Settle();
        ASSERT_NE(LanguageScreen(), nullptr);
    }

    // Looks the row up afresh on every call, because a choice replaces the scene. The result is
    // null when the name is not shown, and also when the node showing it is not a label.
    cocos2d::Label* Row(const std::string& name) const {
        return dynamic_cast<cocos2d::Label*>(ShownString(LanguageScreen(), name));
    }

    // The names of the rows whose check mark shows.
    std::vector<std::string> Marked() const {
        std::vector<std::string> marked;
        for (const char* name : kLanguageNames) {
            cocos2d::Label* label = Row(name);
            // The search starts at the label's parent, so each row needs a parent of its own. With
            // one parent for several rows, a single mark would count for all of them.
            if (label != nullptr && HasShownMark(label->getParent())) marked.push_back(name);
        }
        return marked;
    }

    void Choose(const std::string& name) {
        cocos2d::Label* row = Row(name);
        ASSERT_NE(row, nullptr) << name;
        // A tap needs the row inside the window. Jumping to the end is enough for rows further
        // down, and the two frames let the new position take effect.
        if (!ShownInWindow(row)) {
            for (cocos2d::Node* child : LanguageScreen()->getChildren()) {
                if (auto* scroll = dynamic_cast<cocos2d::ui::ScrollView*>(child)) scroll->jumpToBottom();
            }
            PumpFrames(2);
        }
        Tap(row, 2);
    }

    // Setting 11 as the file holds it, read again.
    void StoreLanguageCode(int code) {
        // The settings are closed first, so that what they hold in memory can neither hide the
        // edit nor overwrite it. Init then reads the changed file.
        GameSettings::Shutdown();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((writable.path() + "kvt_gamesettings").c_str(), &db), SQLITE_OK);
        // Four bytes with the lowest first: code 8 becomes 08 00 00 00. Only the first byte is
        // filled, so codes from 0 to 255 fit.
        const unsigned char bytes[4] = {static_cast<unsigned char>(code), 0, 0, 0};
        sqlite3_stmt* statement = nullptr;
        // This updates and never inserts, so the row with key 11 has to exist already. SQLITE_DONE
        // says that the statement ran, not that a row matched.
        sqlite3_prepare_v2(db, "update gamesettings set value=? where key=11", -1, &statement, nullptr);
        sqlite3_bind_blob(statement, 1, bytes, 4, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
        sqlite3_close(db);
        GameSettings::Init();
    }

    // Downloads of the locale's word list (a check of an unchanged list aside).
    int ListDownloads(const std::string& locale) {
        int count = 0;
        // Each call adds 0 or 1. The locale is matched inside the file's name, so "de_de" counts a
        // GET of special_wordlist_de_de.db.gz.
        for (const auto& call : server->GetReceived())
            count +=
                call.method == "GET" && call.target.find("special_wordlist_" + locale) != std::string::npos;
        return count;
    }

    static std::string StoredLocale() {
        // The restart makes the answer come from the file and not from memory.
        GameSettings::Shutdown();
        GameSettings::Init();
        return GameSettings::GetSelectedLocale();
    }
};

struct MarkCase {
    const char* name;
    // 0 leaves the language to the device, as does a code out of range. A valid code names the
    // chosen language.
    int storedCode;
    const char* lang;
    const char* marked;
};

// The last row has a German device and a stored 8, and Swedish wins: a stored choice goes before
// the device's language. A device language the game lacks falls back to English.
const MarkCase kMarkCases[] = {
    {"DeviceGerman", 0, "de_DE.UTF-8", "Deutsch"},
    {"DeviceUnknownLanguage", 0, "tlh_XX.UTF-8", "English"},
    {"OutOfRangeReadsAsDevice", 99, "de_DE.UTF-8", "Deutsch"},
    {"ChosenSwedish", 8, "de_DE.UTF-8", "Svenska"},
};

class LanguageMarkTest : public LanguageScreenTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(LanguageMarkTest, TheMarkSitsOnTheLanguageInUse) {
    const MarkCase& c = GetParam();
    ScopedEnv lang("LANG", c.lang);
    LogIn("mark@example.test");
    // Written after the log-in and right before the screen opens, so the mark reflects the code
    // that Init has just read.
    StoreLanguageCode(c.storedCode);
    OpenLanguages();
    // Comparing the whole list catches a second mark as well as a missing one.
    EXPECT_EQ(Marked(), std::vector<std::string>{c.marked});
    for (const char* name : kLanguageNames) EXPECT_NE(Row(name), nullptr) << name;
}

INSTANTIATE_TEST_SUITE_P(Marks, LanguageMarkTest, ::testing::ValuesIn(kMarkCases),
                         [](const ::testing::TestParamInfo<MarkCase>& info) { return info.param.name; });

struct ChoiceCase {
    const char* name;
    int storedCode;
    const char* chosen;
    const char* locale;
    // Whether the choice changes the setting. The screen is built anew in both cases, but
    // LanguageChangeEvent must fire only when this is true.
    bool stored;
};

// In the third row the game already runs in German through the device, yet the setting is 0.
// Choosing Deutsch turns that into an explicit choice, so it counts as a change.
const ChoiceCase kChoiceCases[] = {
    {"GermanWhileEnglish", 1, "Deutsch", "de_de", true},
    {"EnglishWhileEnglish", 1, "English", "en_us", false},
    {"DeviceLanguageChosen", 0, "Deutsch", "de_de", true},
};

class LanguageChoiceTest : public LanguageScreenTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(LanguageChoiceTest, AChoiceIsStoredOnceAndTheScreenIsBuiltAnewWithTheMarkMoved) {
    const ChoiceCase& c = GetParam();
    ScopedEnv lang("LANG", "de_DE.UTF-8");
    LogIn("choice@example.test");
    StoreLanguageCode(c.storedCode);
    OpenLanguages();
    LanguageSelectionScene* before = LanguageScreen();
    // Keeps the old scene alive until the comparison. Once freed, its address could be given to
    // the new scene, and the two pointers would look equal.
    before->retain();
    LanguageChangeCounter changes;
    spinnerTexts.clear();
    server->ClearReceived();

    Choose(c.chosen);
    ASSERT_TRUE(PumpUntil([this] { return !SpinnerShown(); }));
    Settle();
    EXPECT_EQ(changes.count, c.stored ? 1 : 0);
    EXPECT_NE(LanguageScreen(), before) << "built anew";
    before->release();
    EXPECT_EQ(Marked(), std::vector<std::string>{c.chosen});
    EXPECT_NE(ShownText(LanguageScreen(), "language_screen.header"), nullptr);
    EXPECT_EQ(Text("language_screen.header"), "Language") << "only English texts exist";
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_LANGUAGE_SELECTION);
    if (c.stored) {
        EXPECT_EQ(ListDownloads(c.locale), 1);
        EXPECT_EQ(spinnerTexts, std::vector<std::string>{Text("server_status.changing_lang")});
    }
    // Comes last because StoredLocale restarts the settings.
    EXPECT_EQ(StoredLocale(), c.locale);
}

INSTANTIATE_TEST_SUITE_P(Choices, LanguageChoiceTest, ::testing::ValuesIn(kChoiceCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

TEST_F(LanguageScreenTest, AfterTwoChangesCloseReturnsToTheScreenItWasOpenedFrom) {
    LogIn("twice@example.test");
    OpenLanguages();
    Choose("Deutsch");
    ASSERT_TRUE(PumpUntil([this] { return !SpinnerShown(); }));
    Settle();
    // Starts from a screen that was itself rebuilt. The way back must survive both rebuilds and
    // still lead to the main screen, not to the language screen before.
    Choose("Español");
    ASSERT_TRUE(PumpUntil([this] { return !SpinnerShown(); }));
    Settle();
    Tap(CloseOption(LanguageScreen()));
    Settle();
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    EXPECT_EQ(LanguageScreen(), nullptr);
}

TEST_F(LanguageScreenTest, TheBackKeyLeadsToTheMainScreen) {
    LogIn("back@example.test");
    OpenLanguages();
    PressBack();
    Settle();
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
}

TEST_F(LanguageScreenTest, TheEastAsianLanguagesKeepEnglishTextsInTheBoldFontAndTheirNamesInTheSystemFont) {
    LogIn("cjk@example.test");
    OpenLanguages();
    // A label made with a system font has no font file in its TTF configuration, so an empty path
    // tells the two kinds apart.
    for (const char* name : {"日本語", "한국어", "中文(繁體)", "中文(简体)"})
        EXPECT_TRUE(Row(name)->getTTFConfig().fontFilePath.empty()) << name << " in the system font";
    EXPECT_FALSE(Row("Deutsch")->getTTFConfig().fontFilePath.empty());
    Choose("日本語");
    ASSERT_TRUE(PumpUntil([this] { return !SpinnerShown(); }));
    Settle();
    // These names are shared by the whole game and change with the language. The second half of
    // the test checks that choosing English puts both back.
    EXPECT_EQ(Fonts::GOTHAM_BLACK, "GothamNarrow-Bold.ttf");
    EXPECT_EQ(Fonts::GOTHAMNARROW_MEDIUM, "GothamNarrow-Bold.ttf");
    EXPECT_EQ(Marked(), std::vector<std::string>{"日本語"});
    EXPECT_EQ(ListDownloads("ja_jp"), 1);
    Choose("English");
    ASSERT_TRUE(PumpUntil([this] { return !SpinnerShown(); }));
    Settle();
    EXPECT_EQ(Fonts::GOTHAM_BLACK, "Gotham-Black.ttf");
    EXPECT_EQ(Fonts::GOTHAMNARROW_MEDIUM, "GothamNarrow-Medium.ttf");
}

TEST_F(LanguageScreenTest, AWordListThatNeverComesEndsInOneDialogWithoutTheSpinner) {
    LogIn("refused@example.test");
    OpenLanguages();
    gameserver::Fault refused;
    refused.kind = gameserver::FaultKind::ServerError;
    refused.path = "drawguess/special_wordlist_de_de.db.gz";
    // The large count is there to outlast the client's repeated attempts, so the list never
    // arrives during the wait.
    server->GetFaults().Add(refused, 100);
    Choose("Deutsch");
    ASSERT_TRUE(PumpUntil([this] { return ShowsError("errors.default"); }, 12000));
    EXPECT_FALSE(SpinnerShown());
    // The dialog on show is not counted as pending, so zero means that no second one waits behind
    // it.
    EXPECT_EQ(ErrorPopup::PendingCount(), 0u) << "one dialog";
    EXPECT_EQ(Marked(), std::vector<std::string>{"Deutsch"}) << "the language stays";
    DismissError();
    server->GetFaults().Clear();
}

}  // namespace
}  // namespace gametest
