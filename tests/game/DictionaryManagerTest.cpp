/*
 * Runs the word list downloads against a local server that can be told to fail, and checks when
 * the login is allowed to start. The path followed is download, unpack, check, replace the old
 * list, then log in, with growing waits between failed tries. Most checks rest on word counts: an
 * older list with one word fewer is put on disk first, so the count tells whether it was kept or
 * replaced. Frames are pumped by hand, so time moves only as a test asks. Two parameterized groups
 * skip the server and give the unpacking step bad files directly.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include "DownloadFixture.h"
#include "WordListBuilder.h"
#include "game/model/WordListDB.h"
#include "game/model/WordListModel.h"

namespace gametest {
namespace {

using gameserver::Fault;
using gameserver::FaultKind;

class DictionaryManagerTest : public DownloadTest {
protected:
    const std::string listGz = "special_wordlist_en_us.db.gz";

    // The unpacked list lies beside its download, under the same name without ".gz".
    std::string listPath() const { return downloads() + "special_wordlist_en_us.db"; }

    // Words in the list on disk, -1 when it does not open.
    int wordCount() const {
        WordListDB db;
        return db.initialize(listPath()) ? static_cast<int>(db.getWordIds().size()) : -1;
    }

    // A good list already on disk that differs from the server's: one word fewer.
    void placeOlderList() {
        std::string error;
        ASSERT_TRUE(wordlist::BuildWordList(listPath(), "en_us", error)) << error;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(listPath().c_str(), &db), SQLITE_OK);
        // This one missing word is what tells the two lists apart: later tests expect olderCount
        // while the old list stands and olderCount + 1 once the server's has replaced it.
        sqlite3_exec(db, "DELETE FROM words WHERE id = 3", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    // Waits for both signs, the request at the server and the pending retry, since the request
    // arrives before the manager has dealt with its failure. A failed assertion here ends this
    // helper only, not the test that called it.
    void startAndWaitForFirstFailure() {
        DictionaryManager::GetInstance()->Init();
        DictionaryManager::GetInstance()->DownloadAllDictionaries();
        ASSERT_TRUE(cctest::pumpUntil([this] {
            return received(listGz) == 1 && DictionaryManager::GetInstance()->IsRetryWaiting("wordlist_en_us");
        }));
    }
};

TEST_F(DictionaryManagerTest, TheEnglishListIsDownloadedUnpackedAndItsBadgesLoadedBeforeTheLogin) {
    DictionaryManager::GetInstance()->Init();
    // False marks a list that is wanted but not yet there. With English selected, this is the only
    // entry.
    EXPECT_EQ(DictionaryManager::GetInstance()->GetDownloadStatus(),
              (std::map<std::string, bool>{{"wordlist_en_us", false}}));
    DictionaryManager::GetInstance()->DownloadAllDictionaries();
    EXPECT_EQ(DictionaryManager::GetInstance()->GetState(), DictionaryManager::STARTUP_DOWNLOAD);
    ASSERT_TRUE(cctest::pumpUntil([this] { return logins == 1; }));
    EXPECT_EQ(DictionaryManager::GetInstance()->GetState(), DictionaryManager::IDLE);
    EXPECT_TRUE(DictionaryManager::IsUsableWordList(listPath()));
    EXPECT_GT(wordCount(), 200);
    EXPECT_EQ(BadgeDictionary::GetInstance()->GetMap().size(), 4u) << "the paid edition loads every badge";
    EXPECT_TRUE(errors.empty());

    // Everything present: the next start-up download starts the login at once.
    DictionaryManager::GetInstance()->DownloadAllDictionaries();
    // No frame is pumped between the call and this check, so the login has started inside the call
    // itself.
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(received(listGz), 1);
}

// Another program holds the settings file past the start's wait: the lists come, but the login waits
// until the stored account has been read, and then runs with it.
TEST_F(DictionaryManagerTest, TheLoginWaitsForTheStoredAccountOfASettingsFileBusyAtStart) {
    // A first run stores an install id and an email, then shuts down so that the lock below can be
    // taken on a closed file.
    GameSettings::Shutdown();
    GameSettings::Init();
    const std::string installId = GameSettings::GetInstallID();
    GameSettings::SetEmailLogin("player.one@mail.test");
    GameSettings::Shutdown();
    auto lock = std::make_unique<HeldLock>(GameSettings::GetSettingsFilePath(), "BEGIN EXCLUSIVE");
    // Answering false gives up on the busy file at once, so the start goes on without the stored
    // account.
    ScopedBusyWait wait([](int) { return false; });
    GameSettings::Init();
    // The id now in memory is a temporary one. If it equalled the stored id, the checks below
    // could not tell which account logged in.
    ASSERT_NE(GameSettings::GetInstallID(), installId);
    std::vector<std::string> loggedInAs;
    DictionaryManager::GetLinks().startLogin = [&loggedInAs] {
        loggedInAs.push_back(GameSettings::GetInstallID() + " " + GameSettings::GetEmailLogin());
    };
    DictionaryManager::GetInstance()->Init();
    DictionaryManager::GetInstance()->DownloadAllDictionaries();
    // The manager goes idle with the lists in place although the login is held back, so the idle
    // state alone does not mean the player is logged in.
    ASSERT_TRUE(cctest::pumpUntil(
        [] { return DictionaryManager::GetInstance()->GetState() == DictionaryManager::IDLE; }));
    // Gives a login that comes too early plenty of frames to show itself.
    cctest::pumpFrames(200);
    EXPECT_TRUE(loggedInAs.empty()) << "no login under a made-up install id";
    lock.reset();
    ASSERT_TRUE(cctest::pumpUntil([&loggedInAs] { return !loggedInAs.empty(); }));
    // More frames after the first login, so that a second one would show up as an extra entry in
    // the comparison.
    cctest::pumpFrames(10);
    EXPECT_EQ(loggedInAs, std::vector<std::string>{installId + " player.one@mail.test"});
}

TEST_F(DictionaryManagerTest, AFailedDownloadIsRetriedAfterAGrowingWait) {
    // The first two requests fail and the third succeeds, which gives the request counts 1, 2 and
    // 3 below.
    server->GetFaults().Add(Fault{FaultKind::ServerError}, 2);
    startAndWaitForFirstFailure();
    // Less than the first wait of one second: nothing is asked again yet.
    cctest::pumpFrames(50);
    EXPECT_EQ(received(listGz), 1);
    ASSERT_TRUE(cctest::pumpUntil([this] { return received(listGz) == 2; }));
    ASSERT_TRUE(cctest::pumpUntil([] { return DictionaryManager::GetInstance()->IsRetryWaiting("wordlist_en_us"); }));
    // The second wait is two seconds.
    cctest::pumpFrames(100);
    EXPECT_EQ(received(listGz), 2);
    ASSERT_TRUE(cctest::pumpUntil([this] { return logins == 1; }));
    EXPECT_EQ(received(listGz), 3);
    EXPECT_GT(wordCount(), 200);
}

TEST_F(DictionaryManagerTest, RetriesStopAtTheLimitShowTheErrorAndKeepTheGoodList) {
    placeOlderList();
    const int olderCount = wordCount();
    // Covers the first try and every automatic retry, so the faults are used up exactly when the
    // manager gives up, and the retry asked for by hand is the first to succeed.
    server->GetFaults().Add(Fault{FaultKind::ServerError}, 1 + RetrySchedule::kMaxRetries);
    startAndWaitForFirstFailure();
    ASSERT_TRUE(cctest::pumpUntil([this] { return !errors.empty(); }));
    EXPECT_EQ(errors, (std::vector<std::string>{"errors.default.message"}));
    // Further frames show that the error really ended the retries: the number of requests must not
    // grow.
    cctest::pumpFrames(200);
    EXPECT_EQ(received(listGz), 1 + RetrySchedule::kMaxRetries);
    EXPECT_EQ(logins, 0) << "the login waits for the lists";
    EXPECT_EQ(DictionaryManager::GetInstance()->GetFailedDictionaries(), (std::set<std::string>{"wordlist_en_us"}));
    EXPECT_EQ(wordCount(), olderCount);

    // Starts the failed lists again after the limit; success must bring the login that was held
    // back and empty the set of failures.
    DictionaryManager::GetInstance()->RetryFailedDownloads();
    ASSERT_TRUE(cctest::pumpUntil([this] { return logins == 1; }));
    EXPECT_EQ(wordCount(), olderCount + 1);
    EXPECT_TRUE(DictionaryManager::GetInstance()->GetFailedDictionaries().empty());
}

TEST_F(DictionaryManagerTest, ACorruptDownloadNeverReplacesTheGoodListAndIsFetchedAgain) {
    placeOlderList();
    const int olderCount = wordCount();
    // Only the first transfer is cut short. The retry gets the whole file, so two requests are
    // enough for the newer list.
    truncateNextFetches(1);
    startAndWaitForFirstFailure();
    EXPECT_EQ(wordCount(), olderCount);
    EXPECT_FALSE(std::ifstream(downloads() + listGz).good()) << "the broken download is deleted";
    ASSERT_TRUE(cctest::pumpUntil([this] { return logins == 1; }));
    EXPECT_EQ(received(listGz), 2);
    EXPECT_EQ(wordCount(), olderCount + 1);
}

// (name, bytes of the gzip file)
struct UnpackCase {
    const char* name;
    // A std::string with its own length, because the packed bytes can hold zeros that would end a
    // plain C string early.
    std::string packed;
};

class UnpackTest : public DictionaryManagerTest, public ::testing::WithParamInterface<UnpackCase> {};

TEST_P(UnpackTest, AnUnusableDownloadIsDeletedAndTheListKept) {
    placeOlderList();
    const int olderCount = wordCount();
    {
        // The block closes the stream, so the bytes are on disk before the unpacking reads them.
        std::ofstream out(downloads() + listGz, std::ios::binary);
        out << GetParam().packed;
    }
    EXPECT_FALSE(DictionaryManager::UnpackWordList("wordlist_en_us"));
    EXPECT_EQ(wordCount(), olderCount);
    EXPECT_FALSE(std::ifstream(downloads() + listGz).good());
    // The list is unpacked under this second name first, so a bad one never touches the good file;
    // a refusal must leave nothing behind there either.
    EXPECT_FALSE(std::ifstream(listPath() + ".new").good());
}

// The cases fail at different depths: no gzip at all, gzip of nothing, gzip of bytes that are no
// database, and a right header with nothing after it. That header is 15 letters plus the literal's
// closing zero, 16 bytes, and 4080 zeros fill it up to 4096.
INSTANTIATE_TEST_SUITE_P(
    Downloads, UnpackTest,
    ::testing::Values(UnpackCase{"NotGzip", "plain bytes"}, UnpackCase{"EmptyGzip", wordlist::Gzip("")},
                      UnpackCase{"NotADatabase", wordlist::Gzip(std::string(8192, 'z'))},
                      UnpackCase{"HeaderOnly", wordlist::Gzip(std::string("SQLite format 3", 16) +
                                                               std::string(4080, '\0'))},
                      UnpackCase{"Empty", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// (name, SQL that turns a good list into one the game cannot use)
struct HostileListCase {
    const char* name;
    const char* sql;
};

// These lists unpack and open as databases but have unusable contents, so checking the file format
// alone would let them through. The empty-word case adds 300 rows, ids 10000 to 10299, so counting
// rows is not enough either. In the megabyte case 524288 zero bytes become 1048576 hex digits,
// each turned into an "a". The endless views recurse without a stop condition: code that reads
// such a table to its end would never return, so a check has to limit what it reads.
const HostileListCase kHostileLists[] = {
    {"OnlyWordIds",
     "DROP TABLE categories; DROP TABLE words; DROP TABLE event_words; DROP TABLE special_words;"
     "CREATE TABLE words (id INTEGER PRIMARY KEY); INSERT INTO words VALUES (3), (4), (5);"},
    {"NoHardWords", "DELETE FROM words WHERE difficulty = 3"},
    {"HardWordsAllEmpty",
     "UPDATE words SET word = '' WHERE difficulty = 3;"
     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299) INSERT INTO words (id, "
     "word_id, word, difficulty, hash) SELECT 10000 + i, 10000 + i, '', 3, '' FROM n"},
    {"HardWordsTooLongForTheRack", "UPDATE words SET word = 'abcdefghijk' WHERE difficulty = 3"},
    {"TheOnlyHardWordAMegabyteLong",
     "DELETE FROM words WHERE difficulty = 3; INSERT INTO words (id, word_id, word, difficulty, hash) VALUES "
     "(10000, 10000, replace(hex(zeroblob(524288)), '0', 'a'), 3, '')"},
    {"TheOnlyHardWordAReservedOne",
     "DELETE FROM words WHERE difficulty = 3; UPDATE words SET difficulty = 3 WHERE id = 1"},
    {"NoEventWords", "DROP TABLE event_words"},
    {"WordsAsAnEndlessView",
     "ALTER TABLE words RENAME TO stored_words; CREATE VIEW words AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
     "SELECT i + 1 FROM n) SELECT i AS id, i AS word_id, 'w' || i AS word, 'W' AS display_word, 1 AS weight, "
     "1 AS reward_soft, 1 AS category_reward_soft, '' AS achievement_ids, '' AS image, '' AS country, 1 AS tier, "
     "i % 3 + 1 AS difficulty, '' AS hash FROM n"},
    {"AchievementsAsAnEndlessView",
     "DROP TABLE achievements; CREATE VIEW achievements AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
     "FROM n) SELECT i, 'Badge', 1, 'key', 0 FROM n"},
    {"ATrigger",
     "CREATE TABLE seen (id INTEGER); CREATE TRIGGER remember AFTER UPDATE ON words BEGIN INSERT INTO seen "
     "VALUES (new.id); END;"},
};

class HostileListTest : public DictionaryManagerTest, public ::testing::WithParamInterface<HostileListCase> {
protected:
    // The bytes of the gzip download of a good list changed by the SQL.
    std::string hostileDownload() {
        const std::string built = downloads() + "hostile.db";
        std::string error;
        EXPECT_TRUE(wordlist::BuildWordList(built, "en_us", error)) << error;
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(built.c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        // A mistake in a case's SQL fails here with SQLite's message; otherwise the list might be
        // refused for the wrong reason.
        EXPECT_EQ(sqlite3_exec(db, GetParam().sql, nullptr, nullptr, &message), SQLITE_OK)
            << (message != nullptr ? message : "");
        sqlite3_free(message);
        // Closed before packing, so the file on disk is complete when it is read.
        sqlite3_close(db);
        const std::string packed = wordlist::GzipFile(built);
        std::remove(built.c_str());
        return packed;
    }
};

TEST_P(HostileListTest, NeverReplacesTheGoodListAndTheOfferKeepsItsWords) {
    placeOlderList();
    const int olderCount = wordCount();
    {
        std::ofstream out(downloads() + listGz, std::ios::binary);
        out << hostileDownload();
    }
    EXPECT_FALSE(DictionaryManager::UnpackWordList("wordlist_en_us"));
    EXPECT_EQ(wordCount(), olderCount);

    // Goes beyond the count: the model opens the list that was kept, and its offer must still
    // contain a word of each difficulty 0, 1 and 2.
    WordListModel model;
    ASSERT_TRUE(model.init("en_us"));
    const std::vector<WordListItem> offer = model.getWordsForUser(424242, 2, false);
    std::set<int32_t> difficulties;
    for (const WordListItem& item : offer) difficulties.insert(item.difficulty);
    EXPECT_EQ(difficulties, (std::set<int32_t>{0, 1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Lists, HostileListTest, ::testing::ValuesIn(kHostileLists),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DictionaryManagerTest, ALanguageWhoseListIsPresentChangesWithoutSpinner) {
    DictionaryManager::GetInstance()->Init();
    DictionaryManager::GetInstance()->DownloadAllDictionaries();
    ASSERT_TRUE(cctest::pumpUntil([this] { return logins == 1; }));
    DictionaryManager::GetInstance()->onLocaleChange();
    EXPECT_TRUE(spinners.empty());
    // Read before any frame is pumped: the change is under way but, with the list already present,
    // needs no spinner.
    EXPECT_EQ(DictionaryManager::GetInstance()->GetState(), DictionaryManager::LOCALE_CHANGE);

    GameSettings::SetSelectedLocale("de_de");
    DictionaryManager::GetInstance()->onLocaleChange();
    // The German list is missing, so this time the player has to wait and the spinner is shown
    // until the download is unpacked.
    EXPECT_EQ(spinners, (std::vector<std::string>{"server_status.changing_lang"}));
    ASSERT_TRUE(cctest::pumpUntil([this] { return hiddenSpinners == 1; }));
    EXPECT_EQ(DictionaryManager::GetInstance()->GetState(), DictionaryManager::IDLE);
    EXPECT_TRUE(DictionaryManager::IsUsableWordList(downloads() + "special_wordlist_de_de.db"));
    // Changing the language does not log in a second time.
    EXPECT_EQ(logins, 1);
}

TEST_F(DictionaryManagerTest, TheCandidatesListIsACsvFileAndEnglishIsAlwaysFetched) {
    // This name keeps its form and only gains ".csv", while a word list's name gets the "special_"
    // prefix and ".db.gz".
    EXPECT_EQ(DictionaryManager::FileNameFor("wordlist_Chinese_Candidates"), "wordlist_Chinese_Candidates.csv");
    EXPECT_EQ(DictionaryManager::UrlFor("wordlist_de_de"),
              server->BaseURL() + "drawguess/special_wordlist_de_de.db.gz");
    GameSettings::SetSelectedLocale("fr_fr");
    DictionaryManager::GetInstance()->Init();
    // The two entries are the French list and the English one.
    EXPECT_EQ(DictionaryManager::GetInstance()->GetDownloadStatus().size(), 2u);
}

}  // namespace
}  // namespace gametest
