#pragma once

#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/model/AbstractModel.h"
#include "game/model/shop/TRQShopProductVO.h"
#include "math/Vec2.h"

// The model of the letter-tile rack (registry id 8): the pool letters of the current guess, kept as one
// text that the guess track records; the centres of the current rack's answer slots; and the shop
// products for letter reveals.
class TileRackModel : public AbstractModel {
public:
    // The second the pool generator is seeded with; the wall clock unless a test fixes it.
    using Clock = std::function<std::time_t()>;

    static AbstractModel* create();

    std::vector<std::string> generateLetterPool(const std::string& answer, int size, const char* locale);
    void fetchStarRevealCost();

    // Answers and pools come from other players' tracks: bytes that are not UTF-8 become U+FFFD, so
    // that every later split into characters sees whole characters.
    static std::string wholeCharacters(const std::string& text);

    void setClock(Clock clock) { _clock = std::move(clock); }

    std::string _poolText;
    std::vector<cocos2d::Vec2> _slotCentres;
    std::map<int, TRQShopProductVO> _revealCosts;

private:
    Clock _clock;
};
