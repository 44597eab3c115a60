#pragma once

#include <map>
#include <vector>

#include "2d/Layer.h"
#include "game/model/WordListItem.h"
#include "game/ui/IMenuCallback.h"

class BuyCoinEvent;
class WordSelectMenuPopup;
class WordSelectNewScreen;

// The menu the player picks the word to draw from: a header with the refresh button where a new offer
// can be bought, then one row per word (difficulty, word, coin value, badge marker, new-word tag).
// The first word tap writes the word into the gameboard model and starts the drawing turn.
class WordSelectMenu : public cocos2d::Layer, public IMenuCallback {
public:
    // Kinds of menu.
    static constexpr int kRegularOffer = 0;
    static constexpr int kEventWords = 1254623;
    static constexpr int kRefreshedEventWords = 1254624;
    static constexpr int kSpecialCategory = 123213;

    static WordSelectMenu* create(std::vector<WordListItem> words, int kind, int leftPosition);
    ~WordSelectMenu() override;

    using cocos2d::Layer::init;
    virtual bool init(std::vector<WordListItem> words, int kind, int leftPosition);
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    void OnBuyCoinEvent(BuyCoinEvent* event);

    // The coins a word is worth.
    static int CoinValue(const WordListItem& word);

    int getKind() const { return _kind; }
    const std::map<int, WordListItem>& getRows() const { return _rows; }
    WordSelectMenuPopup* getPopupBuilder() const { return _popup; }

private:
    WordSelectNewScreen* screen();
    void logOffer(const std::vector<WordListItem>& words) const;
    void openRefreshPopup();
    void takeWord(WordListItem item);

    int _kind = 0;
    WordSelectMenuPopup* _popup = nullptr;
    std::map<int, WordListItem> _rows;
    bool _enabled = false;
    bool _buyCoinRegistered = false;
};
