#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/model/WordListCategory.h"
#include "game/model/WordListItem.h"

struct sqlite3;

// Read-only access to one downloaded word-list file. The file is opened afresh for every query and
// closed after it, so a list replaced by a new download is simply read anew by the next query.
class WordListDB {
public:
    // The id and text of the item that replaces a word row failing the row check.
    static constexpr int32_t kCheatWordId = 1000837;
    // The longest word, in letters, the letter rack shows whole: on the narrowest window (320 points)
    // the placed letters of an eleven-letter answer already reach past both edges.
    static constexpr int kMaxWordLetters = 10;
    // The offer difficulty of a word the offer never shows.
    static constexpr int8_t kNotOffered = -1;

    bool initialize(const std::string& path);
    void initCategoryIds();
    void initWordIds();
    std::vector<int32_t> getCategoryIds() const { return _categoryIds; }
    std::vector<int32_t> getWordIds() const { return _wordIds; }
    // Beside each word id, in the same order: its offer difficulty (0, 1 or 2) when the offer may show
    // the word, else kNotOffered. Read with the ids, so an offer does not open the file once per id.
    const std::vector<int8_t>& getOfferDifficulties() const { return _offerDifficulties; }
    const std::string& getPath() const { return _path; }

    bool getCategoryById(int id, WordListCategory& category) const;
    int getEventWordCount() const;
    void getEventWordById(int id, WordListItem& item) const;
    bool getWordById(int id, WordListItem& item) const;
    bool getWordById(int id, int mode, WordListItem& item) const;
    bool getWordsInCategoryId(int categoryId, std::vector<WordListItem>& out) const;

    // Opens the file read-only (never creating it) as a file from outside: its schema is not trusted
    // and no statement may run without end. Null when it does not open.
    static sqlite3* OpenReadOnly(const std::string& path);
    // Whether a list can serve the game: it passes its integrity check, holds no view or trigger,
    // every table the game reads is a real table, every statement the game runs on it prepares, and
    // the word offer finds a word it may show of every difficulty it offers.
    static bool IsUsableFile(const std::string& path);
    // The offer's difficulty of a stored level: 1, 2, 3 give 0, 1, 2; 4 and above give 3.
    static int32_t OfferDifficulty(int32_t stored);
    // Word ids kept out of every offer.
    static bool IsReservedWordId(int32_t id);
    // Whether a word can be shown for drawing and spelt on the rack: valid UTF-8 of one to
    // kMaxWordLetters letters.
    static bool IsOfferableWord(const std::string& word);
    // Whether the offer may take a word of that text and stored difficulty: its difficulty has a quota
    // and the rack can take it.
    static bool IsOfferable(const std::string& word, int32_t storedDifficulty);

private:
    void readIds(const char* sql, std::vector<int32_t>& out) const;

    std::string _path;
    std::vector<int32_t> _categoryIds;
    std::vector<int32_t> _wordIds;
    std::vector<int8_t> _offerDifficulties;
};
