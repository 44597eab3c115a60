#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "game/model/GameListState.h"
#include "game/ui/IMenuCallback.h"

class GameData;
class ImageCachingCompleteEvent;
class MenuPopup;

// The lower section of the main screen's games list: the friend games that wait for the opponent,
// with a nudge button while a nudge may be sent and a close button that deletes after confirmation.
// An empty list builds nothing.
class TheirTurnsMenu : public cocos2d::Layer, public IMenuCallback {
public:
    using Entry = GameListState::Entry;

    static bool ShouldTrackTheirsTurn;

    static TheirTurnsMenu* create(std::vector<Entry*> games);
    TheirTurnsMenu();
    ~TheirTurnsMenu() override;

    using cocos2d::Layer::init;

    bool init(std::vector<Entry*> games);
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    void onPopupClosed(void* result);
    void OnImageCachingCompleteEvent(ImageCachingCompleteEvent* event);
    void Clear();
    bool isEmpty() const { return menuPopup == nullptr; }

    static bool lastTimeCompareReverse(const Entry* a, const Entry* b);

    MenuPopup* getMenuPopup() const { return menuPopup; }
    const std::map<int64_t, std::string>& getRowGames() const { return rowGames; }

private:
    void addGameRow(const Entry& entry, bool last);

    std::string selectedId;
    GameData* selectedGame = nullptr;
    MenuPopup* menuPopup = nullptr;
    std::map<int64_t, std::string> rowGames;
};
