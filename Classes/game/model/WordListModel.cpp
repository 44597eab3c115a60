/*
 * Draws word, category and event word offers from one language's list, and splits UTF-8 text into
 * letters. init() chooses the list file and should run before the offers, which read it through
 * the database object that db() creates on first use. Word and category offers reseed the
 * generator behind PM_PRNG, so the same seed, list and arguments repeat the offer. Event words use
 * std::rand instead and come back only through the ids handed to the caller.
 */
#include "game/model/WordListModel.h"

#include <utf8.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "GameSettings.h"
#include "Helpers/KDBridgeGameToApp.h"
#include "Helpers/TRQJson.h"
#include "game/model/PM_PRNG.h"

namespace {

bool contains(const std::vector<int32_t>& ids, int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Difficulties the word offer fills, one word each.
constexpr int kOfferedDifficulties = 3;

// One step of the seeded shuffle: the id at position i is drawn from positions i to n - 1 and is then
// final, so a walk that stops early draws only as far as it looked.
void drawIntoPlace(std::vector<uint32_t>& order, size_t i) {
    const size_t n = order.size();
    // The last position has nothing left to swap with and uses up no draw. With n = 5 and i = 2
    // the range is 0 to 2, so the id comes from positions 2 to 4.
    if (i + 1 >= n) return;
    const size_t j = PM_PRNG::rand31pmc_nextIntRange(0.0f, static_cast<float>(n - 1 - i));
    std::swap(order[i], order[std::min(i + j, n - 1)]);
}

}  // namespace

WordListModel* WordListModel::create() {
    auto* model = new WordListModel();
    model->init(GameSettings::GetSelectedLocale());
    return model;
}

WordListDB& WordListModel::db() {
    if (!_db) _db = std::make_unique<WordListDB>();
    return *_db;
}

bool WordListModel::init(const std::string& locale) {
    // Stored before the list is opened, so getWordListLocale() names the language asked for even
    // when initialize() fails.
    _locale = locale.empty() ? "en_us" : locale;
    const std::string path = KDBridgeGameToApp::getBridge()->getWordListPath(_locale.c_str());
    return db().initialize(path);
}

// Makes the same draws as walking drawIntoPlace() over a whole list of this length, so an equal
// seed gives an equal order.
void WordListModel::shuffleIds(std::vector<int32_t>& ids) {
    if (ids.size() < 2) return;
    const size_t n = ids.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        const size_t j = PM_PRNG::rand31pmc_nextIntRange(0.0f, static_cast<float>(n - 1 - i));
        std::swap(ids[i], ids[std::min(i + j, n - 1)]);
    }
}

// Keeps the first word of each difficulty met in shuffled order. The walk stops once more than
// count words are held, so a count of 2 allows three words, which is also the most the quotas
// permit.
std::vector<WordListItem> WordListModel::getWordsForUser(uint64_t seed, int count, bool) {
    PM_PRNG::rand31pmc_seedi(seed);
    const std::vector<int32_t> ids = db().getWordIds();
    // Looked up by position in ids, so both must come from the same reading of the list.
    const std::vector<int8_t>& difficulties = db().getOfferDifficulties();
    // Positions in the id list, shuffled as the ids themselves would be; what the offer knows of each
    // word was read with the ids, so only the words taken are read again.
    std::vector<uint32_t> order;
    order.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        if (!WordListDB::IsReservedWordId(ids[i])) order.push_back(static_cast<uint32_t>(i));
    }
    int quota[kOfferedDifficulties] = {1, 1, 1};
    std::vector<WordListItem> words;
    for (size_t i = 0; i < order.size() && static_cast<int>(words.size()) <= count; ++i) {
        drawIntoPlace(order, i);
        const int8_t known =
            order[i] < difficulties.size() ? difficulties[order[i]] : WordListDB::kNotOffered;
        // The kNotOffered test comes first, so that quota is indexed only with a difficulty.
        if (known == WordListDB::kNotOffered || quota[known] == 0) continue;
        WordListItem item;
        db().getWordById(ids[order[i]], item);
        // The file may have been replaced since the ids were read: the word read now decides.
        if (!WordListDB::IsOfferable(item.word, item.rawDifficulty) || quota[item.difficulty] == 0) continue;
        --quota[item.difficulty];
        words.push_back(item);
    }
    return words;
}

// Draws by weight without putting back: each pass picks a point below the remaining total and
// takes the first category whose running sum exceeds it. If the weights add up to nothing, a plain
// shuffle decides. Category 2 or 1 is appended last, whether or not the draw already took it.
std::vector<WordListCategory> WordListModel::getCategoriesForUser(uint64_t seed, int count, bool special) {
    PM_PRNG::rand31pmc_seedi(seed);
    const std::vector<int32_t> ids = db().getCategoryIds();
    std::map<int32_t, int> weights;
    float total = 0.0f;
    for (int32_t id : ids) {
        const WordListCategory category = getCategoryById(id);
        weights[id] = static_cast<int>(category.weight);
        total += category.weight;
    }
    std::vector<WordListCategory> result;
    auto take = [&](int32_t id) {
        WordListCategory category = getCategoryById(id);
        // Set after the lookup, so the entry carries its id even when no row was found.
        category.id = id;
        result.push_back(category);
    };
    if (!ids.empty() && total <= 0.0f) {
        std::vector<int32_t> shuffled = ids;
        shuffleIds(shuffled);
        for (int32_t id : shuffled) {
            if (static_cast<int>(result.size()) > count) break;
            take(id);
        }
    } else if (total > 0.0f) {
        for (int pass = 0; pass < count; ++pass) {
            const unsigned int r = PM_PRNG::rand31pmc_nextIntRange(0.0f, total * 1000.0f);
            // With weights 2 and 3, r = 2500 gives 2.5; the sums run 2, then 5, so the second
            // category is taken.
            const float threshold = static_cast<float>(r / 1000.0);
            float sum = 0.0f;
            for (int32_t id : ids) {
                sum += static_cast<float>(weights[id]);
                if (sum > threshold) {
                    take(id);
                    total -= static_cast<float>(weights[id]);
                    // A weight of 0 no longer raises the sum, so a later pass cannot pick this
                    // category again.
                    weights[id] = 0;
                    break;
                }
            }
        }
    }
    take(special ? 2 : 1);
    return result;
}

std::vector<WordListItem> WordListModel::getEventWordsForUser(const std::vector<int32_t>& excluded,
                                                              const std::vector<int32_t>& preset,
                                                              std::vector<int32_t>& chosen, bool force) {
    const int count = db().getEventWordCount();
    std::vector<int32_t> drawn;
    std::vector<WordListItem> words;
    auto add = [&](int32_t id) {
        WordListItem item;
        db().getEventWordById(id, item);
        item.isEventWord = true;
        drawn.push_back(id);
        // Kept among the ids used, so that the same words come back, but never shown: the rack
        // cannot take it.
        if (WordListDB::IsOfferableWord(item.word)) words.push_back(item);
    };
    if (preset.empty() || force) {
        // Draw only as many as there are words left outside the excluded ids, so the draw always ends.
        int eligible = 0;
        // Counted id by id, so duplicates in excluded or ids outside the list do not distort the
        // number. With 10 words and 8 of them excluded, 2 are drawn.
        for (int id = 1; id <= count; ++id) eligible += contains(excluded, id) ? 0 : 1;
        const int wanted = std::min(kEventWordCount, eligible);
        while (static_cast<int>(drawn.size()) < wanted) {
            // Reached only with an eligible id, so count is at least 1 and the modulo has a valid
            // divisor.
            const int32_t id = std::rand() % count + 1;
            if (!contains(excluded, id) && !contains(drawn, id)) add(id);
        }
    } else {
        for (int32_t id : preset) add(id);
    }
    // Assigned after the last read of preset, so a caller may pass one vector as both. It can hold
    // more ids than there are words returned.
    chosen = drawn;
    return words;
}

WordListItem WordListModel::getWordById(int id, int mode) {
    WordListItem item;
    // An id below 1 skips the lookup and gives an empty item with isValid false.
    if (id >= 1) db().getWordById(id, mode, item);
    return item;
}

WordListCategory WordListModel::getCategoryById(int id) {
    bool found = false;
    return getCategoryById(id, found);
}

WordListCategory WordListModel::getCategoryById(int id, bool& found) {
    WordListCategory category;
    found = db().getCategoryById(id, category);
    return category;
}

std::vector<WordListItem> WordListModel::getWordsInCategory(int categoryId, bool& ok) {
    std::vector<WordListItem> words;
    ok = db().getWordsInCategoryId(categoryId, words);
    return words;
}

// Merges into out: an id already there gets the new count, other entries stay, and text without a
// root array changes nothing.
void WordListModel::processJsonData(const std::string& text, std::map<int, int>& out) {
    const auto array = TRQJson::parseJsonStringWithRootArray(text);
    if (!array) return;
    for (int i = 0; i < array->size(); ++i) {
        const auto element = array->getObject(i);
        if (!element) continue;
        out[static_cast<int>(element->getNumber("id"))] = static_cast<int>(element->getNumber("count"));
    }
}

std::string WordListModel::getUTF8Alphabet(const std::string& locale) {
    static const std::map<std::string, std::string> kExtraLetters = {
        {"da_dk", "åæø"},
        {"de_de", "ßäöü"},
        {"es_es", "áéíñóúü"},
        {"fr_fr", "àâæçèéêëîïôùûüÿœ"},
        {"it_it", "àèéìòóù"},
        {"nl_nl", "áäéëíïóöúü"},
        {"no_no", "àåæéòóôø"},
        {"pt_br", "àáâãçéêíòóôõú"},
        {"sv_se", "àäåéö"},
    };
    const auto found = kExtraLetters.find(locale);
    return std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + (found != kExtraLetters.end() ? found->second : "");
}

void WordListModel::loadAlphabetForLocale(std::vector<std::string>& letters, const std::string& locale) {
    getDiscreteLettersFromUTF8String(letters, getUTF8Alphabet(locale));
}

// Splits by code point, not by byte: "aå" is three bytes and gives two letters. Malformed UTF-8
// makes utf8::next throw.
void WordListModel::getDiscreteLettersFromUTF8String(std::vector<std::string>& letters, const std::string& text) {
    letters.clear();
    auto it = text.begin();
    while (it != text.end()) {
        const auto start = it;
        utf8::next(it, text.end());
        letters.emplace_back(start, it);
    }
}

int WordListModel::getUTF8StringLength(const std::string& text) {
    return static_cast<int>(utf8::distance(text.begin(), text.end()));
}

// Takes the code point, not its encoded bytes: 0xE5 gives the two bytes C3 A5.
std::string WordListModel::getStringFromUTF8Code(uint32_t codePoint) {
    std::string out;
    utf8::append(static_cast<char32_t>(codePoint), std::back_inserter(out));
    return out;
}
