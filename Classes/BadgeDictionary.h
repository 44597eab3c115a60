#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "BadgeWords.h"

// The badges of the English word list and the local player's progress on them.
class BadgeDictionary {
public:
    // A badge's progress mask has one bit per word below the completion bit.
    static constexpr size_t kMaxWordsPerBadge = 7;

    // Calls into services of other parts of the game, plugged in at start-up.
    struct Links {
        // Progress masks by badge id in place of the local player's user record; null: none known.
        std::function<std::map<uint32_t, uint8_t>*()> userMasks;
    };

    static BadgeDictionary* GetInstance();
    static Links& GetLinks();

    // Loads the badge tables; once loaded, loads again only when the file was replaced since.
    void Load();
    const std::map<uint32_t, BadgeWords>& GetMap() const { return _badges; }
    int GetWordsDrawn(uint32_t badgeId);
    int GetTotalBadgesUnlocked();
    bool IsWordDrawn(const std::string& word);
    bool HelpsCompleteBadge(const std::string& word);
    int CheckForNewBadgePending(const std::string& word);
    int GetPendingBadgeId() const { return _pendingBadgeId; }
    void ClearPending() { _pendingBadgeId = -1; }

    // The English list the tables are read from.
    static std::string GetBadgeFilePath();
    // Forgets the badges, for a fresh start.
    void Reset();

private:
    BadgeDictionary() = default;
    bool readTables();
    // The local player's mask of the badge; 0 when the badge was never touched.
    uint8_t maskOf(uint32_t badgeId) const;
    // The first badge in id order holding the word, with the word's index; null when none does.
    const std::pair<const uint32_t, BadgeWords>* findWord(const std::string& word, int& index) const;

    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        long long modified = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static bool stampOf(const std::string& path, FileStamp& stamp);

    std::map<uint32_t, BadgeWords> _badges;
    int _pendingBadgeId = -1;
    bool _loaded = false;
    FileStamp _loadedStamp;
};
