#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class Popup;

// The modal popup in which the player picks how to start a new game: a random quick match, a friend
// from the social network, a player by e-mail address or user name, or inviting friends. While a
// random search runs, a spinner row stands in for the quick match; the popup rebuilds itself when
// the search starts or ends.
class CreateGamePopup : public cocos2d::Layer, public IMenuCallback {
public:
    // Where the popups hand a new game over: the game creation manager unless a test listens.
    struct Links {
        std::function<void()> createRandomGame = DefaultCreateRandomGame;
        std::function<void()> createNoWaitRandomGame = DefaultCreateNoWaitRandomGame;
        std::function<void(const std::string&)> createGameWithEmail = DefaultCreateGameWithEmail;
        std::function<void(const std::string&)> createGameWithUsername = DefaultCreateGameWithUsername;
    };
    static void DefaultCreateRandomGame();
    static void DefaultCreateNoWaitRandomGame();
    static void DefaultCreateGameWithEmail(const std::string& email);
    static void DefaultCreateGameWithUsername(const std::string& name);
    static Links& GetLinks();

    static constexpr float kCheckInterval = 1.0f;

    static CreateGamePopup* create();
    ~CreateGamePopup() override;

    bool init() override;
    void populatePopup(bool zoomIn);
    void checkQuickMatchIsInProgress(float dt);
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    int getHeaderTag() const { return headerTag; }
    int getEmailRowTag() const { return emailRowTag; }
    int getQuickMatchRowTag() const { return quickMatchRowTag; }
    int getSocialRowTag() const { return socialRowTag; }
    int getFriendsRowTag() const { return friendsRowTag; }
    Popup* getBuilder() const { return builder; }

private:
    static bool searchUnderWay();
    void close();

    bool quickMatchInProgress = false;
    int headerTag = 0;
    int emailRowTag = 0;
    int quickMatchRowTag = 0;
    int socialRowTag = 0;
    int friendsRowTag = 0;
    Popup* builder = nullptr;
};
