/*
 * Keeps one language's word list behind a database object that it alone owns, and declares the
 * offers, lookups and text helpers built around it. init() comes first; calling it again switches
 * the language within the same model. Offers are returned as copies, so they outlast such a
 * switch.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/model/AbstractModel.h"
#include "game/model/WordListCategory.h"
#include "game/model/WordListDB.h"
#include "game/model/WordListItem.h"

// The word list of the selected language and the offers drawn from it with the seeded generator.
class WordListModel : public AbstractModel {
public:
    // Words drawn for a special event.
    static constexpr int kEventWordCount = 4;

    // Opens the list of the selected language.
    static WordListModel* create();

    bool init(const std::string& locale);
    bool loadLocaleWordList(const std::string& locale) { return init(locale); }
    const std::string& getWordListLocale() const { return _locale; }

    std::vector<WordListItem> getWordsForUser(uint64_t seed, int count, bool flag);
    std::vector<WordListCategory> getCategoriesForUser(uint64_t seed, int count, bool special);
    // A preset that is not empty replaces the draw unless force is set. Passing the ids from
    // chosen back as preset repeats the offer from the same list.
    std::vector<WordListItem> getEventWordsForUser(const std::vector<int32_t>& excluded,
                                                   const std::vector<int32_t>& preset,
                                                   std::vector<int32_t>& chosen, bool force);
    WordListItem getWordById(int id, int mode);
    WordListCategory getCategoryById(int id);
    // found tells a missing category from one whose fields hold default values.
    WordListCategory getCategoryById(int id, bool& found);
    std::vector<WordListItem> getWordsInCategory(int categoryId, bool& ok);

    static void processJsonData(const std::string& text, std::map<int, int>& out);
    static std::string getUTF8Alphabet(const std::string& locale);
    static void loadAlphabetForLocale(std::vector<std::string>& letters, const std::string& locale);
    static void getDiscreteLettersFromUTF8String(std::vector<std::string>& letters, const std::string& text);
    static int getUTF8StringLength(const std::string& text);
    static std::string getStringFromUTF8Code(uint32_t codePoint);

    // The seeded shuffle both offers use.
    static void shuffleIds(std::vector<int32_t>& ids);

private:
    WordListDB& db();

    // Empty until db() is first called.
    std::unique_ptr<WordListDB> _db;
    std::string _locale;
};
