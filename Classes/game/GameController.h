/*
 * Declares the single controller that stands between the host app and the game's screens. Its
 * private fields hold the arguments of one return request at a time, and the two sharing requests
 * use some of them in common.
 */
#pragma once

#include <string>
#include <vector>

// Launches the game module (assets, screens, scene), opens a game URL left by the host side, and
// relays requests to return to the host app.
class GameController {
public:
    using Bytes = std::vector<unsigned char>;

    // Created on first use and never deleted, so the pointer stays valid for the life of the
    // process.
    static GameController* sharedController();

    void launch();
    void onGameInitialized(void* data);
    void processPendingGameURL();
    void processGameURL(const std::string& url);

    void returnToNativeMenu();
    void returnToNativeAndSubmitAndShareMove(const std::string& moveId, Bytes* bytes, const std::string& text1,
                                             const std::string& text2, const std::string& text3,
                                             const std::string& text4, bool flag);
    void returnToNativeAndShareMedia(const std::string& mediaText1, const std::string& mediaText2, Bytes* bytes,
                                     const std::string& text1, const std::string& text4);
    void returnToNativeAfterPause();
    void returnToNativeAndShowInterstitial(const std::string& text);

    bool isReturnPending() const { return returnPending; }

private:
    GameController() = default;

    void openMatch(const std::vector<std::string>& segments);
    void openCreate(const std::vector<std::string>& segments);

    bool returnPending = false;
    // Read only while a return is pending: 0 goes to the menu, 1 submits and shares a move, 2
    // shares media.
    int returnMode = 0;
    std::string moveId;
    // Borrowed from the caller and never freed here; may be null.
    Bytes* moveBytes = nullptr;
    std::string moveText1;
    std::string moveText2;
    std::string moveText3;
    std::string moveText4;
    bool moveShareFlag = false;
    std::string mediaText1;
    std::string mediaText2;
};
