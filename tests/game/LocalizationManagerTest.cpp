/*
 * Exercises how the game's texts are found, loaded and filled in. Most tests write small JSON
 * files into a temporary bundle, load a locale through the LocalizationManager singleton and
 * compare what a key returns; others feed JSON straight to a StringTable or a
 * LocalizedJsonStringInfo. The singleton's table and the selected locale in GameSettings are
 * shared state, so the fixture empties the table around each of its tests. A test that depends on
 * the selected locale sets it before the step that reads it.
 */
#include "LocalizationManager.h"

#include <gtest/gtest.h>

#include <string>

#include "GameSettings.h"
#include "LocalizedJsonStringInfo.h"
#include "StoreFixture.h"
#include "game/view/login/AccountPopups.h"
#include "platform/FileUtils.h"
#include "platform/linux/FileUtilsLinux.h"
#include "support/TempFolder.h"

namespace {

const char kFullStop[] = "\xE3\x80\x82";

class LocalizationManagerTest : public gametest::StoreTest {
protected:
    // The base SetUp runs first because it prepares what the writes below rely on. Each file
    // carries its own "lang" text, so one lookup tells which file was loaded.
    void SetUp() override {
        StoreTest::SetUp();
        strings()->GetStringTable().Clear();
        bundle.write("translation/en_US/strings.json", R"({"lang": "english", "time": {"now": "now"}})");
        bundle.write("translation/nb_NO/strings.json", R"({"lang": "norsk"})");
        bundle.write("translation/fr_FR/strings.json", R"({"lang": "français"})");
        bundle.write("translation/de_DE/strings.json", R"({"lang": "deutsch", "extra": {"only": "here"}})");
    }
    void TearDown() override {
        strings()->GetStringTable().Clear();
        StoreTest::TearDown();
    }

    static LocalizationManager* strings() { return LocalizationManager::GetInstance(); }
    // Returns a copy: GetLanguageString can hand back a reference to the key it was given, which
    // may be a temporary of the caller.
    std::string lookup(const std::string& key) { return strings()->GetLanguageString(key); }
};

}  // namespace

// The path is the one computed for the locale, whether or not such a file exists; the language is
// the "lang" text read after the load, so the two may point to different files.
struct LocaleFileCase {
    const char* name;
    const char* locale;
    const char* path;
    const char* language;
};

class LocaleFileTest : public LocalizationManagerTest,
                       public ::testing::WithParamInterface<LocaleFileCase> {};

TEST_P(LocaleFileTest, EachLocaleReadsItsOwnFileOrTheEnglishOne) {
    const LocaleFileCase& c = GetParam();
    EXPECT_EQ(LocalizationManager::StringsFileFor(c.locale), c.path);
    strings()->LoadLanguage(c.locale);
    EXPECT_EQ(lookup("lang"), c.language);
}

// Two rows compute a path that SetUp never wrote: "xx_yy" gives xx_YY and "ja_jp" gives ja_JP, and
// both end up reading "english". "no_no" is mapped to nb_NO, and a bare "fr" becomes fr_FR.
const LocaleFileCase kLocaleFiles[] = {
    {"English", "en_us", "translation/en_US/strings.json", "english"},
    {"NorwegianReadsBokmal", "no_no", "translation/nb_NO/strings.json", "norsk"},
    {"UnknownFallsBackToEnglish", "xx_yy", "translation/xx_YY/strings.json", "english"},
    {"LanguageOnlyDoublesAsRegion", "fr", "translation/fr_FR/strings.json", "français"},
    {"MissingFileFallsBackToEnglish", "ja_jp", "translation/ja_JP/strings.json", "english"},
};

INSTANTIATE_TEST_SUITE_P(Locales, LocaleFileTest, ::testing::ValuesIn(kLocaleFiles),
                         [](const ::testing::TestParamInfo<LocaleFileCase>& info) {
                             return info.param.name;
                         });

// The key "extra.only" exists in the German file alone. Were the tables merged, "here" would
// survive the switch to English.
TEST_F(LocalizationManagerTest, ALoadReplacesTheWholeTable) {
    strings()->LoadLanguage("de_de");
    EXPECT_EQ(lookup("extra.only"), "here");
    strings()->LoadLanguage("en_us");
    EXPECT_EQ(lookup("extra.only"), "extra.only");
}

TEST_F(LocalizationManagerTest, ABrokenOrMissingFileLeavesThePreviousLanguage) {
    EXPECT_EQ(lookup("lang"), "lang") << "before any load every key shows itself";
    strings()->LoadLanguage("de_de");
    // The trailing comma makes this invalid JSON. The English file is present, yet "deutsch"
    // stays: the English fallback serves a missing file, not a broken one.
    bundle.write("translation/de_DE/strings.json", R"({"lang": "kaputt",})");
    strings()->LoadLanguage("de_de");
    EXPECT_EQ(lookup("lang"), "deutsch");
    bundle.write("translation/de_DE/strings.json", R"(["not", "an", "object"])");
    strings()->LoadLanguage("de_de");
    EXPECT_EQ(lookup("lang"), "deutsch");

    // With an empty resource root the English fallback is missing too. The purge keeps paths found
    // earlier from being reused.
    cctest::TempFolder empty;
    static_cast<cocos2d::FileUtilsLinux*>(cocos2d::FileUtils::getInstance())
        ->setResourceRootPath(empty.path());
    cocos2d::FileUtils::getInstance()->purgeCachedEntries();
    strings()->LoadLanguage("en_us");
    EXPECT_EQ(lookup("lang"), "deutsch");
}

// A dot always separates levels, so the member literally named "dot.ted" is unreachable. An object
// such as "a" shows its key, while the number "n" and the empty string "e" both read as empty
// text.
TEST_F(LocalizationManagerTest, DottedKeysNameLeavesAndAnythingElseShowsTheKey) {
    StringTable& table = strings()->GetStringTable();
    ASSERT_TRUE(table.LoadJsonString(R"({"a": {"b": "x"}, "n": 5, "dot.ted": "hidden", "e": ""})"));
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"a.b", "x"},           {"a", "a"}, {"a.c", "a.c"}, {"", ""}, {"a.b.", "a.b."}, {"n", ""},
        {"dot.ted", "dot.ted"}, {"e", ""},  {"zz", "zz"},
    };
    for (const Case& c : cases) EXPECT_EQ(lookup(c.key), c.text) << c.key;
    // A valid key is one whose path exists, not one that has text: "a" passes here although its
    // lookup shows only the key.
    EXPECT_TRUE(strings()->IsValidKey("a"));
    EXPECT_FALSE(strings()->IsValidKey("a.c"));
    EXPECT_FALSE(strings()->IsValidKey(""));
    const std::string key = "missing.key";
    EXPECT_EQ(&strings()->GetLanguageString(key), &key) << "the very key object comes back";
}

// The stops are removed while the JSON is loaded, according to the locale selected at that moment,
// so each case selects its locale before filling a fresh table. Korean keeps them.
TEST_F(LocalizationManagerTest, CJKLocalesDropTheIdeographicFullStop) {
    const std::string text = std::string("你好") + kFullStop + "再见" + kFullStop;
    const std::string json = R"({"t": ")" + text + R"("})";
    struct Case {
        const char* locale;
        std::string stored;
    };
    const Case cases[] = {
        {"ja_jp", "你好再见"}, {"zh_tw", "你好再见"}, {"zh_cn", "你好再见"}, {"en_us", text}, {"ko_kr", text},
    };
    for (const Case& c : cases) {
        GameSettings::SetSelectedLocale(c.locale);
        StringTable table;
        ASSERT_TRUE(table.LoadJsonString(json));
        EXPECT_EQ(table.GetString("t"), c.stored) << c.locale;
        EXPECT_EQ(table.GetTableLocale(), c.locale);
    }
}

TEST(LocalizationFormatTest, PlaceholdersAreFilledLeftToRightOnce) {
    auto* strings = LocalizationManager::GetInstance();
    EXPECT_EQ(strings->FormatString("{{n}} of {{n}}", "n", 3), "3 of 3");
    EXPECT_EQ(strings->FormatString("only {{m}}", "n", 3), "only {{m}}");
    // An inserted value is not scanned again, so a value that looks like its own placeholder ends
    // the call instead of looping.
    EXPECT_EQ(strings->FormatString("{{n}}!", "n", std::string("{{n}}")), "{{n}}!");
    EXPECT_EQ(strings->FormatString("{{coin_reward}} coins", "coin_reward", -25), "-25 coins");
    EXPECT_EQ(strings->FormatString("hi {{other_player}}", "other_player", "Ann"), "hi Ann");
    // One call fills one name, so several are chained: the inner call gives "1+{{b}}", leaving the
    // unknown name for the outer one.
    const std::string chained =
        strings->FormatString(strings->FormatString("{{a}}+{{b}}", "a", 1), "b", std::string("two"));
    EXPECT_EQ(chained, "1+two");
    EXPECT_EQ(strings->FormatString("{{num_coins}}", "num_coins", 1234567), "1234567");
}

TEST_F(LocalizationManagerTest, AlternativeTextsFollowThePlayersLocaleThenEnglish) {
    rapidjson::Document document;
    document.Parse(R"({"en": "a&&b", "de_de": "c", "fr_fr": 7, "it_it": "x&&&&y&&"})");
    LocalizedJsonStringInfo info;
    info.ReadLocalizedStrings(document);

    GameSettings::SetSelectedLocale("de_de");
    EXPECT_EQ(info.GetStringListSize(), 1);
    EXPECT_EQ(info.GetString(0), "c");
    EXPECT_EQ(info.GetString(), "c");

    // The French entry is a number, not a string, so the English "a&&b" is used and split into "a"
    // and "b". Indexes outside the list give empty text.
    GameSettings::SetSelectedLocale("fr_fr");
    EXPECT_EQ(info.GetStringListSize(), 2);
    EXPECT_EQ(info.GetString(1), "b");
    EXPECT_EQ(info.GetString(2), "");
    EXPECT_EQ(info.GetString(-1), "");

    // Empty pieces count, including the one after the last separator: "x&&&&y&&" splits into "x",
    // "", "y" and "".
    EXPECT_EQ(info.GetStringListSizeForLanguage("it_it"), 4);
    EXPECT_EQ(info.GetStringForLanguage("it_it", 1), "");
    EXPECT_EQ(info.GetStringForLanguage("it_it", 3), "");
    EXPECT_EQ(info.GetStringForLanguage("it_it", 2), "y");

    // A second read discards the earlier texts; an array is no string, and no English entry
    // remains to fall back on.
    rapidjson::Document none;
    none.Parse(R"({"de_de": ["c"]})");
    info.ReadLocalizedStrings(none);
    EXPECT_EQ(info.GetStringListSize(), 0);
    EXPECT_EQ(info.GetString(), "");
}

// The screens look texts up by literal keys; what they keep of a key no table has must outlive the
// temporary key the lookup was made with.
TEST_F(LocalizationManagerTest, AMissingKeyLookedUpByAScreenReadsAsItself) {
    strings()->LoadLanguage("en_us");
    const std::string& text = AccountPopups::Text("a.key.that.no.table.holds.at.all");
    EXPECT_EQ(text, "a.key.that.no.table.holds.at.all");
}
