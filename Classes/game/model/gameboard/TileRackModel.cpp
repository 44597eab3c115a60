/*
 * Builds the letter pool for a guess and looks up the products for letter reveals. An answer is
 * first repaired to valid UTF-8, then split into characters, filled up with random letters of the
 * locale's alphabet and sorted; the result is also kept as one text in _poolText.
 */
#include "game/model/gameboard/TileRackModel.h"

#include <utf8.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "game/model/Model.h"
#include "game/model/WordListModel.h"
#include "game/model/shop/TRQShopModel.h"

namespace {

// The shop query of the reveal products.
constexpr int kRevealProductType = -1;
constexpr int kRevealProductCategory = 100;

// Needs valid UTF-8, since utf8::next throws on a broken sequence; run wholeCharacters first.
std::vector<std::string> charactersOf(const std::string& text) {
    std::vector<std::string> characters;
    auto it = text.begin();
    while (it != text.end())
        characters.push_back(WordListModel::getStringFromUTF8Code(utf8::next(it, text.end())));
    return characters;
}

}  // namespace

AbstractModel* TileRackModel::create() {
    return new TileRackModel();
}

std::string TileRackModel::wholeCharacters(const std::string& text) {
    if (utf8::is_valid(text.begin(), text.end())) return text;
    std::string repaired;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(repaired));
    return repaired;
}

std::vector<std::string> TileRackModel::generateLetterPool(const std::string& answer, int size,
                                                           const char* locale) {
    std::vector<std::string> pool = charactersOf(wholeCharacters(answer));
    std::vector<std::string> alphabet;
    WordListModel::loadAlphabetForLocale(alphabet, locale ? locale : "");
    // Reseeding on each call makes a pool repeatable: the same second, answer, size and alphabet
    // give the same letters.
    std::srand(static_cast<unsigned>(_clock ? _clock() : std::time(nullptr)));
    // An answer of 5 characters and a size of 12 draw 7 letters; an answer longer than size is
    // kept whole.
    for (int i = static_cast<int>(pool.size()); i < size && !alphabet.empty(); ++i)
        pool.push_back(alphabet[static_cast<size_t>(std::rand()) % alphabet.size()]);
    // Without the sort the answer would stand readable at the front.
    std::sort(pool.begin(), pool.end());
    _poolText.clear();
    for (const std::string& letter : pool) _poolText += letter;
    return pool;
}

void TileRackModel::fetchStarRevealCost() {
    _revealCosts.clear();
    auto* shop = Model::sharedModel()->get<TRQShopModel>(Model::SHOP);
    if (!shop) return;
    for (const TRQShopProductVO& product :
         shop->getShopProducts(kRevealProductType, kRevealProductCategory, false))
        _revealCosts.insert_or_assign(product.order, product);
}
