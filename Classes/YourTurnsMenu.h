#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "game/model/GameListState.h"
#include "game/ui/IMenuCallback.h"

class GameData;
class ImageCachingCompleteEvent;
class MenuPopup;

// The upper section of the main screen's games list: the games whose turn is the local player's, a
// row while a random match is searched, and a last row that opens the create-game popup. A tap opens
// a game (or erases an ended one); a swipe asks before deleting it.
class YourTurnsMenu : public cocos2d::Layer, public IMenuCallback {
public:
    using Entry = GameListState::Entry;

    // The first build of the process sends the per-game analytics; later builds do not.
    static bool ShouldTrackYoursTurn;

    // The main screen's your-turn entries: the friend games, then the random games.
    static std::vector<Entry*> CurrentEntries();
    // The entry's game record: a friend game's, else a random game's.
    static GameData* RecordOf(const std::string& id);

    static YourTurnsMenu* create(std::vector<Entry*> games, bool creatingGame);
    YourTurnsMenu();
    ~YourTurnsMenu() override;

    using cocos2d::Layer::init;

    virtual bool init(std::vector<Entry*> games, bool creatingGame);
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    void onPopupClosed(void* result);
    void OnImageCachingCompleteEvent(ImageCachingCompleteEvent* event);
    void Clear();
    bool isEmpty() const { return menuPopup == nullptr; }
    int getPendingYourTurns() const { return static_cast<int>(rowGames.size()); }

    static bool streakLengthCompare(const Entry* a, const Entry* b);
    static bool lastTimeCompare(const Entry* a, const Entry* b);

    MenuPopup* getMenuPopup() const { return menuPopup; }
    int getCreateGameTag() const { return createGameTag; }
    const std::map<int64_t, std::string>& getRowGames() const { return rowGames; }

private:
    void sortEntries(std::vector<Entry*>& games);
    void addGameRow(const Entry& entry);
    void eraseGame(const std::string& id, GameData* game);
    void openGame(const std::string& id, GameData* game, _typeofSubMenuItemAction action);

    std::string selectedId;
    GameData* selectedGame = nullptr;
    int activeGames = 0;
    int createGameTag = -1;
    MenuPopup* menuPopup = nullptr;
    std::map<int64_t, std::string> rowGames;
};
