/*
 * Loads the badges and their words from the English word list, an SQLite file, into a map keyed by
 * badge id, then answers questions about the player's progress on them. Progress is not kept here:
 * every query fetches the badge's bit mask through maskOf and combines it with the map. Load has
 * to succeed before the queries mean anything, because an empty map knows no word and no badge. A
 * badge completed by a word becomes the pending one and stays so until it is replaced, cleared or
 * reset.
 */
#include "BadgeDictionary.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "GCPlayManager.h"
#include "GameSettings.h"
#include "Helpers/KDBridgeGameToApp.h"
#include "Helpers/SqliteUtil.h"
#include "UserManager.h"
#include "game/model/UserData.h"
#include "game/model/WordListDB.h"

namespace {

// Finalizes the statement and closes the file when the load ends, however it ends.
struct OpenList {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    ~OpenList() {
        // The statement has to go first, since sqlite3_close refuses to close a connection that
        // still has one open. Both calls accept null, so a load that stopped early needs no extra
        // checks.
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
};

std::string textColumn(sqlite3_stmt* statement, int column) {
    // SQLite hands back null for an SQL NULL, which becomes an empty string here. The text is
    // copied because SQLite's buffer lasts only until the next step or finalize.
    const auto* text = sqlite3_column_text(statement, column);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

BadgeDictionary* BadgeDictionary::GetInstance() {
    static BadgeDictionary* instance = new BadgeDictionary();
    return instance;
}

BadgeDictionary::Links& BadgeDictionary::GetLinks() {
    static Links links;
    return links;
}

std::string BadgeDictionary::GetBadgeFilePath() {
    return KDBridgeGameToApp::getBridge()->getWordListPath("en_us");
}

void BadgeDictionary::Reset() {
    _badges.clear();
    _pendingBadgeId = -1;
    // With this flag down the next Load reads the file even if it is unchanged. The plugged-in
    // Links survive a reset.
    _loaded = false;
    _loadedStamp = FileStamp();
}

bool BadgeDictionary::stampOf(const std::string& path, FileStamp& stamp) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    // Seconds and nanoseconds in one number, so two writes within the same second still differ: 2
    // s and 5 ns give 2000000005.
    stamp.modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return true;
}

void BadgeDictionary::Load() {
    const std::string path = GetBadgeFilePath();
    FileStamp stamp;
    const bool present = stampOf(path, stamp);
    // A new download replaces the file, so its stamp changes; an unchanged file is not read again.
    if (_loaded && present && stamp == _loadedStamp) return;
    // If the file has disappeared, the badges already in memory stay in use.
    if (_loaded && !present) return;
    _badges.clear();
    _loaded = readTables();
    // The stamp was taken before reading, so a file replaced during the read looks changed to the
    // next Load. After a failure _loaded stays false and the next call tries again.
    _loadedStamp = _loaded ? stamp : FileStamp();
    // readTables can fail at the second table with badges already in the map, and those would have
    // no words.
    if (!_loaded) _badges.clear();
}

bool BadgeDictionary::readTables() {
    OpenList list;
    list.db = WordListDB::OpenReadOnly(GetBadgeFilePath());
    if (list.db == nullptr || SqliteUtil::CheckIntegrity(list.db) != SqliteUtil::Integrity::Good) return false;
    // A view in their place could be read without end.
    if (!SqliteUtil::IsPlainTable(list.db, "achievements") || !SqliteUtil::IsPlainTable(list.db, "achievement_words"))
        return false;
    // Columns are read by position, so their order in the file matters: here id, name,
    // free-version flag, image key and coins; in achievement_words the word, then its badge id.
    list.statement = SqliteUtil::Prepare(list.db, "select * from achievements");
    if (list.statement == nullptr) return false;
    const bool everyBadge = !GameSettings::GetIsFreeVersion();
    while (sqlite3_step(list.statement) == SQLITE_ROW) {
        // The free version leaves out badges whose flag is 0; their words then find no badge below
        // and are dropped too.
        if (!everyBadge && sqlite3_column_int(list.statement, 2) == 0) continue;
        BadgeWords badge;
        badge.name = textColumn(list.statement, 1);
        badge.imageKey = textColumn(list.statement, 3);
        badge.coinReward = sqlite3_column_int(list.statement, 4);
        _badges[static_cast<uint32_t>(sqlite3_column_int64(list.statement, 0))] = badge;
    }
    // The handle is about to be overwritten; without this the first statement would stay open and
    // block the close.
    sqlite3_finalize(list.statement);
    list.statement = SqliteUtil::Prepare(list.db, "select * from achievement_words");
    if (list.statement == nullptr) return false;
    while (sqlite3_step(list.statement) == SQLITE_ROW) {
        const auto found = _badges.find(static_cast<uint32_t>(sqlite3_column_int64(list.statement, 1)));
        if (found == _badges.end()) continue;
        // Words past the seventh have no bit in the progress mask, so they cannot be tracked.
        if (found->second.words.size() >= kMaxWordsPerBadge) continue;
        found->second.words.push_back(textColumn(list.statement, 0));
    }
    // Word counts are final only after the loop: a badge of five words scores 500.
    for (auto& entry : _badges) entry.second.wordScore = 100 * static_cast<int32_t>(entry.second.words.size());
    return true;
}

// The player's progress is what the user record holds: the words drawn there are the ones counted.
uint8_t BadgeDictionary::maskOf(uint32_t badgeId) const {
    // A plugged-in source replaces the user record entirely: if it returns null the mask is 0,
    // with no fallback to the local user.
    if (const auto& userMasks = GetLinks().userMasks) {
        const std::map<uint32_t, uint8_t>* masks = userMasks();
        if (masks == nullptr) return 0;
        const auto found = masks->find(badgeId);
        return found != masks->end() ? found->second : 0;
    }
    const UserData* local = UserManager::GetInstance()->GetLocalUserData();
    return local != nullptr ? local->GetBadgeMask(static_cast<int>(badgeId)) : 0;
}

int BadgeDictionary::GetWordsDrawn(uint32_t badgeId) {
    const auto found = _badges.find(badgeId);
    return found == _badges.end() ? 0 : found->second.GetNumberOfWordsDrawn(maskOf(badgeId));
}

int BadgeDictionary::GetTotalBadgesUnlocked() {
    int unlocked = 0;
    for (const auto& [id, badge] : _badges) {
        unlocked += badge.GetNumberOfWordsDrawn(maskOf(id)) >= static_cast<int>(badge.words.size()) ? 1 : 0;
    }
    return unlocked;
}

const std::pair<const uint32_t, BadgeWords>* BadgeDictionary::findWord(const std::string& word,
                                                                       int& index) const {
    // A word shared by two badges counts only for the lower id. The returned pointer leads into
    // _badges, so it must not be kept across a Load or Reset.
    for (const auto& entry : _badges) {
        index = entry.second.IndexOf(word);
        if (index >= 0) return &entry;
    }
    return nullptr;
}

bool BadgeDictionary::IsWordDrawn(const std::string& word) {
    int index = -1;
    const auto* badge = findWord(word, index);
    if (badge == nullptr) return false;
    const uint8_t mask = maskOf(badge->first);
    // The completion bit stands for all of the badge's words, whatever the single bits say.
    return (mask & (1u << index)) != 0 || (mask & BadgeWords::kCompleteBit) != 0;
}

bool BadgeDictionary::HelpsCompleteBadge(const std::string& word) {
    int index = -1;
    const auto* badge = findWord(word, index);
    if (badge == nullptr) return false;
    const uint8_t mask = maskOf(badge->first);
    // Not a plain negation of IsWordDrawn: a word that belongs to no badge gives false in both.
    return (mask & (1u << index)) == 0 && (mask & BadgeWords::kCompleteBit) == 0;
}

int BadgeDictionary::CheckForNewBadgePending(const std::string& word) {
    int index = -1;
    const auto* badge = findWord(word, index);
    if (badge == nullptr) return _pendingBadgeId;
    const unsigned mask = maskOf(badge->first);
    // For three words full is 7. With words 0 and 1 drawn the mask is 3, and word 2 makes it 7, so
    // the badge becomes pending; from mask 1 it only reaches 5. The mask must not yet carry the
    // completion bit, or nothing happens.
    const unsigned full = (1u << badge->second.words.size()) - 1u;
    if ((mask & BadgeWords::kCompleteBit) == 0 && (mask | (1u << index)) >= full) {
        _pendingBadgeId = static_cast<int>(badge->first);
        GCPlayManager::GetInstance()->UnlockAchievement(static_cast<int>(badge->first));
    }
    // A word that completes nothing returns the badge still pending from earlier, if there is one,
    // so a result other than -1 does not prove that this word completed it.
    return _pendingBadgeId;
}
